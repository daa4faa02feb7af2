// The item details and the forge: what the forge lists, its price and level preview, its limits,
// paying for an upgrade, and what is never melted down.
#include "EquipFixture.h"
#include "core/Utils.h"
#include "ui/PerkItemUI.h"
#include "ui/UIEquipItem.h"
#include "ui/UIEquipUpgrade.h"
#include "ui/UINoMoney.h"

using namespace Kelvane;

namespace uitests {
namespace {

constexpr auto A = PlayerEquipmentItemType::a;
constexpr auto R = PlayerEquipmentItemType::r;

class ForgeTest : public EquipFixture {
 protected:
  UIEquipUpgrade& Forge() { return *ui->equipUpgrade.get(); }
  InventoryItemUI* ForgeCell(size_t k) { return Forge().inventory->items.at(k).get(); }
  // Opens the forge on `target` from its item details, as a player does.
  void OpenForge(const PlayerEquipmentItem& target) {
    OpenEquip();
    ui->equipItem->Show(target, true);
    Settle();
    ASSERT_TRUE(Click("UIEquipItem/Panel/BtnUpgrade"));
    Settle();
    ASSERT_TRUE(Forge().Active());
  }
  // Taps the forge's first `n` candidates (the grid refills after each choice).
  void Choose(int n) {
    for (int k = 0; k < n; ++k) eng::uitest::Tap(Center(ForgeCell(0)));
  }
  std::string Text(const char* child) { return TextOf(std::string("UIEquipUpgrade/Panel/") + child); }
};

TEST_F(ForgeTest, PriceAndLevelReachedFollowTheUpgradeTables) {
  struct Case {
    const char* name;
    ItemSpec target;
    std::vector<ItemSpec> melted;
    int points;
    int64_t price;
    const char* levelNow;
    const char* levelNext;
    float fill;
    bool atTop;
  } cases[] = {
      {"one common ring", {R, 2, 0}, {{R, 1, 0}}, 10, 750, "1", "2", 0.4f, false},
      {"two rings reach level 2", {R, 2, 0}, {{R, 2, 0}, {R, 6, 0}}, 40, 3000, "2", "3", 0.6f, false},
      {"a levelled ring gives more", {R, 2, 0}, {{R, 2, 60}}, 60, 4500, "3", "4", 0.4f, false},
      {"capped at the highest level", {R, 1, 0}, {{R, 5, 0}}, 108, 8100, "9", "10", 0.0f, true},
      {"a target at the top takes nothing", {R, 1, 108}, {{R, 5, 0}}, 0, 0, "10", "10", 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ItemSpec> specs{c.target};
    specs.insert(specs.end(), c.melted.begin(), c.melted.end());
    auto items = Give(specs);
    OpenForge(items[0]);
    Choose(static_cast<int>(c.melted.size()));
    EXPECT_EQ(Forge().upgradePoints, c.points);
    EXPECT_EQ(Forge().upgradePrice, c.price);
    EXPECT_EQ(Text("BtnUpgrade/Price"), Utils::NumberWithSpacec(c.price));
    EXPECT_EQ(Text("LevelNow"), c.levelNow);
    EXPECT_EQ(Text("LevelNext"), c.levelNext);
    EXPECT_NEAR(Forge().itemUpgradeProgressImage->fillAmount(), c.fill, 1e-4f);
    EXPECT_EQ(Forge().itemHasMaxLevel, c.atTop);
    EXPECT_EQ(Forge().maxLevel->activeSelf(), c.atTop);
    EXPECT_EQ(Forge().itemsForUpgrade.empty(), c.points == 0);
    // Next case from a fresh inventory.
    Forge().Hide();
    ui->SetState(UIState::Lobby);
    for (const auto& it : items) Eq().RemoveItem(it);
  }
}

// With nothing of the kind to melt down the message takes the grid's place, never over its
// empty cells; a candidate brings the grid back.
TEST_F(ForgeTest, TheNoItemsMessageStandsInsteadOfTheGrid) {
  auto lone = Give({{R, 2, 0}});
  OpenForge(lone[0]);
  EXPECT_TRUE(Shown("UIEquipUpgrade/Panel/NoItems"));
  EXPECT_FALSE(Shown("UIEquipUpgrade/Panel/Grid"));
  Forge().Hide();
  ui->SetState(UIState::Lobby);
  auto more = Give({{R, 1, 0}});
  OpenForge(lone[0]);
  EXPECT_FALSE(Shown("UIEquipUpgrade/Panel/NoItems"));
  EXPECT_TRUE(Shown("UIEquipUpgrade/Panel/Grid"));
}

TEST_F(ForgeTest, ChoosingStopsAtEightAndTheGridListsOnlyFittingCandidates) {
  std::vector<ItemSpec> specs{{A, 5, 0}};
  for (int k = 0; k < 9; ++k) specs.push_back({A, 1, 0});
  specs.push_back({R, 1, 0});
  auto items = Give(specs);
  OpenForge(items[0]);
  // Nothing chosen: price 0, one empty chosen cell, no confirm.
  EXPECT_EQ(Text("BtnUpgrade/Price"), "0");
  EXPECT_TRUE(Forge().upgradeCells[0]->gameObject()->activeSelf());
  EXPECT_TRUE(Forge().upgradeCells[0]->isFree());
  EXPECT_FALSE(Forge().upgradeCells[1]->gameObject()->activeSelf());
  EXPECT_FALSE(Forge().upgradeBtn->interactable());
  // The nine spare armours are listed; neither the target, the worn armour nor the ring.
  const int listed = Forge().inventory->update(items[0]);
  EXPECT_EQ(listed, 9);
  for (auto& c : Forge().inventory->items)
    if (c->targetItem) {
      EXPECT_EQ(c->targetItem->t, A);
      EXPECT_NE(c->targetItem->i, items[0].i);
      EXPECT_FALSE(c->targetItem->IsItemEquiped());
    }

  Choose(9);
  EXPECT_EQ(Forge().itemsForUpgrade.size(), 8u);
  EXPECT_TRUE(Forge().upgradeBtn->interactable());
  EXPECT_EQ(Forge().inventory->update(items[0]), 1);  // chosen items left the grid
  // A chosen cell's tap gives its item back.
  ASSERT_TRUE(eng::uitest::Tap(Center(Forge().upgradeCells[3].get())));
  EXPECT_EQ(Forge().itemsForUpgrade.size(), 7u);
  EXPECT_EQ(Forge().inventory->update(items[0]), 2);
}

TEST_F(ForgeTest, ConfirmingPaysAddsThePointsAndMeltsTheChosenItemsDown) {
  auto items = Give({{R, 3, 0}, {R, 4, 0}, {R, 1, 0}});
  Core::Player.NewBalance().SetSoftMoney(9000 + 5);
  OpenForge(items[0]);
  Choose(2);  // 80 + 10 points: level 1, health x 1.05 in single precision, truncated
  ASSERT_EQ(Forge().upgradePrice, 90 * 75);
  EXPECT_EQ(Text("Stat1"), "Health 60 <color=#1A8C04>+2</color>");

  ASSERT_TRUE(Click("UIEquipUpgrade/Panel/BtnUpgrade"));
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Soft), 9005 - 90 * 75);
  EXPECT_EQ(Eq().GetItem(items[0].i)->p, 90);
  EXPECT_FALSE(Eq().GetItem(items[1].i));
  EXPECT_FALSE(Eq().GetItem(items[2].i));
  // The forge stays open on the same target, now at level 2, with an empty choice.
  EXPECT_TRUE(Forge().Active());
  EXPECT_EQ(Forge().targetItem->p, 90);
  EXPECT_EQ(Text("Look/LevelBadge/Level"), "2");
  EXPECT_TRUE(Forge().itemsForUpgrade.empty());
  EXPECT_EQ(Forge().upgradePrice, 0);
}

TEST_F(ForgeTest, TooLittleMoneyShowsThePopupAndChangesNothing) {
  auto items = Give({{R, 3, 0}, {R, 4, 0}});
  Core::Player.NewBalance().SetSoftMoney(80 * 75 - 1);
  OpenForge(items[0]);
  Choose(1);
  const int64_t version = Core::Player.VersionNew();
  ASSERT_TRUE(Click("UIEquipUpgrade/Panel/BtnUpgrade"));
  EXPECT_TRUE(ui->noMoney->Active());
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Soft), 80 * 75 - 1);
  EXPECT_EQ(Eq().GetItem(items[0].i)->p, 0);
  EXPECT_TRUE(Eq().GetItem(items[1].i));
  EXPECT_EQ(Forge().itemsForUpgrade.size(), 1u);
  EXPECT_EQ(Core::Player.VersionNew(), version);
}

