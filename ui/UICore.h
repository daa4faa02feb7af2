#pragma once
// The persistent UI root: the registry of every screen and the UI state machine.
//
// The root lives in the scene "Preload" and is kept across scene loads; every screen and popup
// sits under it. SetState shows and hides the main screens by a fixed table (see UICore.cpp);
// popups are not states: code opens them with Show and closes them with Hide, and they stay
// open across state changes unless the table names them. BackAction gives the back key (Escape,
// read every frame) and the on-screen back button a meaning in every state.
#include <functional>

#include "platform/engine/Engine.h"
#include "ui/UIState.h"

namespace Kelvane {

class UIBase;
class UILoader;
class UIGame;
class UILobby;
class UIBank;
class UILeaderboards;
class UIQuests;
class UISettings;
class UIMoneyButtons;
class UIBack;
class UIPopupConfirm;
class UIGameMenu;
class UIRewardPopup;
class UIPlayerLevel;
class UISkins;
class UINoMoney;
class UIRateUs;
class UIDailyBonus;
class UIOpenCase;
class UIOffer;
class UIPopupQuit;
class UIGDPR;
class UIAdsLoading;
class UILevelUp;
class UIChoosePerk;
class UIInputTutorial;
class UILevelProgressEffect;
class UINoMoneyHard;
class UIGameWorlds;
class UIGameRewardsArena;
class UILifeForAds;
class UINextArenaAlert;
class UIConfirmGameBonusAds;
class UIGeneralOffer;
class UIEquip;
class UIEquipItem;
class UIEquipUpgrade;
class UIPerkInfo;
class UISkinInfo;
class UINoEnergy;
class UIMiner;
class UITrophyRoad;
class UIVip;
class UIUnlockVip;
class EquipTutorial;

class UICore;

// A registry entry: readable everywhere, filled only by UICore::InitReferences.
template <typename T>
class ScreenRef {
 public:
  T* get() const { return ref_.get(); }
  T* operator->() const { return ref_.get(); }
  explicit operator bool() const { return static_cast<bool>(ref_); }
  operator T*() const { return ref_.get(); }

 private:
  friend class UICore;
  eng::Ref<T> ref_;
};

class UICore : public eng::Behaviour {
 public:
  using OnUIStateChanged = eng::Event<UIState>;

  // The current state (Loading until the first SetState).
  UIState state = UIState::Loading;
  // Raised by every SetState with the new state, after the screens were switched.
  OnUIStateChanged onStateChanged;

  // ---- the registry (filled once by InitReferences) ----
  ScreenRef<UILoader> loader;
  ScreenRef<UIGame> battle;
  ScreenRef<UILobby> lobby;
  ScreenRef<UIBank> bank;
  ScreenRef<UILeaderboards> leaderboards;
  ScreenRef<UIQuests> quests;
  ScreenRef<UISettings> settings;
  ScreenRef<UIMoneyButtons> moneyButtons;
  ScreenRef<UIBack> back;
  ScreenRef<UIPopupConfirm> confirm;
  ScreenRef<UIGameMenu> gameMenu;
  ScreenRef<UIRewardPopup> rewardPopup;
  ScreenRef<UIPlayerLevel> playerLevel;
  ScreenRef<UISkins> skins;
  ScreenRef<UINoMoney> noMoney;
  ScreenRef<UIRateUs> rateUs;
  ScreenRef<UIDailyBonus> dailyBonus;
  ScreenRef<UIOpenCase> openCase;
  ScreenRef<UIOffer> offer;
  ScreenRef<UIPopupQuit> quit;
  ScreenRef<UIGDPR> gdpr;
  ScreenRef<UIAdsLoading> loadingAds;
  ScreenRef<UILevelUp> exp;
  ScreenRef<UIChoosePerk> choosePerk;
  ScreenRef<UIInputTutorial> inputTutorial;
  ScreenRef<UILevelProgressEffect> levelProgressEffect;
  ScreenRef<UINoMoneyHard> noMoneyHard;
  ScreenRef<UIGameWorlds> gameWorlds;
  ScreenRef<UIGameRewardsArena> gameRewardsArena;
  ScreenRef<UILifeForAds> lifeForAds;
  ScreenRef<UINextArenaAlert> nextArenaAlert;
  ScreenRef<UIConfirmGameBonusAds> confirmGameBonusAds;
  ScreenRef<UIGeneralOffer> generalOffer;
  ScreenRef<UIEquip> equip;
  ScreenRef<UIEquipItem> equipItem;
  ScreenRef<UIEquipUpgrade> equipUpgrade;
  ScreenRef<UIPerkInfo> perkInfo;
  ScreenRef<UISkinInfo> skinInfo;
  ScreenRef<UINoEnergy> noEnergy;
  ScreenRef<UIMiner> miner;
  ScreenRef<UITrophyRoad> trophyRoad;
  ScreenRef<UIVip> vip;
  ScreenRef<UIUnlockVip> unlockVip;
  // Not a screen: a component on the root object itself.
  ScreenRef<Kelvane::EquipTutorial> EquipTutorial;

  // Drops the connection attempt of a match that is being joined (back key while connecting);
  // filled by the match's connection while it exists, empty otherwise.
  static inline std::function<void()> ForceDisconnect;

  // Called once after the root was found in "Preload": keeps the root across scene loads and
  // fills the registry from the root's descendants (inactive ones included). A missing screen
  // is logged.
  void InitReferences();
  // Called once by start-up: Init of every screen under the root, in hierarchy order.
  void InitUIs();
  // Called after the backend login; nothing to do.
  void PreLobbyInit() {}
  // Switches the state: the screens of the table are shown or hidden, then onStateChanged is
  // raised and the lobby character follows.
  void SetState(UIState newState);
  // The back key's meaning in the current state (see UICore.cpp).
  void BackAction();
  // False while the ad-loading screen, the island-bonus popup or the pause menu is open.
  bool GameInputAvailable() const;
  // The back button's row of the state table for the current state.
  bool showBack() const;
  // The lobby-character step of SetState alone.
  void updateLobbyCharacter();

  // Start-up's calls: close the quit popup; open the rate-us popup.
  void HideQuit();
  void ShowRateUs();

 protected:
  void Update() override;
};

}  // namespace Kelvane
