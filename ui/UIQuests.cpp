/*
 * Shows the current quest pack and lets the player collect quest rewards and milestone chests.
 * Everything is read afresh from the QuestsProgress in the player's balance; the rows hold no
 * quest state, only widgets and handlers bound to a row index. A tap goes to collect or takeChest,
 * which changes the pack and then calls updateUI to redraw the list and the star bar. The
 * one-second event drives updateTimer while the screen is enabled, and that is where an expired
 * pack gets replaced.
 */
#include "ui/UIQuests.h"

#include <cstdio>

#include "core/Core.h"
#include "core/GlobalEvents.h"
#include "core/Localization.h"
#include "core/TimeManager.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "profile/PlayerData.h"
#include "ui/UICore.h"
#include "ui/UIGameWorlds.h"
#include "ui/UIQuestsRows.h"

namespace Kelvane {
namespace {

// Kept in clock ticks, the unit of the pack's start time and the server time, so that ages compare
// directly; only the displayed countdown is turned into seconds.
constexpr int64_t kPackLifeTicks =
    static_cast<int64_t>(QuestsManager::QuestRefreshHours * 3600) * eng::Clock::TicksPerSecond;

// The text keys of the quest kinds: each kind's own name.
constexpr std::array<const char*, kQuestTypeCount> kQuestKeys = {
    "q_make_n_throws",  "q_make_n_hits",       "q_make_n_kills",
    "q_reach_level",    "q_play_n_games",      "q_earn_coins_in_game",
    "q_be_alive_n_seconds", "q_kill_in_the_first_n_seconds", "q_run_n_meters",
    "q_kill_with_n_different_weapons", "q_kill_by_poison", "q_be_alive_after_poison",
    "q_get_n_lives",    "q_get_n_doublekills", "q_get_n_triplekills",
    "q_get_n_butchers", "q_get_n_bullseye",    "q_collect_n_bottles",
    "q_get_n_megakills"};
// Survival quests name whole minutes, so their text must say minutes.
constexpr const char* kAliveMinutesKey = "quest_be_alive_minutes";

using screenrows::SetShown;

QuestsProgress* playerPack() { return &Core::Player.NewBalance().QuestsProgress(); }

}  // namespace

// ---- texts ----------------------------------------------------------------------------------

int UIQuests::BodyValue(QuestType type, int target) {
  // Levels are stored from 0, so target 9 reads as level 10. Survival targets are in seconds and
  // the division drops the rest: 180 gives 3, and 200 gives 3 as well.
  switch (type) {
    case QuestType::q_reach_level: return target + 1;
    case QuestType::q_be_alive_n_seconds: return target / 60;
    default: return target;
  }
}

std::string UIQuests::ProgressText(QuestType type, int number, int target) {
  // Both numbers move by one to match shown levels: stored 3 of 9 reads "4 / 10".
  if (type == QuestType::q_reach_level) {
    number += 1;
    target += 1;
  }
  // The target of this quest is a time limit and its progress the second of the kill: what the
  // player must do is one kill.
  if (type == QuestType::q_kill_in_the_first_n_seconds) {
    // With a limit of 30, a kill at second 12 gives "1 / 1", while 0 (no kill yet) or 45 (too
    // late) gives "0 / 1".
    number = number > 0 && number <= target ? 1 : 0;
    target = 1;
  }
  return std::to_string(number) + " / " + std::to_string(target);
}

std::string UIQuests::BodyText(QuestType type, int target) {
  // A kind outside the table, negative values included since they wrap to huge indexes, gets an
  // empty key, and the body falls back to the bare number.
  const auto i = static_cast<size_t>(type);
  std::string key = i < kQuestKeys.size() ? kQuestKeys[i] : "";
  // The minutes text replaces the usual key only if the loaded texts contain it; the value passed
  // is whole minutes in both cases.
  if (type == QuestType::q_be_alive_n_seconds && Localization::Has(kAliveMinutesKey)) key = kAliveMinutesKey;
  if (key.empty()) return std::to_string(BodyValue(type, target));
  return Localization::GetCount(key, BodyValue(type, target));
}

// For example 7265 gives "2:01:05"; a negative number is shown as "0:00:00".
std::string UIQuests::TimerText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return buf;
}

