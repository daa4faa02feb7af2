/*
 * Starts matches by writing the chosen mode to GameCore::TargetGameMode and then calling the
 * lobby, in that order, because the mode is not among the arguments of StartTheGame. The IO,
 * battle-royale and boss-fight buttons share `started`: the first press sets it, later presses are
 * ignored, and Show clears it. The online choice lives in the preferences and is read again at
 * each start, so the toggle and its labels only mirror it.
 */
#include "ui/UIGameModes.h"

#include "core/Core.h"
#include "core/Localization.h"
#include "data/GameData.h"
#include "match/GameCore.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"
#include "ui/UICore.h"
#include "ui/UILobby.h"

namespace Kelvane {
namespace {
void startTheGame(bool online) {
  if (Core::UI && Core::UI->lobby) Core::UI->lobby->StartTheGame(online, false);
}
void setState(UIState s) {
  if (Core::UI) Core::UI->SetState(s);
}
}  // namespace

// A missing key reads as 0, so play is offline until the toggle is first switched on.
bool UIGameModes::isOnline() { return eng::PlayerPrefs::GetInt(kOnlineKey, 0) == 1; }

void UIGameModes::SetOnline(bool online) { eng::PlayerPrefs::SetInt(kOnlineKey, online ? 1 : 0); }

void UIGameModes::Awake() {
  UIBase::Awake();
  if (onlineToggle) {
    onlineToggle->onValueChanged.Add(this, &UIGameModes::onOnlineValueChanged);
    // Set without notifying, as the handler would only write the value just read back to the
    // preferences.
    onlineToggle->SetIsOnWithoutNotify(isOnline());
  }
  applyLook(isOnline());
  if (btnIO) btnIO->onClick.Add([this] { startMode(GameMode::IO); }, this);
  if (btnBattleRoyale) btnBattleRoyale->onClick.Add([this] { startMode(GameMode::BattleRoyale); }, this);
  if (btnBossFight)
    btnBossFight->onClick.Add([this] {
      if (started) return;
      started = true;
      setState(UIState::BossFightMenu);
    }, this);
  // Leaves `started` alone, since it only opens a list.
  if (btnCampaign) btnCampaign->onClick.Add([] { setState(UIState::GameWorlds); }, this);
}

void UIGameModes::applyLook(bool value) {
  if (offlineField) offlineField->color = value ? toggleOffColor : toggleOnColor;
  if (onlineField) onlineField->color = value ? toggleOnColor : toggleOffColor;
  if (onlineOnToggle) onlineOnToggle->SetActive(value);
}

void UIGameModes::onOnlineValueChanged(bool value) {
  applyLook(value);
  SetOnline(value);
}

void UIGameModes::Show() {
  UIBase::Show();
  if (onlineToggle) onlineToggle->SetIsOnWithoutNotify(isOnline());
  applyLook(isOnline());
  started = false;
  // Levels count from 0: an unlock value of 4 locks players at lv 3 and below, and the label shows
  // 5.
  int unlock = Core::GameData ? Core::GameData->Gameplay.battleRoyaleModeUnlockLevel : 0;
  bool locked = Core::Player.NewBalance().lv < unlock;
  if (btnBattleRoyale) btnBattleRoyale->SetInteractable(!locked);
  if (battleRoyaleLockObject) battleRoyaleLockObject->SetActive(locked);
  if (battleRoyaleLockField)
    battleRoyaleLockField->SetText(Localization::Get("game_result_level") + " " + std::to_string(unlock + 1));
}

void UIGameModes::startMode(GameMode mode) {
  if (started) return;
  started = true;
  GameCore::TargetGameMode = mode;
  startTheGame(isOnline());
}

void UIBossFightMenu::Init() {
  UIBase::Init();
  if (btnPlay)
    btnPlay->onClick.Add([] {
      GameCore::TargetGameMode = GameMode::BossFight;
      startTheGame(false);
    }, this);
}

}  // namespace Kelvane
