#pragma once
// The campaign map: leagues, each a list of worlds, each a chain of arenas. Every lookup works
// inside one league, given by the player's league index; an index outside the leagues that
// exist is held to the nearest league, so a stored -1 or 99 still finds a campaign.
#include <string>
#include <vector>

#include "data/DataCommon.h"

namespace Kelvane {

struct ArenaData {
  int id = 0;
  int unlockArenaId = 0;  // the arena whose completion opens this one; 0 for none
  std::vector<std::string> availableScenes;  // the first is the scene loaded
  int targetBotsNumber = 0;   // bots to beat in the arena
  float healDropChance = 0;  // chance in 0..1 that a dying character drops a health item
  KV_JSON(ArenaData, id, unlockArenaId, availableScenes, targetBotsNumber, healDropChance)
};

struct WorldData {
  int id = 0;
  std::vector<ArenaData> arenas;  // in play order
  float expModificator = 0;       // exponent of the in-match experience curve
  KV_JSON(WorldData, id, arenas, expModificator)
};

struct LeagueData {
  std::vector<WorldData> worlds;  // in campaign order
  KV_JSON(LeagueData, worlds)
};

struct WorldsData {
  std::vector<LeagueData> leagues;  // league 0 first

  // The league index held within the leagues that exist (0 when there are none).
  int ClampLeagueIndex(int index) const;
  // League `index`, held within the leagues that exist; nullptr when there are no leagues.
  const LeagueData* getLeague(int index) const;

  // Each in league `league` (clamped); nullptr / -1 when not found.
  const WorldData* GetWorld(int league, int worldId) const;
  const ArenaData* GetArena(int league, int arenaId) const;
  const WorldData* GetWorldByArena(int league, int arenaId) const;
  int GetArenaIndex(int league, int arenaId) const;
  // The world that finishing this arena opens: the first world whose first arena unlocks from it.
  const WorldData* GetUnlockedWorldByArena(int league, int arenaId) const;
  // The arena after it in the same world; nullptr after a world's last arena or for an unknown id.
  const ArenaData* GetNextArena(int league, int arenaId) const;
  bool IsOnFirstArena(int league, int arenaId) const;
  // "world_<id>_title" (any league).
  static std::string GetWorlNameKey(int worldId) { return "world_" + std::to_string(worldId) + "_title"; }

  // Arenas of all worlds of all leagues.
  int TotalArenaCount() const;

  KV_JSON(WorldsData, leagues)
};

}  // namespace Kelvane
