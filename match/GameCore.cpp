/*
 * Keeps the static record of a running match and sets it up when the match scene wakes. Awake
 * first checks the scene, then publishes the context, and adds the mode component last because its
 * creation step already reads that context. Characters then register through AddPlayer, which
 * creates a statistics entry under their viewID and hooks their onKill, so later statistic calls
 * and kills find the entry by that id. ArenaManager holds copies of the arena and world data and
 * watches the local player's kills against the arena's target.
 */
#include "match/GameCore.h"

#include "core/Core.h"
#include "data/GameData.h"
#include "match/BattleRoyaleRing.h"
#include "match/BloodEffect.h"
#include "match/BotsManager.h"
#include "match/Character.h"
#include "match/GameModes.h"
#include "match/GameStates.h"
#include "match/MatchPieces.h"
#include "match/MatchUI.h"
#include "platform/engine/Time.h"
#include "profile/PlayerData.h"
#include "profile/QuestsManager.h"

namespace Kelvane {

// ---- registration and lookups ------------------------------------------------------------------

void GameCore::SetMe(Character* me) {
  // Me is assigned before the event is raised, so listeners already read the new character.
  Me = me;
  onMeUpdated.Invoke();
}

// The name, skin, viewID and kill counts are copied here once, so they must be set before the
// call. A second character with the same viewID replaces the first one's statistics entry, while
// PlayersInRoom keeps both.
void GameCore::AddPlayer(Character* player) {
  if (!player) return;
  PlayersInRoom.emplace_back(player);
  auto stats = std::make_shared<CharacterStats>();
  stats->SkinId = player->SkinId();
  stats->PlayerName = player->playerName;
  stats->Kills = player->Kills;
  stats->Deaths = player->Deaths;
  stats->IsMine = !player->isBot();
  PlayersStats[player->viewID()] = stats;
  if (stats->IsMine) MinePlayerStats = stats;
  player->onKill.Add(&GameCore::onKill);
}

Character* GameCore::GetPlayer(int viewId) {
  // Entries of destroyed characters stay in the list and read null, hence the test before viewID.
  for (const eng::Ref<Character>& c : PlayersInRoom)
    if (c && c->viewID() == viewId) return c.get();
  return nullptr;
}

// The pointer belongs to the map entry: use it at once and don't keep it, since Awake clears the
// map for the next match.
CharacterStats* GameCore::StatsOf(int viewId) {
  auto it = PlayersStats.find(viewId);
  return it == PlayersStats.end() ? nullptr : it->second.get();
}

void GameCore::AddMeters(int viewId, float meters) {
  if (CharacterStats* s = StatsOf(viewId)) s->MetersRun += meters;
}
void GameCore::AddDamage(int viewId, int64_t damage) {
  if (CharacterStats* s = StatsOf(viewId)) s->Damage += damage;
}
void GameCore::AddBottle(int viewId, int bottles) {
  if (CharacterStats* s = StatsOf(viewId)) s->TakenBottles += bottles;
}
void GameCore::SetLevel(int viewId, int level) {
  if (CharacterStats* s = StatsOf(viewId)) s->Level = level;
}
void GameCore::AddKills(int viewId, int kills) {
  // Overwrites where the neighbouring counters add: a stored 3 followed by a call with 5 leaves 5,
  // not 8.
  if (CharacterStats* s = StatsOf(viewId)) s->Kills = kills;
}
void GameCore::AddHit(int viewId) {
  if (CharacterStats* s = StatsOf(viewId)) s->Hits += 1;
}
void GameCore::AddTime(int viewId, float time) {
  if (CharacterStats* s = StatsOf(viewId)) s->GameTime += time;
}
void GameCore::SetBattleRoyalePlace(int viewId, int place) {
  if (CharacterStats* s = StatsOf(viewId)) s->BattleRoyalePlace = place;
}

// Killer and victim are handled separately because either may be null: a death without a killer
// still counts for the victim.
void GameCore::onKill(Character* killer, Character* victim) {
  if (killer) {
    if (CharacterStats* s = StatsOf(killer->viewID())) {
      s->Kills += 1;
      s->TimeOfLastKill = eng::Time::time();
    }
  }
  if (victim)
    if (CharacterStats* s = StatsOf(victim->viewID())) s->Deaths += 1;
  // Quests count the local player's kills only.
  if (killer && !killer->isBot() && Core::Quests) {
    Core::Quests->Trigger(QuestType::q_make_n_kills, 1);
    // The fraction is cut off, so a kill at 59.9 seconds played reports 59.
    const int seconds = MinePlayerStats ? static_cast<int>(MinePlayerStats->GameTime) : 0;
    Core::Quests->Trigger(QuestType::q_kill_in_the_first_n_seconds, seconds);
    Core::Quests->Trigger(QuestType::q_kill_with_n_different_weapons, 1, killer->WeaponId());
  }
  // A missing killer or victim is shown with an empty name, and a missing killer with weapon 0.
  MatchUI::Call(MatchUI::ShowKill, killer ? killer->playerName : std::string(),
                victim ? victim->playerName : std::string(), killer ? killer->WeaponId() : 0);
}

int GameCore::League() { return Core::Player.CurrentLeagueIndex(); }

// Points into ArenaManager's own copy, so it is valid only while that component lives and until
// its next Init.
const WorldData* GameCore::MatchWorld() {
  Kelvane::ArenaManager* am = ArenaManager.get();
  return am && am->worldData ? &*am->worldData : nullptr;
}

// ---- match start -------------------------------------------------------------------------------

std::vector<std::string> GameCore::MissingForMatch(Kelvane::GameMode mode) {
  // Problems are collected rather than stopping at the first, so one log line names them together.
  // An object without points is reported separately from an absent one.
  std::vector<std::string> missing;
  SpawnPoints* spawns = eng::GameObject::FindObjectOfType<SpawnPoints>(true);
  if (!spawns) missing.push_back("no spawn points");
  else if (spawns->Points().empty()) missing.push_back("the spawn points have no points");
  WayPoints* ways = eng::GameObject::FindObjectOfType<WayPoints>(true);
  if (!ways) missing.push_back("no way points");
  else if (ways->Points().empty()) missing.push_back("the way points have no points");
  if (!eng::GameObject::FindWithTag(Character::kForwardDirectionTag)) missing.push_back("no forward direction");
  const bool ringed = mode == Kelvane::GameMode::Arena || mode == Kelvane::GameMode::BattleRoyale;
  if (ringed && !eng::GameObject::FindObjectOfType<BattleRoyaleRing>(true)) missing.push_back("no ring");
  if (mode == Kelvane::GameMode::Arena) {
    if (!eng::GameObject::FindObjectOfType<PlayerTeleportPoint>(true)) missing.push_back("no teleport point");
    if (!CurrentArenaData) missing.push_back("no current arena");
  }
  return missing;
}

void GameCore::Awake() {
  // A match scene opened without start-up goes back to "First" (its CoreChecker does that).
  if (!Core::Instance || !Core::GameData || !Core::GameSettings) return;
  // Checked before anything static is touched: a refused scene never becomes Instance, and the
  // previous match's statistics stay readable.
  const std::vector<std::string> missing = MissingForMatch(TargetGameMode);
  if (!missing.empty()) {
    std::string what;
    for (const std::string& m : missing) what += (what.empty() ? "" : ", ") + m;
    eng::Scene* scene = gameObject()->scene();
    refusedScene_ = scene ? scene->handle() : 0;
    eng::Log::Error("The match scene " + (scene ? scene->name() : std::string("?")) + " cannot be played (" + what +
                    "); back to the lobby");
    Core::LoadLobbyScene();
    return;
  }
  refusedScene_ = 0;
  TutorialGame = Core::FirstLaunch;
  // Published before the components below are added, because their creation steps run inside
  // AddComponent. The per-match lists are emptied by hand since static fields survive the scene;
  // WorldProgress and WorldStats are left alone, as they carry a run into this arena.
  Instance = this;
  Me = nullptr;
  Bonuses = GetComponent<BonusesSpawner>();
  Spawns = eng::GameObject::FindObjectOfType<SpawnPoints>(true);
  Waypoints = eng::GameObject::FindObjectOfType<WayPoints>(true);
  States = GetComponent<GameStates>();
  PlayersInRoom.clear();
  PlayersStats.clear();
  MinePlayerStats = nullptr;
  Bots = GetComponent<BotsManager>();
  Blood = eng::GameObject::FindObjectOfType<BloodEffect>(true);
  Healths = gameObject()->AddComponent<HealthsItemsManager>();
  ArenaManager = gameObject()->AddComponent<Kelvane::ArenaManager>();
  if (Spawns) Spawns->Init();
  if (Waypoints) Waypoints->Init();
  // Must precede the first MatchWorld call of the match, which returns null until worldData is
  // filled.
  ArenaManager->Init();
  respawnAdsRequested = respawnInAppRequested = false;
  // The enum is written with its namespace because the static member GameMode hides it inside this
  // class.
  switch (TargetGameMode) {
    case Kelvane::GameMode::IO: GameMode = gameObject()->AddComponent<GameModeIO>(); break;
    case Kelvane::GameMode::BattleRoyale: GameMode = gameObject()->AddComponent<GameModeBattleRoyale>(); break;
    case Kelvane::GameMode::BossFight: GameMode = gameObject()->AddComponent<GameModeBossFight>(); break;
    case Kelvane::GameMode::Arena: GameMode = gameObject()->AddComponent<GameModeArena>(); break;
    default: GameMode = nullptr; break;
  }
  CurrentLeagueId = League();
}

// Only the published GameCore cleans up. One that was refused, or whose place a newer match has
// taken, returns here and leaves the popups and TutorialGame as they are.
void GameCore::OnDestroy() {
  // (Handles to this object read null already: compare ids.)
  if (Instance.id() != id()) return;
  // The match's popups go with it: the next scene (another arena, too) starts without them.
  MatchUI::Call(MatchUI::HidePerkChoice);
  MatchUI::Call(MatchUI::HideLifeForAds);
  MatchUI::Call(MatchUI::HideGameBonusAds);
  MatchUI::Call(MatchUI::HideNextArenaAlert);
  MatchUI::Call(MatchUI::ClearKillFeed);
  TutorialGame = false;
}

void GameCore::OnApplicationPause(bool paused) {
  if (paused) pauseStartTime = eng::Clock::UtcNowTicks();
}

// ---- ArenaManager ------------------------------------------------------------------------------

void ArenaManager::Init() {
  // A copy: when the mode later moves CurrentArenaData on to the next arena, this match keeps its
  // own target.
  arenaData = GameCore::CurrentArenaData;
  worldData.reset();
  if (GameCore::TargetGameMode == Kelvane::GameMode::Arena && arenaData && Core::GameData)
    if (const WorldData* w = Core::GameData->Worlds.GetWorldByArena(GameCore::League(), arenaData->id)) worldData = *w;
  finished = false;
}

void ArenaManager::Update() {
  if (GameCore::TargetGameMode != Kelvane::GameMode::Arena || !GameCore::Me || !arenaData) return;
  // Latches: once set, finished stays true until the next Init. With a target of 10, the tenth
  // kill sets it.
  if (GameCore::Me->Kills >= arenaData->targetBotsNumber) finished = true;
}

}  // namespace Kelvane
