/*
 * Unlocks a skin through the installed BuyData hook, or else checks the level and spends the price
 * itself before unlocking and choosing the skin.
 */
#include "ui/ScreenHooks.h"

#include "core/Core.h"
#include "data/GameData.h"
#include "profile/PlayerData.h"

namespace Kelvane {

bool ScreenHooks::FreeSkinUnlock(int skinId) {
  PlayerData& player = Core::Player;
  // Read before the hook can change ownership; otherwise a new unlock would look like an old one.
  bool had = player.HasSkin(skinId);
  if (BuyData) {
    BuyData(skinId);
    return !had && player.HasSkin(skinId);
  }
  if (had || !Core::GameData) return false;
  const SkinData& skin = Core::GameData->GetSkin(skinId);
  if (player.NewBalance().lv < skin.levelLock) return false;
  if (!player.SpendFreeMoney(skin.price, "buy", skin.analyticsName())) return false;
  player.UnlockSkin(skinId, "skins_store");
  player.ChooseSkin(skinId);
  return player.HasSkin(skinId);
}

}  // namespace Kelvane
