// The skin shop: buying with soft or hard money, the level lock, the offer, store and wheel-only
// heroes, choosing, the list order, the free unlock, the lobby hero and the shop over the
// equipment screen.
#include "EquipFixture.h"
#include "core/Localization.h"
#include "ui/PerkItemUI.h"
#include "ui/UINoMoney.h"
#include "ui/UINoMoneyHard.h"
#include "ui/UISkinInfo.h"
#include "ui/UISkins.h"

using namespace Kelvane;

namespace uitests {
namespace {

// Drives the shop with pointer taps and reads the outcome from three sides: the player's balance,
// the widgets found by path and the hero standing in the lobby. Where a test needs money, a level
// or owned heroes, it writes them straight into the balance and then acts on the shop. A tap on a
// cell chooses that hero, and the buy buttons then act on the chosen one. Choosing an owned hero
// makes it current, while an unowned one is just previewed, so the lobby hero and the balance can
// differ until the shop closes.
class SkinsTest : public EquipFixture {
 protected:
  UISkins& Shop() { return *ui->skins.get(); }
  PlayerBalanceNew& Balance() { return Core::Player.NewBalance(); }
  UISkinItem* CellOfSkin(int id) {
    for (auto& c : Shop().items)
      if (c->itemId == id) return c.get();
    return nullptr;
  }
  void OpenShop() {
    ui->SetState(UIState::Skins);
    Settle();
  }
  // Taps a hero's cell in the list (scrolled into view first, as a finger would).
  void TapSkin(int id) {
    UISkinItem* cell = CellOfSkin(id);
    // A failed assertion in this void helper ends the helper, not the test that called it.
    ASSERT_TRUE(cell);
    auto& children = Shop().sRect->content->gameObject()->children();
    // Place and count run over active children only, because hidden cells take no room in the row.
    int place = 0, count = 0;
    for (auto& ch : children)
      if (ch->activeSelf()) {
        if (ch.get() == cell->gameObject()) place = count;
        ++count;
      }
    // The scroll position runs from 0 for the first cell to 1 for the last, hence the division by
    // count - 1: place 8 of 15 gives 8/14. At least two cells must be active.
    Shop().sRect->SetHorizontalNormalizedPosition(static_cast<float>(place) / static_cast<float>(count - 1));
    ASSERT_TRUE(eng::uitest::Tap(Center(cell))) << "hero " << id;
  }
  // Reads the order from the children of the scroll content, which is the order on the screen, and
  // not from Shop().items. An active child must carry a UISkinItem.
  std::vector<int> ListOrder() {
    std::vector<int> ids;
    for (auto& ch : Shop().sRect->content->gameObject()->children())
      if (ch->activeSelf()) ids.push_back(ch->GetComponent<UISkinItem>()->itemId);
    return ids;
  }
};

// The amounts sit on the edge of each price: hero 2 costs 800, so 1000 leaves 200 and 799 is one
// short; hero 25 costs 35, so 35 leaves nothing and 34 is refused.
TEST_F(SkinsTest, BuyingPaysAndGrantsOrShowsTheMissingMoney) {
  struct Case {
    const char* name;
    int skin;
    int64_t soft, hard;
    bool bought;
    int64_t softAfter, hardAfter;
    bool noSoft, noHard;
  } cases[] = {
      {"soft, enough", 2, 1000, 0, true, 200, 0, false, false},
      {"soft, too little", 2, 799, 0, false, 799, 0, true, false},
      {"hard, enough", 25, 0, 35, true, 0, 0, false, false},
      {"hard, too little", 25, 0, 34, false, 0, 34, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ownership goes back to hero 1 for each case, since the case before may have bought the very
    // hero this one wants to buy.
    Balance().ss = std::vector<int>{1};
    Balance().SetCurrentSkin(1);
    Balance().SetSoftMoney(c.soft);
    Balance().SetHardMoney(c.hard);
    OpenShop();
    TapSkin(c.skin);
    EXPECT_TRUE(Shown("UISkins/Purchase"));
    EXPECT_FALSE(Shown("UISkins/InUse"));
    ASSERT_TRUE(Click("UISkins/Purchase/BtnBuy"));
    EXPECT_EQ(Core::Player.HasSkin(c.skin), c.bought);
    // A refused purchase must leave hero 1 current, although the wanted hero is the one chosen on
    // the screen.
    EXPECT_EQ(Balance().CurrentSkin(), c.bought ? c.skin : 1);
    EXPECT_EQ(Balance().SoftMoney(), c.softAfter);
    EXPECT_EQ(Balance().HardMoney(), c.hardAfter);
    EXPECT_EQ(ui->noMoney->Active(), c.noSoft);
    EXPECT_EQ(ui->noMoneyHard->Active(), c.noHard);
    if (c.bought) {
      EXPECT_FALSE(Shown("UISkins/Purchase"));
      EXPECT_TRUE(Shown("UISkins/InUse"));
    }
    // Closed by hand so that the next case sees only a popup it raised itself.
    ui->noMoney->Hide();
    ui->noMoneyHard->Hide();
    ui->SetState(UIState::Lobby);
  }
}

TEST_F(SkinsTest, TheChosenHeroOffersTheWayToGetIt) {
  struct Case {
    int skin;
    const char* shown;  // the one area offered
  } cases[] = {{1, "InUse"}, {2, "Purchase"}, {4, "LevelLock"}, {12, "InApp"}};
  const char* areas[] = {"InUse", "Purchase", "LevelLock", "InApp", "Offer", "Social"};
  OpenShop();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    TapSkin(c.skin);
    // Checks all six areas for each hero, so an area left over from the previous choice fails the
    // test as well.
    for (const char* area : areas) EXPECT_EQ(Shown(std::string("UISkins/") + area), std::string(area) == c.shown) << area;
    EXPECT_EQ(CellOfSkin(c.skin)->bgChosenImage->activeSelf(), true);
  }
  // Only the chosen cell carries the chosen look.
  int chosen = 0;
  for (auto& cell : Shop().items) chosen += cell->bgChosenImage->activeSelf() ? 1 : 0;
  EXPECT_EQ(chosen, 1);
}

TEST_F(SkinsTest, ALockedHeroIsOnlyPreviewedAndSoldForItsQualitysHardPrice) {
  // One gem short of the price of 15, with plenty of soft money beside it: the refusal shows that
  // soft money does not stand in for gems.
  Balance().SetHardMoney(14);
  Balance().SetSoftMoney(100000);
  OpenShop();
  const int64_t version = Core::Player.VersionNew();
  TapSkin(4);  // level lock 2, quality q2: 15 gems
  // Choosing it changes nothing of the record; the lobby hero shows it.
  EXPECT_EQ(Balance().CurrentSkin(), 1);
  // An unchanged version shows that a preview does not count as a change of the player's record.
  EXPECT_EQ(Core::Player.VersionNew(), version);
  EXPECT_EQ(LobbyHero(), std::make_pair(4, Core::Player.CurrentWeapon()));
  // Levels are stored from 0 and shown from 1, so a lock at 2 reads as level 3.
  EXPECT_EQ(TextOf("UISkins/LevelLock/Level"), "Level 3");
  EXPECT_EQ(TextOf("UISkins/LevelLock/BtnBuyNow/Price"), "15");
  EXPECT_TRUE(CellOfSkin(4)->lockImage->activeSelf());
  // While locked, the icon is a black shape at 40% opacity; after the purchase below it must be
  // back to plain white.
  EXPECT_EQ(CellOfSkin(4)->iconImage->color, eng::Color(0, 0, 0, 0.4f));

  ASSERT_TRUE(Click("UISkins/LevelLock/BtnBuyNow"));
  EXPECT_TRUE(ui->noMoneyHard->Active());
  EXPECT_FALSE(Core::Player.HasSkin(4));
  ui->noMoneyHard->Hide();

  // Exactly the price. The hero is still chosen after the refusal, so the same button works
  // without a new tap.
  Balance().SetHardMoney(15);
  ASSERT_TRUE(Click("UISkins/LevelLock/BtnBuyNow"));
  EXPECT_TRUE(Core::Player.HasSkin(4));
  EXPECT_EQ(Balance().CurrentSkin(), 4);
  EXPECT_EQ(Balance().HardMoney(), 0);
  EXPECT_EQ(Balance().SoftMoney(), 100000);
  EXPECT_EQ(CellOfSkin(4)->iconImage->color, eng::Color::white());
  // Leaving the shop keeps it; the lobby hero shows the current hero again.
  ui->SetState(UIState::Lobby);
  EXPECT_EQ(Balance().CurrentSkin(), 4);
  EXPECT_EQ(LobbyHero().first, 4);
}

TEST_F(SkinsTest, ChoosingAnOwnedHeroMakesItCurrentAndAPreviewEndsWithTheShop) {
  // Puts hero 8 among the owned ones directly, with no purchase.
  Balance().Skins().push_back(8);
  OpenShop();
  TapSkin(8);
  EXPECT_EQ(Balance().CurrentSkin(), 8);
  TapSkin(2);  // not owned: only previewed
  EXPECT_EQ(Balance().CurrentSkin(), 8);
  EXPECT_EQ(TextOf("UISkins/HeroName"), "Scout");
  ui->SetState(UIState::Lobby);
  EXPECT_EQ(Balance().CurrentSkin(), 8);
  EXPECT_EQ(LobbyHero(), std::make_pair(8, Core::Player.CurrentWeapon()));
}

TEST_F(SkinsTest, TheWheelOnlyPriceFitsItsCellInEveryLanguage) {
  Balance().SetLevel(20);
  for (Localization::PseudoLanguage lang : Localization::languages()) {
    Core::Localization->SetLanguage(lang);
    // The shop is opened anew for each language, and the expected text is looked up in that same
    // language.
    OpenShop();
    eng::Text* price = CellOfSkin(26)->priceField.get();
    const eng::Rect box = eng::RectTransform::Of(price->gameObject())->rect();
    EXPECT_EQ(price->text(), Localization::Get(UISkins::kWheelOnlyKey));
    EXPECT_LE(price->preferredHeight(), box.height) << Localization::GetLocale(lang) << ": " << price->text();
    EXPECT_LE(price->preferredWidth(), box.width) << Localization::GetLocale(lang) << ": " << price->text();
    ui->SetState(UIState::Lobby);
    Settle();
  }
  // Back to English, as the loop leaves the last language set.
  Core::Localization->SetLanguage(Localization::PseudoLanguage::English);
}

TEST_F(SkinsTest, AWheelOnlyHeroHasNoPriceAndNoPurchase) {
  Balance().SetLevel(20);
  OpenShop();
  EXPECT_EQ(CellOfSkin(26)->priceField->text(), "Wheel prize");
  TapSkin(26);
  // The price text can be read although its button is hidden, so both the text and the hiding are
  // checked.
  EXPECT_EQ(TextOf("UISkins/Purchase/BtnBuy/Price"), "Wheel prize");
  EXPECT_FALSE(Shown("UISkins/Purchase/BtnBuy"));
  // Going on to a hero with a price must bring the button back, not leave it hidden from the
  // choice before.
  TapSkin(2);
  EXPECT_TRUE(Shown("UISkins/Purchase/BtnBuy"));
  EXPECT_EQ(TextOf("UISkins/Purchase/BtnBuy/Price"), "800");
}

TEST_F(SkinsTest, HardAndOfferHeroesLeadTheListThenTheOwnedOnes) {
  Balance().Skins().push_back(8);
  OpenShop();
  // Seven hard-money and offer heroes come first, then the owned 1 and 8, then the rest.
  EXPECT_EQ(ListOrder(), (std::vector<int>{5, 25, 7, 11, 12, 26, 27, 1, 8, 2, 10, 3, 4, 6, 9}));
  // Opened on the current hero: the list is scrolled to its place.
  Balance().SetCurrentSkin(8);
  OpenShop();
  // Hero 8 has seven leading heroes and hero 1 before it, so its index is 8 of 0..14. That the
  // index equals the id is chance.
  EXPECT_NEAR(Shop().sRect->horizontalNormalizedPosition(), 8.0f / 14.0f, 1e-3f);
}

TEST_F(SkinsTest, TheFreeUnlockHonoursTheLevelLock) {
  const int64_t soft = Balance().SoftMoney();
  Shop().BuyData(4);  // level lock 2
  EXPECT_FALSE(Core::Player.HasSkin(4));
  // A level equal to the lock is enough: the limit is inclusive.
  Balance().SetLevel(2);
  Shop().BuyData(4);
  EXPECT_TRUE(Core::Player.HasSkin(4));
  EXPECT_EQ(Balance().CurrentSkin(), 4);
  // The unlock makes the hero owned and current but takes no soft money.
  EXPECT_EQ(Balance().SoftMoney(), soft);
  Shop().BuyData(12);  // an offer's hero is never free
  EXPECT_FALSE(Core::Player.HasSkin(12));
}

TEST_F(SkinsTest, OverTheEquipmentScreenTheShopClosesWithBackAndTheHeroFollows) {
  Balance().SetSoftMoney(1000);
  OpenEquip();
  ASSERT_TRUE(Click("UIEquip/BtnHeroes"));
  Settle();
  EXPECT_TRUE(Shop().Active());
  // The shop lies over the equipment screen without a state of its own, so the state stays Equip.
  EXPECT_EQ(ui->state, UIState::Equip);
  EXPECT_GT(Shop().transform()->GetSiblingIndex(), Equip().transform()->GetSiblingIndex());
  TapSkin(2);
  ASSERT_TRUE(Click("UISkins/Purchase/BtnBuy"));
  // The first back closes just the shop, the second one leaves the equipment screen.
  PressBack();
  EXPECT_FALSE(Shop().Active());
  EXPECT_EQ(ui->state, UIState::Equip);
  EXPECT_EQ(TextOf("UIEquip/HeroName"), "Scout");
  EXPECT_EQ(Equip().heroIcon->sprite, Core::GameData->GetSkin(2).icon);
  PressBack();
  EXPECT_EQ(ui->state, UIState::Lobby);
}

TEST_F(SkinsTest, TheInfoPopupAndTheCellsFollowTheLanguage) {
  OpenShop();
  ui->skinInfo->Show(7);
  Settle();
  EXPECT_EQ(TextOf("UISkinInfo/Panel/HeroName"), "Samurai");
  EXPECT_TRUE(ui->skinInfo->heroPerksUI[1]->gameObject()->activeSelf());
  ui->skinInfo->Hide();
  // No reopening and no waiting follows the switch: the cells must rewrite their texts at once.
  Core::Localization->SetLanguage(Localization::PseudoLanguage::ChineseCN);
  EXPECT_EQ(CellOfSkin(2)->qualityField->text(), "普通");
  EXPECT_EQ(CellOfSkin(4)->levelLockField->text(), "等级3");
}

}  // namespace
}  // namespace uitests
