// A whole road through the screens, as a player taps and drags: wear a ring, upgrade another
// in the forge, buy a hero; the next start of the game shows all three.
#include <filesystem>

#include "EquipFixture.h"
#include "ui/UIEquipItem.h"
#include "ui/UIEquipUpgrade.h"
#include "ui/UISkins.h"

using namespace Kelvane;

namespace uitests {
namespace {

// Boots the game to the lobby with the real widget tree, as a returning player.
::testing::AssertionResult BootToLobby(kvtest::GameHarness& h) {
  eng::Input::SetScreenSize(540, 960);
  eng::EventSystem::Reset();
  eng::Device::SetSystemLanguage(eng::SystemLanguage::English);
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
  eng::SceneManager::Register(ScenesLoader::Preload, [](eng::Scene&) {
    eng::GameObject* root = eng::GameObject::Create("UICore");
    root->AddComponent<UICore>();
    BuildUIRoot(*root);
  });
  if (!h.Start()) return ::testing::AssertionFailure() << "no start";
  auto lobby = h.RunToLobby();
  if (!lobby) return lobby;
  if (Core::Instance && Core::Instance->UserPanel) Core::Instance->UserPanel->SetActive(false);
  h.RunSeconds(0.3);
  return ::testing::AssertionSuccess();
}

// The first inventory entry of that kind and content id, or none.
std::optional<PlayerEquipmentItem> entryOf(PlayerEquipmentItemType t, int content) {
  const PlayerEquipment& eq = *Core::Player.Equipment;
  for (int k = 0; k < eq.Count(); ++k)
    if (auto item = eq.GetItemByIndex(k); item && item->t == t && item->c == content) return item;
  return std::nullopt;
}

TEST(EquipRestart, AWornRingAnUpgradeAndABoughtHeroSurviveARestart) {
  constexpr auto R = PlayerEquipmentItemType::r;
  kvtest::TempDir device;
  kvtest::HarnessOptions opt;
  opt.dataDir = device.path();
  {
    kvtest::GameHarness h(opt);
    ASSERT_TRUE(BootToLobby(h));
    UICore* ui = Core::UI.get();
    PlayerEquipment& eq = *Core::Player.Equipment;
    // A ring to wear (Ring of Haste), one to upgrade (Ring of Vigour, q3) and one to melt down
    // (Ring of Fury, q4: 80 points).
    for (int content : {6, 3, 4}) {
      PlayerEquipmentItem item;
      item.t = R;
      item.c = content;
      eq.AddItem(item);
    }
    Core::Player.NewBalance().SetSoftMoney(80 * 75 + 800 + 1);

    ui->SetState(UIState::Equip);
    h.RunSeconds(0.3);
    auto cellOf = [&](int content) -> InventoryItemUI* {
      for (auto& c : ui->equip->inventory->items)
        if (c->targetItem && c->targetItem->c == content && c->targetItem->t == R) return c.get();
      return nullptr;
    };
    // Wear the ring: carried onto the first ring slot.
    ASSERT_TRUE(cellOf(6));
    CarryItem(CenterOf(cellOf(6)), CenterOf(ui->equip->slotRing1.get()));
    // Upgrade the other: its details, the forge, the ring to melt, the confirm.
    ASSERT_TRUE(eng::uitest::Tap(CenterOf(cellOf(3))));
    h.RunSeconds(0.3);
    ASSERT_TRUE(eng::uitest::Click(PathOf("UIEquipItem/Panel/BtnUpgrade")));
    h.RunSeconds(0.3);
    ASSERT_TRUE(eng::uitest::Tap(CenterOf(ui->equipUpgrade->inventory->items.at(0).get())));
    ASSERT_EQ(ui->equipUpgrade->upgradePrice, 80 * 75);
    ASSERT_TRUE(eng::uitest::Click(PathOf("UIEquipUpgrade/Panel/BtnUpgrade")));
    ASSERT_TRUE(eng::uitest::Click(PathOf("UIEquipUpgrade/Panel/BtnClose")));
    // Buy a hero from the shop over the equipment screen.
    ASSERT_TRUE(eng::uitest::Click(PathOf("UIEquip/BtnHeroes")));
    h.RunSeconds(0.3);
    UISkinItem* scout = nullptr;
    for (auto& c : ui->skins->items)
      if (c->itemId == 2) scout = c.get();
    ASSERT_TRUE(scout);
    ASSERT_TRUE(eng::uitest::Tap(CenterOf(scout)));  // next to the current hero, in view
    ASSERT_TRUE(eng::uitest::Click(PathOf("UISkins/Purchase/BtnBuy")));
    ui->SetState(UIState::Lobby);

    ASSERT_TRUE(h.RunUntil([] { return !Core::Instance->savePlayerDataRequest; }, 2, "the debounced save"));
    Core::Player.FlushLocalSave();
    ASSERT_TRUE(std::filesystem::exists(device.File("debug_symbols")));
  }
  {
    kvtest::GameHarness h(opt);
    ASSERT_TRUE(BootToLobby(h));
    const PlayerEquipment& eq = *Core::Player.Equipment;
    auto worn = entryOf(R, 6);
    ASSERT_TRUE(worn);
    EXPECT_EQ(eq.r1, worn->i);
    auto upgraded = entryOf(R, 3);
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(upgraded->p, 80);
    EXPECT_FALSE(entryOf(R, 4));
    EXPECT_TRUE(Core::Player.HasSkin(2));
    EXPECT_EQ(Core::Player.NewBalance().CurrentSkin(), 2);
    EXPECT_EQ(Core::Player.GetMoney(MoneyType::Soft), 1);
    // The screens show it too.
    Core::UI->SetState(UIState::Equip);
    h.RunSeconds(0.3);
    EXPECT_EQ(eng::uitest::TextOf(PathOf("UIEquip/HeroName")), "Scout");
    ASSERT_TRUE(Core::UI->equip->slotRing1->targetItem);
    EXPECT_EQ(Core::UI->equip->slotRing1->targetItem->c, 6);
  }
}

}  // namespace
}  // namespace uitests
