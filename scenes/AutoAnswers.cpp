// The autopilot's answers to the interface: the match's popups, and the lobby as a returning
// player lives in it between matches. Every answer is a tap through the real hit test, a second
// of game time after the popup or button was first seen ready (a popup above it blocks the
// tap, as it would a finger).
#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "core/Core.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/UiTestTools.h"
#include "profile/PlayerData.h"
#include "scenes/Scenes.h"
#include "ui/CloseButton.h"
#include "ui/EquipTutorial.h"
#include "ui/FreeCurrencyButtons.h"
#include "ui/InventoryItemUI.h"
#include "ui/LevelGiftsPanel.h"
#include "ui/RotaryPanel.h"
#include "platform/prefs/PlayerPrefs.h"
#include "ui/TrophyRoadParts.h"
#include "ui/UIBack.h"
#include "ui/UIBank.h"
#include "ui/UIBankParts.h"
#include "ui/UIChoosePerk.h"
#include "ui/UICore.h"
#include "ui/UIDailyBonus.h"
#include "ui/UIEquip.h"
#include "ui/UIEquipItem.h"
#include "ui/UIGameRewardsArena.h"
#include "ui/UIGameWorlds.h"
#include "ui/UILevelUp.h"
#include "ui/UILifeForAds.h"
#include "ui/UILobby.h"
#include "ui/UIMoneyButtons.h"
#include "ui/UINoEnergy.h"
#include "ui/UIOpenCase.h"
#include "ui/UIPopupConfirm.h"
#include "ui/UIRateUs.h"
#include "ui/UIRewardPopup.h"
#include "ui/UITrophyRoad.h"

namespace Kelvane {
namespace {

// A popup the autopilot answers: once `ready` has held for a second of game time, it clicks the
// button through the real hit test.
struct DelayedClick {
  static constexpr double kDelay = 1.0;  // seconds of game time
  double readySince = -1;              // game time at which the popup was first seen ready

  bool Step(bool ready, eng::Button* button, const std::string& what) {
    if (!ready || !button) {
      readySince = -1;
      return false;
    }
    const double now = eng::Time::timeAsDouble();
    if (readySince < 0) readySince = now;
    if (now - readySince < kDelay || !eng::uitest::Click(button->gameObject())) return false;
    readySince = -1;
    eng::Log::Info("Autopilot: " + what);
    return true;
  }
};

template <typename T>
bool isOpen(const ScreenRef<T>& screen) {
  return screen && static_cast<const UIBase*>(screen.get())->Active();
}

bool shown(const eng::GameObject* go) { return go && go->activeInHierarchy(); }
bool shown(const eng::Ref<eng::GameObject>& go) { return shown(go.get()); }

// ---- the equipment ----------------------------------------------------------------------------

// How good an item is: its quality first, then its level.
int itemScore(const PlayerEquipmentItem& item) { return static_cast<int>(item.GetQuality()) * 1000 + item.GetLevel(); }

// The worn item an unworn `item` would replace: its slot's item, for a ring the weaker ring.
// -1 for an empty slot.
int wornScore(const PlayerEquipment& eq, const PlayerEquipmentItem& item) {
  auto score = [&eq](int instanceId) {
    const std::optional<PlayerEquipmentItem> worn = instanceId ? eq.GetItem(instanceId) : std::nullopt;
    return worn ? itemScore(*worn) : -1;
  };
  switch (item.t) {
    case PlayerEquipmentItemType::w:
      return score(eq.wep);
    case PlayerEquipmentItemType::a:
      return score(eq.arm);
    case PlayerEquipmentItemType::r:
      return std::min(score(eq.r1), score(eq.r2));
  }
  return -1;
}

// The first unworn item in the inventory that beats what its slot holds.
std::optional<PlayerEquipmentItem> betterItem() {
  const std::optional<PlayerEquipment>& eq = Core::Player.Equipment;
  if (!eq) return std::nullopt;
  for (int k = 0; k < eq->Count(); ++k) {
    const std::optional<PlayerEquipmentItem> item = eq->GetItemByIndex(k);
    if (item && !eq->IsEquipped(item->i) && itemScore(*item) > wornScore(*eq, *item)) return item;
  }
  return std::nullopt;
}

// The same item, by what it is (the equipment screen may renumber the instance ids).
bool sameItem(const std::optional<PlayerEquipmentItem>& a, const std::optional<PlayerEquipmentItem>& b) {
  return a && b && a->t == b->t && a->c == b->c && a->p == b->p;
}

int64_t keys(MoneyType type) { return Core::Player.GetMoney(type); }
bool holdsKeys() { return keys(MoneyType::Key1) > 0 || keys(MoneyType::Key2) > 0; }

// ---- the lobby --------------------------------------------------------------------------------

// What one stay in the lobby (from one match to the next) has done already: each errand is
// tried once per stay, so one that cannot be completed never holds up the next match.
struct LobbyStay {
  bool trophy = false, daily = false, dailyCollect = false, chest = false, equip = false, energy = false,
       wheel = false;
};

struct LobbyPilot {
  DelayedClick perk, revive, rewards;  // the match's popups
  std::map<std::string, DelayedClick> clicks;
  LobbyStay stay;
  UIState lastState = UIState::Loading;
  bool wantEnergy = false;      // the last start failed for want of energy
  double waitUntil = -1;        // no new start before this game time (energy refilling)
  double stateSince = 0;        // game time at which the present state began

