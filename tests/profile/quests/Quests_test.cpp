// Daily quests: pack draws, the 8-hour refresh, counting, one-match quests and milestones.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/TimeManager.h"
#include "profile/QuestsManager.h"
#include "profile/rewards/EconomyFixture.h"

namespace Kelvane::testing {
namespace {

// Checks a QuestsManager against a controlled clock, a replaceable quest table and a seeded random
// generator. The fixture installs the time manager and a table first, because a refresh needs both
// to draw a pack and to build its per-quest caches. Tests then either let the manager draw a pack
// or plant one through SetPack, feed it events with Trigger, and read the result back from the
// player's balance record. Pack entries are read as {quest id, number, taken flag, weapon ids
// seen...}, so {3, 2, 0, 3, 7} is quest 3 with two different weapons, 3 and 7.
constexpr int64_t kMinute = 60 * eng::Clock::TicksPerSecond;
constexpr int64_t kHour = 60 * kMinute;

// The default window of 0 to 1000 covers the levels used here, so only tests that pass or change a
// window depend on level filtering.
DailyQuestData Quest(int id, QuestType type, int target, int points, int minLevel = 0, int maxLevel = 1000) {
  DailyQuestData q;
  q.id = id;
  q.questType = type;
  q.targetNumber = target;
  q.progressPoints = points;
  q.minLevel = minLevel;
  q.maxLevel = maxLevel;
  q.reward = Reward{RewardType::MoneySoft, 100, 0, false};
  return q;
}

class QuestsTest : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    auto* time = eng::GameObject::Create("TimeManager")->AddComponent<TimeManager>();
    // Init comes before any refresh: a time manager that is not initialized makes
    // UpdateDailyQuests leave the pack alone.
    time->Init();
    Core::Time = time;
    quests = eng::GameObject::Create("QuestsManager")->AddComponent<QuestsManager>();
    UseTable(ShippedTable());
  }
  void TearDown() override {
    Core::Time = nullptr;
    EconomyFixture::TearDown();
  }

  static std::vector<DailyQuestData> ShippedTable() {
    DailyQuestsData table;
    auto text = datatest::ShippedText()("Data/DailyQuestsData");
    // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that returns
    // a value. The && keeps an absent text from being dereferenced.
    EXPECT_TRUE(text && eng::JsonTryReadText(*text, table));
    return table.QuestsDaily;
  }
  // Fills both the list and the map by id, which must agree: record() looks ids up in the map, and
  // an id left over from an earlier table would otherwise still resolve. With duplicate ids the
  // last quest wins.
  void UseTable(std::vector<DailyQuestData> table) {
    Core::GameData->DailyQuestsData.QuestsDaily = std::move(table);
    Core::GameData->questsDaily.clear();
    for (const DailyQuestData& q : Core::GameData->DailyQuestsData.QuestsDaily) Core::GameData->questsDaily[q.id] = q;
  }
  QuestsProgress& pack() { return balance().QuestsProgress(); }
  const DailyQuestData& record(int id) { return Core::GameData->questsDaily.at(id); }
  // A pack of exactly these quests, refreshed so that the caches are built.
  void SetPack(std::vector<std::vector<int>> entries) {
    pack().questsProgress() = std::move(entries);
    // Stamping the pack with the current time keeps the refresh from treating it as expired and
    // drawing over the planted entries.
    pack().t = eng::Clock::LocalNowTicks();
    quests->UpdateDailyQuests();
  }
  // The quota set (index) a pack's point values belong to; -1 for none.
  int SetOf(const std::vector<int>& ids) {
    // Counts quests per point value in the order of kPointValues, the same order the quota sets
    // use, so whole arrays can be compared. A pack cut short matches no set and gives -1.
    std::array<int, 4> counts{};
    for (int id : ids)
      for (size_t k = 0; k < 4; ++k)
        if (QuestsManager::kPointValues[k] == record(id).progressPoints) counts[k]++;
    for (size_t s = 0; s < quests->setsTypes.size(); ++s)
      if (quests->setsTypes[s] == counts) return static_cast<int>(s);
    return -1;
  }

  eng::Ref<QuestsManager> quests;
};

TEST_F(QuestsTest, ShippedTableFillsEveryPackAtEveryLevel) {
  // A fixed seed makes the 31 x 40 draws repeatable, so a failure can be reproduced.
  eng::Random::InitState(7);
  for (int level = 0; level <= 30; ++level) {
    for (int k = 0; k < 40; ++k) {
      auto ids = quests->getRandomPack(level);
      int points = 0;
      std::set<QuestType> kinds;
      for (int id : ids) {
        points += record(id).progressPoints;
        kinds.insert(record(id).questType);
      }
      ASSERT_EQ(points, 200) << "level " << level;
      // Equal sizes mean that no kind occurs twice in a pack.
      ASSERT_EQ(kinds.size(), ids.size()) << "level " << level;
      ASSERT_LE(ids.size(), 10u);
    }
  }
  EXPECT_FALSE(h->log().Contains(eng::LogLevel::Error, "no daily quest fits"));
}

