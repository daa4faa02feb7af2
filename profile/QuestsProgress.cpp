/*
 * Reads and edits the entries of the daily-quest pack and works out which quests are done and how
 * many points they give. An entry holds only the quest id and the counts, so kind, target and
 * points come from the quest table in Core::GameData. Kind and target are copied into the caches
 * that IsQuestDone and AddVal read, while points are looked up for each sum. The caches therefore
 * have to be built before progress is judged or distinct values are counted.
 */
#include "profile/QuestsProgress.h"

#include <algorithm>

#include "core/Core.h"
#include "data/GameData.h"

namespace Kelvane {

namespace {

// Entry fields: [quest id, progress, taken, distinct values...].
constexpr size_t kId = 0, kNumber = 1, kTaken = 2, kFirstValue = 3;

const DailyQuestData* questRecord(int id) { return Core::GameData ? Core::GameData->GetDailyQuest(id) : nullptr; }

}  // namespace

QuestType QuestsProgress::TypeAt(int index) const {
  return index >= 0 && index < static_cast<int>(types.size()) ? types[static_cast<size_t>(index)]
                                                               : QuestType::q_make_n_throws;
}

int QuestsProgress::TargetAt(int index) const {
  return index >= 0 && index < static_cast<int>(targetNumbers.size()) ? targetNumbers[static_cast<size_t>(index)] : 0;
}

// Only the slots of existing entries are rewritten: a pack of 7 leaves slots 7 to 9 as they were,
// and reset is what clears them. An id without a table record gets the first kind and target 0.
void QuestsProgress::RebuildCaches() {
  if (types.size() != kCacheSlots) types.assign(kCacheSlots, QuestType::q_make_n_throws);
  if (targetNumbers.size() != kCacheSlots) targetNumbers.assign(kCacheSlots, 0);
  const int n = std::min(questsNumber(), kCacheSlots);
  for (int i = 0; i < n; ++i) {
    const DailyQuestData* q = questRecord(GetQuestId(i));
    types[static_cast<size_t>(i)] = q ? q->questType : QuestType::q_make_n_throws;
    targetNumbers[static_cast<size_t>(i)] = q ? q->targetNumber : 0;
  }
}

bool QuestsProgress::EnsureCaches() {
  if (types.size() == kCacheSlots && targetNumbers.size() == kCacheSlots) return true;
  // Building now would fill the slots with placeholders, and their full size would make the next
  // call return true without reading the table.
  if (!Core::GameData) return false;
  RebuildCaches();
  return true;
}

bool QuestsProgress::IsQuestDone(int index) const {
  if (index < 0 || index >= questsNumber()) return false;
  const int p = GetQuestNumber(index);
  const int target = TargetAt(index);
  // Smaller is better here and 0 means nothing was counted yet: with target 30, a progress of 12
  // is done, 0 and 31 are not.
  if (TypeAt(index) == QuestType::q_kill_in_the_first_n_seconds) return p > 0 && p <= target;
  return p >= target;
}

namespace {
int field(const std::optional<std::vector<std::vector<int>>>& a, int index, size_t k) {
  if (!a || index < 0 || index >= static_cast<int>(a->size())) return 0;
  const auto& e = (*a)[static_cast<size_t>(index)];
  return k < e.size() ? e[k] : 0;
}
}  // namespace

int QuestsProgress::GetQuestId(int index) const { return field(a, index, kId); }
int QuestsProgress::GetQuestNumber(int index) const { return field(a, index, kNumber); }
int QuestsProgress::GetQuestTaken(int index) const { return field(a, index, kTaken); }

void QuestsProgress::SetNumber(int index, int number) {
  if (index < 0 || index >= questsNumber()) return;
  auto& e = (*a)[static_cast<size_t>(index)];
  if (e.size() < kFirstValue) e.resize(kFirstValue, 0);
  e[kNumber] = number;
}

void QuestsProgress::SetTaken(int index, int taken) {
  if (index < 0 || index >= questsNumber()) return;
  auto& e = (*a)[static_cast<size_t>(index)];
  if (e.size() < kFirstValue) e.resize(kFirstValue, 0);
  e[kTaken] = taken;
}

void QuestsProgress::Add(int qid) { questsProgress().push_back({qid, 0, 0}); }

void QuestsProgress::AddVal(int index, int value) {
  if (index < 0 || index >= questsNumber()) return;
  auto& e = (*a)[static_cast<size_t>(index)];
  if (e.size() < kFirstValue) e.resize(kFirstValue, 0);
  if (std::find(e.begin() + kFirstValue, e.end(), value) != e.end()) return;
  // The value is stored even past the target and is then known as a repeat: with target 2, entry
  // [7, 2, 0, 4, 9] and value 5 become [7, 2, 0, 4, 9, 5].
  e.push_back(value);
  const int count = static_cast<int>(e.size() - kFirstValue);
  // The inner max keeps the upper bound from falling below 0, since std::clamp needs low <= high.
  e[kNumber] = std::clamp(count, 0, std::max(0, TargetAt(index)));
}

void QuestsProgress::reset() {
  questsProgress().clear();
  types.assign(kCacheSlots, QuestType::q_make_n_throws);
  targetNumbers.assign(kCacheSlots, 0);
}

int QuestsProgress::Progress() const {
  int sum = 0;
  for (int i = 0; i < questsNumber(); ++i) {
    if (!IsQuestDone(i) || GetQuestTaken(i) != 1) continue;
    if (const DailyQuestData* q = questRecord(GetQuestId(i))) sum += q->progressPoints;
  }
  return sum;
}

int QuestsProgress::TotalProgress() const {
  int sum = 0;
  for (int i = 0; i < questsNumber(); ++i)
    if (const DailyQuestData* q = questRecord(GetQuestId(i))) sum += q->progressPoints;
  return sum;
}

}  // namespace Kelvane
