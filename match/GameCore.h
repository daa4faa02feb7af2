#pragma once
// The match context.
//
// A match is one scene that Core loads (Core::StartGame / LoadGameScene). Its "GameCore" object
// carries GameStates, BotsManager, BonusesSpawner and GameCore (attached by the arena scenes'
// match set-up, scenes/match/MatchSetUp.cpp). When GameCore wakes it checks that the scene has
// what a match needs (spawn and way points with points, the object tagged "ForwardDirection";
// in Arena and BattleRoyale also the ring, and in Arena the teleport point and a current
// arena): a scene without them is reported and the game goes back to the lobby. Otherwise it publishes the context below, adds HealthsItemsManager,
// ArenaManager and the mode component of TargetGameMode to its object, and the mode's creation
// step runs. Core then calls PUNConnection::JoinRoom, which instantiates the player template and
// makes it `Me`; 0.5 s after the first frame GameStates goes None -> Waiting (local spawn, bots
// created) -> Game, and the Arena and BattleRoyale modes poll their end rule every 0.5 s.
//
// GameCore's fields are static: they outlive the scene, so the lobby's reward screen reads the
// last match and a world's run (WorldProgress, WorldStats) is carried from one arena scene to the
// next. Engine objects are held as Refs (null once the scene is gone); statistics and progress
// records are shared plain records.
//
// How characters plug in (match/Character.h): a character is one component on the player and
// bot templates (GameSettings.Prefabs.PlayerPrefab / BotPrefab; a bot carries a BotController).
// The match calls on it only through these members:
//   - set-up when the object is created: viewID (unique), playerName, charConfigs,
//     perksProgress, then GameCore::AddPlayer(this);
//   - SpawnRandom(firstSpawn): GameStates for `Me`, BotsManager for bots; it calls
//     GameCore::GameMode->AddSpawnedPlayer() and takes WorldProgress/WorldStats on the first
//     spawn of a later arena;
//   - isDead() (health 0), isBot(), isCharOnIsland, Kills, SkinId(), WeaponId(), SetVictory(bool);
//   - the events onKill(killer, victim), raised on the victim, and onDead(character);
//   - the statistic setters below (AddMeters, AddDamage, AddHit, AddTime, SetLevel, AddKills,
//     AddBottle, SetBattleRoyalePlace) by viewID, and PUNConnection::GameEnded.
// Bots come from BotsManager::SpawnBot (match/BotsManager.h), gems and health items from
// BonusesSpawner and HealthsItemsManager (match/MatchPieces.h), the screens through MatchUI
// (match/MatchUI.h).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/WorldsData.h"
#include "match/GameMode.h"
#include "platform/engine/Engine.h"

namespace Kelvane {

class Character;
class PerksProgress;
class GameStates;
class GameModeBase;
class BotsManager;
class BonusesSpawner;
class HealthsItemsManager;
class BloodEffect;
class SpawnPoints;
class WayPoints;
class ArenaManager;

// One character's statistics of a match, keyed by its viewID in GameCore::PlayersStats.
struct CharacterStats {
  float GameTime = 0;  // seconds played (one per second tick)
  std::string PlayerName;
  int SkinId = 0;
  int Kills = 0, Deaths = 0, Hits = 0;
  int64_t Damage = 0;  // dealt to other characters
  int Level = 0;       // match level
  bool IsMine = false;
  float TimeOfLastKill = 0;  // game clock, seconds
  int TakenBottles = 0;      // gems collected
  int TakenHealthItems = 0;  // health items picked up
  float MetersRun = 0;       // on the ground plane
  int BattleRoyalePlace = 0;

