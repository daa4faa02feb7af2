/*
 * Runs the lobby screen: its buttons switch the UI state, its marks and hands follow the player
 * record and the stored preferences, and StartTheGame is the start path that the match also uses
 * through a hook. Awake installs the hook and the click handlers, Start subscribes to the record
 * and works out the marks, and OnDestroy takes back the hook and the subscription. Each Show
 * decides anew about the offers, the daily bonus and the tutorial hands.
 */
#include "ui/UILobby.h"

#include "bridge/NudSDKManager.h"
#include "core/AudioManager.h"
#include "core/Core.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"
#include "profile/QuestsManager.h"
#include "match/MatchUI.h"
#include "ui/EquipTutorial.h"
#include "ui/OffersContainer.h"
#include "ui/UICore.h"
#include "ui/UIDailyBonus.h"
#include "ui/UITrophyRoad.h"
#include "ui/Unavailable.h"

namespace Kelvane {

namespace {

void setShown(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
template <typename C>
void setShown(const eng::Ref<C>& c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

bool tutorialRunning() { return Core::UI && Core::UI->EquipTutorial && Core::UI->EquipTutorial->IsActive; }

void setState(UIState s) {
  if (Core::UI) Core::UI->SetState(s);
}

UIDailyBonus* dailyBonus() { return Core::UI ? Core::UI->dailyBonus.get() : nullptr; }

}  // namespace

void UILobby::Awake() {
  UIBase::Awake();
  // The match's own next starts (the tutorial's end, the next-arena teleport) go through here.
  eng::Ref<UILobby> self = this;
  // Set on each Awake, outside the bound_ guard, which is there to keep the click handlers from
  // being added twice.
  MatchUI::StartTheGameHook = [self](bool isOnline, bool silent) {
    if (self) self->StartTheGame(isOnline, silent);
  };
  if (!bound_) {
    bound_ = true;
    if (btnPlay) btnPlay->onClick.Add([] { setState(UIState::GameWorlds); });
    if (btnLeaderboards) btnLeaderboards->onClick.Add([] { setState(UIState::Leaderboards); });
    if (btnQuests) btnQuests->onClick.Add([] { setState(UIState::Quests); });
    if (equipBtn) equipBtn->onClick.Add([] { setState(UIState::Equip); });
    if (btnShop) btnShop->onClick.Add([] { setState(UIState::Bank); });
    if (btnChangeHero) btnChangeHero->onClick.Add([] { setState(UIState::Skins); });
    if (btnTrophy) btnTrophy->onClick.Add([] {
      if (Core::UI && Core::UI->trophyRoad) Core::UI->trophyRoad->Show();
    });
    if (dailyReward) dailyReward->onClick.Add([] {
      if (UIDailyBonus* daily = dailyBonus()) daily->TriggerBtnShow();
    });
    if (newComer) newComer->onClick.Add([this] {
      if (offersContainer) offersContainer->TriggerFirstShowOne();
    }, this);
    if (oppo) oppo->onClick.Add([] {
      if (NudSDKManager::Instance) NudSDKManager::Instance->OppoMaster();
      // No other games are listed in this version: the player is told so.
      ToastNotInThisVersion();
    });
    // There is no offer wall in this version: its button says so.
    if (offerwallBtn) offerwallBtn->onClick.Add([] { ToastNotInThisVersion(); });
  }
  setShown(trophyAttention, false);
  (void)eng::PlayerPrefs::GetInt(kNewComerKey, 0);  // read; it decides nothing
  setShown(newComer, false);
  setShown(dailyAttention, false);
}

void UILobby::Init() {
  UIBase::Init();
  if (offersContainer) offersContainer->Init();
}

void UILobby::Start() {
  if (!subscribed_) {
    subscribed_ = true;
    Core::Player.OnChanged.Add(this, &UILobby::onPlayerChanged);
  }
  // The handler ignores the field and works out its marks again in full, so a call with None gives
  // them their first values before the record has changed.
  onPlayerChanged(PlayerDataField::None);
  CanShowLevelBtn();
}

void UILobby::OnDestroy() {
  // The hook is static and outlives the screen, so it is cleared here.
  MatchUI::StartTheGameHook = nullptr;
  if (subscribed_) Core::Player.OnChanged.Remove(this, &UILobby::onPlayerChanged);
  subscribed_ = false;
}

void UILobby::onPlayerChanged(PlayerDataField) {
  PlayerData& p = Core::Player;
  setShown(shopAlert, p.GetMoney(MoneyType::Key1) > 0 || p.GetMoney(MoneyType::Key2) > 0);
  setShown(trophyAttention, UITrophyRoad::HasNotTakenRewards());
  UIDailyBonus* daily = dailyBonus();
  setShown(dailyAttention, daily && daily->showRedPoint());
}

void UILobby::Show() {
  UIBase::Show();
  setShown(attentionQuests, Core::Quests && Core::Quests->HasActions());
  setShown(instagramBtn, false);
  setShown(facebookShareSkin, false);
  // The first lobby of an installation shows neither the free-money nor the offer-wall button.
  setShown(freeMoneyAds, !Core::FirstLaunch);
  setShown(offerwallBtn, !Core::FirstLaunch);
  // Cleared after the two buttons above have read it, so the next Show brings them in, even within
  // the same run.
  Core::FirstLaunch = false;

  eng::Ref<UILobby> self = this;
  // Waits a frame, then offers one thing at most: a first-show offer ends the chain, and the daily
  // bonus gets its turn only if none was triggered. Stored levels 0 and 1, shown as 1 and 2, get
  // neither.
  Core::WaitFrameBefore(1, [self] {
    if (!self || tutorialRunning() || Core::Player.NewBalance().Level() < 2) return;
    if (self->offersContainer && self->offersContainer->TriggerFirstShow()) return;
    if (UIDailyBonus* daily = dailyBonus()) daily->Trigger();
  });

  setShown(tutorialOverlay, false);
  setShown(shopTutorialHand, false);
  setShown(equipTutorialHand, false);
  setShown(missionsTutorialHand, false);

  PlayerData& p = Core::Player;
  if (p.EnoughMoney(MoneyType::Key1, 1) && p.NewBalance().Stats().Chest1Opened() <= 2 && !tutorialRunning()) {
    UILobby* registered = Core::UI && Core::UI->lobby ? Core::UI->lobby.get() : this;
    registered->SetShopHandActive(true);
    // The shop hand goes first. This return also skips the counter below, so a visit with the shop
    // hand uses up none of the quest hand's showings.
    return;
  }
  const bool questsMarked = attentionQuests && attentionQuests->gameObject()->activeInHierarchy() &&
                            attentionQuests->enabled();
  const int handShows = eng::PlayerPrefs::GetInt(kMissionHandKey, 0);
  if (questsMarked && handShows < kMissionHandShows && !tutorialRunning()) {
    setShown(missionsTutorialHand, true);
    eng::PlayerPrefs::SetInt(kMissionHandKey, handShows + 1);
  }
}

void UILobby::CanShowLevelBtn() {
  // Counts from 1, as the thresholds in levelNum do. If they start with 5 and 10 and one pack is
  // taken, a stored level of 9 gives 10 and shows the panel; 8 gives 9 and hides it.
  const int shown = Core::Player.NewBalance().Level() + 1;
  const int taken = eng::PlayerPrefs::GetInt(kLevelGiftKey, 0);
  eng::Log::Info("level" + std::to_string(shown) + "Num:" + std::to_string(taken));
  if (levelNum.size() < 5) return;
  if (shown < levelNum[0]) return;  // below the first pack: as it was
  // The pack of the current stage once its level is reached, however far the level has gone
  // past it (the packs are claimed in order).
  const bool visible = taken >= 0 && taken < static_cast<int>(levelNum.size()) &&
                       shown >= levelNum[static_cast<size_t>(taken)];
  setShown(LevelPanel, visible);
  setShown(LevelIcon, visible);
}

void UILobby::StartTheGame(bool isOnline, bool silent) {
  // One start at a time: a second request before the first has gone out would load twice.
  if (startPending_) return;
  // This exit must stay ahead of the flag: with startPending_ set and no delayed call to clear it,
  // every later start would be refused.
  if (!Core::Instance) {
    eng::Log::Error("StartTheGame: Core is not running");
    return;
  }
  startPending_ = true;
  lastIsOnline = isOnline;
  eng::Ref<UILobby> self = this;
  // The game starts even if the lobby is gone by then; only the reset of the flag and the button
  // needs it. Clearing the flag after StartGame also turns away a request made during that call.
  Core::WaitBefore(kStartDelay, std::function<void()>([self, isOnline] {
    Core::StartGame(isOnline);
    if (!self) return;
    self->startPending_ = false;
    if (self->btnPlay) self->btnPlay->SetInteractable(true);
  }));
  if (!silent && Core::Audio) Core::Audio->PlayUI(AudioManager::UISoundType::ClickPlay);
  if (btnPlay) btnPlay->SetInteractable(false);
}

void UILobby::putAboveOverlay(eng::GameObject* button, eng::GameObject* hand) {
  // Among siblings the last one is drawn on top: the overlay is moved to the end, then the button
  // after it, so the button stays above the overlay. Swapped, the overlay would cover the button.
  if (tutorialOverlay) tutorialOverlay->transform()->SetAsLastSibling();
  if (button) button->transform()->SetAsLastSibling();
  if (hand) hand->SetActive(true);
  setShown(tutorialOverlay, true);
}

void UILobby::SetTutorialOverlayShop() {
  putAboveOverlay(btnShop ? btnShop->gameObject() : nullptr, shopTutorialHand.get());
}

void UILobby::SetTutorialOverlayEquip() {
  putAboveOverlay(equipBtn ? equipBtn->gameObject() : nullptr, equipTutorialHand.get());
}

void UILobby::onClickInfo() { setState(UIState::Info); }
void UILobby::onClickSwitchMode() { setState(UIState::GameModes); }
void UILobby::onClickBank() { setState(UIState::BankFreeItems); }
void UILobby::onClickSettings() { setState(UIState::Settings); }
void UILobby::onClickPlayer() { setState(UIState::Player); }
void UILobby::onClickWeapons() {
  Core::WaitBefore(0.1f, std::function<void()>([] { setState(UIState::Weapons); }));
}
void UILobby::onClickSkins() {
  Core::WaitBefore(0.1f, std::function<void()>([] { setState(UIState::Skins); }));
}

void UILobby::OpenQuests() {
  // Goes through the button's own event, so whatever handlers it has run as they do on a tap.
  if (btnQuests) btnQuests->onClick.Invoke();
}

void UILobby::SetShopHandActive(bool active) { setShown(shopTutorialHand, active); }
void UILobby::SetMissionsHandActive(bool active) { setShown(missionsTutorialHand, active); }

void UILobby::SetAchisProgress(int complete, int total) {
  if (achsProgressField) achsProgressField->SetText(std::to_string(complete) + "/" + std::to_string(total));
}

void UILobby::ClosenewComerPackageIcon() { setShown(newComer, false); }

bool UILobby::checkStarterpackBugDate(int64_t utcTicks) {
  const int64_t from = eng::Clock::FromCivil(2019, 8, 29);
  const int64_t to = eng::Clock::FromCivil(2019, 9, 4);  // the end of 3 September
  // A half-open range: the first tick of the start day counts, the first tick of the end day does
  // not.
  return utcTicks >= from && utcTicks < to;
}

}  // namespace Kelvane
