/*
 * Connects the match's tutorial hooks to an overlay of three step groups. A hook leads to its
 * Show...Step method and on to showStep, which opens the overlay with all groups at alpha 0 and
 * raises one. The hooks stay filled until OnDestroy releases them.
 */
#include "ui/UIInputTutorial.h"

namespace Kelvane {

void UIInputTutorial::Init() { BindMatchHooks(); }

void UIInputTutorial::Show() {
  UIBase::Show();
  for (eng::CanvasGroup* g : {step1.get(), step2.get(), step3.get()})
    if (g) g->alpha = 0;
}

void UIInputTutorial::showStep(eng::CanvasGroup* step) {
  // Show hides every step, also when the overlay is open already.
  Show();
  if (step) step->alpha = 1;
}

void UIInputTutorial::ShowMoveStep() { showStep(step1.get()); }
void UIInputTutorial::ShowFireStep() { showStep(step2.get()); }
void UIInputTutorial::ShowKillStep() { showStep(step3.get()); }

void UIInputTutorial::BindMatchHooks() {
  // Each hook holds its own reference and tests it before the call.
  const eng::Ref<UIInputTutorial> self(this);
  hooks_.Fill(MatchUI::ShowMoveStep, [self] {
    if (self) self->ShowMoveStep();
  });
  hooks_.Fill(MatchUI::ShowFireStep, [self] {
    if (self) self->ShowFireStep();
  });
  hooks_.Fill(MatchUI::ShowKillStep, [self] {
    if (self) self->ShowKillStep();
  });
  hooks_.Fill(MatchUI::HideInputTutorial, [self] {
    if (self) self->Hide();
  });
}

}  // namespace Kelvane