TEST_F(ForgeTest, AWornItemOrTheTargetIsNeverMeltedDown) {
  auto items = Give({{R, 3, 0}, {R, 4, 0}, {R, 1, 0}});
  Core::Player.NewBalance().SetSoftMoney(100000);
  OpenForge(items[0]);
  Choose(2);
  // One chosen ring is put on before the confirm: it leaves the choice, nothing is paid yet.
  Eq().r1 = items[1].i;
  ASSERT_TRUE(Click("UIEquipUpgrade/Panel/BtnUpgrade"));
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Soft), 100000);
  ASSERT_EQ(Forge().itemsForUpgrade.size(), 1u);
  EXPECT_EQ(Forge().upgradePrice, 10 * 75);
  // Neither a worn item nor the target is taken as a choice.
  InventoryItemUI* slot = Equip().slotRing1.get();
  for (const PlayerEquipmentItem& refused : {items[1], items[0]}) {
    slot->SetContent(*Eq().GetItem(refused.i));
    Forge().forgeItem(slot);
    EXPECT_EQ(Forge().itemsForUpgrade.size(), 1u);
  }
  // The second confirm pays for what is left.
  ASSERT_TRUE(Click("UIEquipUpgrade/Panel/BtnUpgrade"));
  EXPECT_TRUE(Eq().GetItem(items[1].i));
  EXPECT_FALSE(Eq().GetItem(items[2].i));
  EXPECT_EQ(Eq().r1, items[1].i);
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Soft), 100000 - 750);
}

