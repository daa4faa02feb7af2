#pragma once
// The chest popup. Show(chestType, openType, hardPrice) draws the chest's content at once (the
// first three chests of the first kind give fixed items, whatever paid for them), while a
// roulette strip of random preview items runs. Open takes the payment (one key of the chest's
// kind, the hard-money price, or nothing after a rewarded ad), plays the opening and shows the
// item; the item goes into the inventory in the same change of the record as the payment, so a
// game killed between opening and OK keeps both. OK then only closes the popup (and asks the
// rate-us popup after an item above quality q3).
//
// A chest of the first kind shown while the player holds no key of that kind (so paid with
// hard money) offers one more chest for a rewarded ad, once the chest is opened and once per
// popup: the ad's reward shows a new chest and opens it for free 0.1 s later. The ad pays at
// most once per request.
//
// Before opening the popup can be closed, except for the equip tutorial's first chest; once
// opened only OK closes it.
#include <memory>
#include <vector>

#include "data/DataCommon.h"
#include "data/GameSettings.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"
#include "ui/UIOpenCaseParts.h"

namespace Kelvane {

enum class ChestOpenType : int { Ads = 0, Key = 1, Hard = 2 };

// "Key1", "Key2", ... : the name of a money kind, as the analytics labels and ad sources use it.
const char* MoneyTypeName(MoneyType type);

class UIOpenCase : public UIBase {
 public:
  // Seconds between the ad's reward and the free opening of the next chest.
  static constexpr float kMoreChestOpenDelay = 0.1f;
  static constexpr const char* kOpenParam = "Open";

  eng::Ref<eng::Button> closeBtn, openBtn, okBtn, openMoreBtn;
  eng::Ref<eng::Animator> caseAnim;
  eng::Ref<ChestAnimationEvents> chestAnimation;
  // The item view, shown once the chest is opened.
  eng::Ref<eng::GameObject> rewardView;
  eng::Ref<eng::Image> rewardBg, rewardImage, moneyIconImage;
  eng::Ref<eng::Text> numberField, itemNameField;
  // The price view of the open button.
  eng::Ref<eng::Text> priceHardField, priceKeysField, freeField;
  eng::Ref<eng::Image> keyImage1, keyImage2;
  std::vector<eng::Ref<eng::Text>> itemsChancesFields;  // written by no code

  bool opened = false, rewardTaken = false, adsRequested = false, doubleChestShown = false;
  MoneyType chestType = MoneyType::Key1;
  ChestOpenType openType = ChestOpenType::Key;
  Price hardPrice{MoneyType::Hard, 0};
  EquipItemContainer reward;

  std::vector<eng::Ref<RouletteCell>> rouletItems;
  std::vector<float> startPositions;  // the cells' x on the first frame
  float rulletAnimationTimer = 0;
  float animationLength = 4;  // seconds per turn of the strip
  float width = 700;          // the strip's length, interface units

  using UIBase::Show;
  void Show(MoneyType chest, ChestOpenType open, Price price);
  void Hide() override;

  void OnOpen();
  void OnOk();
  void OnClose();
  void OnOpenMore();
  // The fallback shown and granted for an empty draw (its random choice fixed).
  const Reward& FallbackReward() const { return fallback_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void preview(RouletteCell& cell);
  void showReward();
  void grant();
  Quality rewardQuality() const;
  bool offerMore_ = false;  // the one-more offer of this chest (decided when it is shown)
  Reward fallback_;
  std::shared_ptr<bool> adPaid_;  // the pending one-more ad's reward was paid
};

}  // namespace Kelvane
