// The progress reset: preferences, changed-field list and save file gone, the record back to
// its defaults, every other object destroyed with its subscriptions, and "First" loaded about
// two seconds after the reset scene opened.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "platform/engine/Scene.h"
#include "platform/device/AtomicFile.h"
#include "profile/ResetProcess.h"

namespace Kelvane::testing {
namespace {

class ChangeListener : public eng::Behaviour {
 public:
  void Awake() override { Core::Player.OnChanged.Add(this, &ChangeListener::onChanged); }
  void onChanged(PlayerDataField) { ++calls; }
  int calls = 0;
};

class ResetProcessTest : public ProfileFixture {
 protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    eng::SceneManager::Register("Reset", [](eng::Scene&) {
      eng::GameObject::Create("ResetProcess")->AddComponent<ResetProcess>();
    });
    eng::SceneManager::Register("First", [this](eng::Scene&) { ++firstBuilt; });
    Core::Player.SetDefaults();
    Core::Player.Init();
  }
  void TearDown() override {
    Core::Player.FlushLocalSave();
    Core::Player.ClearChangedFields();
    Core::Player.OnChanged.Clear();
    Core::Player.SetDefaults();
    eng::SceneManager::ClearRegistry();
    ProfileFixture::TearDown();
  }
  int firstBuilt = 0;
};

TEST_F(ResetProcessTest, ResetWithoutLoginClearsEverythingAndRestartsFromFirst) {
  PlayerData& player = Core::Player;
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetString("offer_time_7", "x");
  eng::PlayerPrefs::SetString("some other key", "y");
  player.NewBalance().sm = 500;
  player.CallOnChanged(PlayerDataField::Balance);
  player.CallOnChanged(PlayerDataField::Equip);
  player.SaveLocal();
  player.FlushLocalSave();
  ASSERT_TRUE(std::filesystem::exists(SavePath()));

  eng::GameObject* keeper = eng::GameObject::Create("Keeper");
  eng::GameObject::DontDestroyOnLoad(keeper);
  eng::Ref<ChangeListener> listener = keeper->AddComponent<ChangeListener>();
  eng::Ref<eng::GameObject> sceneObject = eng::GameObject::Create("SceneObject");
  ASSERT_EQ(player.OnChanged.Count(), 1u);

  eng::SceneManager::LoadScene("Reset");
  ASSERT_TRUE(h->RunFrames(1));
  const double opened = eng::Time::timeAsDouble();
  ASSERT_TRUE(h->RunFrames(2));
  // The requesting steps run on the scene's first frame.
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("fs"));
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("offer_time_7"));
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("some other key"));
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("changedFields"));
  EXPECT_TRUE(player.GetChangedFields().empty()) << "the memory copy is cleared as well";
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
  EXPECT_TRUE(listener) << "objects live until the wait is over";

  ASSERT_TRUE(h->RunUntil([&] { return firstBuilt > 0; }, 4.0, "the restart"));
  const double restartedAfter = eng::Time::timeAsDouble() - opened;
  EXPECT_GE(restartedAfter, 2.0 - 1e-6);
  EXPECT_LT(restartedAfter, 2.0 + 5 * h->dt());
  EXPECT_EQ(eng::SceneManager::GetActiveScene()->name(), "First");
  EXPECT_FALSE(listener) << "persistent objects are destroyed too";
  EXPECT_FALSE(sceneObject);
  EXPECT_FALSE(host);
  EXPECT_EQ(player.OnChanged.Count(), 0u);
  EXPECT_EQ(player.NewBalance().sm, 0);
  EXPECT_EQ(player.VersionNew(), 0);
  EXPECT_EQ(player.PlayerName, "玩家");

  // Nothing of the old run comes back: no file, no list.
  ASSERT_TRUE(h->RunFrames(10));
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
  EXPECT_FALSE(player.GetDict().has_value());
}

TEST_F(ResetProcessTest, ASaveRunningAtTheResetDoesNotBringTheFileBack) {
  PlayerData& player = Core::Player;
  player.NewBalance().sm = 1;
  player.SaveLocal();
  player.NewBalance().sm = 2;
  player.SaveLocal();  // pending behind the running write
  eng::SceneManager::LoadScene("Reset");
  ASSERT_TRUE(h->RunUntil([&] { return firstBuilt > 0; }, 4.0, "the restart"));
  ASSERT_TRUE(h->RunFrames(5));
  player.FlushLocalSave();
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
}

// With the whole game running: a change made just before the reset scene opens must not be
// written by the still-running Core during the reset's wait, nor come back at the next start.
TEST(ResetWithTheGameRunning, AChangeJustBeforeTheResetIsNotSavedAgain) {
  kvtest::GameHarness h;
  eng::SceneManager::Register("Reset", [](eng::Scene&) {
    eng::GameObject::Create("ResetProcess")->AddComponent<ResetProcess>();
  });
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
  ASSERT_TRUE(h.Start());
  ASSERT_TRUE(h.RunToLobby());
  Core::Player.AddMoney(MoneyType::Soft, 900);
  ASSERT_TRUE(h.RunSeconds(0.5));  // saved by the debounced save
  Core::Player.FlushLocalSave();
  ASSERT_TRUE(std::filesystem::exists(PlayerData::SaveFilePath()));

  Core::Player.AddMoney(MoneyType::Soft, 100);  // the countdown of its save is still running
  eng::SceneManager::LoadScene("Reset");
  ASSERT_TRUE(h.RunUntil([] { return !std::filesystem::exists(PlayerData::SaveFilePath()); }, 0.1, "the deletion"));
  // From the reset's first frame until "First" is loaded again, no save of the old record.
  bool fileSeen = false;
  ASSERT_TRUE(h.RunUntil(
      [&] {
        Core::Player.FlushLocalSave();
        fileSeen = fileSeen || std::filesystem::exists(PlayerData::SaveFilePath());
        return h.ActiveScene() == "First";
      },
      3.0, "the restart"));
  EXPECT_FALSE(fileSeen) << "the old record was saved during the reset";

  // The next start is a first start with a fresh record (it ends in the tutorial match).
  ASSERT_TRUE(h.RunUntil(
      [&] {
        h.AnswerStartPanels();
        return h.ActiveScene() == "Level1";
      },
      30, "the tutorial of the fresh start"));
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Soft), 0);
  EXPECT_FALSE(Core::Player.SavesSuspended());
  Core::Player.FlushLocalSave();
  PlayerData saved;
  if (auto text = eng::ReadFile(PlayerData::SaveFilePath(), PlayerData::kMaxSaveFileBytes)) {
    ASSERT_TRUE(PlayerData::ParseSaveText(*text, saved));
    EXPECT_EQ(saved.NewBalance().sm, 0);
  }
  eng::SceneManager::ClearRegistry();  // the harness registers the game's scenes again
}

}  // namespace
}  // namespace Kelvane::testing
