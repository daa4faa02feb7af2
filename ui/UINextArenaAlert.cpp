/*
 * Plays the stage row and takes it down again, driven by two match hooks for showing and hiding.
 * Each request or hide raises generation_, and every delayed step carries the number it started
 * with and gives up once that differs. This is what lets timers and coroutines be left running
 * instead of being cancelled.
 */
#include "ui/UINextArenaAlert.h"

#include <string>

#include "core/Core.h"
#include "platform/engine/Routine.h"
#include "ui/UIChoosePerk.h"
#include "ui/UICore.h"
#include "ui/UIGameText.h"

namespace Kelvane {

namespace {
bool perkChoiceOpen() { return Core::UI && Core::UI->choosePerk && Core::UI->choosePerk->Active(); }
}  // namespace

void UINextArenaAlert::Init() { BindMatchHooks(); }

void UINextArenaAlert::labelItems() {
  const std::string stage = hudtext::Tr("stage");
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].stageField) items[i].stageField->SetText(stage + " " + std::to_string(i + 1));
}

// With complete = 1, stage 0 plays the static clip, 1 the complete clip, 2 the current clip and 3
// the default one. After the last arena no stage is current, since Show hides the items from the
// total on.
const char* UINextArenaAlert::ClipFor(int i, int complete) {
  if (i == complete) return kCompleteClip;
  if (i == complete + 1) return kCurrentClip;
  if (i < complete) return kCompleteStaticClip;
  return kDefaultClip;
}

void UINextArenaAlert::Show(int completeArenaIndex, int totalArenasNumber) {
  // Labelled at every show, so a change of language shows too.
  labelItems();
  UIBase::Show();
  // An earlier fade may have left the group transparent.
  if (cnvGroup) cnvGroup->alpha = 1;
  for (size_t i = 0; i < items.size(); ++i) {
    const int index = static_cast<int>(i);
    NextArenaItem& item = items[i];
    if (!item.animation) continue;
    const bool active = index < totalArenasNumber;
    item.animation->gameObject()->SetActive(active);
    if (active) item.animation->Play(ClipFor(index, completeArenaIndex));
  }
  // This alert's own timers: a later Show makes them do nothing.
  const int generation = ++generation_;
  const eng::Ref<UINextArenaAlert> self(this);
  Core::WaitBefore(kFadeAfter, std::function<void()>([self, generation] {
    if (self && self->generation_ == generation) Core::StartCoroutineGlobal(self->fade(generation));
  }));
  Core::WaitBefore(kHideAfter, std::function<void()>([self, generation] {
    if (self && self->generation_ == generation) self->Hide();
  }));
}

// Runs for about twenty frames, so its length depends on the frame rate. The hide timer does not
// wait for it, hence the Active test on every frame.
eng::Routine UINextArenaAlert::fade(int generation) {
  const eng::Ref<UINextArenaAlert> self(this);
  float alpha = 1;
  while (alpha >= 0) {
    if (!self || self->generation_ != generation || !self->Active()) co_return;
    if (self->cnvGroup) self->cnvGroup->alpha = alpha;
    alpha -= kFadeStep;
    co_await eng::NextFrame();
  }
}

eng::Routine UINextArenaAlert::showAfterPerkChoice(int complete, int total, int generation) {
  const eng::Ref<UINextArenaAlert> self(this);
  // The wait also ends when the alert is gone or outdated, so a dropped request does not linger
  // until the choice closes. The test is then repeated to tell these cases apart.
  co_await eng::WaitUntil([self, generation] { return !self || self->generation_ != generation || !perkChoiceOpen(); });
  if (self && self->generation_ == generation) self->Show(complete, total);
}

void UINextArenaAlert::BindMatchHooks() {
  const eng::Ref<UINextArenaAlert> self(this);
  hooks_.Fill(MatchUI::ShowNextArenaAlert, [self](int complete, int total) {
    if (!self) return;
    if (!perkChoiceOpen()) {
      self->Show(complete, total);
      return;
    }
    // Taking a new number leaves only the latest request waiting: if a second one comes during the
    // same perk choice, the first ends without showing.
    const int generation = ++self->generation_;
    Core::StartCoroutineGlobal(self->showAfterPerkChoice(complete, total, generation));
  });
  hooks_.Fill(MatchUI::HideNextArenaAlert, [self] {
    if (!self) return;
    ++self->generation_;  // a waiting alert is dropped too
    if (self->Active()) self->Hide();
  });
}

}  // namespace Kelvane
