// The shipped sound table against the shipped data: every clip name the game plays has a
// recording once the sound packages are installed (under the licence the table says), the table names no clip the game never
// plays, and every package it takes files from is one that scripts/setup installs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/AudioManager.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SoundTable.h"
#include "platform/resources/Resources.h"

using namespace Kelvane;

namespace {

class ShippedSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets");
    eng::ForgetSoundTable();
    eng::AudioClips::ClearCache();
    table = eng::CurrentSoundTable();
    settings = GameSettings::Load();
    weapons = WeaponsData::Load();
    ASSERT_TRUE(settings && weapons);
    names = AudioManager::ClipNames(settings->Audio, weapons.get());
  }
  void TearDown() override {
    eng::Resources::SetRoot("");
    eng::ForgetSoundTable();
    eng::AudioClips::ClearCache();
  }
  // The table's packages of which no file is installed.
  std::vector<std::string> absentPackages() const {
    std::vector<std::string> absent;
    for (const std::string& p : table->Packages()) {
      bool any = false;
      for (const std::string& n : table->Names())
        for (const eng::SoundTake& t : *table->Find(n)) any = any || (t.package == p && eng::Resources::FindPackageFile(t.file));
      if (!any) absent.push_back(p);
    }
    return absent;
  }
  std::shared_ptr<const eng::SoundTable> table;
  std::shared_ptr<GameSettings> settings;
  std::shared_ptr<WeaponsData> weapons;
  std::vector<std::string> names;
};

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : ", ") + x;
  return s;
}

TEST_F(ShippedSounds, EveryClipNameOfTheGameHasARecording) {
  ASSERT_GT(names.size(), 20u) << "the music, the interface and the match sounds";
  const std::vector<std::string> absent = absentPackages();
  if (!absent.empty()) GTEST_SKIP() << "sound packages not installed (scripts/setup installs them): " << Joined(absent);
  EXPECT_EQ(Joined(eng::AudioClips::WithoutRecording(names)), "");
  // Every take of every name is there (not only one of them), and its licence is one its
  // package's copyright file names.
  for (const std::string& n : table->Names())
    for (const eng::SoundTake& t : *table->Find(n)) {
      EXPECT_TRUE(eng::Resources::FindPackageFile(t.file)) << n << ": " << t.file << " of " << t.package;
      std::ifstream in("/usr/share/doc/" + t.package + "/copyright");
      std::stringstream copyright;
      copyright << in.rdbuf();
      EXPECT_NE(copyright.str().find("License: " + t.licence), std::string::npos) << n << ": " << t.licence;
    }
}

TEST_F(ShippedSounds, TheTableNamesOnlyPlayedClipsFromPackagesThatSetupInstalls) {
  for (const std::string& n : table->Names())
    EXPECT_TRUE(std::find(names.begin(), names.end(), n) != names.end()) << n << " is in the table but never played";
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/scripts/setup");
  std::stringstream setup;
  setup << in.rdbuf();
  ASSERT_FALSE(table->Packages().empty());
  for (const std::string& p : table->Packages())
    EXPECT_NE(setup.str().find(" " + p), std::string::npos) << p << " is missing from scripts/setup";
}

}  // namespace
