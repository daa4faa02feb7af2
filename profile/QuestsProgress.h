#pragma once
// The current daily-quest pack inside the balance record (key "q"): the stored record, its
// lazily creating accessors and the entry operations. Drawing packs and counting match events
// belong to the quests service (QuestsManager). Nothing here notifies; callers do.
#include <cstdint>
#include <optional>
#include <vector>

#include "data/QuestsData.h"
#include "platform/engine/Json.h"

namespace Kelvane {

struct QuestsProgress {
  // Milestone chests already taken (indices 0 to 2).
  std::optional<std::vector<int>> c;
  // One entry per quest of the pack: [quest id, progress, taken (1) or not (0), then the
  // distinct values counted so far by a quest that counts distinct values].
  std::optional<std::vector<std::vector<int>>> a;
  // The pack's start, clock-service ticks.
  int64_t t = 0;

  // In-memory caches rebuilt by every refresh (10 slots each once built); not stored.
  std::vector<QuestType> types;
  std::vector<int> targetNumbers;

  // The entries, created empty when missing.
  std::vector<std::vector<int>>& questsProgress() {
    if (!a) a.emplace();
    return *a;
  }
  // The taken milestone chests, created empty when missing.
  std::vector<int>& takenCases() {
    if (!c) c.emplace();
    return *c;
  }
  int64_t startTime() const { return t; }
  void setStartTime(int64_t ticks) { t = ticks; }
  int questsNumber() const { return a ? static_cast<int>(a->size()) : 0; }

  // ---- entries (an index outside the pack reads 0 / false and changes nothing) ----
  // Done: for "kill in the first n seconds" 0 < progress <= target (the best time counts),
  // for every other kind progress >= target; kind and target come from the caches.
  bool IsQuestDone(int index) const;
  int GetQuestId(int index) const;
  int GetQuestNumber(int index) const;  // the progress
  int GetQuestTaken(int index) const;   // 1 once the reward was taken
  void SetNumber(int index, int number);
  void SetTaken(int index, int taken);
  // Appends [qid, 0, 0].
  void Add(int qid);
  // Counts a distinct value: appended when new; progress = the number of values, within
  // 0..target.
  void AddVal(int index, int value);
  // Empties the pack and makes fresh caches.
  void reset();
  // Points ("stars") of the quests that are done and taken; of every quest of the pack.
  int Progress() const;
  int TotalProgress() const;

  // The cached kind and target of entry `index` (the first kind and 0 outside the caches).
  QuestType TypeAt(int index) const;
  int TargetAt(int index) const;
  // Rebuilds the 10-slot caches from the quest table (entries beyond 10 are not cached).
  void RebuildCaches();
  // Builds the caches when this run has not built them yet (a count before the first refresh).
  // False, changing nothing, while no quest table is loaded.
  bool EnsureCaches();
  static constexpr int kCacheSlots = 10;

  KV_JSON(QuestsProgress, c, a, t)
};

}  // namespace Kelvane
