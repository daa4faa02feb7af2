// The start-up road, the delays and the debounced save.
#include <gtest/gtest.h>

#include <atomic>

#include "core/Core.h"
#include "core/GlobalEvents.h"
#include "core/ScenesLoader.h"
#include "harness/BackendTestSupport.h"
#include "harness/GameHarness.h"
#include "platform/ui/UiTestTools.h"
#include "scenes/StartPanels.h"
#include "match/GameCore.h"
#include "platform/device/AtomicFile.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/sdk/PublisherSdk.h"
#include "profile/LocalSave.h"
#include "profile/PlayerData.h"
#include "services/AuthManager.h"
#include "ui/UICore.h"

using namespace Kelvane;
using kvtest::GameHarness;

namespace {
bool panelShown(const eng::Ref<eng::GameObject>& p) { return p && p->activeSelf(); }
}  // namespace

TEST(StartUp, FirstStartShowsPrivacyAfterOneSecondAndEndsInTheTutorial) {
  GameHarness h;
  ASSERT_TRUE(h.Start());
  ASSERT_TRUE(Core::Instance);
  EXPECT_TRUE(Core::FirstLaunch);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("fs"), 1);
  h.RunSeconds(0.9);
  EXPECT_FALSE(panelShown(Core::Instance->privacyPanel));
  ASSERT_TRUE(h.RunUntil([] { return panelShown(Core::Instance->privacyPanel); }, 0.3, "the privacy panel"));
  // The panel waits for the player: nothing goes on by itself.
  h.RunSeconds(3);
  EXPECT_EQ(h.ActiveScene(), "First");
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("FirstPlay"));
  ASSERT_TRUE(eng::uitest::IsShown(kAcceptButtonPath));
  ASSERT_TRUE(eng::uitest::Screenshot("/tmp/privacy.png"));
  ASSERT_TRUE(eng::uitest::Click(kAcceptButtonPath));
  EXPECT_FALSE(panelShown(Core::Instance->privacyPanel));
  EXPECT_TRUE(panelShown(Core::Instance->Permissions));
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("FirstPlay"));
  ASSERT_TRUE(eng::uitest::Click(kPermissionsButtonPath));
  EXPECT_FALSE(panelShown(Core::Instance->Permissions));  // the panel closes with its button
  Core::Instance->PermissionsButton();  // a second press (a double tap) starts no second preload
  EXPECT_EQ(eng::PlayerPrefs::GetInt("FirstPlay"), 1);
  ASSERT_TRUE(h.RunUntil([&] { return h.ActiveScene() == "Level1"; }, 15, "the tutorial scene"));
  EXPECT_EQ(GameCore::TargetGameMode, GameMode::IO);
  EXPECT_EQ(h.log().Count("Enter waitAndStartGame isOnline=False"), 1);
  EXPECT_EQ(eng::sdk::PublisherSdk::CallCount("Login"), 1);  // the publisher login, once
  EXPECT_TRUE(h.log().Contains("on joined to room"));
}

TEST(StartUp, SecondStartSkipsThePanelsAndAFailedLoginStillReachesTheLobby) {
  GameHarness h;
  kvtest::ClientSwitches failingLogin([](eng::BackendClient& c) { c.SetFault(eng::BackendOp::Login, eng::BackendFault::Error); });
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
  ASSERT_TRUE(h.Start());
  EXPECT_FALSE(Core::FirstLaunch);
  // "Preload" opens about one second after the first frame, without any panel.
  ASSERT_TRUE(h.RunUntil([&] { return h.ActiveScene() == "Preload"; }, 1.3, "Preload"));
  EXPECT_FALSE(panelShown(Core::Instance->privacyPanel));
  ASSERT_TRUE(h.RunToLobby());
  EXPECT_FALSE(Core::connectedPlayfab);
  EXPECT_FALSE(h.log().Contains("waitAndStartGame"));
  // The services exist as children of Core, named after their types, in the given order.
  std::vector<std::string> names;
  for (int i = 0; i < Core::Instance->transform()->childCount(); ++i)
    names.push_back(Core::Instance->transform()->GetChild(i)->gameObject()->name());
  std::vector<std::string> expected{"StartCanvas",     "ScenesLoader",     "ApplovinManager", "Localization",
                                    "AuthManager",     "InputManager",     "GlobalEvents",    "PUNConnection",
                                    "AudioManager",    "LeaderboardsManager", "QuestsManager", "TimeManager",
                                    "LobbyAutoActions", "PeriodicAds",     "EnergyManager",   "MinerManager"};
  EXPECT_EQ(names, expected);
}

