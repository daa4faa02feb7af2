// The VIP unlock: by hard money and by time, each only after the network-date check, the
// countdown, and the refusals (too little money, a failed check, no VIP product).
#include <string>

#include "WorldsFixture.h"
#include "bridge/PelkTimeUtils.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/sdk/PublisherSdk.h"
#include "ui/UINoMoneyHard.h"
#include "ui/UITrophyRoad.h"
#include "ui/UIUnlockVip.h"

namespace worldstests {
namespace {

using eng::sdk::PublisherSdk;

// Each test starts on the unlock panel, reached by a real click on the trophy road's button, with
// VIP off and the settled screen checked.
class UnlockVipTest : public WorldsFixture {
 protected:
  void SetUp() override {
    WorldsFixture::SetUp();
    // VIP has to be off before the road is shown: the button that leads to the panel is hidden
    // once VIP is active, and the click below would fail.
    balance().SetVipActive(false);
    ui->SetState(UIState::Lobby);
    ui->trophyRoad->Show();
    Settle();
    ASSERT_TRUE(Click("UITrophyRoad/BtnActivateVip"));
    Settle();
    ASSERT_TRUE(ui->unlockVip->Active());
  }
  UIUnlockVip* vip() { return ui->unlockVip.get(); }
  // Writes the amount straight into the balance, then raises the change notification by hand so
  // that listening screens see it.
  void setHard(int64_t n) {
    balance().SetHardMoney(n);
    Core::Player.CallOnChanged(PlayerDataField::Balance);
  }
  // Counts the publisher calls whose only argument is exactly event010. The total runs over the
  // whole call log, so a caller compares the counts before and after a click.
  int vipEvents() {
    int n = 0;
    for (const auto& c : PublisherSdk::Calls())
      if (c.method == "GameEvent" && c.args == std::vector<std::string>{"event010"}) ++n;
    return n;
  }
  static constexpr const char* kMoney = "UIUnlockVip/Panel/BtnUnlockByMoney";
  static constexpr const char* kTime = "UIUnlockVip/Panel/BtnUnlockByTime";
};

TEST_F(UnlockVipTest, TooLittleHardMoneyOpensTheNoGemsPopup) {
  // One short of the 66 that the next test spends, so this is the highest refused amount. The
  // refusal comes before the time server is asked.
  setHard(65);
  ASSERT_TRUE(Click(kMoney));
  EXPECT_TRUE(ui->noMoneyHard->Active());
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Hard), 65);
  EXPECT_FALSE(balance().VipActive());
  EXPECT_TRUE(timeServer->Requests().empty());
}

TEST_F(UnlockVipTest, HardMoneyUnlocksAfterTheDateCheck) {
  struct Case {
    bool sameDate;
    bool unlocked;
  };
  // The refused case runs first: it leaves the panel open and VIP off, which the second case needs
  // for its own click. A successful unlock closes the panel.
  for (Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.sameDate);
    sameDate = c.sameDate;
    setHard(66);
    // Requests pile up over both cases, so the check is for one more than before the click, not
    // for a fixed total.
    const size_t asked = timeServer->Requests().size();
    const int events = vipEvents();
    ASSERT_TRUE(Click(kMoney));
    EXPECT_EQ(timeServer->Requests().size(), asked + 1);
    EXPECT_EQ(balance().VipActive(), c.unlocked);
    // A passed check takes the whole price, 66 - 66 = 0; a refused one leaves all 66.
    EXPECT_EQ(Core::Player.GetMoney(MoneyType::Hard), c.unlocked ? 0 : 66);
    EXPECT_EQ(vipEvents() - events, c.unlocked ? 1 : 0);
    EXPECT_EQ(vip()->Active(), !c.unlocked);
    // A refused check leaves the button usable for another try.
    if (!c.unlocked) {
      EXPECT_TRUE(vip()->unlockByMoneyHardBtn->interactable());
    }
    EXPECT_FALSE(ui->noMoneyHard->Active());
  }
  Settle();
  EXPECT_FALSE(Shown("UITrophyRoad/BtnActivateVip"));
}

