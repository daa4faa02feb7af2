#pragma once
// The current daily-quest pack inside the balance record (key "q"). The counting rules belong
// to the quests service; this is the stored record and its lazily creating accessors.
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

  KV_JSON(QuestsProgress, c, a, t)
};

}  // namespace Kelvane
