#pragma once
// The shop's free-currency buttons: energy, hard money and soft money, each for a rewarded ad.
//
// The hard and soft buttons share one state machine over the pickup record of the player's
// timers and the case settings' limits: a button is Active (it offers its ad) until a pickup
// was taken less than `period` seconds ago, or `number` pickups were taken within the big
// period; then it counts down (Timer) to the time it is Active again. More than `bigPeriod`
// seconds after the last pickup the count starts again from 0. Every paid ad records one
// pickup (time and count), so the limits hold; a click, and the ad's answer, pay only while the
// state worked out from the record at that moment is Active. Every change of the record works
// the state out again, so a pickup through one of the two soft buttons (coins or gems) ends the
// other's free state at once.
// The countdown text is refreshed once a second from the device's local clock.
#include <cstdint>
#include <string>

#include "data/DataCommon.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"

namespace Kelvane {

enum class PlayerDataField : int;

// "{h}h {m}m {s}s", or "{m}m {s}s" below one hour, each number with at least two digits, for
// `remainingTicks` (whole seconds, truncated; 0 and below read "00m 00s").
std::string FreeButtonCountdownText(int64_t remainingTicks);

// Energy for a rewarded ad ("free_energy"); paid 0.5 s after the ad. Hidden while energy is
// switched off in the settings (the ad would pay nothing).
class FreeEnergyButton : public eng::Behaviour {
 public:
  eng::Ref<eng::Button> btn;
  eng::Ref<eng::Text> valueField;

  void OnClick();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
};

// The state machine shared by the hard and soft buttons.
class FreeMoneyButton : public eng::Behaviour {
 public:
  enum class ButtonState : int { Disabled = 0, Active = 1, Timer = 2 };

  eng::Ref<eng::Button> btn;
  eng::Ref<eng::Image> attentionImage;  // may be missing
  eng::Ref<eng::Text> timerField, freeField, valueField;
  eng::Ref<eng::Text> place;  // nothing reads it

  ButtonState state = ButtonState::Disabled;
  int64_t timeTarget = 0;  // local ticks at which the countdown ends
  float timeFromLastTimerUpdate = 0;

  bool isActive() const { return state == ButtonState::Active; }
  // Computes the state from the pickup record (see above) and shows it.
  void updateState();
  void setState(ButtonState s);
  // Writes the countdown; once it has run out, computes the state again.
  void updateTimer();

 protected:
  struct Limits {
    double period = 0, bigPeriod = 0;  // seconds
    int number = 0;
  };
  virtual Limits limits() const = 0;
  virtual int64_t lastPickup() const = 0;
  virtual int pickups() const = 0;
  virtual void setPickup(int64_t ticks, int count) = 0;
  // The amount written into valueField.
  virtual std::string valueText() const = 0;

  void OnEnable() override;
  void Update() override;
  // Works the state out from the record now; true while a pickup is free.
  bool freeNow();

 private:
  void onPlayerChanged(PlayerDataField);
  bool subscribed_ = false;
};

// The chest settings' hard-money reward for a rewarded ad (position GoldCOINS, label
// "free_hard").
class FreeHardButton : public FreeMoneyButton {
 public:
  bool adsIsRequested = false;  // cleared when enabled
  void OnClick();
  // Stores one paid pickup now (no notification: the payment that follows notifies).
  static void RecordPickup();

 protected:
  void Awake() override;
  void OnEnable() override;
  Limits limits() const override;
  int64_t lastPickup() const override;
  int pickups() const override;
  void setPickup(int64_t ticks, int count) override;
  std::string valueText() const override;
};

// 1000 soft money (ButtonType 1, position GoldCOINS) or 5 hard money (ButtonType 2, position
// Diamond) for a rewarded ad of the publisher bridge; its value text shows what its type pays.
class FreeSoftButton : public FreeMoneyButton {
 public:
  static constexpr int64_t kSoftAmount = 1000;
  static constexpr int64_t kHardAmount = 5;
  int ButtonType = 1;  // set when the tree is built

  void OnClick();
  static void RecordPickup();
  // The money this button's type pays (Soft for other types, with amount 0).
  MoneyType paidType() const { return ButtonType == 2 ? MoneyType::Hard : MoneyType::Soft; }
  int64_t paidAmount() const { return ButtonType == 1 ? kSoftAmount : ButtonType == 2 ? kHardAmount : 0; }

 protected:
  void Awake() override;
  Limits limits() const override;
  int64_t lastPickup() const override;
  int pickups() const override;
  void setPickup(int64_t ticks, int count) override;
  std::string valueText() const override;
};

}  // namespace Kelvane
