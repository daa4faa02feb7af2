/*
 * Turns the pause menu's buttons into state changes, popups and the local character's surrender;
 * Core::UI is looked up at each click, so without an interface a button does nothing.
 */
#include "ui/UIGameMenu.h"

#include "core/Core.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "ui/UICore.h"
#include "ui/UIGameText.h"
#include "ui/UIPopupConfirm.h"
#include "ui/UISettings.h"

namespace Kelvane {

void UIGameMenu::Init() {
  if (btnSettings) btnSettings->onClick.Add(this, &UIGameMenu::onSettings);
  if (btnQuit) btnQuit->onClick.Add(this, &UIGameMenu::onQuit);
  if (btnContinue) btnContinue->onClick.Add(this, &UIGameMenu::onContinue);
  if (btnBackground) btnBackground->onClick.Add(this, &UIGameMenu::onContinue);
}

void UIGameMenu::onSettings() {
  if (Core::UI && Core::UI->settings) Core::UI->settings->Show();
}

void UIGameMenu::onQuit() {
  if (!Core::UI || !Core::UI->confirm) return;
  // The answer may come after this menu is destroyed; the Ref then skips Hide, and the surrender
  // still goes ahead.
  const eng::Ref<UIGameMenu> self(this);
  Core::UI->confirm->Confirm(hudtext::Tr("leave_game_confirm"), [self] {
    if (self) self->Hide();
    if (GameCore::Me) GameCore::Me->Suicide();
  }, {});
}

void UIGameMenu::onContinue() {
  if (Core::UI) Core::UI->SetState(UIState::Game);
}

}  // namespace Kelvane
