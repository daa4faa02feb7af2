#pragma once
// The daily quests service under Core (Core::Quests). The player always has a pack of up to ten
// quests of different kinds whose points add up to 200; a pack lives 8 hours from its draw (by
// the clock service's time) and the next refresh after that draws a new one. Match events and
// the reward screens count progress through Trigger; nothing here notifies except the refresh.
#include <array>
#include <vector>

#include "data/QuestsData.h"
#include "platform/engine/Engine.h"
#include "profile/QuestsProgress.h"

namespace Kelvane {

class QuestsManager : public eng::Behaviour {
 public:
  static constexpr double QuestRefreshHours = 8.0;
  static constexpr int kPackPoints = 200;
  // The progress-point values a quest can have, and the quota sets of a pack: for each value,
  // how many quests of that value a pack may hold (each set totals 200 points).
  static constexpr std::array<int, 4> kPointValues{20, 35, 45, 60};
  using QuotaSet = std::array<int, 4>;
  std::vector<QuotaSet> setsTypes{{3, 1, 1, 1}, {4, 0, 0, 2}, {2, 2, 2, 0}, {1, 0, 0, 3}, {0, 1, 1, 2}};

  // Refreshes `progress`: draws a new pack when it has none or is 8 hours old or more, rebuilds
  // the kind and target caches, then notifies (Balance) in every case. Before the clock service
  // is initialised it only logs the warning "time is not initialized".
  void UpdateDailyQuests(QuestsProgress& progress);
  // The same for the player's own pack (NewBalance.QuestsProgress).
  void UpdateDailyQuests();

  // Counts `number` for every quest of that kind in the player's pack: the smallest value wins
  // for "kill in the first n seconds", the others add up within 0..target.
  void Trigger(QuestType type, int number);
  // Counts the distinct value `id` for every quest of that kind (`number` is not used).
  void Trigger(QuestType type, int number, int id);
  // At the start of a match: unfinished "be alive n seconds" and "reach level" quests go back
  // to 0 (both must be done within one match).
  void ResetOneGameQuests();
  // The lobby's attention mark: a done quest not taken, or a milestone chest i (0..2) not taken
  // whose stars reach (i + 1) x (total points / 3).
  bool HasActions();

  // The milestone chest thresholds the quests screen offers (stars 40, 120, 200).
  static constexpr std::array<int, 3> kMilestoneStars{40, 120, 200};
  // Whether milestone chest i can be taken now (stars reached, not taken yet).
  static bool CanTakeMilestone(QuestsProgress& progress, int i);
  // Takes milestone chest i once: marks it taken and grants its reward with the popup.
  // False when it cannot be taken. The caller notifies.
  static bool TakeMilestone(QuestsProgress& progress, int i);

  // A pack of quest ids for a player of that level, drawn from the loaded quest table. When no
  // candidate is left before 200 points the draw stops with the shorter pack (logged).
  std::vector<int> getRandomPack(int level);

 private:
  void resetQuests(QuestsProgress& progress);
  std::vector<const DailyQuestData*> getAvailableQuests(int level, const QuotaSet& quota, const std::array<int, 4>& used,
                                                        const std::vector<QuestType>& usedTypes) const;
};

}  // namespace Kelvane
