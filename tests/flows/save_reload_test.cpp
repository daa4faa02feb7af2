// Whole roads: a change of the record reaches the save file, and the next start loads it back.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Core.h"
#include "harness/GameHarness.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"

using namespace Kelvane;

TEST(SaveAndReload, ABalanceChangeSurvivesARestart) {
  kvtest::TempDir device;
  kvtest::HarnessOptions opt;
  opt.dataDir = device.path();
  {
    kvtest::GameHarness h(opt);
    eng::PlayerPrefs::SetInt("fs", 1);
    eng::PlayerPrefs::SetInt("FirstPlay", 1);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.RunToLobby());
    Core::Player.AddMoney(MoneyType::Soft, 1234567890123LL, "test");
    ASSERT_TRUE(h.RunUntil([] { return !Core::Instance->savePlayerDataRequest; }, 1, "the debounced save"));
    Core::Player.FlushLocalSave();  // the write itself runs on its worker thread
    EXPECT_TRUE(std::filesystem::exists(device.File("debug_symbols")));
  }
  int64_t kept = 0;
  {
    kvtest::GameHarness h(opt);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.RunToLobby());
    kept = Core::Player.GetMoney(MoneyType::Soft);
  }
  EXPECT_GE(kept, 1234567890123LL);
}
