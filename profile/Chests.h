#pragma once
// The chest draw: quality tables, the fixed first items and the shared item pools of weapons
// and catalogue items (ChestsData in data/GameSettings.h; the rules are in Chests.cpp).
//
// Opening a chest, as the chest screen does it:
//   auto item = Core::GameSettings->Chests.DrawChestItem(keyType);  // when the chest is shown
//   if (item) ChestsData::GrantChestItem(keyType, *item);           // when it is opened
#include "data/GameSettings.h"