TEST_F(ForgeTest, TheDetailsShowTheItemAndAWeaponPreviewHasNoButtons) {
  auto items = Give({{R, 4, 36}});  // q4, 36 points: level 0 until 100
  OpenEquip();
  ui->equipItem->Show(items[0], true);
  Settle();
  EXPECT_EQ(TextOf("UIEquipItem/Panel/Title"), "Ring of Fury");
  EXPECT_EQ(TextOf("UIEquipItem/Panel/Quality"), "Epic");
  EXPECT_EQ(TextOf("UIEquipItem/Panel/Level"), "1");
  EXPECT_TRUE(ui->equipItem->perkItems[0]->gameObject()->activeSelf());
  EXPECT_FALSE(ui->equipItem->noPerks->activeSelf());
  ui->equipItem->Hide();

  ui->equipItem->ShowWeaponInfo(5);
  Settle();
  EXPECT_EQ(TextOf("UIEquipItem/Panel/Level"), "1");
  EXPECT_FALSE(Shown("UIEquipItem/Panel/BtnEquip"));
  EXPECT_FALSE(Shown("UIEquipItem/Panel/BtnUpgrade"));
  EXPECT_EQ(TextOf("UIEquipItem/Panel/Stat1").rfind("Damage ", 0), 0u);
  // Leaving the equipment screen closes the details.
  ui->SetState(UIState::Lobby);
  EXPECT_FALSE(ui->equipItem->Active());
}

}  // namespace
}  // namespace uitests