  int Score() const { return (Kills + Level) * 100 + (Hits + TakenBottles) * 10; }
  // The run carried to the next arena: time and kills add up, the level is taken over.
  void CopyFrom(const CharacterStats& other) {
    GameTime += other.GameTime;
    Kills += other.Kills;
    Level = other.Level;
  }
  // Zeroes everything but the name, the skin and IsMine.
  void Reset() {
    CharacterStats fresh;
    fresh.PlayerName = PlayerName;
    fresh.SkinId = SkinId;
    fresh.IsMine = IsMine;
    *this = fresh;
  }
};

class GameCore : public eng::Behaviour {
 public:
  // ---- the match context (static: it outlives the scene) ----
  // Mode of the match being started or played; set before the scene load.
  static inline Kelvane::GameMode TargetGameMode = Kelvane::GameMode::IO;
  // The arena of an Arena match: a copy, so it stays valid when the static data are rebuilt.
  static inline std::optional<ArenaData> CurrentArenaData;
  // The run carried to the next arena (the local player's progress and statistics at the end of
  // a won arena), or none.
  static inline std::shared_ptr<PerksProgress> WorldProgress;
  static inline std::shared_ptr<CharacterStats> WorldStats;
  static inline int CurrentLeagueId = 0;
  static inline bool TutorialGame = false;
  static inline eng::Ref<GameCore> Instance;
  // Raised when Me is set.
  static inline eng::Event<> onMeUpdated;
  static inline eng::Ref<Character> Me;
  static inline eng::Ref<SpawnPoints> Spawns;
  static inline eng::Ref<WayPoints> Waypoints;
  static inline eng::Ref<GameStates> States;
  static inline eng::Ref<BotsManager> Bots;
  static inline eng::Ref<BonusesSpawner> Bonuses;
  static inline eng::Ref<BloodEffect> Blood;
  static inline eng::Ref<HealthsItemsManager> Healths;
  static inline eng::Ref<Kelvane::ArenaManager> ArenaManager;
  // Every character of the match in creation order (entries read null once destroyed).
  static inline std::vector<eng::Ref<Character>> PlayersInRoom;
  static inline std::map<int, std::shared_ptr<CharacterStats>> PlayersStats;
  static inline std::shared_ptr<CharacterStats> MinePlayerStats;
  // The mode component of the current match.
  static inline eng::Ref<GameModeBase> GameMode;
  static inline bool respawnAdsRequested = false;
  static inline bool respawnInAppRequested = false;

  // UTC ticks of the last application pause.
  int64_t pauseStartTime = 0;

  // True while the match scene's GameCore exists (a destroyed match object counts as absent).
  static bool IsHere() { return static_cast<bool>(Instance); }

  static void SetMe(Character* me);
  // Registers a character (its own set-up calls this): statistics entry, kill hook.
  static void AddPlayer(Character* player);
  // The first live character with that viewID, or null.
  static Character* GetPlayer(int viewId);

  // Statistic setters by viewID; an id without an entry is ignored.
  static void AddMeters(int viewId, float meters);
  static void AddDamage(int viewId, int64_t damage);
  static void AddBottle(int viewId, int bottles);
  static void SetLevel(int viewId, int level);
  static void AddKills(int viewId, int kills);  // assigns the total
  static void AddHit(int viewId);
  static void AddTime(int viewId, float time);
  static void SetBattleRoyalePlace(int viewId, int place);
  // The statistics entry of a viewID, or null.
  static CharacterStats* StatsOf(int viewId);

  // The kill hook on every registered character's onKill (raised on the victim).
  static void onKill(Character* killer, Character* victim);

  // The league of the player record, for the campaign lookups of the match.
  static int League();
  // The world data of an Arena match (from ArenaManager), or null.
  static const WorldData* MatchWorld();

  // The problems that keep the loaded scene from being played in `mode` (empty when it can be).
  static std::vector<std::string> MissingForMatch(Kelvane::GameMode mode);

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  // The handle of a scene GameCore refused (the lobby is on its way).
  static inline int refusedScene_ = 0;
  friend class PUNConnection;
};

// The arena and world of the match.
class ArenaManager : public eng::Behaviour {
 public:
  std::optional<ArenaData> arenaData;
  // Only in Arena mode; without it the match gives no match experience.
  std::optional<WorldData> worldData;
  bool finished = false;  // the local player reached the arena's target kills

  void Init();
  void Update() override;
};

}  // namespace Kelvane
