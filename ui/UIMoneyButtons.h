#pragma once
// The money bar over most lobby screens: soft, hard and energy counters with shortcuts into the
// shop, the settings button and the energy refill timer. Which buttons show depends on the UI
// state; during the equip tutorial none of them does anything.
//
// Counters are written when their amount changes; a soft-money change after the first refresh
// bursts coins, plays the clip "OnMoneyChanged" and the reward sound (the first refresh after
// start writes the counters silently).
#include <cstdint>

#include "platform/ui/Animation.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Particles.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"
#include "ui/UIState.h"

namespace Kelvane {

enum class PlayerDataField : int;

class UIMoneyButtons : public UIBase {
 public:
  static constexpr const char* kMoneyChangedClip = "OnMoneyChanged";
  static constexpr int kSoftParticles = 20;
  // The bar is laid out for this width and scaled down on narrower screens (at most by half).
  static constexpr float kDesignWidth = 1050;
  // Space between two counters, and between the back button and the first counter.
  static constexpr float kGap = 15;

  eng::Ref<eng::Button> btnBankSoft, btnBankHard, btnSettings, btnEnergy;
  eng::Ref<eng::Text> softField, hardField, energyField, timerField;
  eng::Ref<eng::UiParticles> softMoneyParticles;
  eng::Ref<eng::ClipAnimation> softMoneyAnimation;
  eng::Ref<eng::RectTransform> container;
  eng::Ref<eng::GameObject> timerContainer;

  int64_t currentSoft = -1, currentHard = -1, currentEnergy = -1;
  bool initialized = false;
  float energyTimerUpdate = 0, energyRestoreUpdate = 0;  // seconds

  void Show() override;

  void onClickBankSoft();
  void onClickBankHard();
  void onClickEnergy();
  void onClickSettings();
  // Which buttons the state `s` shows.
  void onStateChanged(UIState s);
  // The refill countdown "{0:00}:{1:00}" while energy is below its maximum.
  void UpdateTimer();

  // The left edge of the first shown counter in the bar's units: clear of the back button
  // while the state shows it.
  float CountersStart() const;

  // Scales `container` by clamp(parent width / kDesignWidth, 0.5, 1).
  static void ScaleToParent(eng::RectTransform* container);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void onPlayerChanged(PlayerDataField field);
  void layoutCounters();
  bool subscribed_ = false;
  bool bound_ = false;
};

}  // namespace Kelvane
