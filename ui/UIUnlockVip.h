#pragma once
// The VIP unlock popup of the trophy road: the VIP track opens for 66 hard money, or for free
// three days after the first start ("FirstTime_Pelk", Unix seconds), and in both cases only
// after the device's date matched the network date (PelkTimeUtils::ServerCheck).
//
// The grant is the store product "single_vip". It is looked up before anything is spent: a
// build without it refuses the unlock with a log line. A failed date check spends nothing and
// makes its button usable again; too little hard money opens the no-hard-money popup.
//
// The time button's text counts down to the free unlock (refreshed every second from start-up
// until the three days have passed) and then reads "Unlock" in the player's language.
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

struct AppStoreProduct;

class UIUnlockVip : public UIBase {
 public:
  static constexpr int kHardPrice = 66;
  static constexpr const char* kProductId = "single_vip";
  static constexpr const char* kFirstStartKey = "FirstTime_Pelk";
  static constexpr const char* kUnlockedKey = "vip_unlock";  // text key

  eng::Ref<eng::Button> unlockByTimeBtn, unlockByMoneyHardBtn, closeBtn;
  eng::Ref<eng::Text> timeTxt;

  void Init() override;
  // Writes the countdown, or the unlocked text once the three days have passed (then true).
  bool UpdateTxt();
  void UnlockByTime();
  void UnlockByMoneyHard();

 private:
  // The product that grants VIP, or null (logged) when the store data lack it.
  static const AppStoreProduct* vipProduct();
  void grant(const AppStoreProduct& product);
};

}  // namespace Kelvane
