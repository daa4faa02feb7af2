#pragma once
// Helpers for the player-record tests: a harness with the data directory and preferences set
// up, a host object for routines, and file helpers for the save file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Core.h"
#include "harness/GameHarness.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"
#include "profile/RecordChecks.h"
#include "profile/StringCipher.h"

namespace Kelvane::testing {

// A component that only hosts routines.
class RoutineHost : public eng::Behaviour {};

inline eng::Routine LoadThen(PlayerData* player, std::shared_ptr<bool> done) {
  co_await player->LoadLocal();
  *done = true;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Files of the data directory whose names start with `prefix`.
inline std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) == 0) out.push_back(e.path().string());
  }
  return out;
}

class ProfileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    h = std::make_unique<kvtest::EngineHarness>();
    eng::Device::SetDataDir(h->dataDir());
    eng::PlayerPrefs::Open(h->dataDir());
    host = eng::GameObject::Create("Host")->AddComponent<RoutineHost>();
  }
  void TearDown() override {
    PlayerData::ShowLevelUp = nullptr;
    PlayerData::ShowRewardPopup = nullptr;
    Core::GameData.reset();
    SavePassPhrase::Set("");
    eng::PlayerPrefs::Close();
    h.reset();
  }

  std::string SavePath() const { return h->dataDir() + "/debug_symbols"; }

  // Runs the start-up load of `player` to its end, giving the reader real time to work (each
  // frame also sleeps a millisecond). Returns the game time the load took, or -1 on time-out.
  double Load(PlayerData& player, double limitSeconds = 6.0) {
    auto done = std::make_shared<bool>(false);
    const double start = eng::Time::timeAsDouble();
    host->StartCoroutine(LoadThen(&player, done));
    while (!*done) {
      if (eng::Time::timeAsDouble() - start > limitSeconds) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!h->RunFrames(1)) return -1;
    }
    return eng::Time::timeAsDouble() - start;
  }

  // Steps frames until `pred` holds, sleeping a millisecond per frame so that workers get real
  // time; false after `limitSeconds` of game time.
  bool RunUntilWithWorkers(const std::function<bool()>& pred, double limitSeconds) {
    const double start = eng::Time::timeAsDouble();
    while (!pred()) {
      if (eng::Time::timeAsDouble() - start > limitSeconds) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!h->RunFrames(1)) return false;
    }
    return true;
  }

  // A record with something in every part.
  static void FillRecord(PlayerData& p) {
    p.SetDefaults();
    p.Init();
    p.PlayerName = "Игрок \"七\" ✓";
    auto& b = p.NewBalance();
    b.sm = RecordLimits::kMaxAmount;  // the largest amount a stored record may hold
    b.hm = 9007199254740993LL;  // 2^53 + 1: exact only as a 64-bit integer
    b.k1 = 3;
    b.Skins() = {1, 4, 9};
    b.cs = 4;
    b.completeAranas() = {101, 102};
    b.vv = "1.2.3";
    b.Timers().t2 = 638000000000000000LL;
    b.Stats().p = std::vector<std::string>{"com.game.pack1"};
    b.QuestsProgress().questsProgress() = {{5, 10, 0}, {9, 2, 1, 3, 4}};
    b.QuestsProgress().t = 1234567;
    b.v = 42;
    p.Equipment->wep = 1;
    p.Equipment->nextiid = 2;
    p.Equipment->itemsData = std::vector<std::vector<int>>{{1, 7, 0, 30}, {2, 3, 2, 0}};
  }

  std::unique_ptr<kvtest::EngineHarness> h;
  eng::Ref<RoutineHost> host;
};

}  // namespace Kelvane::testing