TEST_F(UnlockVipTest, TheTimeUnlockCountsDownThreeDaysFromTheFirstStart) {
  const int now = PelkTimeUtils::Now();
  // With the first start 3600 before now, 3 * DAY - 3600 of the wait is left, so the button is
  // still shut.
  eng::PlayerPrefs::SetInt(UIUnlockVip::kFirstStartKey, now - 3600);
  EXPECT_FALSE(vip()->UpdateTxt());
  EXPECT_FALSE(vip()->unlockByTimeBtn->interactable());
  // The formatter is given the moment at which the wait ends, not the length that remains.
  EXPECT_EQ(vip()->timeTxt->text(), PelkTimeUtils::CounterFomat(now - 3600 + 3 * PelkTimeUtils::DAY));
  EXPECT_FALSE(Click(kTime));
  EXPECT_FALSE(balance().VipActive());
  // Three days later the button opens and the text says so.
  eng::PlayerPrefs::SetInt(UIUnlockVip::kFirstStartKey, now - 3 * PelkTimeUtils::DAY - 1);
  // No direct UpdateTxt call here: just over a second of running lets the open panel refresh
  // itself from the changed stamp.
  h.RunSeconds(1.1);
  EXPECT_TRUE(vip()->unlockByTimeBtn->interactable());
  EXPECT_EQ(vip()->timeTxt->text(), "Unlock");
}

TEST_F(UnlockVipTest, WithoutAFirstStartStampTheTimeUnlockIsOpen) {
  // A missing stamp counts as a wait already over, not as one that starts now.
  eng::PlayerPrefs::DeleteKey(UIUnlockVip::kFirstStartKey);
  EXPECT_TRUE(vip()->UpdateTxt());
  EXPECT_TRUE(vip()->unlockByTimeBtn->interactable());
  EXPECT_EQ(vip()->timeTxt->text(), "Unlock");
}

TEST_F(UnlockVipTest, TheTimeUnlockAlsoNeedsTheDateCheck) {
  eng::PlayerPrefs::DeleteKey(UIUnlockVip::kFirstStartKey);
  vip()->UpdateTxt();
  setHard(10);
  sameDate = false;
  ASSERT_TRUE(Click(kTime));
  EXPECT_FALSE(balance().VipActive());
  EXPECT_TRUE(vip()->unlockByTimeBtn->interactable());
  sameDate = true;
  ASSERT_TRUE(Click(kTime));
  EXPECT_TRUE(balance().VipActive());
  // The time route costs nothing: the 10 set above is untouched after the unlock.
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Hard), 10);
  EXPECT_FALSE(vip()->Active());
  // Once unlocked, the button stays used.
  EXPECT_FALSE(vip()->unlockByTimeBtn->interactable());
}

// A build whose store lacks the VIP product refuses before anything is asked or spent.
TEST_F(UnlockVipTest, WithoutTheVipProductNothingIsSpent) {
  auto& products = Core::GameData->AppStoreData.products;
  const auto kept = products;
  std::erase_if(products, [](const AppStoreProduct& p) { return p.id == UIUnlockVip::kProductId; });
  // 100 covers the price of 66, so the missing product is the only reason left for a refusal.
  setHard(100);
  ASSERT_TRUE(Click(kMoney));
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Hard), 100);
  EXPECT_FALSE(balance().VipActive());
  EXPECT_TRUE(timeServer->Requests().empty());
  EXPECT_TRUE(h.log().Contains("there is no store product single_vip"));
  EXPECT_TRUE(vip()->unlockByMoneyHardBtn->interactable());
  // The product list belongs to the shared game data, so the copy taken above goes back for later
  // tests.
  products = kept;
}

}  // namespace
}  // namespace worldstests
