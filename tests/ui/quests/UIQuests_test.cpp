// The daily-quests screen: the rows' texts and buttons, collecting a reward once, the star bar
// and its chests claimed once, the countdown and the pack's refresh.
#include <string>
#include <vector>

#include "QuestsFixture.h"
#include "core/TimeManager.h"
#include "platform/ui/Animation.h"
#include "profile/QuestsManager.h"
#include "ui/UIQuests.h"
#include "ui/UIRewardPopup.h"

using namespace Kelvane;

namespace questtests {
namespace {

const std::string kList = "UIQuests/List/";

// One quest as a test wants it: points are the stars it gives, reward is an amount of soft money.
// The progress and taken values are not part of the quest record; SetPack writes them into the
// pack afterwards.
struct QuestSpec {
  QuestType type;
  int target;
  int progress;
  bool taken;
  int points;
  int reward;
};

// Works on the player's real pack and the real screen: SetPack must run before Open, because the
// rows are filled from the pack when the state is entered.
class UIQuestsTest : public QuestsFixture {
 protected:
  // Makes the player's pack exactly these quests (records made for the test), started
  // `ageHours` ago.
  void SetPack(const std::vector<QuestSpec>& quests, double ageHours = 1) {
    QuestsProgress& pack = balance().QuestsProgress();
    pack.reset();
    // Claimed chests are emptied together with the quests, so a chest test starts with none
    // claimed.
    pack.takenCases().clear();
    // Ids count up from 9001 on each call, so a second SetPack overwrites the records of the first
    // instead of adding more.
    int id = 9001;
    for (const QuestSpec& q : quests) {
      DailyQuestData d;
      d.id = id;
      d.questType = q.type;
      d.targetNumber = q.target;
      d.progressPoints = q.points;
      d.reward = Reward{RewardType::MoneySoft, q.reward, 0};
      // The record has to be in the game data before Add, which receives nothing but the id.
      Core::GameData->questsDaily[id] = d;
      pack.Add(id);
      ++id;
    }
    // Runs once all quests are added and before progress and taken flags are set by index.
    pack.RebuildCaches();
    for (size_t i = 0; i < quests.size(); ++i) {
      pack.SetNumber(static_cast<int>(i), quests[i].progress);
      pack.SetTaken(static_cast<int>(i), quests[i].taken ? 1 : 0);
    }
    // The age is cut to whole seconds before the tick multiplication, which then stays in 64-bit
    // integers: 5.5 hours become 19800 seconds.
    pack.t = Core::Time->serverTime() - static_cast<int64_t>(ageHours * 3600) * eng::Clock::TicksPerSecond;
  }
  void Open() {
    ui->SetState(UIState::Quests);
    Settle();
  }
  std::string Row(int i, const std::string& part = "") {
    return kList + "Quest" + std::to_string(i) + (part.empty() ? "" : "/" + part);
  }
  // The popup on screen counts as one and the queue adds those still waiting, so a result of 1
  // means exactly one reward was granted, not merely that a popup is open.
  int RewardsShown() {
    UIRewardPopup* p = ui->rewardPopup.get();
    return (p->Active() ? 1 : 0) + static_cast<int>(p->rewardsToShow.size());
  }
};

TEST_F(UIQuestsTest, RowsShowTextsProgressAndTheRightButton) {
  // Stored numbers differ from shown ones: level 2 of 4 reads "3 / 5", and 150 seconds read as 2
  // min in the body while the progress stays in seconds. For the fourth quest the target 30 is the
  // time window, so its progress reads "1 / 1".
  std::vector<QuestSpec> pack = {
      {QuestType::q_reach_level, 4, 2, false, 20, 150},
      {QuestType::q_be_alive_n_seconds, 150, 45, false, 35, 200},
      {QuestType::q_make_n_kills, 10, 10, false, 35, 300},
      {QuestType::q_kill_in_the_first_n_seconds, 30, 12, true, 45, 400},
  };
  // Seven fillers on top of the four above make eleven, one more than the screen has rows.
  for (int i = 0; i < 7; ++i) pack.push_back({QuestType::q_make_n_throws, 30 + i, 0, false, 20, 100});
  SetPack(pack);  // 11 quests
  Open();
  ASSERT_TRUE(Shown("UIQuests"));

  int shown = 0;
  for (int i = 0; i < UIQuests::kRows; ++i) shown += Shown(Row(i)) ? 1 : 0;
  EXPECT_EQ(shown, 10);  // only ten rows, whatever the pack holds
  EXPECT_FALSE(Shown(kList + "QuestTemplate"));

  struct Expect {
    const char* body;
    const char* progress;
    const char* stars;
    const char* reward;
    // Exactly one of the three is true per row: unfinished, finished but not collected, or
    // collected. Collected wins over the numbers: the fourth quest has 12 of 30 and still shows
    // Done.
    bool go, collect, done;
  } rows[] = {
      {"Reach level 5 in a match", "3 / 5", "20", "150", true, false, false},
      {"Stay alive for 2 min", "45 / 150", "35", "200", true, false, false},
      {"Defeat 10 enemies", "10 / 10", "35", "300", false, true, false},
      {"Defeat an enemy in the first 30 seconds", "1 / 1", "45", "400", false, false, true},
      {"Make 30 throws", "0 / 30", "20", "100", true, false, false},
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Expect& e = rows[i];
    EXPECT_EQ(TextOf(Row(i, "Body")), e.body);
    EXPECT_EQ(TextOf(Row(i, "Progress")), e.progress);
    EXPECT_EQ(TextOf(Row(i, "Stars")), e.stars);
    EXPECT_EQ(TextOf(Row(i, "Reward")), e.reward);
    EXPECT_EQ(Shown(Row(i, "BtnGo")), e.go);
    EXPECT_EQ(Shown(Row(i, "BtnCollect")), e.collect);
    EXPECT_EQ(Shown(Row(i, "Done")), e.done);
    EXPECT_EQ(Shown(Row(i, "Bg")), i % 2 == 1);  // the alternate background on odd rows
    EXPECT_EQ(eng::uitest::Find(PathOf(Row(i, "Icon")))->GetComponent<eng::Image>()->sprite,
              Core::GameSettings->Icons.GetQuestIcon(pack[static_cast<size_t>(i)].type));
  }
  // The body follows the language.
  Core::Localization->SetLanguage(Localization::PseudoLanguage::German);
  // Entering the state that is already current fills the rows again, which brings in the new
  // language.
  ui->SetState(UIState::Quests);
  // The literal is split because a hex escape takes every hex digit that follows; the "be" of the
  // word would otherwise be read as part of it.
  EXPECT_EQ(TextOf(Row(1, "Body")), "\xc3\x9c" "berlebe 2 Min.");
}

TEST_F(UIQuestsTest, AFinishedQuestPaysItsRewardOnceAndCountsItsStars) {
  SetPack({{QuestType::q_make_n_kills, 10, 10, false, 35, 300}, {QuestType::q_make_n_hits, 20, 3, false, 45, 50}});
  Open();
  EXPECT_EQ(TextOf("UIQuests/Header/StarsBar/Stars"), "0/200");
  const int64_t before = coins();
  const int64_t version = Core::Player.VersionNew();
  ASSERT_TRUE(Click(Row(0, "BtnCollect")));
  h.RunFrames(1);
  EXPECT_EQ(coins(), before + 300);
  EXPECT_EQ(RewardsShown(), 1);
  EXPECT_GT(Core::Player.VersionNew(), version);  // the change was announced
  EXPECT_EQ(balance().QuestsProgress().GetQuestTaken(0), 1);
  EXPECT_FALSE(Shown(Row(0, "BtnCollect")));
  EXPECT_TRUE(Shown(Row(0, "Done")));
  // Only the collected quest's 35 stars count; the 45 of the unfinished one do not.
  EXPECT_EQ(TextOf("UIQuests/Header/StarsBar/Stars"), "35/200");
  // The button is gone; showing the screen again offers nothing more either.
  EXPECT_FALSE(Click(Row(0, "BtnCollect")));
  ui->SetState(UIState::Quests);
  Settle();
  EXPECT_FALSE(Click(Row(0, "BtnCollect")));
  EXPECT_EQ(coins(), before + 300);
  // An unfinished quest leads straight into an arena match (through the lobby's start).
  DismissRewards();
  EXPECT_TRUE(Click(Row(1, "BtnGo")));
  EXPECT_EQ(GameCore::TargetGameMode, GameMode::Arena);
  h.RunSeconds(0.25);
  // Counted rather than just searched for, so a match started twice would fail.
  EXPECT_EQ(h.log().Count("Enter waitAndStartGame isOnline"), 1);
}

TEST_F(UIQuestsTest, ChestsOpenAtTheirStarsOnceAndTheBarFillsByThePacksTotal) {
  // 119 stars collected of a pack worth 300.
  SetPack({{QuestType::q_make_n_kills, 1, 1, true, 119, 10}, {QuestType::q_make_n_hits, 50, 0, false, 181, 10}});
  Open();
  EXPECT_EQ(TextOf("UIQuests/Header/StarsBar/Stars"), "119/200");
  // The bar and the text use different totals: the fill is 119 of the pack's 300 stars, about
  // 0.40, while the text counts towards 200.
  EXPECT_FLOAT_EQ(ui->quests->starsProgressImage->fillAmount(), 119.0f / 300.0f);
  auto& cases = ui->quests->progressCases;
  EXPECT_TRUE(cases[0].caseAnimation->IsPlaying(UIQuests::kChestClip));
  EXPECT_TRUE(cases[0].caseLight1->activeInHierarchy());
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(cases[static_cast<size_t>(i)].caseAnimation->isPlaying());
    EXPECT_FALSE(cases[static_cast<size_t>(i)].caseLight1->activeInHierarchy());
    EXPECT_FALSE(cases[static_cast<size_t>(i)].checkMark->activeInHierarchy());
  }
  // The second chest needs 120: its tap gives nothing.
  Click("UIQuests/Header/Chests/Chest1/CaseImage");
  h.RunFrames(1);
  EXPECT_EQ(RewardsShown(), 0);
  ASSERT_TRUE(Click("UIQuests/Header/Chests/Chest0/CaseImage"));
  h.RunFrames(1);
  EXPECT_EQ(RewardsShown(), 1);
  EXPECT_EQ(balance().QuestsProgress().takenCases(), std::vector<int>{0});
  EXPECT_TRUE(cases[0].checkMark->activeInHierarchy());
  EXPECT_FALSE(cases[0].caseAnimation->isPlaying());
  EXPECT_FALSE(cases[0].caseLight1->activeInHierarchy());
  DismissRewards();
  Click("UIQuests/Header/Chests/Chest0/CaseImage");
  h.RunFrames(1);
  EXPECT_EQ(RewardsShown(), 0);
  EXPECT_EQ(balance().QuestsProgress().takenCases(), std::vector<int>{0});
}

TEST_F(UIQuestsTest, TimerTexts) {
  EXPECT_EQ(UIQuests::TimerText(7 * 3600), "7:00:00");
  EXPECT_EQ(UIQuests::TimerText(59), "0:00:59");
  EXPECT_EQ(UIQuests::TimerText(10 * 3600 + 61), "10:01:01");
  // A time already past is held at zero instead of showing a negative countdown.
  EXPECT_EQ(UIQuests::TimerText(-5), "0:00:00");
}

TEST_F(UIQuestsTest, TheCountdownRunsAndAnOldPackIsRefreshedOnce) {
  // A pack lasts 8 hours, so an age of 5.5 leaves 2:30:00.
  SetPack({{QuestType::q_make_n_kills, 10, 0, false, 20, 10}}, 5.5);
  Open();
  EXPECT_EQ(TextOf("UIQuests/Header/Timer/Time"), "2:30:00");
  h.RunSeconds(1.1);
  // Only hours and minutes are compared, since the exact second depends on the frames run.
  EXPECT_EQ(TextOf("UIQuests/Header/Timer/Time").substr(0, 5), "2:29:");
  // The pack turns 8 hours old while the screen is open: the next second draws a new one.
  eng::Clock::AdvanceSeconds(2.5 * 3600);
  h.RunSeconds(1.1);
  EXPECT_EQ(ui->state, UIState::Quests);
  EXPECT_TRUE(Shown("UIQuests"));
  const QuestsProgress& pack = balance().QuestsProgress();
  // SetPack made a single quest, so more than one proves a new draw.
  EXPECT_GT(pack.questsNumber(), 1);  // the drawn pack
  h.RunSeconds(1);
  EXPECT_EQ(TextOf("UIQuests/Header/Timer/Time").substr(0, 5), "7:59:");
  EXPECT_TRUE(Shown(Row(0)));
  EXPECT_NE(TextOf(Row(0, "Body")), "Defeat 10 enemies");
}

TEST_F(UIQuestsTest, APackThatStaysOldClosesTheScreenToTheLobby) {
  SetPack({{QuestType::q_make_n_kills, 10, 0, false, 20, 10}}, 9);
  // Without the quests service nothing can draw a new pack.
  eng::Ref<QuestsManager> quests = Core::Quests;
  Core::Quests = nullptr;
  ui->SetState(UIState::Quests);
  h.RunFrames(2);
  Core::Quests = quests;
  EXPECT_EQ(ui->state, UIState::Lobby);
  EXPECT_FALSE(ui->quests->Active());
}

}  // namespace
}  // namespace questtests
