// The progress reset: preferences, changed-field list and save file gone, the record back to
// its defaults, every other object destroyed with its subscriptions, and "First" loaded about
// two seconds after the reset scene opened.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "platform/engine/Scene.h"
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

}  // namespace
}  // namespace Kelvane::testing
