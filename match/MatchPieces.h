#pragma once
// The scene pieces a match reads: spawn and way points, the island's teleport point and the
// next-arena marker, the gem grid's corners and the floor's look (the characters' points); the
// gem and power-up spawner and the dropped health items (pickups, completed by their own work);
// the blood particles (skins).
//
// Every distance test here is planar and strict: a point exactly `radius` away is not within it.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/math/Color.h"

namespace Kelvane {

class BattleRoyaleRing;
class Character;

// The spawn points: the children of its object, in child order.
class SpawnPoints : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::Transform>> points;
  std::vector<eng::Ref<eng::Transform>> tutorialPoints;  // may be empty
  std::vector<eng::Ref<eng::Transform>> okayPoints;      // the in-ring points of the last search

  // Gathers the children (and the scene's "TutorialPoints" when none were set).
  void Init();
  const std::vector<eng::Ref<eng::Transform>>& Points();
  // Walking cyclically from a random start: the first point inside the mode's ring (Arena and
  // BattleRoyale) with no initialised character (living or dead) within 3; else a random point
  // of those inside the ring; else the start point. Null (with an error line) without points.
  eng::Transform* GetRandomPoint();
  // The first tutorial point with no initialised character within 1.5, else the first tutorial
  // point; without tutorial points the first point. Null (with an error line) without points.
  eng::Transform* GetTutorialSpawnPoint();
  // Whether an initialised character of `chars` stands within `radius` of `point`.
  static bool isSomthingInRadius(eng::Vector3 point, const std::vector<eng::Ref<Character>>& chars, float radius);

  void Awake() override { okayPoints.clear(); }
};

// The way points bots wander between: the children of its object.
class WayPoints : public eng::Behaviour {
 public:
  static constexpr float DISABLE_POINT_TIME = 3.0f;  // seconds a handed-out point stays reserved
  std::vector<eng::Ref<eng::Transform>> points;
  std::vector<float> pointsRequestTimes;  // game clock of the last hand-out, -999 when gathered

  void Init();
  const std::vector<eng::Ref<eng::Transform>>& Points();
  // Walking from a random start, twice (within maxDistance of the character, then within
  // twice that): the first point other than `exceptPoint` that is inside 80 % of the ring in
  // Arena and BattleRoyale, or any such point in other modes; else the start point. Null (with
  // an error line) without points.
  eng::Transform* GetRandomPointNearCharacter(const Character* character, float maxDistance,
                                              const eng::Transform* exceptPoint);
  // Walking from a random start: the first point within maxRadius of `target` not handed out in
  // the last 3 s (stamped now); else a random point.
  eng::Transform* GetWaypoint(eng::Vector3 target, float maxRadius);
  // Walking from a random start: in BattleRoyale the first point inside the ring's 80 % circle,
  // else the first with no initialised character within 5; else the start point.
  eng::Transform* GetRandomPoint();
  // Walking from a random start: the first point not outside `ring`; else none.
  eng::Transform* GetRandomPointInsideRing(const BattleRoyaleRing* ring);
  // Within 80 % of the radius of that mode's ring (false without the ring).
  static bool isInBattleRoyaleCircle(eng::Vector3 p);
  static bool isInArenaCircle(eng::Vector3 p);
  // Whether an initialised character of the match stands within `radius` of `point`.
  static bool isSomthingInRadius(eng::Vector3 point, float radius);

 private:
  int randomStart(const char* what);
};

// The island point where the winner of an arena is placed; its look tells the start island
// (damage and maximum-health figures) from the end island (heal and perk trainer figures).
class PlayerTeleportPoint : public eng::Behaviour {
 public:
  enum class IslandType : int { Start = 0, End = 1 };
  IslandType type = IslandType::Start;
  eng::Ref<eng::GameObject> healChar, trainerChar, damageChar, maxHealthChar;
  eng::Ref<eng::GameObject> healthLabel, trainerLabel, damageLabel, maxHealthLabel;

  void SetType(IslandType t);
};

// Marks the trigger that leads to the next arena.
class NextArenaTeleport : public eng::Behaviour {};

// The two corners that bound the gem grid.
struct Corners {
  eng::Ref<eng::Transform> rightTop;
  eng::Ref<eng::Transform> leftBottom;
};

// The arena floor's look: when created, the floor's sprites take textures[mapIndex] (nothing
// when the index is outside the list).
class MapColor : public eng::Behaviour {
 public:
  std::vector<eng::Color> textures;
  static inline int mapIndex = 0;  // 1 only from the developer scene button
  void Apply();
  void Awake() override { Apply(); }
};

// Gems, traps and power-ups of the match.
class BonusesSpawner : public eng::Behaviour {
 public:
  bool isEnabled = false;
  Corners corners;
  // The local player joined: fill the gem grid and start refilling it.
  void OnJoinedRoomCustom() { isEnabled = true; }
};

// Health items thrown out of dying characters.
class HealthsItemsManager : public eng::Behaviour {
 public:
  // Seam for the pickups' work: a dying character asks for `number` items at `position` (1 unit
  // above it) after its drop roll succeeded. Nothing is dropped until then.
  void SpawnHealthItem(eng::Vector3 /*position*/, int /*number*/) {}
};

}  // namespace Kelvane
