#pragma once
// The script-runtime manager of the publisher edition: an empty component singleton. It runs no
// code: scripts that came with downloaded content would have to be checked against a signed
// list before anything ran them.
#include "bridge/SingletonAutoMono.h"

class XluaManager : public SingletonAutoMono<XluaManager> {};
