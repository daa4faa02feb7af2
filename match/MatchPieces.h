#pragma once
// The scene pieces a match reads, each completed by its own work: spawn and way points with
// the island's teleport point (the character's points), the gem and power-up spawner and the
// dropped health items (pickups), the blood particles (skins). Until then they hold what the
// match core needs: the points of the scene and empty operations.
#include <vector>

#include "platform/engine/Engine.h"

namespace Kelvane {

// The spawn points: the children of its object, in child order.
class SpawnPoints : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::Transform>> points;
  std::vector<eng::Ref<eng::Transform>> tutorialPoints;  // may be empty

  // Gathers the children (and the scene's tutorial points).
  void Init();
  const std::vector<eng::Ref<eng::Transform>>& Points();
  // A point with no character near it, walking from a random start; null without points.
  eng::Transform* GetRandomPoint();
  // The first free tutorial point, else the first tutorial point; the first point without them.
  eng::Transform* GetTutorialSpawnPoint();
};

// The way points bots wander between: the children of its object.
class WayPoints : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::Transform>> points;
  void Init();
};

// The island point where the winner of an arena is placed; its look tells the start island from
// the end island.
class PlayerTeleportPoint : public eng::Behaviour {
 public:
  enum class IslandType : int { Start = 0, End = 1 };
  IslandType type = IslandType::Start;
  void SetType(IslandType t) { type = t; }
};

// Gems, traps and power-ups of the match.
class BonusesSpawner : public eng::Behaviour {
 public:
  bool isEnabled = false;
  // The local player joined: fill the gem grid and start refilling it.
  void OnJoinedRoomCustom() { isEnabled = true; }
};

// Health items thrown out of dying characters.
class HealthsItemsManager : public eng::Behaviour {};

// The blood particles of hits.
class BloodEffect : public eng::Behaviour {};

}  // namespace Kelvane