TEST(StartUp, SceneOpenedWithoutStartUpGoesBackToFirst) {
  GameHarness h;
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
  Core::GameData.reset();
  ASSERT_TRUE(h.Start("Lobby"));
  h.RunFrames(1);
  EXPECT_EQ(h.ActiveScene(), "First");
  ASSERT_TRUE(h.RunToLobby());
}

TEST(StartUp, AMatchSceneThatCannotLoadReturnsToTheLobby) {
  GameHarness h;
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
  ASSERT_TRUE(h.Start());
  ASSERT_TRUE(h.RunToLobby());
  Core::LoadGameScene("NoSuchArena");
  h.RunFrames(2);
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "NoSuchArena"));
  ASSERT_TRUE(h.RunToLobby(2));
}

TEST(StartUp, RandomLevelNeverGivesLevel3) {
  GameHarness h;
  Core::FirstLaunch = true;
  EXPECT_EQ(ScenesLoader::GetRandomLevel(), "Level1");
  Core::FirstLaunch = false;
  std::set<std::string> seen;
  for (int i = 0; i < 400; ++i) seen.insert(ScenesLoader::GetRandomLevel());
  EXPECT_EQ(seen, (std::set<std::string>{"Level1", "Level2", "World1_Arena0", "World1_Arena1"}));
}

namespace {
// A started game sitting in the lobby; every write of the save file is counted as it starts.
class SaveDebounceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::PlayerPrefs::SetInt("fs", 1);
    eng::PlayerPrefs::SetInt("FirstPlay", 1);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.RunToLobby());
    Core::Player.FlushLocalSave();
    h.log().Clear();
    ThreadSaver::BeforeWrite = [this] { writes.fetch_add(1); };
  }
  void TearDown() override {
    Core::Player.FlushLocalSave();
    ThreadSaver::BeforeWrite = nullptr;
  }
  // Writes started so far (each save of the record is one write of the file).
  int saves() {
    Core::Player.FlushLocalSave();
    return writes.load();
  }
  void change() { Core::Player.CallOnChanged(PlayerDataField::Balance); }
  std::optional<int64_t> savedCoins() {
    Core::Player.FlushLocalSave();
    PlayerData saved;
    std::string text = eng::ReadFile(PlayerData::SaveFilePath(), PlayerData::kMaxSaveFileBytes).value_or("");
    if (!PlayerData::ParseSaveText(text, saved)) return std::nullopt;
    return saved.NewBalance().sm;
  }
  GameHarness h;
  std::atomic<int> writes{0};
};
}  // namespace

TEST_F(SaveDebounceTest, BurstGivesOneSaveAQuarterSecondAfterTheLastChange) {
  auto* core = Core::Instance.get();
  int64_t lastChangeFrame = 0;
  for (int i = 0; i < 10; ++i) {
    change();
    lastChangeFrame = eng::Time::frameCount();
    h.RunFrames(3);  // 0.05 s apart
    EXPECT_TRUE(core->savePlayerDataRequest);
  }
  EXPECT_EQ(saves(), 0) << "nothing is written while the changes keep coming";
  ASSERT_TRUE(h.RunUntil([&] { return saves() > 0; }, 1.0, "the save"));
  const int64_t savedAt = eng::Time::frameCount();
  // 0.25 s at 60 frames per second: the countdown goes below 0 on the 16th frame.
  EXPECT_GE(savedAt - lastChangeFrame, 15);
  EXPECT_LE(savedAt - lastChangeFrame, 17);
  h.RunSeconds(1);
  EXPECT_FALSE(core->savePlayerDataRequest);
  EXPECT_FALSE(core->savePlayerDataInProgress);
  EXPECT_EQ(saves(), 1);
}

// Saves held back during a match: tests/flows/match_flows_test.cpp (a real match scene).

TEST_F(SaveDebounceTest, PausingTheApplicationWritesTheWaitingChangeAtOnce) {
  Core::Player.AddMoney(MoneyType::Soft, 31);
  h.RunFrames(2);
  EXPECT_EQ(saves(), 0);
  h.engine().SendApplicationPause(true);
  EXPECT_EQ(saves(), 1);
  EXPECT_EQ(savedCoins(), 31);
  EXPECT_FALSE(Core::Instance->savePlayerDataRequest);
  h.RunSeconds(1);
  EXPECT_EQ(saves(), 1) << "the debounced save has nothing left to do";
}