TEST_F(QuestsTest, QuotaSetsWidenWithTheLevel) {
  eng::Random::InitState(99);
  const std::pair<int, std::set<int>> cases[] = {
      {0, {0}}, {1, {0}}, {2, {0, 1}}, {5, {0, 1}}, {6, {0, 1, 2, 3}}, {10, {0, 1, 2, 3}}, {11, {0, 1, 2, 3, 4}}, {40, {0, 1, 2, 3, 4}}};
  for (const auto& [level, allowed] : cases) {
    std::set<int> seen;
    // The sets seen must equal the allowed ones: 200 draws have to produce each allowed set at
    // least once, and an incomplete pack would show up as -1.
    for (int k = 0; k < 200; ++k) seen.insert(SetOf(quests->getRandomPack(level)));
    EXPECT_EQ(seen, allowed) << "level " << level;
  }
  // Level 0: set 0 always, three quests of 20 points and one each of 35, 45 and 60.
  EXPECT_EQ(quests->getRandomPack(0).size(), 6u);
}

TEST_F(QuestsTest, LevelWindowsFallBackToLowLevelQuestsThenToAny) {
  // Only quests for levels up to 3 exist: a level-20 player still gets a full pack (pass 2).
  std::vector<DailyQuestData> table;
  int id = 1;
  for (int kind = 0; kind < 16; ++kind)  // four quests of each point value
    table.push_back(Quest(id++, static_cast<QuestType>(kind), 5, QuestsManager::kPointValues[kind % 4], 0, 3));
  UseTable(table);
  auto ids = quests->getRandomPack(20);
  int points = 0;
  for (int q : ids) points += record(q).progressPoints;
  EXPECT_EQ(points, 200);

  // Quests only from level 50 on: pass 3 takes them for a level-1 player.
  for (DailyQuestData& q : table) q.minLevel = 50;
  // UseTable takes its argument by value, so the local table is still whole and can be changed and
  // loaded again. With minLevel 50 and maxLevel still 3, no level lies inside the window.
  UseTable(table);
  EXPECT_EQ(quests->getRandomPack(1).size(), 6u);
}

TEST_F(QuestsTest, ADrawWithoutCandidatesKeepsTheShorterPack) {
  UseTable({Quest(1, QuestType::q_make_n_throws, 10, 20), Quest(2, QuestType::q_make_n_hits, 10, 20),
            Quest(3, QuestType::q_make_n_kills, 10, 60)});
  auto ids = quests->getRandomPack(0);  // set 0 wants 3x20, 35, 45, 60
  // Sorted because the order of the drawn ids is not part of the check. The two 20s and the 60
  // give the 100 points named in the log; the third 20, the 35 and the 45 find no quest.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(h->log().Contains(eng::LogLevel::Error, "no daily quest fits the pack (100 of 200 points"));

  UseTable({});
  EXPECT_TRUE(quests->getRandomPack(5).empty());
}

TEST_F(QuestsTest, PackIsRedrawnAfterEightHoursWithItsMilestonesCleared) {
  quests->UpdateDailyQuests();
  ASSERT_EQ(pack().questsNumber(), 6);  // level 0
  EXPECT_EQ(pack().TotalProgress(), 200);
  EXPECT_EQ(pack().t, eng::Clock::LocalNowTicks());
  const auto first = pack().questsProgress();
  // A taken milestone and some progress mark the current pack, so that keeping it and redrawing it
  // can be told apart.
  pack().takenCases() = {0};
  pack().SetNumber(0, 3);

  eng::Clock::AdvanceTicks(8 * kHour - kMinute);
  changes.clear();
  quests->UpdateDailyQuests();
  EXPECT_EQ(pack().GetQuestNumber(0), 3);  // the same pack still
  EXPECT_EQ(pack().takenCases(), std::vector<int>{0});
  EXPECT_EQ(CountChanges(PlayerDataField::Balance), 1);  // notified also without a draw

  // This last minute brings the age to exactly 8 hours, which already counts as expired.
  eng::Clock::AdvanceTicks(kMinute);
  quests->UpdateDailyQuests();
  EXPECT_EQ(pack().t, eng::Clock::LocalNowTicks());
  EXPECT_TRUE(pack().takenCases().empty());
  for (int i = 0; i < pack().questsNumber(); ++i) EXPECT_EQ(pack().GetQuestNumber(i), 0);
  // The cache has ten slots even though this pack has six quests; slot i belongs to pack entry i.
  EXPECT_EQ(pack().types.size(), 10u);
  EXPECT_EQ(pack().types[0], record(pack().GetQuestId(0)).questType);
}

