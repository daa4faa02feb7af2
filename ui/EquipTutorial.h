#pragma once
// The equip tutorial, on the UI root itself (UICore::EquipTutorial): after a match it leads a
// player who holds a first chest key and has never opened a first chest to the shop, and once
// that chest is open, to the equipment screen. While it runs (IsActive) the money bar's
// buttons, the lobby's hands, first-show offers and the daily bonus stay still. It lives in
// memory only: a restart ends a running tutorial, and the next return from an arena arms it
// again while its conditions hold.
#include "platform/engine/Engine.h"

namespace Kelvane {

class EquipTutorial : public eng::Behaviour {
 public:
  bool IsActive = false;

  // After the arena reward screen returned to the lobby: with at least one Key1 key and no
  // first chest opened yet, the tutorial starts and the lobby darkens all but its shop button.
  void TriggerLobbyAfterGameResult();
  // When the shop closes: once a first chest was opened, the lobby darkens all but its equip
  // button (IsActive stays as it is); otherwise the same as after a match.
  void TriggerLobbyAfterChestTutorial();
};

}  // namespace Kelvane
