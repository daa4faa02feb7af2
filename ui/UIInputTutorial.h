#pragma once
// The first match's input tutorial (the registry's `inputTutorial`): an overlay over the HUD
// with one of three steps visible - move (the stick), fire (the fire control), kill (the
// target). The match drives it through the hooks of match/MatchUI.h (Init fills them): the
// character shows the move step on its first spawn and the fire step once it has moved, the
// weapon shows the kill step after the first throw, and the match hides the overlay. The
// overlay takes no taps, so the controls under it keep working.
//
// Which steps are done lives in the preferences (present means done; match/MatchUI.h).
#include "platform/ui/Canvas.h"
#include "ui/UIBase.h"
#include "ui/UIGameHooks.h"

namespace Kelvane {

class UIInputTutorial : public UIBase {
 public:
  // ---- set when the widget tree is built ----
  eng::Ref<eng::CanvasGroup> step1, step2, step3;  // move, fire, kill

  static bool MoveStepComplete() { return MatchUI::MoveStepComplete(); }
  static bool FireStepComplete() { return MatchUI::FireStepComplete(); }
  static bool KillStepComplete() { return MatchUI::KillStepComplete(); }
  // Any value marks the step done (the flag's presence is what counts).
  static void SetMoveStepComplete(bool) { MatchUI::SetMoveStepComplete(); }
  static void SetFireStepComplete(bool) { MatchUI::SetFireStepComplete(); }
  static void SetKillStepComplete(bool) { MatchUI::SetKillStepComplete(); }

  void Init() override;
  // Opens the overlay with every step hidden.
  void Show() override;
  void ShowMoveStep();
  void ShowFireStep();
  void ShowKillStep();

  void BindMatchHooks();

 protected:
  void OnDestroy() override { hooks_.Release(); }

 private:
  void showStep(eng::CanvasGroup* step);
  MatchHookSet hooks_;
};

}  // namespace Kelvane
