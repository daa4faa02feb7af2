#pragma once
// The pause menu of a match (the registry's `gameMenu`, shown in UIState::GameMenu over the HUD).
// It does not stop the match; while it is open the stick is silenced (UICore::GameInputAvailable).
//   - continue, or a tap on the dimmed background: back to UIState::Game;
//   - settings: the settings popup over it (the state stays GameMenu);
//   - leave: the shared confirmation ("leave_game_confirm"); yes closes the menu and the local
//     character gives up (Character::Suicide: it dies and the match ends as a death), no does
//     nothing.
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UIGameMenu : public UIBase {
 public:
  // ---- set when the widget tree is built ----
  eng::Ref<eng::Button> btnSettings, btnQuit, btnContinue, btnBackground;

  void Init() override;

  void onSettings();
  void onQuit();
  void onContinue();
};

}  // namespace Kelvane
