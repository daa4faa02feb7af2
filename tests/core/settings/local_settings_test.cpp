// The device settings: defaults, what is read at creation, and every write saved and announced.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/LocalSettings.h"
#include "harness/GameHarness.h"
#include "platform/engine/Time.h"
#include "platform/prefs/PlayerPrefs.h"

using Kelvane::LocalSettings;

namespace {

// Checks that the device settings and the preference store agree in both directions. A
// LocalSettings object reads the store and applies the frame rate when it is created, so each test
// prepares the store first and builds the object afterwards. Writes are followed through the
// object, the store and a second object made after reopening the store. The target frame rate is
// shared state outside the fixture, which is why TearDown puts it back to -1.
class LocalSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::PlayerPrefs::Open(h.dataDir()); }
  void TearDown() override {
    eng::PlayerPrefs::Close();
    eng::Application::SetTargetFrameRate(-1);
  }
  // Closes and reopens the store, as a new run of the game would.
  void restart() {
    eng::PlayerPrefs::Close();
    ASSERT_TRUE(eng::PlayerPrefs::Open(h.dataDir()));
  }
  kvtest::EngineHarness h;
};

TEST_F(LocalSettingsTest, AFirstStartHasTheDefaultsAndRunsAtSixtyFrames) {
  // 10 is neither of the two rates the settings choose (30 or 60), so the 60 found below must have
  // been set by the constructor.
  eng::Application::SetTargetFrameRate(10);
  LocalSettings s;
  EXPECT_TRUE(s.FPS60());
  EXPECT_TRUE(s.Sound());
  EXPECT_FLOAT_EQ(s.Sens(), 0.5f);
  EXPECT_EQ(s.Language(), 0);
  EXPECT_EQ(eng::Application::targetFrameRate(), 60);
  // Reading writes nothing.
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("FPS60"));
}

TEST_F(LocalSettingsTest, SavedValuesAreReadAsStored) {
  // Each stored value differs from its default, so a key that was not read would show up.
  eng::PlayerPrefs::SetInt("FPS60", 0);
  eng::PlayerPrefs::SetInt("Sound", 0);
  eng::PlayerPrefs::SetFloat("SENS", 3.0f);  // out of range: read as it is
  eng::PlayerPrefs::SetInt("LANGUAGE", 9);
  LocalSettings s;
  EXPECT_FALSE(s.FPS60());
  EXPECT_FALSE(s.Sound());
  EXPECT_FLOAT_EQ(s.Sens(), 3.0f);
  EXPECT_EQ(s.Language(), 9);
  EXPECT_EQ(eng::Application::targetFrameRate(), 30);
}

TEST_F(LocalSettingsTest, EveryWriteIsSavedAnnouncedAndKeptForTheNextRun) {
  // check runs twice, on the object that was written and on a new one after the restart, so it may
  // rely only on what is saved.
  struct Case {
    const char* name;
    std::function<void(LocalSettings&)> write;
    std::function<void(const LocalSettings&)> check;
  };
  // The cases share one store and their order matters: "fps off" leaves 0 saved, so "fps on"
  // starts from false and really changes the value.
  const Case cases[] = {
      {"fps off", [](LocalSettings& s) { s.SetFPS60(false); },
       [](const LocalSettings& s) {
         EXPECT_FALSE(s.FPS60());
         // No setter here stores -1, so a missing key fails the check instead of passing as 0.
         EXPECT_EQ(eng::PlayerPrefs::GetInt("FPS60", -1), 0);
         EXPECT_EQ(eng::Application::targetFrameRate(), 30);
       }},
      {"fps on", [](LocalSettings& s) { s.SetFPS60(true); },
       [](const LocalSettings& s) {
         EXPECT_TRUE(s.FPS60());
         EXPECT_EQ(eng::PlayerPrefs::GetInt("FPS60", -1), 1);
         EXPECT_EQ(eng::Application::targetFrameRate(), 60);
       }},
      {"sound off", [](LocalSettings& s) { s.SetSound(false); },
       [](const LocalSettings& s) {
         EXPECT_FALSE(s.Sound());
         EXPECT_EQ(eng::PlayerPrefs::GetInt("Sound", -1), 0);
       }},
      {"sens", [](LocalSettings& s) { s.SetSens(0.3f); },
       [](const LocalSettings& s) {
         EXPECT_FLOAT_EQ(s.Sens(), 0.3f);
         EXPECT_FLOAT_EQ(eng::PlayerPrefs::GetFloat("SENS", -1), 0.3f);
       }},
      {"language", [](LocalSettings& s) { s.SetLanguage(7); },
       [](const LocalSettings& s) {
         EXPECT_EQ(s.Language(), 7);
         EXPECT_EQ(eng::PlayerPrefs::GetInt("LANGUAGE", -1), 7);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int announced = 0;
    {
      // The inner block ends this object before the store closes; the next one can get its values
      // only from the store.
      LocalSettings s;
      s.onSettingsChanged.Add([&] { ++announced; });
      c.write(s);
      EXPECT_EQ(announced, 1);
      c.check(s);
    }
    restart();
    LocalSettings next;
    c.check(next);
  }
}

TEST_F(LocalSettingsTest, SensitivityIsHeldWithinItsRange) {
  // Pairs of input and held value, with the range 0.05 to 1: -4 becomes 0.05 and 2 becomes 1. NaN
  // compares false with every number, so a plain clamp could let it through; it must end at the
  // lower bound.
  const std::pair<float, float> cases[] = {
      {2.0f, 1.0f}, {0.0f, 0.05f}, {-4.0f, 0.05f}, {0.05f, 0.05f}, {1.0f, 1.0f}, {0.7f, 0.7f},
      {std::numeric_limits<float>::quiet_NaN(), 0.05f}, {std::numeric_limits<float>::infinity(), 1.0f},
  };
  LocalSettings s;
  for (auto [in, held] : cases) {
    SCOPED_TRACE(in);
    s.SetSens(in);
    EXPECT_FLOAT_EQ(s.Sens(), held);
    // The store must hold the limited value too, because reading applies no limit and a raw 2.0
    // would come back in the next run.
    EXPECT_FLOAT_EQ(eng::PlayerPrefs::GetFloat("SENS"), held);
  }
}

}  // namespace
