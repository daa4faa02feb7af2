// The equipment screen worked by pointer events: dropping on a slot, on a cell and on nothing,
// the ring slots, the hidden forge cells, taps, scrolling, the grid's growth and the tutorial.
#include <algorithm>

#include "EquipFixture.h"
#include "data/GameSettings.h"
#include "platform/input/Input.h"
#include "ui/EquipTutorial.h"
#include "ui/PerkItemUI.h"
#include "ui/UIEquipItem.h"
#include "ui/UIEquipUpgrade.h"

using namespace Kelvane;

namespace uitests {
namespace {

constexpr auto W = PlayerEquipmentItemType::w;
constexpr auto A = PlayerEquipmentItemType::a;
constexpr auto R = PlayerEquipmentItemType::r;

class EquipDragDropTest : public EquipFixture {};

TEST_F(EquipDragDropTest, ADropOnASlotWearsTheItemAndTheReplacedOneReturnsToItsPlace) {
  auto items = Give({{A, 3, 0}, {R, 2, 0}});
  const int oldArmour = Eq().arm;
  OpenEquip();
  ASSERT_EQ(CellOf(items[0].i), GridCell(0));

  Carry(Center(GridCell(0)), Center(Equip().slotArmor.get()));
  EXPECT_EQ(Eq().arm, items[0].i);
  // The grid follows the inventory order: the old armour (second entry) is first now.
  EXPECT_EQ(GridCell(0)->targetItem->i, oldArmour);
  EXPECT_EQ(GridCell(1)->targetItem->i, items[1].i);
  EXPECT_FALSE(CellOf(items[0].i));
  EXPECT_EQ(Equip().slotArmor->targetItem->i, items[0].i);
  // Everything is back in place after the drop.
  EXPECT_FALSE(Equip().dragItem);
  EXPECT_FALSE(Equip().isDraging);
  EXPECT_EQ(GridCell(0)->container->gameObject()->parentObject(), GridCell(0)->gameObject());
  EXPECT_TRUE(Equip().inventory->sr->enabled());
}

TEST_F(EquipDragDropTest, TheNearestCellThatTakesTheKindWinsWhenNearerThanTheCarry) {
  auto items = Give({{A, 3, 0}});
  const int weapon = Eq().wep;
  OpenEquip();
  // Released right on the weapon slot: it does not take armour; the armour slot is nearer than
  // the distance carried, so the armour is worn there.
  Carry(Center(GridCell(0)), Center(Equip().slotWeapon.get()));
  EXPECT_EQ(Eq().wep, weapon);
  EXPECT_EQ(Eq().arm, items[0].i);
}

TEST_F(EquipDragDropTest, ADropOnAFilledCellSwapsTheInventoryOrderAndOnNothingChangesNothing) {
  auto items = Give({{R, 1, 0}, {R, 2, 0}, {A, 2, 0}});
  OpenEquip();
  const std::vector<int> before = Order();
  const int64_t version = Core::Player.VersionNew();

  // A short sideways carry that ends over its own cell: nothing is nearer than the carry.
  eng::uitest::Drag(Center(GridCell(0)), Center(GridCell(0)) + eng::Vector2{30, 0});
  EXPECT_EQ(Order(), before);
  EXPECT_EQ(Core::Player.VersionNew(), version);
  EXPECT_FALSE(ui->equipItem->Active());  // a carry is no tap

  // Onto the third cell (a straight sideways carry).
  eng::uitest::Drag(Center(GridCell(0)), Center(GridCell(2)));
  std::vector<int> swapped = before;
  std::iter_swap(std::find(swapped.begin(), swapped.end(), items[0].i),
                 std::find(swapped.begin(), swapped.end(), items[2].i));
  EXPECT_EQ(Order(), swapped);
  EXPECT_EQ(GridCell(0)->targetItem->i, items[2].i);
  EXPECT_EQ(GridCell(2)->targetItem->i, items[0].i);
}

TEST_F(EquipDragDropTest, RingSlotsNeverHoldTheSameRingTwice) {
  auto rings = Give({{R, 1, 0}, {R, 2, 0}});
  Eq().r1 = rings[0].i;
  OpenEquip();
  // Ring 1 onto the empty ring 2 slot: it moves.
  Carry(Center(Equip().slotRing1.get()), Center(Equip().slotRing2.get()));
  EXPECT_EQ(Eq().r2, rings[0].i);
  EXPECT_EQ(Eq().r1, 0);
  EXPECT_TRUE(Equip().ring1Title->activeSelf());
  EXPECT_FALSE(Equip().ring2Title->activeSelf());

  // A second ring into slot 1, then slot 2's ring onto slot 1: the two change places.
  Carry(Center(CellOf(rings[1].i)), Center(Equip().slotRing1.get()));
  ASSERT_EQ(Eq().r1, rings[1].i);
  Carry(Center(Equip().slotRing2.get()), Center(Equip().slotRing1.get()));
  EXPECT_EQ(Eq().r1, rings[0].i);
  EXPECT_EQ(Eq().r2, rings[1].i);
  EXPECT_EQ(Equip().slotRing1->targetItem->i, rings[0].i);
  EXPECT_EQ(Equip().slotRing2->targetItem->i, rings[1].i);
}

TEST_F(EquipDragDropTest, AHiddenForgeCellNeverTakesADrop) {
  // Worn armour as the forge's target; a ring first in the grid and a spare armour after it.
  auto items = Give({{R, 1, 0}, {A, 2, 0}});
  OpenEquip();
  ui->equipUpgrade->Show(*Eq().GetItem(Eq().arm));
  Settle();
  InventoryItemUI* forgeCell = ui->equipUpgrade->inventory->items.at(0).get();
  ASSERT_EQ(forgeCell->targetItem->i, items[1].i);
  const eng::Vector2 hiddenSpot = Center(forgeCell);
  ui->equipUpgrade->Hide();
  h.RunFrames(1);
  ASSERT_FALSE(forgeCell->gameObject()->activeInHierarchy());
  ASSERT_TRUE(forgeCell->targetItem);  // it keeps what it showed

  // The ring is carried right onto the hidden cell; no shown cell is nearer than the carry.
  const std::vector<int> before = Order();
  Carry(Center(GridCell(0)), hiddenSpot);
  EXPECT_EQ(Order(), before);
  EXPECT_TRUE(Equip().Active());
}

TEST_F(EquipDragDropTest, ATapWithoutMovementOpensTheDetailsAndChangesNothing) {
  auto items = Give({{R, 3, 0}});
  OpenEquip();
  const int64_t version = Core::Player.VersionNew();
  ASSERT_TRUE(eng::uitest::Tap(Center(GridCell(0))));
  Settle();
  EXPECT_EQ(Core::Player.VersionNew(), version);
  EXPECT_TRUE(ui->equipItem->Active());
  ASSERT_TRUE(ui->equipItem->targetItem);
  EXPECT_EQ(ui->equipItem->targetItem->i, items[0].i);
  EXPECT_TRUE(Shown("UIEquipItem/Panel/BtnUpgrade"));
  EXPECT_TRUE(Shown("UIEquipItem/Panel/BtnEquip"));
  // Its equip button wears it.
  ASSERT_TRUE(Click("UIEquipItem/Panel/BtnEquip"));
  EXPECT_EQ(Eq().r1, items[0].i);
  EXPECT_FALSE(ui->equipItem->Active());
}

TEST_F(EquipDragDropTest, AnUprightDragScrollsTheGridAndCarriesNothing) {
  std::vector<ItemSpec> many(30, ItemSpec{R, 1, 0});
  Give(many);
  OpenEquip();
  eng::RectTransform* content = Equip().inventory->sr->content.get();
  const float before = content->anchoredPosition().y;
  const std::vector<int> order = Order();
  const eng::Vector2 from = Center(GridCell(7));
  eng::uitest::Drag(from, from + eng::Vector2{4, 150});
  EXPECT_GT(content->anchoredPosition().y, before + 50);
  EXPECT_EQ(Order(), order);
  EXPECT_FALSE(Equip().dragItem);
}

TEST_F(EquipDragDropTest, RealTouchesAcrossFramesWearAnItem) {
  auto items = Give({{W, 5, 0}});
  OpenEquip();
  const eng::Vector2 from = Center(GridCell(0)), to = Center(Equip().slotWeapon.get());
  const eng::Vector2 path[] = {from, from + eng::Vector2{12, 0}, from + eng::Vector2{30, 4}, (from + to) * 0.5f, to};
  eng::Input::FeedPointer(0, path[0], true);
  h.RunFrames(1);
  for (size_t k = 1; k < std::size(path); ++k) {
    eng::Input::FeedPointerMove(0, path[k]);
    h.RunFrames(1);
    if (k == 2) {
      EXPECT_TRUE(Equip().isDraging);
    }
  }
  eng::Input::FeedPointer(0, to, false);
  h.RunFrames(2);
  EXPECT_EQ(Eq().wep, items[0].i);
  EXPECT_FALSE(Equip().dragItem);
}

TEST_F(EquipDragDropTest, TheGridGrowsWithTheWholeInventoryAndListsOnlyWhatIsNotWorn) {
  InventoryUI& grid = *Equip().inventory;
  // Nothing at all: 20 empty cells with the empty-cell look.
  Eq().itemsData->clear();
  Eq().wep = Eq().arm = Eq().r1 = Eq().r2 = 0;
  EXPECT_EQ(grid.update(std::nullopt), 0);
  ASSERT_EQ(grid.items.size(), 20u);
  for (auto& c : grid.items) {
    EXPECT_TRUE(c->isFree());
    EXPECT_EQ(c->qualityBg->sprite, Core::GameSettings->Icons.EmptyInventoryCell);
  }
  // 23 entries of which 2 are worn: 24 cells, the first 21 filled.
  std::vector<ItemSpec> specs(21, ItemSpec{R, 2, 0});
  specs.push_back({A, 3, 0});
  specs.push_back({W, 5, 0});
  auto items = Give(specs);
  Eq().arm = items[21].i;
  Eq().wep = items[22].i;
  EXPECT_EQ(grid.update(std::nullopt), 21);
  EXPECT_EQ(grid.items.size(), 24u);
  for (size_t k = 0; k < grid.items.size(); ++k) EXPECT_EQ(grid.items[k]->isFree(), k >= 21) << k;
  // For a forge target: only unworn items of its kind other than itself.
  EXPECT_EQ(grid.update(items[0]), 20);
  EXPECT_EQ(grid.update(items[21]), 0);
}

TEST_F(EquipDragDropTest, TheTutorialStopsDragsOpensPlainDetailsAndEndsAtTheFirstTap) {
  auto items = Give({{A, 4, 0}, {R, 1, 0}});
  ui->EquipTutorial->IsActive = true;
  OpenEquip();
  EXPECT_TRUE(Equip().tutorialOverlay->activeSelf());
  EXPECT_TRUE(GridCell(0)->tutorialHand->activeSelf());
  EXPECT_TRUE(GridCell(0)->cnv);  // drawn over the dark layer
  // The hint leaves the worn items' stats and the first cell (with its hand) in view.
  const eng::Rect hint = eng::RectTransform::Of(eng::uitest::Find(PathOf("UIEquip/TutorialOverlay/Hint")))->WorldRect();
  EXPECT_FALSE(hint.Overlaps(eng::RectTransform::Of(Equip().wornStatsField->gameObject())->WorldRect()));
  EXPECT_FALSE(hint.Overlaps(eng::RectTransform::Of(GridCell(0)->gameObject())->WorldRect()));
  EXPECT_FALSE(hint.Overlaps(eng::RectTransform::Of(GridCell(0)->tutorialHand.get())->WorldRect()));

  // A sideways carry onto the next filled cell would swap them; the tutorial allows none.
  const std::vector<int> order = Order();
  eng::uitest::Drag(Center(GridCell(0)), Center(GridCell(1)));
  EXPECT_EQ(Order(), order);
  EXPECT_FALSE(Equip().dragItem);

  ASSERT_TRUE(eng::uitest::Tap(Center(GridCell(0))));
  Settle();
  EXPECT_FALSE(Equip().tutorialOverlay->activeSelf());
  EXPECT_TRUE(ui->equipItem->Active());
  EXPECT_FALSE(Shown("UIEquipItem/Panel/BtnUpgrade"));
  EXPECT_FALSE(Shown("UIEquipItem/Panel/BtnClose"));
  EXPECT_TRUE(Shown("UIEquipItem/Panel/TutorialHand"));
  ASSERT_TRUE(Click("UIEquipItem/Panel/BtnEquip"));
  EXPECT_EQ(Eq().arm, items[0].i);
  EXPECT_FALSE(ui->EquipTutorial->IsActive);
}

TEST_F(EquipDragDropTest, TheScreenShowsTheHeroAndTheWornItemsAndReturnsTheLobbyHero) {
  eng::GameObject* heroCamera = LobbyCharacterManager::instance->skinsCamera.get();
  ASSERT_NE(heroCamera, nullptr);
  heroCamera->SetActive(false);
  Core::Player.NewBalance().Skins().push_back(7);
  Core::Player.NewBalance().SetCurrentSkin(7);
  OpenEquip();
  EXPECT_EQ(TextOf("UIEquip/HeroName"), "Samurai");
  EXPECT_EQ(TextOf("UIEquip/HeroQuality"), "Epic");
  EXPECT_EQ(Equip().heroIcon->sprite, Core::GameData->GetSkin(7).icon);
  EXPECT_TRUE(Equip().heroPerksUI[1]->gameObject()->activeSelf());
  EXPECT_FALSE(Equip().heroPerksUI[2]->gameObject()->activeSelf());
  EXPECT_FALSE(Equip().noPerks->activeSelf());
  EXPECT_EQ(Equip().slotWeapon->targetItem->i, Eq().wep);
  EXPECT_NE(TextOf("UIEquip/WornStats").find("Damage"), std::string::npos);
  EXPECT_TRUE(heroCamera->activeSelf());  // the hero view's camera
  LobbyCharacterManager::Spawn(3, 0);      // a preview left on the hero
  ui->SetState(UIState::Lobby);
  EXPECT_EQ(LobbyHero(), std::make_pair(7, Core::Player.CurrentWeapon()));
}

}  // namespace
}  // namespace uitests
