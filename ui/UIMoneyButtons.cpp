/*
 * Keeps the counters, the button set and the refill countdown in step with the player's balance
 * and the UI state. A change of the player record reaches onPlayerChanged, which compares the
 * amounts with the cached ones; a state change reaches onStateChanged, which switches the buttons
 * and then lays out the visible counters. Show scales the container before it runs the state pass,
 * because the layout divides by that scale. Update does work only while energy is enabled.
 */
#include "ui/UIMoneyButtons.h"

#include <algorithm>

#include "core/AudioManager.h"
#include "core/Core.h"
#include "core/Utils.h"
#include "data/GameSettings.h"
#include "platform/engine/Time.h"
#include "profile/EnergyManager.h"
#include "profile/PlayerData.h"
#include "ui/EquipTutorial.h"
#include "ui/TextFormat.h"
#include "ui/UIBack.h"
#include "ui/UICore.h"
#include "ui/UINoEnergy.h"
#include "ui/UISettings.h"

namespace Kelvane {

namespace {

bool tutorialRunning() { return Core::UI && Core::UI->EquipTutorial && Core::UI->EquipTutorial->IsActive; }
bool energyEnabled() { return Core::GameSettings && Core::GameSettings->Energy.EnableEnergy; }
UIState currentState() { return Core::UI ? Core::UI->state : UIState::Loading; }

template <typename C>
void setShown(const eng::Ref<C>& c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

bool oneOf(UIState s, std::initializer_list<UIState> states) {
  return std::find(states.begin(), states.end(), s) != states.end();
}

}  // namespace

// Guarded by bound_: if the handlers were added twice, one click would run them twice.
void UIMoneyButtons::Awake() {
  UIBase::Awake();
  if (bound_) return;
  bound_ = true;
  if (btnBankSoft) btnBankSoft->onClick.Add(this, &UIMoneyButtons::onClickBankSoft);
  if (btnBankHard) btnBankHard->onClick.Add(this, &UIMoneyButtons::onClickBankHard);
  if (btnEnergy) btnEnergy->onClick.Add(this, &UIMoneyButtons::onClickEnergy);
  if (btnSettings) btnSettings->onClick.Add(this, &UIMoneyButtons::onClickSettings);
}

void UIMoneyButtons::Start() {
  if (!subscribed_) {
    subscribed_ = true;
    Core::Player.OnChanged.Add(this, &UIMoneyButtons::onPlayerChanged);
    if (Core::UI) Core::UI->onStateChanged.Add(this, &UIMoneyButtons::onStateChanged);
  }
  // The argument is ignored, so None forces the first fill. That pass also sets initialized, and
  // from then on soft-money changes play their effects.
  onPlayerChanged(PlayerDataField::None);
}

void UIMoneyButtons::OnDestroy() {
  if (subscribed_) Core::Player.OnChanged.Remove(this, &UIMoneyButtons::onPlayerChanged);
  subscribed_ = false;
}

// Compares all three balances whatever field changed. The cached amounts start at -1, so a balance
// of 0 is still written on the first pass. The effects follow spending as well as earning: going
// from 500 to 300 soft bursts coins too.
void UIMoneyButtons::onPlayerChanged(PlayerDataField) {
  PlayerBalanceNew& b = Core::Player.NewBalance();
  const int64_t soft = b.SoftMoney(), hard = b.HardMoney(), energy = b.Energy();
  if (soft != currentSoft) {
    if (softField) softField->SetText(Utils::NumberWithSpacec(soft));
    currentSoft = soft;
    if (initialized) {
      if (softMoneyParticles) softMoneyParticles->Emit(kSoftParticles);
      if (softMoneyAnimation) softMoneyAnimation->Play(kMoneyChangedClip);
      if (Core::Audio) Core::Audio->PlayUI(AudioManager::UISoundType::Reward);
    }
  }
  if (hard != currentHard) {
    if (hardField) hardField->SetText(Utils::NumberWithSpacec(hard));
    currentHard = hard;
  }
  if (energy != currentEnergy) {
    if (energyField) energyField->SetText(Utils::NumberWithSpacec(energy));
    currentEnergy = energy;
  }
  initialized = true;
}

// The buttons are switched before layoutCounters, which skips inactive ones. In GameWorlds both
// money counters are hidden, so the energy counter, when enabled, moves to the first place.
void UIMoneyButtons::onStateChanged(UIState s) {
  const bool notWorlds = s != UIState::GameWorlds;
  setShown(btnSettings, notWorlds);
  setShown(btnBankSoft, notWorlds);
  setShown(btnEnergy, energyEnabled() && oneOf(s, {UIState::Lobby, UIState::BankSoft, UIState::BankHard,
                                                   UIState::GameRewards, UIState::GameWorlds, UIState::BankEnergy}));
  setShown(btnBankHard, oneOf(s, {UIState::Lobby, UIState::BankSoft, UIState::BankHard, UIState::Weapons,
                                  UIState::Skins, UIState::Equip, UIState::BankEnergy, UIState::Bank,
                                  UIState::Quests, UIState::GameRewards}));
  layoutCounters();
}

float UIMoneyButtons::CountersStart() const {
  constexpr float kEdge = -kDesignWidth / 2 + 30;  // the first counter's left edge without a back button
  if (!Core::UI || !Core::UI->showBack() || !Core::UI->back || !Core::UI->back->btnBack || !container) return kEdge;
  // The back button sits in the top-left corner of the canvas: the counters start after it.
  auto* backRect = eng::RectTransform::Of(Core::UI->back->btnBack->gameObject());
  const float backRight = backRect->anchoredPosition().x + backRect->sizeDelta().x;
  const float scale = container->transform()->localScale().x;
  if (scale <= 0) return kEdge;
  // The back button's edge is divided by the scale to turn it into bar units, counted from the
  // bar's left edge at -525. With the edge at 120 and a scale of 0.5 the start is -525 + 135 / 0.5
  // = -255. The max keeps it from going left of -495.
  return std::max(kEdge, -kDesignWidth / 2 + (backRight + kGap) / scale);
}

void UIMoneyButtons::layoutCounters() {
  // The shown counters stand left to right from CountersStart, kGap apart (in the bar's units).
  float x = CountersStart();
  for (const eng::Ref<eng::Button>* b : {&btnBankSoft, &btnBankHard, &btnEnergy}) {
    if (!*b || !(*b)->gameObject()->activeSelf()) continue;
    auto* rt = eng::RectTransform::Of((*b)->gameObject());
    const float w = rt->sizeDelta().x;
    // x is a left edge while the position set is the counter's centre, hence the half width. From
    // -495, two counters 200 wide get the centres -395 and -180.
    rt->SetAnchoredPosition({x + w / 2, rt->anchoredPosition().y});
    x += w + kGap;
  }
}

void UIMoneyButtons::ScaleToParent(eng::RectTransform* c) {
  if (!c) return;
  eng::Transform* parent = c->transform()->parent();
  eng::RectTransform* prt = parent ? eng::RectTransform::Of(parent->gameObject()) : nullptr;
  if (!prt) return;
  // A parent 840 wide gives 0.8, one 400 wide stops at 0.5 and one 1400 wide stays at 1.
  const float s = std::clamp(prt->width() / kDesignWidth, 0.5f, 1.0f);
  c->transform()->SetLocalScale({s, s, 1});
}

void UIMoneyButtons::Show() {
  UIBase::Show();
  ScaleToParent(container.get());
  if (energyEnabled()) {
    if (Core::EnergyManager) Core::EnergyManager->UpdateRestoreByType();
    UpdateTimer();
  }
  onStateChanged(currentState());
}

void UIMoneyButtons::Update() {
  if (!energyEnabled()) return;
  const float dt = eng::Time::deltaTime();
  energyTimerUpdate += dt;
  energyRestoreUpdate += dt;
  // The restore runs before the countdown is rewritten, so UpdateTimer reads the balance after it.
  // Both timers restart from 0 instead of keeping the excess, so a long frame causes one refresh,
  // not several.
  if (energyRestoreUpdate > 1) {
    if (Core::EnergyManager) Core::EnergyManager->UpdateRestoreByType();
    energyRestoreUpdate = 0;
  }
  if (energyTimerUpdate > 1) {
    energyTimerUpdate = 0;
    UpdateTimer();
  }
}

void UIMoneyButtons::UpdateTimer() {
  if (!Core::GameSettings) return;
  const EnergyData& e = Core::GameSettings->Energy;
  PlayerBalanceNew& b = Core::Player.NewBalance();
  const bool refilling = b.Energy() < e.maxEnergy;
  if (timerContainer) timerContainer->SetActive(refilling);
  if (!refilling) return;
  // The period is widened to 64 bits before it is multiplied into ticks. Whole seconds are kept:
  // with a period of 600 s and the last restore 200.5 s ago, 399 is shown. An overdue restore
  // shows 0, not a negative time.
  const int64_t remaining = b.LastEnergyRestoreTime() +
                            static_cast<int64_t>(e.restorePeriodSec) * eng::Clock::TicksPerSecond -
                            eng::Clock::UtcNowTicks();
  const int64_t seconds = std::max<int64_t>(0, remaining / eng::Clock::TicksPerSecond);
  if (timerField) timerField->SetText(MinutesSeconds(seconds));
}

void UIMoneyButtons::onClickBankSoft() {
  if (currentState() == UIState::GameRewards || tutorialRunning()) return;
  if (Core::UI) Core::UI->SetState(UIState::BankSoft);
}

void UIMoneyButtons::onClickBankHard() {
  if (currentState() == UIState::GameRewards || tutorialRunning()) return;
  if (Core::UI) Core::UI->SetState(UIState::BankHard);
}

// On the rewards screen this opens the popup over the current state instead of leaving it, whereas
// the two money buttons do nothing there.
void UIMoneyButtons::onClickEnergy() {
  if (tutorialRunning() || !Core::UI) return;
  if (Core::UI->state == UIState::GameRewards) {
    if (Core::UI->noEnergy) static_cast<UIBase*>(Core::UI->noEnergy.get())->Show();
    return;
  }
  Core::UI->SetState(UIState::BankEnergy);
}

void UIMoneyButtons::onClickSettings() {
  if (tutorialRunning() || !Core::UI || !Core::UI->settings) return;
  static_cast<UIBase*>(Core::UI->settings.get())->Show();
}

}  // namespace Kelvane
