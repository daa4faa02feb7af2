// Purchases as one change of the record: refused or short purchases change nothing, and no
// listener ever sees a payment without what it bought.
#include "ProfileTestSupport.h"
#include "profile/Purchases.h"

namespace Kelvane::testing {
namespace {

using Purchases::Result;

// Runs skin purchases and item upgrades against one in-memory player record and checks the
// returned result, the change notifications and the record itself. Each test puts money and items
// straight into the record, then makes the purchase. Refusals are checked by comparing the
// record's JSON text before and after. Successful purchases are also checked inside an OnChanged
// listener, so a half-applied change would show at the moment of notification.
class PurchasesTest : public ProfileFixture {
 protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    player.SetDefaults();
    player.Init();
  }
  std::string Record() { return eng::ToJsonText(player); }
  // Adds an inventory entry; returns its instance id.
  int Add(PlayerEquipmentItemType t, int points) {
    PlayerEquipmentItem item;
    item.t = t;
    item.c = 1;
    item.p = points;
    player.Equipment->Init();
    // The counter is raised before use, so each added entry gets its own id and nextiid stays
    // equal to the last one given out.
    item.i = ++player.Equipment->nextiid;
    // A stored row is ordered id, c, type, points.
    player.Equipment->itemsData->push_back({item.i, item.c, static_cast<int>(item.t), item.p});
    return item.i;
  }
  PlayerData player;
};

TEST_F(PurchasesTest, ASkinIsPaidAndGrantedTogetherOrNotAtAll) {
  struct Case {
    const char* name;
    Price price;
    int64_t soft, hard;
    bool owned;
    Result result;
  } cases[] = {
      {"soft", {MoneyType::Soft, 800}, 800, 0, false, Result::Done},
      {"hard", {MoneyType::Hard, 35}, 0, 40, false, Result::Done},
      {"free", {MoneyType::Soft, 0}, 0, 0, false, Result::Done},
      {"soft short", {MoneyType::Soft, 800}, 799, 0, false, Result::NotEnoughMoney},
      {"hard short", {MoneyType::Hard, 35}, 0, 34, false, Result::NotEnoughMoney},
      {"offer", {MoneyType::Offer, 0}, 100, 100, false, Result::Refused},
      {"owned", {MoneyType::Soft, 10}, 100, 0, true, Result::Refused},
      {"negative", {MoneyType::Soft, -5}, 100, 0, false, Result::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one player, so skins, the current skin and both currencies are overwritten
    // here; otherwise an earlier purchase of skin 7 would leak into the next case.
    auto& b = player.NewBalance();
    b.Skins() = c.owned ? std::vector<int>{1, 7} : std::vector<int>{1};
    b.cs = 1;
    b.sm = c.soft;
    b.hm = c.hard;
    const std::string before = Record();
    int notified = 0;
    auto token = player.OnChanged.Add([&](PlayerDataField f) {
      ++notified;
      EXPECT_EQ(f, PlayerDataField::Balance);
      // Whoever listens sees the payment and the skin together.
      EXPECT_TRUE(player.HasSkin(7));
      EXPECT_EQ(player.NewBalance().cs, 7);
      // For "hard" this expects 40 - 35 = 5.
      EXPECT_EQ(player.GetMoney(c.price.priceType), (c.price.priceType == MoneyType::Soft ? c.soft : c.hard) -
                                                        c.price.priceValue);
    });
    EXPECT_EQ(Purchases::BuySkin(player, c.price, 7), c.result);
    // The listener captures this iteration's locals by reference, so it must be gone before they
    // are.
    player.OnChanged.Remove(token);
    if (c.result == Result::Done) {
      EXPECT_EQ(notified, 1);
    } else {
      EXPECT_EQ(notified, 0);
      EXPECT_EQ(Record(), before);
    }
  }
}

TEST_F(PurchasesTest, AnUpgradeRefusesToMeltTheTargetOrAWornItem) {
  const int target = Add(PlayerEquipmentItemType::r, 5);
  const int spare = Add(PlayerEquipmentItemType::r, 0);
  const int worn = Add(PlayerEquipmentItemType::r, 0);
  player.Equipment->r1 = worn;
  player.NewBalance().sm = 1000;
  struct Case {
    const char* name;
    int64_t price;
    int target;
    int points;
    std::vector<int> melted;
    Result result;
  } cases[] = {
      {"the target itself", 10, target, 10, {target}, Result::Refused},
      {"a worn ring", 10, target, 10, {worn}, Result::Refused},
      {"listed twice", 10, target, 20, {spare, spare}, Result::Refused},
      {"not in the inventory", 10, target, 10, {999}, Result::Refused},
      {"no such target", 10, 999, 10, {spare}, Result::Refused},
      {"negative points", 10, target, -1, {spare}, Result::Refused},
      {"too little money", 1001, target, 10, {spare}, Result::NotEnoughMoney},
  };
  // One snapshot serves every case, because each must leave the record as it found it.
  const std::string before = Record();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Purchases::BuyUpgrade(player, c.price, c.target, c.points, c.melted), c.result);
    EXPECT_EQ(Record(), before);
  }
}

TEST_F(PurchasesTest, AnUpgradeIsPaidWithItsPointsAndTheMeltedItemsGone) {
  const int target = Add(PlayerEquipmentItemType::a, 5);
  const int a = Add(PlayerEquipmentItemType::a, 0);
  const int b = Add(PlayerEquipmentItemType::a, 0);
  const int kept = Add(PlayerEquipmentItemType::a, 0);
  player.NewBalance().sm = 1000;
  std::vector<PlayerDataField> fields;
  // Runs for both notifications, so the melted items must already be gone and the points added (5
  // + 10 = 15) when the Balance one arrives, ahead of Equip.
  auto token = player.OnChanged.Add([&](PlayerDataField f) {
    fields.push_back(f);
    EXPECT_EQ(player.NewBalance().sm, 1000 - 750);
    EXPECT_EQ(player.Equipment->GetItem(target)->p, 15);
    EXPECT_FALSE(player.Equipment->GetItem(a));
    EXPECT_FALSE(player.Equipment->GetItem(b));
  });
  EXPECT_EQ(Purchases::BuyUpgrade(player, 750, target, 10, {b, a}), Result::Done);
  player.OnChanged.Remove(token);
  EXPECT_EQ(fields, (std::vector<PlayerDataField>{PlayerDataField::Balance, PlayerDataField::Equip}));
  EXPECT_TRUE(player.Equipment->GetItem(kept));
  // Four items were added and two melted, leaving the target and the kept one.
  EXPECT_EQ(player.Equipment->Count(), 2);
}

}  // namespace
}  // namespace Kelvane::testing
