/*
 * Plays an experience gain as a filling bar and, if the bar gets to the next level, shows what the
 * player record has already granted. Init puts Show behind the record's hook; Show stores the
 * values and starts a delay, after which go lets Update move the bar until finishBar sets
 * animationEnded. Until that flag is set, onOk does nothing.
 */
#include "ui/UILevelUp.h"

#include <algorithm>

#include "bridge/NudSDKManager.h"
#include "core/AudioManager.h"
#include "core/Core.h"
#include "core/Localization.h"
#include "core/Saturating.h"
#include "core/Utils.h"
#include "platform/engine/Time.h"
#include "platform/math/Mathf.h"
#include "profile/PlayerData.h"
#include "ui/TextFormat.h"
#include "ui/UICore.h"
#include "ui/UILobby.h"
#include "ui/UIRewardPopup.h"

namespace Kelvane {

namespace {
// Levels are stored from 0 and shown from 1: a stored level of 3 is written as 4.
std::string levelText(int storedLevel) {
  return FormatIndexed(Localization::Get("ingame_level"), {StringsCache::GetNumber(storedLevel + 1)});
}
}  // namespace

void UILevelUp::Awake() {
  UIBase::Awake();
  if (bound_) return;
  bound_ = true;
  if (okButton) okButton->onClick.Add(this, &UILevelUp::onOk);
}

void UILevelUp::Init() {
  eng::Ref<UILevelUp> self = this;
  PlayerData::ShowLevelUp = [self](int lv, int e, int gained, int target) {
    if (self) self->Show(lv, e, gained, target);
  };
}

void UILevelUp::Show(int lv, int e, int gained, int next) {
  if (gained <= 0) return;  // nothing to show, and a bar that cannot move would never let OK close
  animationEnded = false;
  level = lv;
  exp = e;
  addExp = gained;
  expForNextLevel = next;
  currentExp = e;
  // The bar stops at the full mark even when the gain goes past it: 80 with a gain of 50 and a
  // need of 100 gives 100, not 130. The saturating sum keeps a huge gain from overflowing.
  targetExp = std::clamp(SaturatingAdd(e, gained), 0, std::max(next, 0));
  go = false;
  if (titleField) titleField->SetText(Localization::Get(kGainTitleKey));
  if (levelField) levelField->SetText(levelText(lv));
  writeBar();
  fillRows();
  // Each show takes a new serial, so the delay of an earlier show that is still running finds
  // another number and cannot start this bar too soon.
  const int serial = ++showSerial_;
  eng::Ref<UILevelUp> self = this;
  Core::WaitBefore(kBarDelay, std::function<void()>([self, serial] {
    if (!self || self->showSerial_ != serial) return;
    self->go = true;
    if (Core::Audio) Core::Audio->PlayUI(AudioManager::UISoundType::AddExp);
  }));
  UIBase::Show();
}

void UILevelUp::writeBar() {
  if (expField) expField->SetText(std::to_string(currentExp) + " / " + std::to_string(expForNextLevel));
  if (expImage)
    expImage->SetFillAmount(expForNextLevel > 0 ? static_cast<float>(static_cast<double>(currentExp) / expForNextLevel)
                                                : 1.0f);
}

void UILevelUp::fillRows() {
  for (UILevelUpReward& row : rewards) {
    if (row.parent) row.parent->SetActive(false);
    if (row.check) row.check->SetActive(false);
  }
  const std::vector<LevelUpReward> coming = Core::Player.GetNextLevelRewards();
  const bool reachesNext = SaturatingAdd(exp, addExp) >= expForNextLevel;
  for (size_t i = 0; i < rewards.size() && i < coming.size(); ++i) {
    UILevelUpReward& row = rewards[i];
    if (row.parent) row.parent->SetActive(true);
    if (row.img) row.img->SetSprite(coming[i].reward.icon());
    if (row.level) row.level->SetText(levelText(coming[i].level));
    if (row.check) row.check->SetActive(reachesNext && coming[i].level == level + 1);
  }
}

void UILevelUp::Update() {
  if (!go) return;
  if (currentExp < targetExp) {
    const int left = targetExp - currentExp;
    // Follows the frame time: a gain of 90 at speed 2 moves 3 points in a frame of 1/60 s. The
    // minimum of 1 keeps a small gain moving when the product rounds to 0, and the cap keeps the
    // bar from passing its target.
    const int step = std::clamp(eng::RoundHalfEvenToInt(speed * eng::Time::deltaTime() * static_cast<float>(addExp)), 1, left);
    currentExp += step;
    writeBar();
  }
  if (currentExp >= targetExp || currentExp >= expForNextLevel) finishBar();
}

void UILevelUp::finishBar() {
  go = false;
  animationEnded = true;
  if (currentExp < expForNextLevel) return;
  // The record granted every level reached when it took the gain; here they are shown.
  const int reached = Core::Player.NewBalance().lv;
  // One gain can pass several levels: from stored level 3 to 5, this shows the grants of 4 and
  // then of 5.
  for (int lv = level + 1; lv <= reached; ++lv)
    for (const Reward& grant : PlayerData::LevelUpGrants(lv))
      if (Core::UI && Core::UI->rewardPopup) Core::UI->rewardPopup->Show(grant);
  if (titleField) titleField->SetText(Localization::Get(kLevelUpTitleKey));
  if (levelField) levelField->SetText(levelText(std::max(reached, level + 1)));
  if (levelUpAnimation) levelUpAnimation->Play(kLevelUpClip);
  if (Core::Audio) Core::Audio->PlayUI(AudioManager::UISoundType::LevelUp);
}

void UILevelUp::onOk() {
  if (!animationEnded) return;
  Hide();
  isLevel = true;
  if (uILobby) uILobby->CanShowLevelBtn();
  else if (Core::UI && Core::UI->lobby) Core::UI->lobby->CanShowLevelBtn();
  if (NudSDKManager::Instance) NudSDKManager::Instance->ShowFullReward("", {}, {});
}

}  // namespace Kelvane