TEST_F(QuestsTest, RefreshBeforeTheClockIsReadyKeepsThePack) {
  Core::Time->Initialized = false;
  changes.clear();
  quests->UpdateDailyQuests();
  EXPECT_EQ(pack().questsNumber(), 0);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(h->log().Contains(eng::LogLevel::Warning, "time is not initialized"));
}

class QuestCountingTest : public QuestsTest {
 protected:
  void SetUp() override {
    QuestsTest::SetUp();
    UseTable({Quest(1, QuestType::q_kill_in_the_first_n_seconds, 30, 20), Quest(2, QuestType::q_make_n_kills, 5, 35),
              Quest(3, QuestType::q_kill_with_n_different_weapons, 3, 45), Quest(4, QuestType::q_be_alive_n_seconds, 60, 60),
              Quest(5, QuestType::q_reach_level, 4, 20), Quest(6, QuestType::q_make_n_throws, 10, 20)});
    // Ids follow the pack order, so quest id n sits at index n - 1 in the calls below.
    SetPack({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}});
  }
};

// For the early-kill quest the number is a time and lower is better, so 45 misses the limit of 30
// and 20 replaces it. The other kinds here count upwards: 2 - 9 is held at 0, and 4 + 3 at the
// target 5.
TEST_F(QuestCountingTest, EachKindCountsByItsOwnRule) {
  quests->Trigger(QuestType::q_kill_in_the_first_n_seconds, 45);
  EXPECT_EQ(pack().GetQuestNumber(0), 45);
  EXPECT_FALSE(pack().IsQuestDone(0));  // the first kill came too late
  quests->Trigger(QuestType::q_kill_in_the_first_n_seconds, 20);
  quests->Trigger(QuestType::q_kill_in_the_first_n_seconds, 25);
  EXPECT_EQ(pack().GetQuestNumber(0), 20);  // the best time stays
  EXPECT_TRUE(pack().IsQuestDone(0));

  pack().SetNumber(1, 2);
  quests->Trigger(QuestType::q_make_n_kills, -9);
  EXPECT_EQ(pack().GetQuestNumber(1), 0);  // held at 0
  pack().SetNumber(1, 4);
  quests->Trigger(QuestType::q_make_n_kills, 3);
  EXPECT_EQ(pack().GetQuestNumber(1), 5);  // held at the target
  quests->Trigger(QuestType::q_make_n_kills, -9);
  EXPECT_EQ(pack().GetQuestNumber(1), 5);  // a finished quest stays finished

  // Weapon 3 is used twice but counts once, because the entry remembers the ids already counted.
  for (int weapon : {3, 3, 7}) quests->Trigger(QuestType::q_kill_with_n_different_weapons, 1, weapon);
  EXPECT_EQ(pack().GetQuestNumber(2), 2);
  EXPECT_EQ(pack().questsProgress()[2], (std::vector<int>{3, 2, 0, 3, 7}));
  for (int weapon : {8, 9, 10}) quests->Trigger(QuestType::q_kill_with_n_different_weapons, 1, weapon);
  EXPECT_EQ(pack().GetQuestNumber(2), 3);

  const auto before = pack().questsProgress();
  changes.clear();
  quests->Trigger(QuestType::q_get_n_megakills, 1);  // a kind the pack lacks
  EXPECT_EQ(pack().questsProgress(), before);
  EXPECT_TRUE(changes.empty());  // counting never notifies
}

TEST_F(QuestCountingTest, AKillInTheFirstSecondNeverUndoesAFinishedQuest) {
  quests->Trigger(QuestType::q_kill_in_the_first_n_seconds, 20);
  pack().SetTaken(0, 1);
  const int stars = pack().Progress();
  ASSERT_EQ(stars, 20);
  // An untouched entry also holds 0, so a kill at second 0 is stored as 1 to stay distinct from no
  // kill at all.
  quests->Trigger(QuestType::q_kill_in_the_first_n_seconds, 0);  // a kill at match second 0
  EXPECT_TRUE(pack().IsQuestDone(0));
  EXPECT_EQ(pack().GetQuestNumber(0), 1) << "counted as the first second";
  EXPECT_EQ(pack().Progress(), stars);
  // As the first kill of the quest it finishes the quest at once.
  SetPack({{1, 0, 0}});
  quests->Trigger(QuestType::q_kill_in_the_first_n_seconds, 0);
  EXPECT_TRUE(pack().IsQuestDone(0));
}