  // Steps the named answer (`slot` tells apart the buttons of one list); true when it clicked.
  bool Try(const std::string& what, bool ready, eng::Button* button, size_t slot = 0) {
    ready = ready && button && eng::uitest::CanClick(button->gameObject());
    return clicks[what + "#" + std::to_string(slot)].Step(ready, button, what);
  }
};

LobbyPilot& pilot() {
  static LobbyPilot p;
  return p;
}

constexpr double kNoEnergyWait = 60;  // seconds of game time before a start is tried again
constexpr double kStuckAfter = 15;    // seconds in a screen without a tap before going back
constexpr double kLookForItem = 5;    // seconds the equipment screen is searched for a better item

bool answerPopups(UICore& ui, LobbyPilot& p) {
  if (isOpen(ui.rewardPopup) && p.Try("took the reward", true, ui.rewardPopup->okBtn.get())) return true;
  if (isOpen(ui.exp) && p.Try("closed the level-up", true, ui.exp->okButton.get())) return true;
  if (isOpen(ui.openCase)) {
    UIOpenCase& chest = *ui.openCase;
    if (p.Try("opened the chest", !chest.opened, chest.openBtn.get())) return true;
    if (p.Try("took the chest's item", chest.opened, chest.okBtn.get())) return true;
  }
  if (isOpen(ui.dailyBonus)) {
    UIDailyBonus& daily = *ui.dailyBonus;
    // One tap on today's reward (its claim waits for the network date), then close.
    for (size_t i = 0; i < daily.collectBtns.size(); ++i)
      if (p.Try("collected the daily bonus", !p.stay.dailyCollect, daily.collectBtns[i].get(), i)) {
        p.stay.dailyCollect = true;
        return true;
      }
    if (p.Try("closed the daily bonus", true, daily.closeBtn.get())) return true;
  }
  if (LevelGiftsPanel* gifts = eng::GameObject::FindObjectOfType<LevelGiftsPanel>()) {
    if (p.Try("claimed a level gift", gifts->CanClaim(), gifts->skinInfoBtn.get())) return true;
    if (p.Try("closed the level gifts", true, gifts->closeBtn.get())) return true;
  }
  if (RotaryPanel* wheel = eng::GameObject::FindObjectOfType<RotaryPanel>()) {
    // The free spin only (later ones are for ads), then the prize, then close.
    const bool free = eng::PlayerPrefs::GetInt(RotaryPanel::kFirstRotaryKey, 0) == 0;
    if (p.Try("spun the wheel", free && !wheel->isRoation, wheel->spinBtn.get())) return true;
    if (p.Try("took the wheel's prize", shown(wheel->ResultUI), wheel->resultBtn.get())) return true;
    if (p.Try("closed the wheel", !wheel->isRoation && !shown(wheel->ResultUI), wheel->closeBtn.get())) return true;
    if (wheel->isRoation) return false;
  }
  if (isOpen(ui.trophyRoad)) {
    size_t slot = 0;
    for (TrophyRoadWorld* world : ui.trophyRoad->gameObject()->GetComponentsInChildren<TrophyRoadWorld>())
      for (size_t i = 0; i < world->free.lights.size() && i < world->free.buttons.size(); ++i, ++slot)
        if (p.Try("took a trophy-road reward", shown(world->free.lights[i]), world->free.buttons[i].get(), slot))
          return true;
    if (p.Try("left the trophy road", true, ui.trophyRoad->backBtn.get())) return true;
  }
  if (isOpen(ui.equipItem)) {
    UIEquipItem& item = *ui.equipItem;
    const bool wanted = sameItem(item.targetItem, betterItem());
    const bool tutorial = ui.EquipTutorial && ui.EquipTutorial->IsActive;
    if (p.Try("equipped a better item", wanted || tutorial, item.equipBtn.get())) return true;
    if (p.Try("closed the item", true, item.closeBtn.get())) return true;
  }
  if (isOpen(ui.noEnergy)) {
    p.wantEnergy = true;
    p.waitUntil = eng::Time::timeAsDouble() + kNoEnergyWait;
  }
  if (isOpen(ui.rateUs) && p.Try("closed the rating popup", true, ui.rateUs->closeBtn.get())) return true;
  if (isOpen(ui.confirm) && p.Try("said no", true, ui.confirm->btnNo.get())) return true;
  // Every other popup (offers, VIP, no money, no energy, ...): its close button.
  for (CloseButton* close : ui.gameObject()->GetComponentsInChildren<CloseButton>()) {
    eng::Button* b = close->gameObject()->GetComponent<eng::Button>();
    const UIBase* popup = close->gameObject()->GetComponentInParent<UIBase>();
    if (p.Try("closed " + (popup ? popup->gameObject()->name() : std::string("a popup")), true, b)) return true;
  }
  return false;
}

bool goBack(UICore& ui, LobbyPilot& p, const char* what) {
  return ui.back && p.Try(what, true, ui.back->btnBack.get());
}

bool answerShop(UICore& ui, LobbyPilot& p) {
  std::vector<ShopChestItem*> chests = ui.bank->gameObject()->GetComponentsInChildren<ShopChestItem>();
  const bool tutorial = shown(ui.bank->chestHandTutorial);
  for (size_t i = 0; i < chests.size(); ++i) {
    const ShopChestItem& chest = *chests[i];
    if (p.Try("opened a chest with a key", (tutorial && chest.keyType == MoneyType::Key1) || keys(chest.keyType) > 0,
              chest.btn.get(), i)) {
      p.stay.chest = true;
      return true;
    }
  }
  if (p.wantEnergy)
    for (FreeEnergyButton* free : ui.bank->gameObject()->GetComponentsInChildren<FreeEnergyButton>())
      if (p.Try("took the free energy", true, free->btn.get())) {
        p.wantEnergy = false;
        p.waitUntil = -1;
        return true;
      }
  if (tutorial || (holdsKeys() && !p.stay.chest)) return false;
  // The strip glides to the free energy after the shop opens.
  if (p.wantEnergy && eng::Time::timeAsDouble() - p.stateSince < kLookForItem) return false;
  return goBack(ui, p, "left the shop");
}

bool answerEquipment(UICore& ui, LobbyPilot& p) {
  UIEquip& equip = *ui.equip;
  const std::optional<PlayerEquipmentItem> better = betterItem();
  for (size_t i = 0; i < equip.allCells.size(); ++i) {
    const InventoryItemUI* cell = equip.allCells[i].get();
    if (!cell || !cell->targetItem) continue;
    const bool hand = shown(cell->tutorialHand);
    const bool chosen = sameItem(cell->targetItem, better) && !cell->targetItem->IsItemEquiped();
    if (p.Try("looked at an item", hand || chosen, cell->btn.get(), i)) return true;
  }
  // The grid may still be filling: a few seconds for the better item to show.
  if (better && eng::Time::timeAsDouble() - p.stateSince < kLookForItem) return false;
  return goBack(ui, p, "left the equipment");
}

bool answerWorlds(UICore& ui, LobbyPilot& p) {
  if (eng::Time::timeAsDouble() < p.waitUntil) return goBack(ui, p, "left the worlds to wait for energy");
  // The latest world the player may play.
  std::vector<WorldListItemUI*> cards = ui.gameWorlds->ShownCards();
  for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
    WorldListItemUI* card = *it;
    if (card->IsLocked() || card->IsComplete()) continue;
    return p.Try("chose world " + std::to_string(card->worldId), !WorldListItemUI::started, card->btn.get());
  }
  return goBack(ui, p, "left the worlds");
}

// The lobby's lucky-wheel button.
eng::Button* wheelButton(const UILobby& lobby) {
  const eng::Transform* t = lobby.transform()->Find("BtnWheel");
  return t ? t->gameObject()->GetComponent<eng::Button>() : nullptr;
}

bool answerLobby(UICore& ui, LobbyPilot& p) {
  UILobby& lobby = *ui.lobby;
  // The equip tutorial's hands lead first.
  if (p.Try("followed the hand to the shop", shown(lobby.shopTutorialHand), lobby.btnShop.get())) return true;
  if (p.Try("followed the hand to the equipment", shown(lobby.equipTutorialHand), lobby.equipBtn.get())) return true;
  if (ui.EquipTutorial && ui.EquipTutorial->IsActive) return false;
  // Errands, once per stay: free rewards, chests, a better item, energy.
  if (p.Try("opened the trophy road", !p.stay.trophy && shown(lobby.trophyAttention), lobby.btnTrophy.get())) {
    p.stay.trophy = true;
    return true;
  }
  if (p.Try("opened the daily bonus", !p.stay.daily && shown(lobby.dailyAttention), lobby.dailyReward.get())) {
    p.stay.daily = true;
    return true;
  }
  // The free coins and gems along the bottom (each waits its own time between pickups).
  if (lobby.freeMoneyAds) {
    std::vector<FreeMoneyButton*> free = lobby.freeMoneyAds->GetComponentsInChildren<FreeMoneyButton>();
    for (size_t i = 0; i < free.size(); ++i)
      if (p.Try("took free money", free[i]->isActive(), free[i]->btn.get(), i)) return true;
  }
  const bool freeSpin = eng::PlayerPrefs::GetInt(RotaryPanel::kFirstRotaryKey, 0) == 0;
  if (p.Try("opened the lucky wheel", !p.stay.wheel && freeSpin, wheelButton(lobby))) {
    p.stay.wheel = true;
    return true;
  }
  if (p.Try("went to the shop for chests", !p.stay.chest && holdsKeys(), lobby.btnShop.get())) return true;
  if (p.Try("went to the equipment", !p.stay.equip && betterItem().has_value(), lobby.equipBtn.get())) {
    p.stay.equip = true;
    return true;
  }
  UIMoneyButtons* money = ui.moneyButtons.get();
  if (p.Try("went for free energy", p.wantEnergy && !p.stay.energy, money ? money->btnEnergy.get() : nullptr)) {
    p.stay.energy = true;
    return true;
  }
  if (eng::Time::timeAsDouble() < p.waitUntil) return false;
  return p.Try("pressed Play", !lobby.startPending(), lobby.btnPlay.get());
}

}  // namespace