// SaveNow during a match: tests/flows/match_flows_test.cpp (a real match scene).

TEST_F(SaveDebounceTest, AChangeDuringARunningSaveIsWrittenByTheNextSave) {
  auto* core = Core::Instance.get();
  core->savePlayerDataInProgress = true;  // a save is under way (upload waiting for its answer)
  change();
  h.RunSeconds(1);
  EXPECT_TRUE(core->savePlayerDataRequest);  // held, not counted down, while the save runs
  core->SaveFinished();
  EXPECT_TRUE(core->savePlayerDataRequest);  // the change made meanwhile is kept
  ASSERT_TRUE(h.RunUntil([&] { return !core->savePlayerDataRequest; }, 0.5, "the pending save"));
}

TEST_F(SaveDebounceTest, ASaveThatNeverEndsDoesNotStopLaterSaves) {
  auto* core = Core::Instance.get();
  core->savePlayerDataInProgress = true;
  change();
  ASSERT_TRUE(h.RunUntil([&] { return !core->savePlayerDataInProgress; }, Core::kSaveTimeout + 1, "the timeout"));
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Warning, "did not finish in time"));
  ASSERT_TRUE(h.RunUntil([&] { return !core->savePlayerDataRequest; }, 1.0, "the next save"));
}

TEST(Delays, FrameAndSecondDelays) {
  GameHarness h;
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
  ASSERT_TRUE(h.Start());
  std::vector<std::string> order;
  Core::WaitFrameBefore(0, [&] { order.push_back("zero"); });
  EXPECT_EQ(order, (std::vector<std::string>{"zero"}));
  int64_t f0 = eng::Time::frameCount();
  int64_t oneAt = -1, secAt = -1;
  Core::WaitFrameBefore(1, [&] { oneAt = eng::Time::frameCount(); });
  Core::WaitBefore(0.0f, std::function<void()>([&] { secAt = eng::Time::frameCount(); }));
  EXPECT_EQ(secAt, -1);  // never inside the call
  h.RunFrames(2);
  EXPECT_EQ(oneAt, f0 + 1);
  EXPECT_EQ(secAt, f0 + 1);
  // Delays run on Core and survive scene loads.
  bool ran = false;
  Core::WaitBefore(0.5f, std::function<void()>([&] { ran = true; }));
  eng::SceneManager::LoadScene("Lobby");
  h.RunSeconds(0.6);
  EXPECT_TRUE(ran);
}

TEST(Prefs, DeleteAllPlayerPrefsClearsTheListedKeys) {
  GameHarness h;
  for (const char* k : {"fs", "rateus", "offer_time_7", "offer_agressive_99", "weutbev7tvbe33333333", "other"})
    eng::PlayerPrefs::SetInt(k, 1);
  Core::DeleteAllPlayerPrefs();
  for (const char* k : {"fs", "rateus", "offer_time_7", "offer_agressive_99", "weutbev7tvbe33333333", "other"})
    EXPECT_FALSE(eng::PlayerPrefs::HasKey(k)) << k;
}

TEST(StartUp, AMergedRecordAboveVersion5SkipsTheTutorial) {
  // The merge takes a newer cloud copy and then counts one change, so a copy of version 5
  // ends at 6 (lobby) and one of version 4 at 5 (tutorial).
  struct Case {
    int64_t cloudVersion;
    bool tutorial;
  };
  for (Case c : {Case{5, false}, Case{4, true}}) {
    GameHarness h;
    eng::PlayerPrefs::SetInt("FirstPlay", 1);  // no "fs": a first start on this device
    PlayerBalanceNew cloud;
    cloud.v = c.cloudVersion;
    kvtest::Account(h.dataDir()).Write({{PlayerData::NEW_BALANCE, eng::ToJsonText(cloud)}});
    ASSERT_TRUE(h.Start());
    EXPECT_TRUE(Core::FirstLaunch);
    if (c.tutorial) {
      EXPECT_TRUE(h.RunUntil([&] { return h.ActiveScene() == "Level1"; }, 10, "the tutorial"));
    } else {
      EXPECT_TRUE(h.RunToLobby());
      EXPECT_FALSE(Core::FirstLaunch);
    }
    EXPECT_TRUE(Core::connectedPlayfab);
  }
}
