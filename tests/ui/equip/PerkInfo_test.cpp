// The perk info popup's value texts and the perk cells that open it.
#include "EquipFixture.h"
#include "core/Localization.h"
#include "ui/PerkItemUI.h"
#include "ui/UIPerkInfo.h"

using namespace Kelvane;

namespace uitests {
namespace {

// Fills in only the type and the upgrade table; the rest of the perk keeps its defaults, and the
// tests that use it check nothing else.
PerkData perkOf(PerkType type, std::vector<float> upgrades) {
  PerkData p;
  p.type = type;
  p.upgrades = std::move(upgrades);
  return p;
}

TEST(PerkInfoText, TheValueIsWrittenByThePerkType) {
  struct Case {
    PerkType type;
    std::vector<float> upgrades;
    // Counts from 0: level 2 in the Damage row takes in all three factors. CritChance at level 3
    // lies past its two entries and still gives 15, three times 0.05 as a percentage.
    int level;
    // The type decides which number is written: ThrowDistance gives the gain with a percent sign,
    // BulletSpeed the whole multiplier, so 1.15 becomes 115, and HealOverTime the plain 0.5.
    const char* text;
  } cases[] = {
      {PerkType::Damage, {1.1f, 1.2f, 1.3f}, 2, "72"},  // 1.1 x 1.2 x 1.3 = 1.716
      {PerkType::ThrowDistance, {1, 1.25f}, 1, "25%"},
      {PerkType::ReloadSpeed, {1, 0.8f}, 1, "20%"},
      {PerkType::MaxHealth, {1, 1.125f}, 1, "12"},  // 112.5: the half goes to the even 112
      {PerkType::BulletSpeed, {1, 1.15f}, 1, "115"},
      {PerkType::CritChance, {0, 0.05f}, 3, "15"},
      {PerkType::LowerDamageFromWeapons, {1, 0.85f}, 1, "15"},
      {PerkType::BulletPoison, {0, 10}, 1, "10"},
      {PerkType::HealOverTime, {0, 0.5f}, 1, "0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(UIPerkInfo::ValueText(perkOf(c.type, c.upgrades), c.level), c.text);
  }
  const PerkData damage = perkOf(PerkType::Damage, {1.1f, 1.2f, 1.3f});
  EXPECT_EQ(UIPerkInfo::Describe("Hits {0}% harder", damage, 2), "Hits 72% harder");
  EXPECT_EQ(UIPerkInfo::Describe("Hits harder", damage, 2), "Hits harder");
}

TEST(PerkCell, EachTargetKindReplacesTheOthers) {
  // No fixture boots the game for this test, so it makes its own engine before the first object.
  eng::Engine engine;
  eng::GameObject* go = eng::CreateUiObject("Perk", nullptr);
  auto* cell = go->AddComponent<PerkItemUI>();
  EXPECT_EQ(cell->GetPerkData(), nullptr);
  cell->SetPerk(perkOf(PerkType::Damage, {1}));
  EXPECT_EQ(cell->GetPerkLevel(), 0);
  ASSERT_TRUE(cell->GetPerkData());
  EXPECT_EQ(cell->GetPerkData()->type, PerkType::Damage);
  // The cell still holds the plain perk here; if that stayed beside the new target, the getters
  // could answer with the old type or with level 0.
  cell->SetPerk(SkinPerk{perkOf(PerkType::MaxHealth, {1}), 2});
  EXPECT_EQ(cell->GetPerkLevel(), 2);
  EXPECT_EQ(cell->GetPerkData()->type, PerkType::MaxHealth);
  EXPECT_FALSE(cell->targetPerk);
  cell->SetPerk(EquipPerk{perkOf(PerkType::CritChance, {0}), 3});
  EXPECT_EQ(cell->GetPerkLevel(), 3);
  EXPECT_EQ(cell->GetPerkData()->type, PerkType::CritChance);
  EXPECT_FALSE(cell->targetSkinPerk);
}

class PerkInfoTest : public EquipFixture {};

TEST_F(PerkInfoTest, AHeroPerkCellOpensItsInfo) {
  Core::Player.NewBalance().Skins().push_back(7);
  Core::Player.NewBalance().SetCurrentSkin(7);
  OpenEquip();
  const SkinPerk& perk = Core::GameData->GetSkin(7).perks.at(0);
  ASSERT_TRUE(Click("UIEquip/Perks/Perk1"));
  Settle();
  ASSERT_TRUE(ui->perkInfo->Active());
  EXPECT_EQ(TextOf("UIPerkInfo/Panel/Title"), Localization::Get(perk.perk.title));
  // The popup writes the stored level as it is, unlike the item details, which show level 0 as 1.
  EXPECT_EQ(TextOf("UIPerkInfo/Panel/Level"), std::to_string(perk.level));
  EXPECT_EQ(TextOf("UIPerkInfo/Panel/Description"), Localization::Get(perk.perk.description()));
  ASSERT_TRUE(Click("UIPerkInfo/Panel/BtnOk"));
  EXPECT_FALSE(ui->perkInfo->Active());
}

}  // namespace
}  // namespace uitests