TEST_F(QuestCountingTest, ACountBeforeTheFirstRefreshOfARunKeepsTheProgress) {
  // A new run: the pack comes from the save with its progress, the caches are not built yet.
  QuestsProgress stored;
  // Entries 1 and 5 are finished and taken, and entry 3 carries a remembered weapon. Only the
  // kills (3 to 4) and the throws (7 to 8) may change; the reset must leave the finished level
  // quest alone.
  stored.questsProgress() = {{1, 12, 1}, {2, 3, 0}, {3, 1, 0, 4}, {4, 0, 0}, {5, 4, 1}, {6, 7, 0}};
  stored.t = pack().t;
  pack() = stored;
  ASSERT_TRUE(pack().types.empty());
  quests->Trigger(QuestType::q_make_n_throws, 1);
  quests->Trigger(QuestType::q_make_n_kills, 1);
  quests->ResetOneGameQuests();
  EXPECT_EQ(pack().questsProgress(),
            (std::vector<std::vector<int>>{{1, 12, 1}, {2, 4, 0}, {3, 1, 0, 4}, {4, 0, 0}, {5, 4, 1}, {6, 8, 0}}));
  // Without a quest table nothing can be known about the kinds: nothing is counted.
  pack() = stored;
  // Holds on to the catalogue while the global is empty, so it can be put back before the final
  // check.
  auto data = Core::GameData;
  Core::GameData.reset();
  quests->Trigger(QuestType::q_make_n_throws, 1);
  Core::GameData = data;
  EXPECT_EQ(pack().questsProgress(), stored.questsProgress());
}

TEST_F(QuestCountingTest, OneMatchQuestsRestartUnlessDone) {
  quests->Trigger(QuestType::q_be_alive_n_seconds, 45);
  quests->Trigger(QuestType::q_reach_level, 4);
  quests->Trigger(QuestType::q_make_n_throws, 6);
  quests->ResetOneGameQuests();
  EXPECT_EQ(pack().GetQuestNumber(3), 0);  // 45 of 60 s: starts again
  EXPECT_EQ(pack().GetQuestNumber(4), 4);  // done: kept
  EXPECT_EQ(pack().GetQuestNumber(5), 6);  // other kinds keep their progress
}

TEST_F(QuestCountingTest, MilestonesAreOfferedByStarsAndTakenOnce) {
  // Points: 20, 35, 45, 60, 20, 20 = 200; the lobby mark needs 66, 132, 198 stars.
  auto finish = [&](int i) {
    // Sets the number to its target and marks the quest taken, since only taken quests add stars.
    // The early-kill quest at index 0 gets second 1 instead, well inside its limit.
    pack().SetNumber(i, pack().TargetAt(i));
    if (i == 0) pack().SetNumber(0, 1);
    pack().SetTaken(i, 1);
  };
  finish(2);  // 45 stars
  EXPECT_EQ(pack().Progress(), 45);
  // Milestone 0 can be claimed at 45 stars although the lobby mark for it waits until 66, so the
  // two checks disagree here on purpose.
  EXPECT_TRUE(QuestsManager::CanTakeMilestone(pack(), 0));
  EXPECT_FALSE(QuestsManager::CanTakeMilestone(pack(), 1));
  EXPECT_FALSE(quests->HasActions());

  // Brings the total to 65 stars, one short of 66, so the mark below can come only from the
  // finished but untaken quest 5.
  finish(4);
  pack().SetTaken(5, 0);
  pack().SetNumber(5, 10);  // done, not taken: the mark is on
  EXPECT_TRUE(quests->HasActions());
  pack().SetTaken(5, 1);  // 85 stars
  EXPECT_TRUE(quests->HasActions());  // milestone 0 (66) reached and not taken

  EXPECT_TRUE(QuestsManager::TakeMilestone(pack(), 0));
  EXPECT_FALSE(QuestsManager::TakeMilestone(pack(), 0));
  // 85 stars are not enough for milestone 1, and a refused claim adds neither a reward nor a
  // popup.
  EXPECT_FALSE(QuestsManager::TakeMilestone(pack(), 1));
  EXPECT_EQ(balance().k1, 1);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_FALSE(quests->HasActions());

  finish(0);
  finish(1);
  finish(3);  // 200 stars
  // Milestones may be claimed out of order; takenCases keeps the order of claiming, hence {0, 2,
  // 1}.
  EXPECT_TRUE(QuestsManager::TakeMilestone(pack(), 2));
  EXPECT_TRUE(QuestsManager::TakeMilestone(pack(), 1));
  EXPECT_EQ(balance().k2, 1);
  EXPECT_EQ(balance().k1, 2);
  EXPECT_EQ(pack().takenCases(), (std::vector<int>{0, 2, 1}));
  EXPECT_FALSE(quests->HasActions());
}

TEST_F(QuestsTest, AnEmptyPackShowsNoMark) { EXPECT_FALSE(quests->HasActions()); }

}  // namespace
}  // namespace Kelvane::testing
