#pragma once
// Calls from the lobby's side features (offers, lucky wheel, level gifts, the mode menu and the
// other modes' result screens) into parts of the game that other screens own: the lobby's match
// start, the skin shop's free unlock, the skin and weapon info popups, the lobby hero, the
// match's player statistics and the leaderboard report. Each owner fills its hook; an empty
// hook does nothing (the free skin unlock falls back to the shop's own rule, see
// FreeSkinUnlock).
#include <functional>
#include <string>
#include <vector>

namespace Kelvane {

// One player's line of a finished match, as the result screens read it.
struct MatchPlayerResult {
  std::string name;
  int skinId = 1;
  bool isMine = false;  // the local player
  int kills = 0;
  int deaths = 0;
  int place = 0;          // BattleRoyale finishing place, from 1
  int level = 0;          // match level, from 0
  int takenBottles = 0;   // gems picked up
  float meters = 0;       // distance run
  float seconds = 0;      // time in the match
  int score = 0;
};

struct ScreenHooks {
  // UILobby.StartTheGame(isOnline, silent) and UILobby.StartTheGameSilent().
  static inline std::function<void(bool isOnline, bool silent)> StartTheGame;
  static inline std::function<void()> StartTheGameSilent;
  // UISkins.BuyData(skinId): the skin shop's free unlock.
  static inline std::function<void(int skinId)> BuyData;
  // UISkinInfo.Show(skinId) and UIEquipItem.ShowWeaponInfo(weaponId).
  static inline std::function<void(int skinId)> ShowSkinInfo;
  static inline std::function<void(int weaponId)> ShowWeaponInfo;
  // LobbyCharacterManager.Spawn(): the lobby hero back in the worn skin and weapon.
  static inline std::function<void()> RespawnLobbyHero;
  // GameCore.PlayersStats of the match that just ended.
  static inline std::function<std::vector<MatchPlayerResult>()> MatchPlayers;
  // LeaderboardsManager.UpdateBattleStatistics(kills, score).
  static inline std::function<void(int kills, int score)> UpdateBattleStatistics;
  // The store's purchase of a product id (there is no store in this build).
  static inline std::function<void(const std::string& productId)> PurchaseProduct;

  // The skin shop's free unlock through BuyData, or (while the shop has not filled it) the same
  // rule here: nothing when the player's level is below the skin's level lock or the skin is
  // owned, else the skin is unlocked ("skins_store") and chosen. True when the player owns the
  // skin afterwards and did not before.
  static bool FreeSkinUnlock(int skinId);
  // The players of the last match (empty while the match has not filled the hook).
  static std::vector<MatchPlayerResult> Players() { return MatchPlayers ? MatchPlayers() : std::vector<MatchPlayerResult>{}; }
};

}  // namespace Kelvane