bool AutoAnswerMatchPopups() {
  UICore* ui = Core::UI.get();
  if (!ui) return false;
  // One delay per popup, so that each is "read" for a moment as a person would.
  LobbyPilot& p = pilot();
  UIChoosePerk* choose = ui->choosePerk.get();
  if (p.perk.Step(choose && choose->isShowing && choose->isGenerated,
                choose ? choose->perkButtons[0].get() : nullptr, "picked the first perk card"))
    return true;
  // A death: the unattended player gives up (the match ends as a death) ...
  UILifeForAds* life = ui->lifeForAds.get();
  if (p.revive.Step(life && life->Active() && !life->hidden, life ? life->closeBtn.get() : nullptr,
                  "gave up the revive offer"))
    return true;
  // ... and goes home from the arena's reward screen, collecting the plain reward (after the
  // last arena of a world, on to the new world).
  UIGameRewardsArena* arena = ui->gameRewardsArena.get();
  const bool ready = arena && arena->Active();
  const bool newWorld = ready && !shown(arena->btnHome->gameObject()) && arena->btnNewWorldUnlocked;
  return p.rewards.Step(ready, ready ? (newWorld ? arena->btnNewWorldUnlocked : arena->btnHome).get() : nullptr,
                        newWorld ? "went on to the new world" : "went home from the reward screen");
}

