// The dormant screens (mode menu, boss fight, results, the IO and BattleRoyale rewards, the
// connection screens, update, consent) and every screen and panel of these features: each opens
// and shows readable texts in every language; the mode menu, the reward screens and consent
// behave as built.
#include "ExtrasFixture.h"

#include <functional>
#include <memory>
#include <set>

#include "core/AudioManager.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "match/GameCore.h"
#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"
#include "ui/LocalizedLabel.h"
#include "ui/UIArsenal.h"
#include "ui/UIConnectionScreens.h"
#include "ui/UIGDPR.h"
#include "ui/UIGameModes.h"
#include "ui/UIGameResults.h"
#include "ui/UIGameRewardsModes.h"
#include "ui/UIGeneralOffer.h"
#include "ui/UILevelUp.h"
#include "ui/UILobby.h"
#include "ui/UIMiner.h"
#include "ui/UIOffer.h"

using namespace Kelvane;
using PL = Localization::PseudoLanguage;

namespace uitests {
namespace {

// Opens each screen directly in the real widget tree, presses its buttons and checks what reaches
// the lobby, the player's money, the preferences or the opened pages. SetUp leaves a finished
// match of three players in static fields of GameCore, from which the results and reward screens
// take their numbers. Openers puts screens and panels behind the same pair of open and close
// actions, so one sweep can check the texts of them all. A match start first waits in the lobby,
// so tests look at startPending at once but must let time run before they count starts.
class DormantTest : public ExtrasFixture {
 protected:
  template <typename T>
  T* Screen() {
    // The argument true includes inactive objects, which is needed because a closed screen is
    // inactive. A type that is not in the tree gives null, and the callers use the result
    // unchecked.
    return ui->gameObject()->GetComponentInChildren<T>(true);
  }
  // Every screen and panel of these features, with how it is opened and closed.
  struct Opener {
    std::string path;
    std::function<void()> open, close;
  };
  std::vector<Opener> Openers() {
    auto screen = [this](auto* s, std::string path) {
      // Held as a UIBase pointer so that the same two lambdas fit every screen type. The consent
      // screen is opened here without the callback its own test passes.
      UIBase* b = s;
      return Opener{std::move(path), [b] { b->Show(); }, [b] { b->Hide(); }};
    };
    auto panel = [](std::string path, std::function<void()> open) {
      // The path is copied, not moved, because both the entry and its close action need it. The
      // panel is looked up when it is closed, not when this table is built.
      return Opener{path, std::move(open), [path] { eng::uitest::Find(PathOf(path))->SetActive(false); }};
    };
    return {
        screen(Screen<UIGameModes>(), "UIGameModes"),
        screen(Screen<UIBossFightMenu>(), "UIBossFightMenu"),
        screen(Screen<UIGameResults>(), "UIGameResults"),
        screen(Screen<UIGameRewardsBR>(), "UIGameRewardsBR"),
        screen(Screen<UIGameRewardsIO>(), "UIGameRewardsIO"),
        screen(Screen<UIDisconnected>(), "UIDisconnected"),
        screen(Screen<UIConnectingToGame>(), "UIConnectingToGame"),
        screen(Screen<UIArsenal>(), "UIArsenal"),
        screen(Screen<UIFriends>(), "UIFriends"),
        screen(Screen<UIUpdateRequired>(), "UIUpdateRequired"),
        screen(Screen<UIGDPR>(), "UIGDPR"),
        screen(ui->miner.get(), "UIMiner"),
        screen(ui->offer.get(), "UIOffer"),
        screen(ui->generalOffer.get(), "UIGeneralOffer"),
        panel("LuckyWheel", [] { RotaryPanel::Open(); }),
        panel("LevelGifts", [] { LevelGiftsPanel::Open(); }),
        // The parts other screens place: always on the test strip.
        Opener{"ExtrasHost", [] {}, [] {}},
    };
  }
  void SetUp() override {
    // The base SetUp comes first, then the match data is laid on top of it.
    ExtrasFixture::SetUp();
    // A match to report, as the match leaves it: the local player second by kills.
    auto player = [](const char* name, int skin, bool mine, int kills, int place, int level, float seconds) {
      auto p = std::make_shared<CharacterStats>();
      p->PlayerName = name;
      p->SkinId = skin;
      p->IsMine = mine;
      p->Kills = kills;
      p->Deaths = 1;
      p->BattleRoyalePlace = place;
      p->Level = level;
      p->TakenBottles = 4;
      p->MetersRun = 120;
      p->GameTime = seconds;
      return p;
    };
    // Kills of 4, 3 and 2 rank the players Bob, Ann, Me, and the places 1, 2, 3 give the same
    // order. The vector holds them in another order, so a list that is not sorted is noticed.
    players = {player("Ann", 3, false, 3, 2, 1, 95), player("Me", 2, true, 2, 3, 2, 300),
               player("Bob", 4, false, 4, 1, 3, 60)};
    GameCore::PlayersStats = {{11, players[0]}, {12, players[1]}, {13, players[2]}};
    // The same object as players[1], not a copy: a test that edits players[1] changes what the
    // reward screens read.
    GameCore::MinePlayerStats = players[1];
  }
  void TearDown() override {
    // The static fields outlive the fixture, so they are emptied here or the next test would find
    // this match.
    GameCore::PlayersStats.clear();
    GameCore::MinePlayerStats = nullptr;
    ExtrasFixture::TearDown();
  }
  // Matches started so far (each through the lobby's start, which Core's start routine logs).
  int MatchStarts() { return h.log().Count("Enter waitAndStartGame isOnline"); }
  std::vector<std::shared_ptr<CharacterStats>> players;
};

TEST_F(DormantTest, EveryScreenOpensWithItsTextsInEveryLanguageAndTheyFitTheirPlaces) {
  // Without fonts the text sizes can't be measured, so just the presence of each label's key is
  // checked then.
  const bool fonts = eng::FontLibrary::Instance().Available();
  for (const Opener& o : Openers()) {
    o.open();
    Settle();
    // An assertion, because the object found next is used without a null check.
    ASSERT_TRUE(Shown(o.path)) << o.path;
    eng::GameObject* root = eng::uitest::Find(PathOf(o.path));
    int texts = 0;
    // Counts the texts of active objects only, as a player would see them; empty ones don't count.
    for (eng::Text* t : root->GetComponentsInChildren<eng::Text>())
      if (!t->text().empty()) ++texts;
    EXPECT_GE(texts, 2) << o.path << " shows next to nothing";
    for (PL lang : Localization::Languages()) {
      Localization::Current()->SetLanguage(lang);
      // Hidden parts too (the wheel's ad label, the miner's other container), written now.
      for (LocalizedLabel* l : root->GetComponentsInChildren<LocalizedLabel>(true)) {
        l->Apply();
        auto* t = l->GetComponent<eng::Text>();
        EXPECT_TRUE(Localization::Has(l->key)) << l->key;
        if (!fonts || !t) continue;
        auto* rt = eng::RectTransform::Of(l->gameObject());
        // Texts stay inside their place (a word too long for its width would break onto more lines).
        EXPECT_LE(t->preferredHeight(), rt->height() + 2) << o.path << " " << l->key << " in " << Localization::GetLocale(lang);
      }
    }
    // Back to English before the next screen opens, so its count of texts starts from the same
    // language each time.
    Localization::Current()->SetLanguage(PL::English);
    o.close();
    Settle();
    // The strip has empty open and close actions and stays visible, so it is left out of this
    // check.
    if (o.path != "ExtrasHost") {
      EXPECT_FALSE(Shown(o.path)) << o.path;
    }
  }
}

TEST_F(DormantTest, TheModeMenuStartsOneMatchPerShowAndLocksBattleRoyaleBelowItsLevel) {
  auto* modes = Screen<UIGameModes>();
  int unlock = Core::GameData->Gameplay.battleRoyaleModeUnlockLevel;
  // The level texts and clicks below rest on this value: at stored level 4 the mode is locked, and
  // the lock shows the stored 5 as "Level 6", since levels are shown from 1.
  ASSERT_EQ(unlock, 5);
  balance().SetLevel(unlock - 1);
  modes->Show();
  Settle();
  EXPECT_TRUE(Shown("UIGameModes/BtnBattleRoyale/Lock"));
  EXPECT_EQ(TextOf("UIGameModes/BtnBattleRoyale/Lock/Text"), "Level 6");
  EXPECT_FALSE(Click("UIGameModes/BtnBattleRoyale"));

  // The online toggle is kept in the preferences.
  EXPECT_FALSE(UIGameModes::isOnline());
  ASSERT_TRUE(Click("UIGameModes/Online/Toggle"));
  EXPECT_EQ(eng::PlayerPrefs::GetInt(UIGameModes::kOnlineKey, 0), 1);
  EXPECT_TRUE(Shown("UIGameModes/Online/Toggle/Knob"));

  // Two presses, one match, started online through the lobby.
  ASSERT_TRUE(Click("UIGameModes/BtnIO"));
  // The second press still reaches the button, yet the log must show a single start.
  ASSERT_TRUE(Click("UIGameModes/BtnIO"));
  EXPECT_EQ(GameCore::TargetGameMode, GameMode::IO);
  EXPECT_TRUE(ui->lobby->startPending());
  EXPECT_TRUE(ui->lobby->lastIsOnline);
  // Just past the lobby's delay, so the pending start has run and can be counted.
  h.RunSeconds(UILobby::kStartDelay + 0.05);
  EXPECT_EQ(MatchStarts(), 1);
  EXPECT_TRUE(Core::IsLastRequestedGameOnline);
}

TEST_F(DormantTest, BattleRoyaleOpensAtItsLevel) {
  // Exactly the unlock level, one above the locked case: the limit is inclusive.
  balance().SetLevel(Core::GameData->Gameplay.battleRoyaleModeUnlockLevel);
  auto* modes = Screen<UIGameModes>();
  modes->Show();
  Settle();
  EXPECT_FALSE(Shown("UIGameModes/BtnBattleRoyale/Lock"));
  ASSERT_TRUE(Click("UIGameModes/BtnBattleRoyale"));
  EXPECT_EQ(GameCore::TargetGameMode, GameMode::BattleRoyale);
  EXPECT_TRUE(ui->lobby->startPending());
}

TEST_F(DormantTest, TheBossMenuStartsABossFightOffline) {
  auto* boss = Screen<UIBossFightMenu>();
  boss->Show();
  Settle();
  // Set to true beforehand, so the false below can only come from the boss menu's own start.
  ui->lobby->lastIsOnline = true;
  ASSERT_TRUE(Click("UIBossFightMenu/BtnPlay"));
  EXPECT_EQ(GameCore::TargetGameMode, GameMode::BossFight);
  EXPECT_TRUE(ui->lobby->startPending());
  EXPECT_FALSE(ui->lobby->lastIsOnline);
}

TEST_F(DormantTest, ResultsListThePlayersByKillsAndMarkTheLocalOne) {
  auto* results = Screen<UIGameResults>();
  results->Show();
  Settle();
  // By kills: Bob 4, Ann 3, Me 2. Their keys 11 to 13 run Ann, Me, Bob, so this order has to come
  // from sorting.
  EXPECT_EQ(TextOf("UIGameResults/Player1/Text-player name"), "Bob");
  EXPECT_EQ(TextOf("UIGameResults/Player2/Text-player name"), "Ann");
  EXPECT_EQ(TextOf("UIGameResults/Player3/Text-player name"), "Me");
  EXPECT_EQ(TextOf("UIGameResults/Player1/Text-player kills"), "4");
  EXPECT_TRUE(Shown("UIGameResults/Player3/Image-mine background"));
  EXPECT_FALSE(Shown("UIGameResults/Player1/Image-mine background"));
  // With three players the fourth row must be hidden, not left with placeholder texts.
  EXPECT_FALSE(Shown("UIGameResults/Player4"));
  EXPECT_EQ(eng::uitest::Find(PathOf("UIGameResults/Player1/Button-player/Image-back/Image-avatar"))
                ->GetComponent<eng::Image>()
                ->sprite,
            Core::GameData->GetIconBySkin(4));
  ASSERT_TRUE(Click("UIGameResults/BtnNext"));
  EXPECT_EQ(ui->state, UIState::GameRewards);
}

TEST(ModeRewards, PlaceExperienceAndAdMultiplierTables) {
  // Places from 6 on give 10, and so does 0, which is no real place.
  const int place[][2] = {{1, 150}, {2, 100}, {3, 80}, {4, 70}, {5, 40}, {6, 10}, {9, 10}, {0, 10}};
  for (const auto& p : place) EXPECT_EQ(UIGameRewardsBR::getBRRewardFromPlace(p[0]), p[1]) << p[0];
  // With a base reward of 50: below 10 x10, below 16.7 x6, below 33.3 x4, else x2.
  const int bands[][2] = {{0, 10}, {9, 10}, {10, 6}, {16, 6}, {17, 4}, {33, 4}, {34, 2}, {500, 2}};
  for (const auto& b : bands) EXPECT_EQ(UIGameRewardsMode::AdMultiplier(b[0], 50), b[1]) << b[0];
  // From the eighth place down the loss stays at 25.
  const int rank[][2] = {{1, 25}, {4, 5}, {5, -5}, {8, -25}, {12, -25}};
  for (const auto& r : rank) EXPECT_EQ(UIGameRewardsMode::updateRank(r[0]), r[1]) << r[0];
}

TEST_F(DormantTest, RewardNumbersFollowTheMatch) {
  // BattleRoyale, third place with 2 kills and one skin (no bonus): 80 + 20 experience.
  CharacterStats me = *players[1];
  ModeReward br = UIGameRewardsBR::Compute(me);
  EXPECT_EQ(br.expTotal, 100);
  EXPECT_EQ(br.softTotal, 50);
  EXPECT_EQ(br.multiplier, 2);
  // The advertised sum is the soft total times the multiplier: 50 x 2.
  EXPECT_EQ(br.softAdsTotal, 100);
  // IO: 300 s, 2 kills, match level 2: 50 + 20 + 10 + 60.
  EXPECT_EQ(UIGameRewardsIO::Compute(me, 0).expTotal, 140);
  me.Kills = 0;
  me.Level = 0;
  me.GameTime = 10;
  // Time gives one point per 5 s, so 10 s give 2 where 300 s gave 60. With no kills and match
  // level 0 two parts turn into -10 each, which makes 32 in all.
  EXPECT_EQ(UIGameRewardsIO::Compute(me, 0).expTotal, 50 - 10 - 10 + 2);
  me.GameTime = 4.9f;
  // Under 5 s the second argument is the whole result, and the other parts are ignored.
  EXPECT_EQ(UIGameRewardsIO::Compute(me, 17).expTotal, 17);

  // A match under 5 s gives 5 to 19, whatever happened.
  players[1]->GameTime = 3;
  players[1]->Kills = 30;
  auto* io = Screen<UIGameRewardsIO>();
  std::set<int> seen;
  // The reward is drawn anew on each show. Sixty draws must stay within 5 to 19 and give more than
  // five different values, so a fixed number fails.
  for (int i = 0; i < 60; ++i) {
    io->Show();
    seen.insert(io->totalExpReward);
    io->Hide();
  }
  // A set is sorted, so its first and last entries are the smallest and the largest reward seen.
  EXPECT_GE(*seen.begin(), 5);
  EXPECT_LE(*seen.rbegin(), 19);
  EXPECT_GT(seen.size(), 5u);
}

TEST_F(DormantTest, HomeAfterThePaidAdPaysNothingMoreAndOnlyTheFirstExitRuns) {
  PlayerData::ShowLevelUp = nullptr;  // the level-up popup would cover this screen's buttons
  auto* br = Screen<UIGameRewardsBR>();
  br->Show();
  Settle();
  EXPECT_EQ(TextOf("UIGameRewardsBR/Rank"), "#3");
  EXPECT_EQ(TextOf("UIGameRewardsBR/Ads/GetX"), "Get x2");
  int64_t coins = Money(MoneyType::Soft);
  ASSERT_TRUE(Click("UIGameRewardsBR/Ads/BtnWatchAds"));
  ASSERT_EQ(AdRequests(), 1);
  AnswerReward("game_reward_battle_royale");
  // The same answer a second time: the reward must still be paid once, so the coins grow by 100
  // and not by 200.
  AnswerReward("game_reward_battle_royale");
  h.RunSeconds(0.6);
  EXPECT_EQ(Money(MoneyType::Soft), coins + 100);
  EXPECT_EQ(TextOf("UIGameRewardsBR/Simple/Soft"), "100");
  ASSERT_TRUE(Click("UIGameRewardsBR/BtnHome"));
  // A restart after the home press does nothing: one exit per show.
  ASSERT_TRUE(Click("UIGameRewardsBR/BtnRestart"));
  h.RunSeconds(0.2);
  EXPECT_EQ(ui->state, UIState::Lobby);
  EXPECT_FALSE(ui->lobby->startPending());
  // Home would pay the simple 50 if the ad had not paid; here the sum must not move.
  EXPECT_EQ(Money(MoneyType::Soft), coins + 100);
}

TEST_F(DormantTest, AnAdAnsweredAfterTheSimpleRewardPaysNothing) {
  auto* io = Screen<UIGameRewardsIO>();
  io->Show();
  Settle();
  int64_t coins = Money(MoneyType::Soft);
  int simple = io->totalSoftReward;
  ASSERT_GT(simple, 0);
  ASSERT_TRUE(Click("UIGameRewardsIO/Ads/BtnWatchAds"));
  // The player leaves before the ad has paid; the level-up popup opens meanwhile.
  ASSERT_TRUE(Click("UIGameRewardsIO/BtnRestart"));
  // The simple reward is paid on the press itself, before the restart takes place.
  EXPECT_EQ(Money(MoneyType::Soft), coins + simple);
  ui->exp->Show();
  // The ad answers after the simple reward was taken, so it must add nothing.
  AnswerReward("game_reward_io");
  h.RunSeconds(0.6);
  EXPECT_EQ(Money(MoneyType::Soft), coins + simple);
  // The restart waits for the level-up popup to close.
  h.RunSeconds(1);
  EXPECT_FALSE(ui->lobby->startPending());
  ui->exp->Hide();
  // Noted before the restart runs, so a play sound would change it.
  const int sounds = Core::Audio->lastUiSource;
  ASSERT_TRUE(h.RunUntil([this] { return MatchStarts() == 1; }, 1, "the restart"));
  EXPECT_EQ(Core::Audio->lastUiSource, sounds);  // a silent start: no play sound
}

TEST_F(DormantTest, ConsentAsksOnceAndItsPolicyButtonsOpenThePrivacyPage) {
  auto* gdpr = Screen<UIGDPR>();
  // The test needs a player who has not been asked yet; otherwise the first Show would not open
  // the screen.
  ASSERT_FALSE(UIGDPR::alreadyShown());
  int done = 0;
  gdpr->Show([&] { ++done; });
  Settle();
  EXPECT_TRUE(Shown("UIGDPR"));
  // The callback must wait for the answer; opening the screen is not enough.
  EXPECT_EQ(done, 0);
  ASSERT_TRUE(Click("UIGDPR/Panel/BtnPrivacy"));
  ASSERT_TRUE(Click("UIGDPR/Panel/BtnTerms"));
  EXPECT_EQ(eng::Device::OpenedUrls(), (std::vector<std::string>{Core::PrivacyPolicyUrl, Core::PrivacyPolicyUrl}));
  ASSERT_TRUE(Click("UIGDPR/Panel/BtnAccept"));
  EXPECT_FALSE(Shown("UIGDPR"));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(eng::PlayerPrefs::GetInt(UIGDPR::kConsentKey, 0), 1);
  gdpr->Show([&] { ++done; });
  Settle();
  EXPECT_FALSE(Shown("UIGDPR"));
  // A second Show stays closed but still runs the callback, so whoever waits for consent can go
  // on.
  EXPECT_EQ(done, 2);
}

TEST_F(DormantTest, TheUpdatePopupOpensTheStorePageOfItsPlatformOnly) {
  auto* update = Screen<UIUpdateRequired>();
  update->Show();
  Settle();
  // The platform is shared state, so it is kept here and put back after the last press.
  eng::RuntimePlatform was = eng::Device::Platform();
  eng::Device::SetPlatform(eng::RuntimePlatform::LinuxPlayer);
  ASSERT_TRUE(Click("UIUpdateRequired/Panel/BtnUpdate"));
  EXPECT_TRUE(eng::Device::OpenedUrls().empty());  // no store on the desktop
  eng::Device::SetPlatform(eng::RuntimePlatform::Android);
  ASSERT_TRUE(Click("UIUpdateRequired/Panel/BtnUpdate"));
  eng::Device::SetPlatform(eng::RuntimePlatform::IPhonePlayer);
  ASSERT_TRUE(Click("UIUpdateRequired/Panel/BtnUpdate"));
  eng::Device::SetPlatform(was);
  // Three presses but two pages, in the order of the presses: Android first, then iPhone.
  EXPECT_EQ(eng::Device::OpenedUrls(),
            (std::vector<std::string>{Core::GameSettings->AndroidStoreLink, Core::GameSettings->ItuneStoreLink}));
}

TEST_F(DormantTest, TheDisconnectedScreenReconnectsByItselfAtMostOnceAMinute) {
  auto* screen = Screen<UIDisconnected>();
  screen->Show();
  int64_t first = screen->prevAutoReconnectTime;
  // The first show records a time, so an automatic attempt was made at once.
  EXPECT_NE(first, 0);
  screen->Hide();
  eng::Clock::AdvanceSeconds(30);
  screen->Show();
  // After 30 s the recorded time is unchanged: no new attempt. The screen is closed and shown
  // again because the check is made on show.
  EXPECT_EQ(screen->prevAutoReconnectTime, first);
  screen->Hide();
  // 30 + 31 = 61 s since the first attempt, just over the minute.
  eng::Clock::AdvanceSeconds(31);
  screen->Show();
  EXPECT_GT(screen->prevAutoReconnectTime, first);
  screen->Hide();
}

TEST_F(DormantTest, ScreenshotsOfTheModeMenuAndARewardScreenInEnglishAndChinese) {
  Screen<UIGameModes>()->Show();
  Settle();
  EXPECT_GT(Ink("UIGameModes/BtnIO"), 50);
  // Closed first, so the mode menu is not in the reward screen's pictures.
  Screen<UIGameModes>()->Hide();
  Screen<UIGameRewardsIO>()->Show();
  Settle();
  // The reward screen's restart button reads in English, then in Chinese.
  EXPECT_GT(Ink("UIGameRewardsIO/BtnRestart"), 30);
  // Taken before the language changes; the same open screen is then shot again in Chinese.
  const std::string en = Shot("rewards_io_en");
  ASSERT_FALSE(en.empty());
  SetLanguage(PL::ChineseCN);
  const std::string zh = Shot("rewards_io_zh");
  ASSERT_FALSE(zh.empty());
  EXPECT_GT(Ink("UIGameRewardsIO/BtnRestart"), 30);
  // The comparison is given the restart button's path: a label left in English there must fail,
  // even if other texts changed.
  EXPECT_GT(Differing(en, zh, "UIGameRewardsIO/BtnRestart"), 30);
}

}  // namespace
}  // namespace uitests
