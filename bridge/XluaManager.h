#pragma once
// The script-runtime manager of the publisher edition: an empty component singleton, kept beside
// the asset-bundle loader. It runs nothing.
#include "bridge/SingletonAutoMono.h"

class XluaManager : public SingletonAutoMono<XluaManager> {};
