/*
 * Draws the daily quest pack, counts game events into it and decides which milestone rewards can
 * be taken. The state lives in the QuestsProgress of the player's balance. UpdateDailyQuests draws
 * a new pack when there is none or the old one has expired, then rebuilds the caches from which
 * the Trigger methods read each quest's kind and target.
 */
#include "profile/QuestsManager.h"

#include <algorithm>
#include <string>

#include "core/Core.h"
#include "core/TimeManager.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "profile/PlayerData.h"

namespace Kelvane {

namespace {

constexpr int64_t kRefreshTicks = static_cast<int64_t>(QuestsManager::QuestRefreshHours * 3600.0) *
                                  eng::Clock::TicksPerSecond;

// The result indexes both the quota and the used counts. Quests with a point value outside the
// list give -1 and are never candidates, so getRandomPack can use the index unchecked.
int pointIndex(int points) {
  for (size_t k = 0; k < QuestsManager::kPointValues.size(); ++k)
    if (QuestsManager::kPointValues[k] == points) return static_cast<int>(k);
  return -1;
}

QuestsProgress& playerPack() { return Core::Player.NewBalance().QuestsProgress(); }

}  // namespace

void QuestsManager::UpdateDailyQuests() { UpdateDailyQuests(playerPack()); }

void QuestsManager::UpdateDailyQuests(QuestsProgress& progress) {
  // Without server time the age of the pack is unknown, so the stored pack is left as it is.
  if (!Core::Time || !Core::Time->Initialized) {
    eng::Log::Warning("time is not initialized");
    return;
  }
  const int64_t elapsed = Core::Time->serverTime() - progress.t;
  // The age runs from the moment the pack was drawn, not from midnight. If the server time lies
  // before that moment, the age is negative and a filled pack stays.
  if (progress.questsNumber() == 0 || elapsed >= kRefreshTicks) resetQuests(progress);
  progress.RebuildCaches();
  Core::Player.CallOnChanged(PlayerDataField::Balance);
}

void QuestsManager::resetQuests(QuestsProgress& progress) {
  progress.reset();
  progress.takenCases().clear();
  // The local clock serves only when there is no time manager; UpdateDailyQuests returns before it
  // gets here in that case.
  progress.t = Core::Time ? Core::Time->serverTime() : eng::Clock::LocalNowTicks();
  for (int id : getRandomPack(Core::Player.NewBalance().Level())) progress.Add(id);
}

std::vector<const DailyQuestData*> QuestsManager::getAvailableQuests(int level, const QuotaSet& quota,
                                                                     const std::array<int, 4>& used,
                                                                     const std::vector<QuestType>& usedTypes) const {
  std::vector<const DailyQuestData*> qualifying;
  if (!Core::GameData) return qualifying;
  for (const DailyQuestData& q : Core::GameData->DailyQuestsData.QuestsDaily) {
    const int k = pointIndex(q.progressPoints);
    // A point value whose quota is used up is closed for the rest of this pack.
    if (k < 0 || used[static_cast<size_t>(k)] >= quota[static_cast<size_t>(k)]) continue;
    if (std::find(usedTypes.begin(), usedTypes.end(), q.questType) != usedTypes.end()) continue;
    qualifying.push_back(&q);
  }
  // A later pass runs only if the one before found nothing. A maxLevel of 1000 counts as no upper
  // limit, so level 1200 still fits a quest for levels 5 to 1000.
  std::vector<const DailyQuestData*> out;
  // Pass 1: the player's level window; pass 2: quests for low levels; pass 3: any.
  for (const DailyQuestData* q : qualifying)
    if (q->minLevel <= level && (q->maxLevel == 1000 || q->maxLevel >= level)) out.push_back(q);
  if (!out.empty()) return out;
  for (const DailyQuestData* q : qualifying)
    if (q->minLevel <= 8) out.push_back(q);
  if (!out.empty()) return out;
  return qualifying;
}

std::vector<int> QuestsManager::getRandomPack(int level) {
  std::vector<int> pack;
  // The number of quota sets open at this level, counted from the first. The upper bound of Range
  // is exclusive, so level 4 gives m = 2 and draws set 0 or 1.
  const int m = level < 2 ? 1 : level <= 5 ? 2 : level <= 10 ? 4 : 5;
  int s = eng::Random::Range(0, m);
  if (level == 0) s = 0;
  const QuotaSet quota = setsTypes[static_cast<size_t>(std::clamp(s, 0, static_cast<int>(setsTypes.size()) - 1))];
  std::array<int, 4> used{};
  std::vector<QuestType> usedTypes;
  int sum = 0;
  // Each pick bars its quest type and uses up quota, so the candidates run out and the loop ends
  // even if the point goal cannot be reached.
  while (sum < kPackPoints) {
    auto candidates = getAvailableQuests(level, quota, used, usedTypes);
    if (candidates.empty()) {
      eng::Log::Error("no daily quest fits the pack (" + std::to_string(sum) + " of " + std::to_string(kPackPoints) +
                      " points, quota set " + std::to_string(s) + "); the pack stays shorter");
      break;
    }
    const DailyQuestData* q = candidates[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(candidates.size())))];
    pack.push_back(q->id);
    usedTypes.push_back(q->questType);
    used[static_cast<size_t>(pointIndex(q->progressPoints))] += 1;
    sum += q->progressPoints;
  }
  return pack;
}

