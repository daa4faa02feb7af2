// The shop and the chest popup: where the strip starts per state, the tabs, the chest buttons,
// the scripted first chests, payments and their failures, the item granted with the payment, the
// one-more chest for an ad (once, after the opening), the chest tutorial and the rate-us call.
#include <string>
#include <vector>

#include "WorldsFixture.h"
#include "core/Localization.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "ui/EquipTutorial.h"
#include "ui/UIBack.h"
#include "ui/UIBank.h"
#include "ui/UIBankParts.h"
#include "ui/OffersContainer.h"
#include "platform/device/Device.h"
#include "ui/UIMoneyButtons.h"
#include "ui/UINoMoneyHard.h"
#include "ui/UIOpenCase.h"
#include "ui/UIRateUs.h"

namespace worldstests {
namespace {

const std::string kChests = "UIBank/Scroll/Content/Chests/";
const std::string kPopup = "UIOpenCase/Panel/";

class ShopTest : public WorldsFixture {
 protected:
  void SetUp() override {
    WorldsFixture::SetUp();
    ui->rateUs->onTriggered.Add([this](const std::string& s) { rateUs.push_back(s); });
    setMoney(0, 0, 0);
    stats().a = 0;
    stats().b = 0;
  }
  void TearDown() override {
    if (ui && ui->EquipTutorial) ui->EquipTutorial->IsActive = false;
    WorldsFixture::TearDown();
  }
  PlayerStatsLight& stats() { return balance().Stats(); }
  void setMoney(int64_t hard, int64_t key1, int64_t key2) {
    balance().SetHardMoney(hard);
    balance().SetKey1(key1);
    balance().SetKey2(key2);
    Core::Player.CallOnChanged(PlayerDataField::Balance);
  }
  void openShop(UIState s = UIState::Bank) {
    ui->SetState(s);
    Settle();
  }
  float strip() { return ui->bank->scrollRect->horizontalNormalizedPosition(); }
  UIOpenCase* popup() { return ui->openCase.get(); }
  int items() { return Core::Player.Equipment ? Core::Player.Equipment->Count() : 0; }
  // How many inventory items are the record `fixed` names (kind and content id).
  int itemsLike(const PlayerEquipmentItem& fixed) {
    int n = 0;
    for (int i = 0; i < items(); ++i) {
      auto it = Core::Player.Equipment->GetItemByIndex(i);
      if (it && it->t == fixed.t && it->c == fixed.c) ++n;
    }
    return n;
  }
  std::string nameOf(const PlayerEquipmentItem& fixed) { return Localization::Get(fixed.GetItemName()); }
  std::vector<std::string> rateUs;
};

TEST_F(ShopTest, TheStateDecidesWhereTheStripStarts) {
  openShop(UIState::BankHard);
  EXPECT_NEAR(strip(), UIBank::kHardStart, 0.01f);
  // A change between shop states leaves the strip where it is.
  ui->SetState(UIState::BankSoft);
  Settle();
  EXPECT_NEAR(strip(), UIBank::kHardStart, 0.01f);
  ui->SetState(UIState::Lobby);
  openShop(UIState::BankSoft);
  EXPECT_NEAR(strip(), 1.0f, 0.01f);
  ui->SetState(UIState::Lobby);
  openShop(UIState::BankFreeItems);
  EXPECT_NEAR(strip(), 1.0f, 0.01f);
  ui->SetState(UIState::Lobby);
  openShop(UIState::Bank);
  EXPECT_NEAR(strip(), 0.0f, 0.01f);
  // The gem section starts where BankHard opens.
  ui->bank->scrollRect->SetHorizontalNormalizedPosition(UIBank::kHardStart);
  h.RunFrames(1);
  const float left = eng::RectTransform::Of(ui->bank->scrollRect->gameObject())->WorldRect().x;
  EXPECT_NEAR(eng::RectTransform::Of(eng::uitest::Find(uitests::PathOf("UIBank/Scroll/Content/Gems")))->WorldRect().x,
              left, 1);
}

TEST_F(ShopTest, TabsGlideTheStripAndLightTheirLabel) {
  openShop();
  ASSERT_TRUE(Click("UIBank/Tabs/Gems"));
  ASSERT_TRUE(h.RunUntil([&] { return std::abs(strip() - 0.7f) < 0.05f; }, 2, "the glide to the gems"));
  h.RunFrames(1);
  auto label = [](const char* tab) {
    return eng::uitest::Find(uitests::PathOf(std::string("UIBank/Tabs/") + tab + "/Label"))->GetComponent<eng::Text>()->color;
  };
  EXPECT_EQ(label("Gems"), ScrollButton::kNearColor);
  EXPECT_EQ(label("Chests"), eng::Color::white());
  ASSERT_TRUE(Click("UIBank/Tabs/Chests"));
  ASSERT_TRUE(h.RunUntil([&] { return strip() < 0.05f; }, 2, "the glide back"));
  h.RunFrames(1);
  EXPECT_EQ(label("Chests"), ScrollButton::kNearColor);
}

// Each tab ends its glide with its whole section in view (the wider offers section centred),
// whichever section it starts from; a swipe comes to rest on the nearest section.
TEST_F(ShopTest, TabsAndSwipesEndWithASectionInTheMiddle) {
  openShop();
  eng::ScrollRect& scroll = *ui->bank->scrollRect;
  for (const char* tab : {"Offers", "Coins", "Gems", "Chests", "Gems", "Offers"}) {
    SCOPED_TRACE(tab);
    ASSERT_TRUE(Click(std::string("UIBank/Tabs/") + tab));
    h.RunSeconds(2);
    EXPECT_LT(OffCentre(scroll), 1) << strip();
    const eng::Rect view = eng::RectTransform::Of(scroll.gameObject())->WorldRect();
    const eng::Rect section =
        eng::RectTransform::Of(eng::uitest::Find(uitests::PathOf(std::string("UIBank/Scroll/Content/") + tab)))->WorldRect();
    EXPECT_NEAR(section.center().x, view.center().x, 1);
  }
  for (float dx : {-120.0f, -300.0f, 200.0f, 40.0f, -500.0f}) {
    SCOPED_TRACE(dx);
    Swipe(scroll, dx);
    EXPECT_LT(OffCentre(scroll), 1) << strip();
  }
}

// There is no store: the winter pack and the store's offers say so when tapped, and no offer
// shows a price.
TEST_F(ShopTest, StoreOffersSayThereIsNoStore) {
  Core::FirstLaunch = false;
  openShop();
  ASSERT_TRUE(Click("UIBank/Tabs/Offers"));
  h.RunSeconds(2);
  const std::string offers = "UIBank/Scroll/Content/Offers/";
  const size_t before = eng::Device::Toasts().size();
  ASSERT_TRUE(Click(offers + "BtnWinterPack"));
  ASSERT_EQ(eng::Device::Toasts().size(), before + 1);
  EXPECT_EQ(eng::Device::Toasts().back(), Localization::Get("purchases_not_in_this_version"));
  for (const auto& b : ui->bank->allOffers) {
    if (!b || !b->gameObject()->activeInHierarchy()) continue;
    EXPECT_EQ(b->priceField->text(), "");
    const size_t n = eng::Device::Toasts().size();
    ASSERT_TRUE(eng::uitest::Click(b->gameObject()));
    EXPECT_EQ(eng::Device::Toasts().size(), n + 1);
  }
}

TEST_F(ShopTest, ChestButtonsShowKeysOrTheirPrice) {
  setMoney(0, 2, 0);
  openShop();
  // The tag is the price, one key; the two keys held show as a count beside the picture.
  EXPECT_TRUE(Shown(kChests + "ChestKey1/Price/PriceKeys"));
  EXPECT_EQ(TextOf(kChests + "ChestKey1/Price/PriceKeys"), "1");
  EXPECT_TRUE(Shown(kChests + "ChestKey1/KeysOwned"));
  EXPECT_EQ(TextOf(kChests + "ChestKey1/KeysOwned"), "\u00D72");
  EXPECT_FALSE(Shown(kChests + "ChestKey2/KeysOwned"));
  EXPECT_FALSE(Shown(kChests + "ChestKey1/Price/PriceHard"));
  EXPECT_TRUE(Shown(kChests + "ChestKey1/Attention"));
  EXPECT_FALSE(Shown(kChests + "ChestKey1/Price/PriceAds"));
  EXPECT_TRUE(Shown(kChests + "ChestKey2/Price/PriceHard"));
  EXPECT_FALSE(Shown(kChests + "ChestKey2/Attention"));
  // The chest hand points at the key chest for the first few chests.
  EXPECT_TRUE(Shown(kChests + "ChestKey1/ChestHand"));
  // The count follows the record.
  setMoney(0, 0, 0);
  EXPECT_FALSE(Shown(kChests + "ChestKey1/Price/PriceKeys"));
  EXPECT_FALSE(Shown(kChests + "ChestKey1/KeysOwned"));
  EXPECT_TRUE(Shown(kChests + "ChestKey1/Price/PriceHard"));
}

// The first three chests of the first kind give the fixed items, whatever pays for them.
TEST_F(ShopTest, TheFirstKeyChestsGiveTheFixedItems) {
  const auto& fixed = Core::GameSettings->Chests.FirstRewardsForChest1;
  ASSERT_GE(fixed.size(), 3u);
  for (ChestOpenType pay : {ChestOpenType::Hard, ChestOpenType::Key, ChestOpenType::Ads}) {
    for (int64_t opened = 0; opened <= 3; ++opened) {
      SCOPED_TRACE(std::to_string(static_cast<int>(pay)) + " / " + std::to_string(opened));
      stats().a = opened;
      setMoney(100, 1, 0);
      popup()->Show(MoneyType::Key1, pay, Price{MoneyType::Hard, 40});
      Settle();
      const int before = items();
      ASSERT_TRUE(Click(kPopup + "BtnOpen"));
      EXPECT_TRUE(popup()->opened);
      EXPECT_EQ(stats().Chest1Opened(), opened + 1);
      EXPECT_EQ(Core::Player.GetMoney(MoneyType::Hard), pay == ChestOpenType::Hard ? 60 : 100);
      EXPECT_EQ(Core::Player.GetMoney(MoneyType::Key1), pay == ChestOpenType::Key ? 0 : 1);
      EXPECT_EQ(items(), before + 1);
      if (opened < 3) {
        const PlayerEquipmentItem& f = fixed[static_cast<size_t>(opened)];
        EXPECT_EQ(TextOf(kPopup + "Reward/ItemName"), nameOf(f));
        EXPECT_GE(itemsLike(f), 1);
      }
      ASSERT_TRUE(Click(kPopup + "BtnOk"));
      EXPECT_FALSE(popup()->Active());
      EXPECT_EQ(items(), before + 1);  // OK only closes
    }
  }
}

TEST_F(ShopTest, PaymentFailuresOpenNothing) {
  // Too little hard money: the no-gems popup, nothing spent, the chest still closed.
  setMoney(10, 0, 0);
  openShop();
  ASSERT_TRUE(Click(kChests + "ChestKey2"));
  Settle();
  EXPECT_EQ(popup()->openType, ChestOpenType::Hard);
  const int before = items();
  ASSERT_TRUE(Click(kPopup + "BtnOpen"));
  EXPECT_TRUE(ui->noMoneyHard->Active());
  EXPECT_FALSE(popup()->opened);
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Hard), 10);
  EXPECT_EQ(items(), before);
  EXPECT_EQ(stats().Chest2Opened(), 0);
  ui->noMoneyHard->Hide();
  EXPECT_TRUE(Shown(kPopup + "BtnClose"));
  ASSERT_TRUE(Click(kPopup + "BtnClose"));
  EXPECT_FALSE(popup()->Active());
  // A key opening without a key does nothing at all.
  popup()->Show(MoneyType::Key2, ChestOpenType::Key, Price{MoneyType::Hard, 120});
  Settle();
  ASSERT_TRUE(Click(kPopup + "BtnOpen"));
  EXPECT_FALSE(popup()->opened);
  EXPECT_FALSE(ui->noMoneyHard->Active());
  EXPECT_EQ(items(), before);
  // Once opened, only OK closes the popup, also against the back key.
  setMoney(0, 0, 1);
  ASSERT_TRUE(Click(kPopup + "BtnOpen"));
  EXPECT_FALSE(Shown(kPopup + "BtnClose"));
  ui->SetState(UIState::Bank);
  PressBack();
  EXPECT_TRUE(popup()->Active());
  EXPECT_EQ(ui->state, UIState::Bank);
}