void ResetAutoAnswers() { pilot() = LobbyPilot(); }

bool AutoAnswerLobby() {
  UICore* ui = Core::UI.get();
  if (!ui) return false;
  LobbyPilot& p = pilot();
  const double now = eng::Time::timeAsDouble();
  if (ui->state != p.lastState) {
    if (ui->state == UIState::Game) p.stay = {};
    p.lastState = ui->state;
    p.stateSince = now;
  }
  switch (ui->state) {
    case UIState::Loading:
    case UIState::Game:
    case UIState::GameMenu:
    case UIState::GameRewards:
    case UIState::ConnectingToGame:
    case UIState::Disconnected:
      return false;
    default:
      break;
  }
  bool acted = answerPopups(*ui, p);
  if (!acted) {
    switch (ui->state) {
      case UIState::Lobby:
        acted = ui->lobby && answerLobby(*ui, p);
        break;
      case UIState::GameWorlds:
        acted = ui->gameWorlds && answerWorlds(*ui, p);
        break;
      case UIState::Equip:
        acted = ui->equip && answerEquipment(*ui, p);
        break;
      case UIState::BankSoft:
      case UIState::BankHard:
      case UIState::BankFreeItems:
      case UIState::BankEnergy:
      case UIState::Bank:
        acted = ui->bank && answerShop(*ui, p);
        break;
      default:
        acted = goBack(*ui, p, "went back");
        break;
    }
  }
  // A screen where nothing could be done for a while: back towards the lobby.
  if (!acted && ui->state != UIState::Lobby && now - p.stateSince > kStuckAfter && goBack(*ui, p, "gave up and went back"))
    acted = true;
  if (acted) p.stateSince = now;
  return acted;
}

}  // namespace Kelvane