// ---- life -----------------------------------------------------------------------------------

void UIQuests::Awake() {
  makeRows();
  UIBase::Awake();
}

void UIQuests::makeRows() { screenrows::MakeRows(items, questItemTemplate.get(), makeItem, kRows, "Quest"); }

void UIQuests::OnEnable() {
  UIBase::OnEnable();
  // The flag keeps one subscription per enabled period, so a repeated enable cannot make the
  // countdown step twice a second.
  if (!subscribed_) {
    GlobalEvents::onSecondUpdate.Add(this, &UIQuests::onSecond);
    subscribed_ = true;
  }
}

void UIQuests::OnDisable() {
  UIBase::OnDisable();
  if (subscribed_) GlobalEvents::onSecondUpdate.Remove(this, &UIQuests::onSecond);
  subscribed_ = false;
}

void UIQuests::Show() {
  // Covers a show that comes before Awake; once rows exist this call does nothing.
  makeRows();
  UIBase::Show();
  // The countdown's first step runs as the screen opens (the later ones every second).
  updateTimer(false);
  // The countdown step above may have hidden the screen because of an outdated pack, so the list
  // is drawn only if it is still open.
  if (Active()) updateUI();
}

void UIQuests::updateUI() {
  updateQuestsList();
  updateProgress();
}

// Does nothing until the server time is known, since the pack's age cannot be judged without it.
// For an expired pack it refreshes the quests and calls itself once with `again` set; if the pack
// is still expired then, it gives up and closes, so the recursion is never deeper than one call.
void UIQuests::updateTimer(bool again) {
  if (!Core::Time || !Core::Time->Initialized) return;
  QuestsProgress& pack = *playerPack();
  const int64_t start = pack.startTime();
  const int64_t now = Core::Time->serverTime();
  const int64_t age = now - start;
  const int64_t remaining = start + kPackLifeTicks - now;
  if (age >= kPackLifeTicks) {
    if (again) {
      Hide();
      // The state changes once the change under way (this screen's own opening) has ended.
      Core::WaitFrameBefore(1, [] {
        // The state is tested again a frame later, so that a player who has already moved to
        // another screen is not pulled back to the lobby.
        if (Core::UI && Core::UI->state == UIState::Quests) Core::UI->SetState(UIState::Lobby);
      });
      return;
    }
    // The refresh must come before the second step, which reads the start time again and either
    // writes the new countdown or hides the screen.
    if (Core::Quests) Core::Quests->UpdateDailyQuests();
    updateTimer(true);
    if (Active()) updateUI();
    return;
  }
  // The division drops the fraction, so the last second of a pack's life reads "0:00:00" before
  // the refresh happens.
  if (timerField) timerField->SetText(TimerText(remaining / eng::Clock::TicksPerSecond));
}

// ---- the list -------------------------------------------------------------------------------

void UIQuests::updateQuestsList() {
  QuestsProgress& pack = *playerPack();
  const GameData* data = Core::GameData.get();
  const GameSettings* settings = Core::GameSettings.get();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    DailyQuestItem* row = items[static_cast<size_t>(i)].get();
    if (!row) continue;
    // Rows past the pack's size, and rows whose quest id has no record, end up with null and are
    // hidden; a pack of 6 leaves rows 6 to 9 hidden.
    const DailyQuestData* q = i < pack.questsNumber() && data ? data->GetDailyQuest(pack.GetQuestId(i)) : nullptr;
    if (!q) {
      SetShown(row->gameObject(), false);
      continue;
    }
    SetShown(row->gameObject(), true);
    const int n = pack.GetQuestNumber(i);
    const int target = q->targetNumber;
    if (row->startField) row->startField->SetText(std::to_string(q->progressPoints));
    if (row->secondRewardField) row->secondRewardField->SetText(std::to_string(q->reward.number));
    if (row->questBodyField) row->questBodyField->SetText(BodyText(q->questType, target));
    if (row->progressField) row->progressField->SetText(ProgressText(q->questType, n, target));
    SetShown(row->bgImage.get(), i % 2 == 1);
    // The two flags choose exactly one of three marks: not done shows the go button, done but not
    // taken the collect button, done and taken the check mark.
    const bool done = pack.IsQuestDone(i);
    const bool taken = pack.GetQuestTaken(i) == 1;
    SetShown(row->collectBtn.get(), done && !taken);
    SetShown(row->goBtn.get(), !done);
    SetShown(row->checkmarkImage.get(), done && taken);
    if (row->iconImage && settings) row->iconImage->SetSprite(settings->Icons.GetQuestIcon(q->questType));

    eng::Ref<UIQuests> self = this;
    if (row->collectBtn) {
      // This runs on every refresh, so the old handler is dropped first; otherwise one tap would
      // call collect several times. The handler keeps the row index, not the quest id, so a tap
      // applies to whatever quest is at that place in the pack by then.
      row->collectBtn->onClick.Clear();
      row->collectBtn->onClick.Add([self, i] { if (self) self->collect(i); }, this);
    }
    if (row->goBtn) {
      row->goBtn->onClick.Clear();
      // Straight into a match: the last world the player may play.
      row->goBtn->onClick.Add([] {
        if (Core::UI && Core::UI->gameWorlds) Core::UI->gameWorlds->StartTheLatestAvailableWorld();
      }, this);
    }
  }
}