TEST_F(ShopTest, OneMoreChestIsOfferedForAKeyChestPaidWithGems) {
  struct Case {
    const char* name;
    MoneyType chest;
    int64_t keys;
    bool offered;
  };
  for (Case c : {Case{"key chest paid with gems", MoneyType::Key1, 0, true},
                 Case{"key chest opened with the last key", MoneyType::Key1, 1, false},
                 Case{"gold chest", MoneyType::Key2, 0, false}}) {
    SCOPED_TRACE(c.name);
    stats().a = 5;
    setMoney(500, c.chest == MoneyType::Key1 ? c.keys : 0, c.chest == MoneyType::Key2 ? c.keys : 0);
    openShop();
    ASSERT_TRUE(Click(kChests + (c.chest == MoneyType::Key1 ? "ChestKey1" : "ChestKey2")));
    Settle();
    // Never before the chest is opened.
    EXPECT_FALSE(Shown(kPopup + "BtnOpenMore"));
    ASSERT_TRUE(Click(kPopup + "BtnOpen"));
    EXPECT_EQ(Shown(kPopup + "BtnOpenMore"), c.offered);
    ASSERT_TRUE(Click(kPopup + "BtnOk"));
    ui->SetState(UIState::Lobby);
  }
}

TEST_F(ShopTest, TheAdChestOpensForFreeOnceAndTheFirstItemIsKept) {
  stats().a = 5;
  setMoney(100, 0, 0);
  openShop();
  ASSERT_TRUE(Click(kChests + "ChestKey1"));
  Settle();
  const int before = items();
  // Pressed before the opening (were it reachable), it gives nothing.
  popup()->OnOpenMore();
  EXPECT_EQ(items(), before);
  EXPECT_TRUE(adActions.empty());
  ASSERT_TRUE(Click(kPopup + "BtnOpen"));
  EXPECT_EQ(items(), before + 1);
  ASSERT_TRUE(Click(kPopup + "BtnOpenMore"));
  ASSERT_EQ(adActions.size(), 1u);
  EXPECT_EQ(adPositions[0], "chest_Key1");
  EXPECT_FALSE(Shown(kPopup + "BtnOpenMore"));
  EXPECT_EQ(items(), before + 1);
  // The ad pays: a new chest, opened for free 0.1 s later.
  adActions[0]();
  EXPECT_EQ(popup()->openType, ChestOpenType::Ads);
  EXPECT_FALSE(popup()->opened);
  h.RunSeconds(0.15);
  EXPECT_TRUE(popup()->opened);
  EXPECT_EQ(items(), before + 2);
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Hard), 60);
  EXPECT_EQ(stats().Chest1Opened(), 7);
  EXPECT_FALSE(Shown(kPopup + "BtnOpenMore"));
  // A repeated answer of the same ad opens nothing more.
  adActions[0]();
  h.RunSeconds(0.15);
  EXPECT_EQ(items(), before + 2);
  EXPECT_EQ(stats().Chest1Opened(), 7);
  ASSERT_TRUE(Click(kPopup + "BtnOk"));
  EXPECT_EQ(items(), before + 2);
}

