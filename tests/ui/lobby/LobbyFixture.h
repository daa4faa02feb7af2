#pragma once
// The whole game booted to the lobby with the real widget tree, plus what the lobby and reward
// tests share: a finished arena match's results written into the match context as the match
// leaves them, the reward screen opened as the mode's end path opens it, and the money and
// level of the player record.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../UiRootFixture.h"
#include "core/Localization.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "profile/PlayerData.h"
#include "ui/UICore.h"
#include "ui/UIGameRewardsArena.h"
#include "ui/UILevelUp.h"
#include "ui/UILobby.h"
#include "ui/UIMoneyButtons.h"
#include "ui/UIPlayerLevel.h"
#include "ui/UIRewardPopup.h"
#include "core/AudioManager.h"
#include "ui/EquipTutorial.h"

namespace uitests {

struct FinishedMatch {
  float gameTime = 95;
  int kills = 4;
  int level = 3;
  int bottles = 6;
  float meters = 120.5f;
  bool worldWin = false;
  int worldUnlocked = 0;
  int arenaId = 102;
};

class LobbyFixture : public UiRootFixture {
 protected:
  void TearDown() override {
    Kelvane::GameCore::MinePlayerStats = nullptr;
    Kelvane::GameCore::CurrentArenaData.reset();
    Kelvane::GameModeArena::WorldWin = false;
    Kelvane::GameModeArena::WorldUnlocked = 0;
    Kelvane::UILevelUp::isLevel = false;
    UiRootFixture::TearDown();
  }

  // The match context as an Arena match leaves it for the reward screen.
  std::shared_ptr<Kelvane::CharacterStats> FinishMatch(const FinishedMatch& m = {}) {
    using namespace Kelvane;
    auto stats = std::make_shared<CharacterStats>();
    stats->IsMine = true;
    stats->GameTime = m.gameTime;
    stats->Kills = m.kills;
    stats->Level = m.level;
    stats->TakenBottles = m.bottles;
    stats->MetersRun = m.meters;
    GameCore::MinePlayerStats = stats;
    GameCore::PlayersStats = {{1, stats}};
    GameCore::TargetGameMode = GameMode::Arena;
    const ArenaData* arena = nullptr;
    for (const WorldData& w : Core::GameData->Worlds.leagues.front().worlds)
      for (const ArenaData& a : w.arenas)
        if (a.id == m.arenaId) arena = &a;
    if (arena) GameCore::CurrentArenaData = *arena;
    GameModeArena::WorldWin = m.worldWin;
    GameModeArena::WorldUnlocked = m.worldUnlocked;
    return stats;
  }

  // Opens the reward screen as the end of an arena match does (the lobby first, then rewards).
  void OpenRewards() {
    ui->SetState(Kelvane::UIState::Lobby);
    ui->SetState(Kelvane::UIState::GameRewards);
    Settle();
  }

  // A returning player at `level` with `exp` experience and no money.
  void SetPlayer(int level, int exp) {
    auto& b = Kelvane::Core::Player.NewBalance();
    b.lv = level;
    b.e = exp;
    Kelvane::Core::Player.CallOnChanged(Kelvane::PlayerDataField::Balance);
  }

  // Rewarded-ad requests are kept here instead of going to the publisher bridge; calling a kept
  // action is the ad paying out.
  void CaptureAds() {
    Kelvane::UIAdsLoading::ShowReward = [this](const std::string& position, Kelvane::UIAdsLoading::Action pay) {
      adPositions.push_back(position);
      adActions.push_back(std::move(pay));
    };
  }
  std::vector<std::string> adPositions;
  std::vector<Kelvane::UIAdsLoading::Action> adActions;

  // The interface sounds started since `from` (clip names, oldest first).
  static std::vector<std::string> UiSoundsSince(int from) {
    std::vector<std::string> clips;
    for (int i = from; i < Kelvane::Core::Audio->lastUiSource; ++i) {
      eng::AudioSource* s = Kelvane::Core::Audio->uiSource(i % Kelvane::AudioManager::kUiSources);
      clips.push_back(s && s->clip() ? s->clip()->name : "");
    }
    return clips;
  }

  int64_t Soft() { return Kelvane::Core::Player.NewBalance().SoftMoney(); }
  int64_t Key(Kelvane::MoneyType t) { return Kelvane::Core::Player.GetMoney(t); }
  Kelvane::UIGameRewardsArena* Rewards() { return ui->gameRewardsArena.get(); }
  Kelvane::UILevelUp* LevelUp() { return ui->exp.get(); }
  Kelvane::UILobby* Lobby() { return ui->lobby.get(); }

  static constexpr const char* kRewards = "UIGameRewardsArena/Panel/";
  static constexpr const char* kLevelUp = "UILevelUp/Panel/";
  static constexpr const char* kLobby = "UILobby/";
};

}  // namespace uitests
