/*
 * Turns the UI state into the set of visible screens and gives the back key its meaning in each
 * state. InitReferences finds the screens and must run before the rest, since an empty entry is
 * skipped when states switch and can disable the back key. InitUIs then initialises each screen
 * once. SetState looks up the state's row in one table, shows or hides the screens by it and tells
 * the listeners; BackAction, run from Update on Escape, closes the top layer or moves to another
 * state.
 */
#include "ui/UICore.h"

#include "profile/EnergyManager.h"

#include <array>
#include <cstdint>

#include "core/Core.h"
#include "match/GameCore.h"
#include "platform/input/Input.h"
#include "profile/PlayerData.h"
#include "ui/EquipTutorial.h"
#include "ui/LobbyCharacterManager.h"
#include "ui/UIAdsLoading.h"
#include "ui/UIBack.h"
#include "ui/UIBank.h"
#include "ui/UIChoosePerk.h"
#include "ui/UIConfirmGameBonusAds.h"
#include "ui/UIDailyBonus.h"
#include "ui/UIEquip.h"
#include "ui/UIEquipItem.h"
#include "ui/UIEquipUpgrade.h"
#include "ui/UIGDPR.h"
#include "ui/UIGame.h"
#include "ui/UIGameMenu.h"
#include "ui/UIGameRewardsArena.h"
#include "ui/UIGameWorlds.h"
#include "ui/UIGeneralOffer.h"
#include "ui/UIInputTutorial.h"
#include "ui/UILeaderboards.h"
#include "ui/UILevelProgressEffect.h"
#include "ui/UILevelUp.h"
#include "ui/UILifeForAds.h"
#include "ui/UILoader.h"
#include "ui/UILobby.h"
#include "ui/UIMiner.h"
#include "ui/UIMoneyButtons.h"
#include "ui/UINextArenaAlert.h"
#include "ui/UINoEnergy.h"
#include "ui/UINoMoney.h"
#include "ui/UINoMoneyHard.h"
#include "ui/UIOffer.h"
#include "ui/UIOpenCase.h"
#include "ui/UIPerkInfo.h"
#include "ui/UIPlayerLevel.h"
#include "ui/UIPopupConfirm.h"
#include "ui/UIPopupQuit.h"
#include "ui/UIQuests.h"
#include "ui/UIRateUs.h"
#include "ui/UIRewardPopup.h"
#include "ui/UISettings.h"
#include "ui/UISkinInfo.h"
#include "ui/UISkins.h"
#include "ui/UITrophyRoad.h"
#include "ui/LevelGiftsPanel.h"
#include "ui/RotaryPanel.h"
#include "ui/UIUnlockVip.h"
#include "ui/UIVip.h"