TEST_F(ShopTest, ItemsAboveQ3AskForARating) {
  auto weaponOf = [](Quality q) {
    for (const auto& [id, w] : Core::WeaponsData->weapons)
      if (w.quality == q) return w;
    return WeaponData{};
  };
  for (Quality q : {Quality::q3, Quality::q4}) {
    SCOPED_TRACE(QualityName(q));
    rateUs.clear();
    setMoney(0, 0, 1);
    popup()->Show(MoneyType::Key2, ChestOpenType::Key, Price{MoneyType::Hard, 120});
    popup()->reward = EquipItemContainer{weaponOf(q), std::nullopt};
    Settle();
    ASSERT_TRUE(Click(kPopup + "BtnOpen"));
    EXPECT_TRUE(rateUs.empty());
    ASSERT_TRUE(Click(kPopup + "BtnOk"));
    if (q == Quality::q4) EXPECT_EQ(rateUs, std::vector<std::string>{"open_case"});
    else EXPECT_TRUE(rateUs.empty());
  }
}

TEST_F(ShopTest, AnEmptyDrawGivesTheFallbackReward) {
  setMoney(0, 0, 1);
  popup()->Show(MoneyType::Key2, ChestOpenType::Key, Price{MoneyType::Hard, 120});
  popup()->reward = EquipItemContainer{};
  Settle();
  const Reward fallback = Core::GameData->CaseSettings.advHardReward;
  ASSERT_EQ(fallback.type, RewardType::MoneyHard);
  ASSERT_TRUE(Click(kPopup + "BtnOpen"));
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Hard), fallback.number);
  EXPECT_EQ(TextOf(kPopup + "Reward/Number"), std::to_string(fallback.number));
  EXPECT_FALSE(Shown(kPopup + "Reward/ItemName"));
  EXPECT_EQ(stats().Chest2Opened(), 1);
}