void QuestsManager::Trigger(QuestType type, int number) {
  QuestsProgress& progress = playerPack();
  // The kinds and targets come from the caches of the last refresh; a count that comes before
  // the first refresh of the run builds them from the stored pack first (never counting
  // against empty caches, which would read every quest as kind 0 with target 0).
  if (!progress.EnsureCaches()) return;
  for (int i = 0; i < progress.questsNumber(); ++i) {
    if (progress.TypeAt(i) != type || progress.TargetAt(i) <= 0) continue;  // no record: not counted
    const int p = progress.GetQuestNumber(i);
    const bool done = progress.IsQuestDone(i);
    int next = p;
    if (type == QuestType::q_kill_in_the_first_n_seconds) {
      // Progress 0 means "no kill yet", so a kill within the first second counts as second 1.
      const int seconds = std::max(1, number);
      // Here the smallest number is the best: after 12, a kill at second 7 stores 7, and one at
      // second 20 changes nothing.
      if (p == 0 || seconds < p) next = seconds;
    } else {
      const int64_t sum = static_cast<int64_t>(p) + number;
      // Progress stays between 0 and the target: 8 of 10 plus 5 gives 10, and a negative number
      // cannot take it below 0.
      next = static_cast<int>(std::clamp<int64_t>(sum, 0, progress.TargetAt(i)));
    }
    // Guards against negative numbers. The first-seconds kind is exempt because a lower value is
    // an improvement there.
    if (done && next < p && type != QuestType::q_kill_in_the_first_n_seconds) continue;  // a finished quest stays finished
    progress.SetNumber(i, next);
  }
}

// Passes an id on to the matching quests instead of an amount; the number is ignored.
void QuestsManager::Trigger(QuestType type, int /*number*/, int id) {
  QuestsProgress& progress = playerPack();
  if (!progress.EnsureCaches()) return;
  for (int i = 0; i < progress.questsNumber(); ++i)
    if (progress.TypeAt(i) == type && progress.TargetAt(i) > 0) progress.AddVal(i, id);
}

void QuestsManager::ResetOneGameQuests() {
  QuestsProgress& progress = playerPack();
  if (!progress.EnsureCaches()) return;
  for (int i = 0; i < progress.questsNumber(); ++i) {
    const QuestType t = progress.TypeAt(i);
    // These two kinds must be met within a single game, so unfinished progress starts again from
    // 0, while a finished quest keeps its result.
    if ((t == QuestType::q_be_alive_n_seconds || t == QuestType::q_reach_level) && !progress.IsQuestDone(i))
      progress.SetNumber(i, 0);
  }
}

namespace {
bool milestoneTaken(QuestsProgress& progress, int i) {
  const auto& taken = progress.takenCases();
  return std::find(taken.begin(), taken.end(), i) != taken.end();
}
}  // namespace

bool QuestsManager::HasActions() {
  QuestsProgress& progress = playerPack();
  for (int i = 0; i < progress.questsNumber(); ++i)
    if (progress.IsQuestDone(i) && progress.GetQuestTaken(i) != 1) return true;
  const int stars = progress.Progress();
  // Whole-number division sets the steps: a total of 100 gives 33, so the milestones lie at 33, 66
  // and 99.
  const int third = progress.TotalProgress() / 3;
  if (third <= 0) return false;  // no pack (or one without points): no milestone to reach
  for (int i = 0; i < 3; ++i)
    if (!milestoneTaken(progress, i) && stars >= (i + 1) * third) return true;
  return false;
}

bool QuestsManager::CanTakeMilestone(QuestsProgress& progress, int i) {
  // The range test must come first, as i indexes kMilestoneStars below.
  if (i < 0 || i >= static_cast<int>(kMilestoneStars.size())) return false;
  return !milestoneTaken(progress, i) && progress.Progress() >= kMilestoneStars[static_cast<size_t>(i)];
}

bool QuestsManager::TakeMilestone(QuestsProgress& progress, int i) {
  if (!CanTakeMilestone(progress, i)) return false;
  // Marked as taken before the reward is given, so a repeated call for this milestone is refused,
  // even one made while Take runs.
  progress.takenCases().push_back(i);
  if (Core::GameSettings) Core::GameSettings->Chests.GetQuestRewardByI(i).Take(true, "quest_chest");
  return true;
}

}  // namespace Kelvane