void UIQuests::collect(int index) {
  QuestsProgress& pack = *playerPack();
  const DailyQuestData* q =
      Core::GameData && index < pack.questsNumber() ? Core::GameData->GetDailyQuest(pack.GetQuestId(index)) : nullptr;
  // The pack is checked again at the tap, because it may have changed since the button was drawn.
  if (!q || pack.GetQuestTaken(index) == 1 || !pack.IsQuestDone(index)) return;
  // Marked taken before the reward is applied: whatever the grant does, it cannot run twice.
  pack.SetTaken(index, 1);
  q->reward.Take(true, "quest_reward");
  updateUI();
  Core::Player.CallOnChanged(PlayerDataField::Balance);
}

// ---- the star bar ---------------------------------------------------------------------------

void UIQuests::updateProgress() {
  QuestsProgress& pack = *playerPack();
  const int stars = pack.Progress();
  const int total = pack.TotalProgress();
  // The text counts towards the fixed goal while the bar is relative to the pack's own total: 60
  // stars in a pack worth 240 read "60/200" with the bar at a quarter.
  if (starsField) starsField->SetText(std::to_string(stars) + "/" + std::to_string(kStarsGoal));
  if (starsProgressImage)
    starsProgressImage->SetFillAmount(total > 0 ? static_cast<float>(stars) / static_cast<float>(total) : 0.0f);
  for (int i = 0; i < static_cast<int>(progressCases.size()); ++i) {
    ProgressCaseItem& c = progressCases[static_cast<size_t>(i)];
    const bool active = QuestsManager::CanTakeMilestone(pack, i);
    bool taken = false;
    // The pack keeps the indexes of the chests taken, not a flag for each chest, so the list is
    // searched.
    for (int t : pack.takenCases()) taken = taken || t == i;
    if (c.caseAnimation) {
      // Played only when not already running, so that a redraw does not restart the loop.
      if (active && !c.caseAnimation->IsPlaying(kChestClip)) c.caseAnimation->Play(kChestClip);
      // Stopping alone would leave the chest in the pose of that moment; sampling the clip at time
      // 0 puts it back to its starting pose.
      if (!active && c.caseAnimation->isPlaying()) {
        c.caseAnimation->Stop();
        if (const eng::UiClip* clip = c.caseAnimation->GetClip(kChestClip))
          clip->Sample(c.caseAnimation->gameObject(), 0);
      }
    }
    SetShown(c.caseLight1.get(), active);
    SetShown(c.checkMark.get(), taken);
    if (c.caseImage && Core::GameSettings)
      c.caseImage->SetSprite(taken ? Core::GameSettings->Icons.ChestOpened : Core::GameSettings->Icons.ChestClosed);
    if (c.btn) {
      eng::Ref<UIQuests> self = this;
      c.btn->onClick.Clear();
      c.btn->onClick.Add([self, i] { if (self) self->takeChest(i); }, this);
    }
  }
}

void UIQuests::takeChest(int index) {
  // TakeMilestone decides whether the chest may be taken; when it refuses, nothing on the screen
  // changes.
  if (!QuestsManager::TakeMilestone(*playerPack(), index)) return;
  updateUI();
}

}  // namespace Kelvane
