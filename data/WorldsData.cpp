/*
 * Answers campaign questions by scanning the nested lists of leagues, worlds and arenas. Lookups
 * inside a league go through getLeague, which clamps the index, so a null league means there are
 * no leagues at all. Scans stop at the first match in list order, so the earlier entry wins if an
 * id repeats. Returned pointers refer into the vectors and must not be kept across changes to
 * them.
 */
#include "data/WorldsData.h"

#include <algorithm>

namespace Kelvane {

int WorldsData::ClampLeagueIndex(int index) const {
  // Without this check the upper bound would be -1, below the lower one, which std::clamp does not
  // allow. With three leagues, 99 becomes 2.
  if (leagues.empty()) return 0;
  return std::clamp(index, 0, static_cast<int>(leagues.size()) - 1);
}

const LeagueData* WorldsData::getLeague(int index) const {
  if (leagues.empty()) return nullptr;
  return &leagues[static_cast<size_t>(ClampLeagueIndex(index))];
}

const WorldData* WorldsData::GetWorld(int league, int worldId) const {
  const LeagueData* l = getLeague(league);
  if (!l) return nullptr;
  for (const WorldData& w : l->worlds)
    if (w.id == worldId) return &w;
  return nullptr;
}

const ArenaData* WorldsData::GetArena(int league, int arenaId) const {
  const LeagueData* l = getLeague(league);
  if (!l) return nullptr;
  for (const WorldData& w : l->worlds)
    for (const ArenaData& a : w.arenas)
      if (a.id == arenaId) return &a;
  return nullptr;
}

const WorldData* WorldsData::GetWorldByArena(int league, int arenaId) const {
  const LeagueData* l = getLeague(league);
  if (!l) return nullptr;
  for (const WorldData& w : l->worlds)
    for (const ArenaData& a : w.arenas)
      if (a.id == arenaId) return &w;
  return nullptr;
}

// The index counts within the arena's own world: for worlds holding arenas {1, 2, 3} and {4, 5},
// id 5 gives 1.
int WorldsData::GetArenaIndex(int league, int arenaId) const {
  const LeagueData* l = getLeague(league);
  if (!l) return -1;
  for (const WorldData& w : l->worlds)
    for (size_t i = 0; i < w.arenas.size(); ++i)
      if (w.arenas[i].id == arenaId) return static_cast<int>(i);
  return -1;
}

const WorldData* WorldsData::GetUnlockedWorldByArena(int league, int arenaId) const {
  const LeagueData* l = getLeague(league);
  if (!l) return nullptr;
  // The emptiness test must come first, because front() on an empty vector is undefined.
  for (const WorldData& w : l->worlds)
    if (!w.arenas.empty() && w.arenas.front().unlockArenaId == arenaId) return &w;
  return nullptr;
}

const ArenaData* WorldsData::GetNextArena(int league, int arenaId) const {
  const LeagueData* l = getLeague(league);
  if (!l) return nullptr;
  for (const WorldData& w : l->worlds)
    for (size_t i = 0; i < w.arenas.size(); ++i)
      if (w.arenas[i].id == arenaId) return i + 1 < w.arenas.size() ? &w.arenas[i + 1] : nullptr;
  return nullptr;
}

bool WorldsData::IsOnFirstArena(int league, int arenaId) const {
  const LeagueData* l = getLeague(league);
  if (!l) return false;
  for (const WorldData& w : l->worlds)
    if (!w.arenas.empty() && w.arenas.front().id == arenaId) return true;
  return false;
}

int WorldsData::TotalArenaCount() const {
  int n = 0;
  for (const LeagueData& l : leagues)
    for (const WorldData& w : l.worlds) n += static_cast<int>(w.arenas.size());
  return n;
}

}  // namespace Kelvane