TEST_F(ShopTest, TheChestTutorialLeavesOnlyTheFirstChestToTap) {
  ui->EquipTutorial->IsActive = true;
  setMoney(0, 1, 0);
  ui->SetState(UIState::Bank);
  h.RunFrames(2);
  EXPECT_TRUE(Shown("UIBank/TutorialOverlay"));
  EXPECT_TRUE(Shown(kChests + "ChestKey1/ChestHand"));
  EXPECT_FALSE(ui->back->Active());
  EXPECT_FALSE(ui->moneyButtons->Active());
  Settle();
  // The overlay takes the taps meant for anything else.
  EXPECT_FALSE(Click(kChests + "ChestKey2"));
  EXPECT_FALSE(Click("UIBank/Tabs/Gems"));
  ASSERT_TRUE(Click(kChests + "ChestKey1"));
  Settle();
  EXPECT_TRUE(popup()->Active());
  EXPECT_FALSE(Shown("UIBank/TutorialOverlay"));
  // The tutorial's first chest cannot be closed unopened.
  EXPECT_FALSE(Shown(kPopup + "BtnClose"));
  ASSERT_TRUE(Click(kPopup + "BtnOpen"));
  ASSERT_TRUE(Click(kPopup + "BtnOk"));
  EXPECT_TRUE(ui->back->Active());
  EXPECT_TRUE(ui->moneyButtons->Active());
  // Leaving the shop moves the tutorial on: the lobby darkens all but its equip button.
  ui->SetState(UIState::Lobby);
  Settle();
  EXPECT_TRUE(ui->EquipTutorial->IsActive);
  EXPECT_TRUE(Shown("UILobby/TutorialOverlay"));
  EXPECT_TRUE(Shown("UILobby/BtnEquip/EquipHand"));
  EXPECT_FALSE(Click("UILobby/BtnShop"));
  ASSERT_TRUE(Click("UILobby/BtnEquip"));
  EXPECT_EQ(ui->state, UIState::Equip);
}

}  // namespace
}  // namespace worldstests