namespace Kelvane {
namespace {

// The main screens switched by every SetState, in the order they are switched.
enum TableScreen : uint16_t {
  // One bit per screen, so a row can combine several: the GameMenu row is 2 | 128 = 130. A new
  // screen needs a bit here and its own showOrHide line in SetState.
  kLoader = 1 << 0,
  kBattle = 1 << 1,
  kLobby = 1 << 2,
  kBank = 1 << 3,
  kLeaderboards = 1 << 4,
  kQuests = 1 << 5,
  kSettings = 1 << 6,
  kGameMenu = 1 << 7,
  kGameRewardsArena = 1 << 8,  // only after an arena match
  kSkins = 1 << 9,
  kGameWorlds = 1 << 10,
  kEquip = 1 << 11,
};

struct StateRow {
  uint16_t screens;     // shown; every other screen of the table is hidden
  // True closes the trophy road; false leaves it as it is and never opens it.
  bool closeTrophyRoad;
  bool moneyBar;
  // Drives the back button in SetState and is also the answer of showBack.
  bool back;
  bool character;
};

// One row per state, indexed by the state's number.
constexpr std::array<StateRow, 24> kStateTable{{
    /* Loading 0          */ {kLoader, false, false, false, false},
    /* Lobby 1            */ {kLobby, false, true, false, true},
    /* Game 2             */ {kBattle, false, false, false, false},
    /* BankSoft 3         */ {kBank, true, true, true, true},
    /* BankHard 4         */ {kBank, true, true, true, true},
    /* Leaderboards 5     */ {kLeaderboards, false, false, true, false},
    /* Player 6           */ {0, false, false, true, false},
    /* Quests 7           */ {kQuests, false, true, true, false},
    /* Settings 8         */ {kSettings, false, false, true, false},
    /* Disconnected 9     */ {0, false, false, false, false},
    /* ConnectingToGame 10*/ {0, false, false, true, false},
    /* GameRewards 11     */ {kGameRewardsArena, false, true, false, true},
    /* GameSettings 12    */ {kSettings, false, false, true, false},
    /* GameMenu 13        */ {kBattle | kGameMenu, false, false, false, false},
    /* BankFreeItems 14   */ {kBank, false, true, true, true},
    /* GameModes 15       */ {0, false, false, true, false},
    /* Weapons 16         */ {0, false, true, true, true},
    /* Skins 17           */ {kSkins, false, true, true, true},
    /* Info 18            */ {0, false, false, true, false},
    /* BossFightMenu 19   */ {0, false, false, true, false},
    /* GameWorlds 20      */ {kGameWorlds, false, true, true, false},
    /* Equip 21           */ {kEquip, false, true, true, true},
    /* BankEnergy 22      */ {kBank, false, true, true, true},
    /* Bank 23            */ {kBank, true, true, true, true},
}};

// Rows are found by position, so their order must follow the numbers of UIState. A number past the
// end, such as 24, falls back to the Disconnected row, which shows nothing; a negative one becomes
// a huge size_t and ends there too.
const StateRow& rowOf(UIState s) {
  auto i = static_cast<size_t>(s);
  return i < kStateTable.size() ? kStateTable[i] : kStateTable[static_cast<size_t>(UIState::Disconnected)];
}

// The call goes through UIBase because a screen that declares a Show with parameters may hide the
// plain one; virtual dispatch still runs the screen's override. Show is called even on an open
// screen, so an override such as the bank's runs again when one bank state follows another.
template <typename T>
void showOrHide(const ScreenRef<T>& screen, bool show) {
  if (!screen) return;
  UIBase* s = screen.get();
  if (show) s->Show();
  else s->Hide();
}

// A screen that was not found counts as closed.
template <typename T>
bool isOpen(const ScreenRef<T>& screen) {
  return screen && static_cast<const UIBase*>(screen.get())->Active();
}

}  // namespace

void UICore::InitReferences() {
  eng::GameObject::DontDestroyOnLoad(gameObject());
  // The type to search for is deduced from the entry itself; the name serves the log only. A
  // screen that is not found leaves its entry empty with a warning, and start-up goes on.
  auto fill = [this](auto& entry, const char* name) {
    using T = std::remove_pointer_t<decltype(entry.get())>;
    entry.ref_ = gameObject()->GetComponentInChildren<T>(true);
    if (!entry) eng::Log::Warning(std::string("UICore: there is no ") + name + " under the UI root");
  };
  fill(loader, "UILoader");
  fill(battle, "UIGame");
  fill(lobby, "UILobby");
  fill(bank, "UIBank");
  fill(leaderboards, "UILeaderboards");
  fill(quests, "UIQuests");
  fill(settings, "UISettings");
  fill(moneyButtons, "UIMoneyButtons");
  fill(back, "UIBack");
  fill(confirm, "UIPopupConfirm");
  fill(gameMenu, "UIGameMenu");
  fill(rewardPopup, "UIRewardPopup");
  fill(playerLevel, "UIPlayerLevel");
  fill(skins, "UISkins");
  fill(noMoney, "UINoMoney");
  fill(rateUs, "UIRateUs");
  fill(dailyBonus, "UIDailyBonus");
  fill(openCase, "UIOpenCase");
  fill(offer, "UIOffer");
  fill(quit, "UIPopupQuit");
  fill(gdpr, "UIGDPR");
  fill(loadingAds, "UIAdsLoading");
  fill(exp, "UILevelUp");
  fill(choosePerk, "UIChoosePerk");
  fill(inputTutorial, "UIInputTutorial");
  fill(levelProgressEffect, "UILevelProgressEffect");
  fill(noMoneyHard, "UINoMoneyHard");
  fill(gameWorlds, "UIGameWorlds");
  fill(gameRewardsArena, "UIGameRewardsArena");
  fill(lifeForAds, "UILifeForAds");
  fill(nextArenaAlert, "UINextArenaAlert");
  fill(confirmGameBonusAds, "UIConfirmGameBonusAds");
  fill(generalOffer, "UIGeneralOffer");
  fill(equip, "UIEquip");
  fill(equipItem, "UIEquipItem");
  fill(equipUpgrade, "UIEquipUpgrade");
  fill(perkInfo, "UIPerkInfo");
  fill(skinInfo, "UISkinInfo");
  fill(noEnergy, "UINoEnergy");
  fill(miner, "UIMiner");
  fill(trophyRoad, "UITrophyRoad");
  fill(vip, "UIVip");
  fill(unlockVip, "UIUnlockVip");
  // Looked up on the root object itself, not among its children. The qualified name is needed
  // because the member of the same name hides the class here.
  EquipTutorial.ref_ = GetComponent<Kelvane::EquipTutorial>();
  if (!EquipTutorial) eng::Log::Warning("UICore: there is no EquipTutorial on the UI root");
  // The player record shows the rewards it grants through the reward popup.
  EnergyManager::ShowNoEnergy = [] {
    // Core::UI is read on each call instead of capturing this, so a call made while there is no
    // UI, or no such popup, does nothing.
    if (Core::UI && Core::UI->noEnergy) Core::UI->noEnergy->Show();
  };
  PlayerData::ShowRewardPopup = [](const Reward& reward) {
    if (Core::UI && Core::UI->rewardPopup) Core::UI->rewardPopup->Show(reward);
  };
}

void UICore::InitUIs() {
  // Borrowed for this loop only: an Init may not destroy screens.
  std::vector<eng::Ref<UIBase>> screens;
  // Takes in every UIBase under the root, including screens without an entry above. The list is
  // complete before the first Init, so a screen created by an Init is not initialised in this
  // pass.
  for (UIBase* s : gameObject()->GetComponentsInChildren<UIBase>(true)) screens.emplace_back(s);
  for (auto& s : screens)
    if (s) s->Init();
}

void UICore::SetState(UIState newState) {
  // Stored before any screen is switched, because a Show may read it: the bank chooses the start
  // of its strip by the state. Setting the same state again is not skipped and applies the whole
  // row once more.
  state = newState;
  const StateRow& row = rowOf(newState);
  uint16_t shown = row.screens;
  // Outside the arena the rewards state keeps its money bar and lobby character but shows no main
  // screen: 256 & ~256 leaves 0.
  if (newState == UIState::GameRewards && GameCore::TargetGameMode != GameMode::Arena)
    shown = static_cast<uint16_t>(shown & ~kGameRewardsArena);

  // Screens switch one at a time in this order, so two can be open for a moment: going from the
  // bank to the lobby, the lobby opens before the bank closes. Code run by onShow or onHide must
  // not rely on the other screens being switched already.
  showOrHide(loader, shown & kLoader);
  showOrHide(battle, shown & kBattle);
  showOrHide(lobby, shown & kLobby);
  showOrHide(bank, shown & kBank);
  showOrHide(leaderboards, shown & kLeaderboards);
  showOrHide(quests, shown & kQuests);
  showOrHide(settings, shown & kSettings);
  showOrHide(gameMenu, shown & kGameMenu);
  showOrHide(gameRewardsArena, shown & kGameRewardsArena);
  showOrHide(skins, shown & kSkins);
  showOrHide(gameWorlds, shown & kGameWorlds);
  showOrHide(equip, shown & kEquip);
  if (row.closeTrophyRoad) showOrHide(trophyRoad, false);
  // The item popup and the forge may stay open over the equipment screen only.
  if (newState != UIState::Equip && isOpen(equipUpgrade)) showOrHide(equipUpgrade, false);
  // Hidden only if open, so the popup's own Hide does not run on each state change.
  if (newState != UIState::Equip && isOpen(equipItem)) showOrHide(equipItem, false);
  showOrHide(moneyButtons, row.moneyBar);
  // Tied to the lobby alone, so it has no column in the table.
  showOrHide(playerLevel, newState == UIState::Lobby);
  showOrHide(back, row.back);

  // (Lobby and Game are where memory no longer in use would be reclaimed; nothing here holds
  // any that a collection could free.)
  onStateChanged.Invoke(newState);
  // Uses the stored state, not newState: if a listener calls SetState, the inner call has already
  // finished, and this must follow the later state.
  updateLobbyCharacter();
}

// Tells what the table asks for, not what is on screen: the bank's chest tutorial hides the button
// while this stays true.
bool UICore::showBack() const { return rowOf(state).back; }

void UICore::updateLobbyCharacter() {
  LobbyCharacterManager::SetActiveLobbyCharacter(rowOf(state).character);
}

namespace {
// Closes at most one panel per press and returns true when the press is used up; false lets the
// caller show the quit popup.
bool closeLobbyPanel(UICore& core) {
  // The panels over the lobby close before the back key may ask to quit; a turning wheel stays
  // (its prize is paid) until it has shown its result.
  if (auto* wheel = core.gameObject()->GetComponentInChildren<RotaryPanel>(true); wheel && wheel->gameObject()->activeSelf()) {
    wheel->CloseRotaryPanel();
    // True even when the wheel stays, or the press would go on to the quit popup over a turning
    // wheel.
    return true;
  }
  // The wheel and this panel have no entry in the registry, so they are searched for on each press
  // and judged by their object being active.
  if (auto* gifts = core.gameObject()->GetComponentInChildren<LevelGiftsPanel>(true); gifts && gifts->gameObject()->activeSelf()) {
    gifts->LevelGiftsPanelClose();
    return true;
  }
  if (core.trophyRoad && core.trophyRoad->Active()) {
    core.trophyRoad->Hide();
    return true;
  }
  return false;
}
}  // namespace

void UICore::BackAction() {
  // The switch below uses these screens without further checks, so one missing screen turns the
  // back key off in every state. A screen newly used there belongs in this list.
  if (!settings || !bank || !quests || !leaderboards || !skins || !gameMenu || !quit || !equip || !equipUpgrade ||
      !offer || !gameWorlds)
    return;
  if (settings->Active()) {
    settings->Hide();
    return;
  }
  // A screen's own back action, else back to `fallback`.
  auto screenOrState = [this](UIBase* screen, UIState fallback) {
    // BackAction returning true means the screen used the press, by default while a chest is being
    // opened, and the state then stays.
    if (!screen->BackAction()) SetState(fallback);
  };
  switch (state) {
    case UIState::Lobby:
      // One layer per press: the offer, then the quit popup, then a lobby panel. Only with none of
      // them open does the press ask to quit, and the next press takes the question back.
      if (offer->Active()) offer->Hide();
      else if (quit->Active()) quit->Hide();
      else if (!closeLobbyPanel(*this)) quit->Show();
      break;
    case UIState::Game:
      // The menu opens here over the match without leaving the Game state, so a later
      // SetState(Game) hides it again. On a first launch the quit popup takes its place.
      if (gameMenu->Active()) gameMenu->Hide();
      else if (quit->Active()) quit->Hide();
      else if (Core::FirstLaunch) quit->Show();
      else gameMenu->Show();
      break;
    case UIState::BankSoft:
    case UIState::BankHard:
    case UIState::BankFreeItems:
    case UIState::BankEnergy:
    case UIState::Bank: screenOrState(bank.get(), UIState::Lobby); break;
    case UIState::Leaderboards: screenOrState(leaderboards.get(), UIState::Lobby); break;
    case UIState::Quests: screenOrState(quests.get(), UIState::Lobby); break;
    case UIState::Settings: screenOrState(settings.get(), UIState::Lobby); break;
    case UIState::Skins: screenOrState(skins.get(), UIState::Lobby); break;
    case UIState::GameWorlds: screenOrState(gameWorlds.get(), UIState::Lobby); break;
    case UIState::Equip:
      // The forge lies over the equipment screen and takes the press first; the next one goes to
      // the screen itself.
      if (equipUpgrade->Active()) equipUpgrade->Hide();
      else screenOrState(equip.get(), UIState::Lobby);
      break;
    case UIState::GameSettings: screenOrState(settings.get(), UIState::GameMenu); break;
    case UIState::ConnectingToGame:
      if (ForceDisconnect) ForceDisconnect();
      // Loading is set before the load starts, so that even a load that finishes at once ends in
      // Lobby and is not overwritten. The callback tests Core::UI because the UI may be gone by
      // then.
      SetState(UIState::Loading);
      Core::LoadLobbyScene([] {
        if (Core::UI) Core::UI->SetState(UIState::Lobby);
      });
      break;
    // These states ignore the key. They are listed without a default, so a compiler's switch
    // warning can point out a new state that has no case.
    case UIState::Loading:
    case UIState::Player:
    case UIState::Disconnected:
    case UIState::GameRewards:
    case UIState::GameMenu:
    case UIState::GameModes:
    case UIState::Weapons:
    case UIState::Info:
    case UIState::BossFightMenu: break;
  }
}

// The perk choice is absent on purpose of play: it leaves the match running, so the stick keeps
// working under it.
bool UICore::GameInputAvailable() const {
  return !isOpen(loadingAds) && !isOpen(confirmGameBonusAds) && !isOpen(gameMenu);
}

void UICore::HideQuit() { showOrHide(quit, false); }

void UICore::ShowRateUs() { showOrHide(rateUs, true); }

void UICore::Update() {
  // Each detected press runs BackAction once, which handles a single layer.
  if (eng::Input::GetKeyDown(eng::KeyCode::Escape)) BackAction();
}

}  // namespace Kelvane
