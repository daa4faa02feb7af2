// A chest bought with a key and opened through the shop's buttons is in the saved record before
// OK is pressed, and still in the player's inventory after the game starts again on the same
// device.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/Core.h"
#include "harness/GameHarness.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiTestTools.h"
#include "profile/PlayerData.h"
#include "ui/UICore.h"
#include "ui/UIOpenCase.h"

using namespace Kelvane;

namespace {

const std::string kChest = "UICore/Canvas/UIBank/Scroll/Content/Chests/ChestKey1";
const std::string kOpen = "UICore/Canvas/UIOpenCase/Panel/BtnOpen";
const std::string kOk = "UICore/Canvas/UIOpenCase/Panel/BtnOk";

// The game started on the device `opt.dataDir` up to the lobby, its start panel closed.
::testing::AssertionResult startGame(kvtest::GameHarness& h) {
  eng::Input::SetScreenSize(540, 960);
  eng::EventSystem::Reset();
  eng::Device::SetSystemLanguage(eng::SystemLanguage::English);
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
  if (!h.Start()) return ::testing::AssertionFailure() << "no start";
  auto lobby = h.RunToLobby();
  if (!lobby) return lobby;
  if (Core::Instance && Core::Instance->UserPanel) Core::Instance->UserPanel->SetActive(false);
  h.RunSeconds(0.3);
  return ::testing::AssertionSuccess();
}

int countOf(PlayerData& p, PlayerEquipmentItemType t, int content) {
  int n = 0;
  for (int i = 0; p.Equipment && i < p.Equipment->Count(); ++i) {
    auto item = p.Equipment->GetItemByIndex(i);
    if (item && item->t == t && item->c == content) ++n;
  }
  return n;
}

struct Drawn {
  PlayerEquipmentItemType type = PlayerEquipmentItemType::w;
  int content = 0;
};

// The item the open chest popup shows.
Drawn drawnItem() {
  const EquipItemContainer& r = Core::UI->openCase->reward;
  if (r.weapon) return {PlayerEquipmentItemType::w, r.weapon->id};
  if (r.equipItem) return {r.equipItem->type, r.equipItem->id};
  ADD_FAILURE() << "the chest drew nothing";
  return {};
}

// Buys and opens the first-kind chest with a key through the shop's buttons; OK only when asked.
Drawn openChestWithKey(kvtest::GameHarness& h, bool pressOk) {
  PlayerBalanceNew& b = Core::Player.NewBalance();
  b.SetKey1(1);
  b.Stats().a = 5;  // past the fixed first chests: a drawn item
  Core::Player.CallOnChanged(PlayerDataField::Balance);
  Core::UI->SetState(UIState::Bank);
  h.RunSeconds(0.3);
  EXPECT_TRUE(eng::uitest::Click(kChest));
  h.RunSeconds(0.3);
  EXPECT_EQ(Core::UI->openCase->openType, ChestOpenType::Key);
  EXPECT_TRUE(eng::uitest::Click(kOpen));
  Drawn d = drawnItem();
  if (pressOk) {
    EXPECT_TRUE(eng::uitest::Click(kOk));
  }
  return d;
}

void waitForTheSave(kvtest::GameHarness& h) {
  ASSERT_TRUE(h.RunUntil(
      [] { return !Core::Instance->savePlayerDataRequest && !Core::Instance->savePlayerDataInProgress; }, 2,
      "the debounced save"));
  Core::Player.FlushLocalSave();
}

// With OK pressed, and without (the game killed while the opened chest is shown): the file holds
// the item with the payment, and the next start has it in the inventory.
TEST(ChestRestart, AnOpenedChestIsSavedWithItsPaymentAndKeptAfterARestart) {
  for (bool pressOk : {false, true}) {
    SCOPED_TRACE(pressOk ? "after OK" : "killed before OK");
    kvtest::TempDir device;
    kvtest::HarnessOptions opt;
    opt.dataDir = device.path();
    Drawn d;
    int owned = 0;
    {
      kvtest::GameHarness h(opt);
      ASSERT_TRUE(startGame(h));
      d = openChestWithKey(h, pressOk);
      EXPECT_EQ(Core::UI->openCase->Active(), !pressOk);
      owned = countOf(Core::Player, d.type, d.content);
      EXPECT_GE(owned, 1);
      waitForTheSave(h);
      std::ifstream in(device.File(PlayerData::kSaveFileName));
      std::stringstream text;
      text << in.rdbuf();
      PlayerData saved;
      std::string error;
      ASSERT_TRUE(PlayerData::ParseSaveText(text.str(), saved, &error)) << error;
      EXPECT_EQ(countOf(saved, d.type, d.content), owned);
      EXPECT_EQ(saved.NewBalance().Key1(), 0);
      EXPECT_EQ(saved.NewBalance().Stats().Chest1Opened(), 6);
    }
    kvtest::GameHarness again(opt);
    ASSERT_TRUE(startGame(again));
    EXPECT_EQ(countOf(Core::Player, d.type, d.content), owned);
    EXPECT_EQ(Core::Player.GetMoney(MoneyType::Key1), 0);
    EXPECT_EQ(Core::Player.NewBalance().Stats().Chest1Opened(), 6);
  }
}

}  // namespace
