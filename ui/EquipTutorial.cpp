/*
 * Picks the lobby overlay from the Key1 balance and the number of first chests opened. The trigger
 * after the chest tutorial falls back to the one after a match while that number is 0.
 */
#include "ui/EquipTutorial.h"

#include "core/Core.h"
#include "profile/PlayerData.h"
#include "ui/UICore.h"
#include "ui/UILobby.h"

namespace Kelvane {

namespace {
UILobby* lobby() { return Core::UI ? Core::UI->lobby.get() : nullptr; }
}  // namespace

void EquipTutorial::TriggerLobbyAfterGameResult() {
  PlayerData& p = Core::Player;
  if (!p.EnoughMoney(MoneyType::Key1, 1) || p.NewBalance().Stats().Chest1Opened() != 0) return;
  // Set even when there is no lobby to darken.
  IsActive = true;
  if (UILobby* l = lobby()) l->SetTutorialOverlayShop();
}

void EquipTutorial::TriggerLobbyAfterChestTutorial() {
  if (Core::Player.NewBalance().Stats().Chest1Opened() != 0) {
    if (UILobby* l = lobby()) l->SetTutorialOverlayEquip();
    return;
  }
  TriggerLobbyAfterGameResult();
}

}  // namespace Kelvane
