#pragma once
// The scene pieces a match reads: spawn and way points, the island's teleport point, the
// next-arena marker and the island's bonus points, the gem grid's corners and the floor's look
// (the characters' points); the pickups (the gem grid with its spawner, the dropped health
// items, the power-up stands and the traps; bodies in match/Pickups.cpp); the blood particles
// (skins).
//
// Every distance test here is planar and strict: a point exactly `radius` away is not within it.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Utils.h"
#include "match/PowerUpType.h"
#include "platform/engine/Engine.h"
#include "platform/math/Color.h"

namespace eng {
class ParticleSystem;
class Rigidbody;
}  // namespace eng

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

// Marks the trigger that leads to the next arena: the local player entering it on the end island
// (after a won arena) starts the next arena, once per character.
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

// ---- pickups --------------------------------------------------------------------------------

// A trap zone (its trigger is tagged "Trap"): a character standing in it loses `damage` percent
// of its maximum health every second (applied by the character).
class Trap : public eng::Behaviour {
 public:
  int damage = 10;
};

// The island's bonus points (triggers beside the island's figures): touched by the local
// player, each offers its bonus once for a rewarded ad.
class HealPoint : public eng::Behaviour {};
class PerkPoint : public eng::Behaviour {};
class DamagePoint : public eng::Behaviour {};
class MaxHealthPoint : public eng::Behaviour {};

// One option of a power-up stand.
struct PowerUpConfig : public IWeighted {
  PowerUpType type = PowerUpType::None;
  int weight = 1;
  eng::Ref<eng::GameObject> graphics;  // shown while this option is ready on the stand
  float duration = 20;                 // seconds the effect lasts on the character
  int GetWeight() const override { return weight; }
};

// A power-up stand (its trigger is tagged "PowerUp"). On its first frame it shows one weighted
// random option; a character that stands on it while it is ready takes that option and the stand
// counts `restoreTime` seconds down (the text over it reads "{0} sec", rewritten whenever the
// rounded value changes), then shows a new random option.
class PowerUp : public eng::Behaviour {
 public:
  // The countdown over the stand: its text and whether it is shown (the world's labels draw it).
  struct TimerField {
    std::string text;
    bool shown = false;
  };

  std::vector<PowerUpConfig> configs;
  TimerField restoreTimerField;
  float restoreTime = 20;
  float restoreTimer = 0;
  int lastRestoreTime = -1;  // the last whole second written

  // The option shown, or null (none chosen yet, or no options).
  const PowerUpConfig* currentConfig() const;
  bool isReady() const { return isReady_; }
  // currentConfig's type, None without one.
  PowerUpType GetPowerUpType() const;
  // A character took the ready option: hidden, the countdown starts.
  void PowerUpTaken();

  void Start() override { spawn(); }
  void Update() override;

 private:
  void spawn();
  void hideGraphics();
  int current_ = -1;
  bool isReady_ = false;
};

// The gem grid of the match (on the GameCore object, GameCore::Bonuses): one cell per integer
// (x, z) between the corners (truncated toward zero), keyed Utils::Pairing(x, z). Gems sit on
// even coordinates only, moved up to 0.8 toward the navigation mesh, 0.07 above the ground; they
// are pooled objects of the point templates, which take turns. When the local player joins the
// grid is filled (MaxBonuses attempts, each may place nothing); afterwards every physics step
// makes one attempt while fewer than MaxBonuses gems lie. Characters take gems by cell
// (TryToGetPoint). It also lists the scene's traps and power-up stands on its first frame.
class BonusesSpawner : public eng::Behaviour {
 public:
  static constexpr int kMaxBonuses = 3000;
  static constexpr int kCellsPerAttempt = 11;  // the drawn cell and up to 10 more
  static constexpr float kNavReach = 0.8f;     // how far a gem may sit from its cell
  static constexpr float kHeight = 0.07f;      // above the ground

  Corners corners;
  std::vector<std::string> pointPrefabs;  // from GameSettings.Prefabs.pointPrefabs
  int MaxBonuses = kMaxBonuses;
  int pointsNumber = 0;  // gems placed now
  bool isEnabled = false;  // the physics-step refill runs
  // Every cell of the grid, with its gem or none.
  std::unordered_map<int, eng::Ref<eng::GameObject>> points;
  int minx = 0, maxx = 0, minz = 0, maxz = 0;
  std::vector<eng::Ref<Trap>> traps;
  std::vector<eng::Ref<PowerUp>> powerUps;  // in scene order
  std::optional<eng::Vector3> navHit;        // the last navigation-mesh sample
  int spawnAttempts = 0;                     // attempts made since the grid was set up

  // The local player joined: fill the grid and start refilling it.
  void OnJoinedRoomCustom();
  // The fill without the refill.
  void prewarm();
  // Takes the gem of cell (x, z): true when there was one (it goes back to its pool).
  bool TryToGetPoint(int x, int z);
  // Whether cell (x, z) holds a gem.
  bool HasPoint(int x, int z) const;
  // The first ready power-up stand (in scene order) within `radius` of `position`, or null.
  eng::Transform* GetBonusInRaius(eng::Vector3 position, float radius) const;
  // One spawn attempt; true when it placed a gem.
  bool spawnRandomPoint();
  // The first even value at or above v.
  static int FirstEven(int v) { return v % 2 == 0 ? v : v + 1; }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void setUpGrid();
  // Samples the navigation mesh for cell (x, z) with `offset`: true (offset moved onto the mesh)
  // when a point lies within reach of the cell.
  bool sampleCell(int x, int z, eng::Vector3& offset);
  void spawnPoint(int x, int z, eng::Vector3 offset);
  bool gridReady_ = false;
};

class HealthItem;

// Health items thrown out of dying characters (on the GameCore object, GameCore::Healths).
// Every 2 s, while the local player exists, items farther than 15 from it and older than 15 s
// are cleared away; the rest stay until taken.
class HealthsItemsManager : public eng::Behaviour {
 public:
  static constexpr float kSweepPeriod = 2, kSweepDistance = 15, kSweepAge = 15;
  std::vector<eng::Ref<HealthItem>> healthOnBoard;
  float updateTimer = 0;

  // Throws `number` items out from `position` (a dying character's body, one unit up).
  void SpawnHealthItem(eng::Vector3 position, int number);
  // Takes an item in play off the board and back to its pool; nothing for an item not listed.
  void RemoveItem(HealthItem* item);

  void Update() override;
  void OnDestroy() override;
};

// A dropped health item (collider tagged "HealthItem"): it hops out sideways, flies a height arc
// and slides to rest; a character that touches it heals 100.
class HealthItem : public eng::Behaviour {
 public:
  static constexpr float kGravity = 9.81f;    // of the hop, units per second squared
  static constexpr float kSlideDrag = 4.0f;   // per second, once it has landed
  eng::Ref<eng::Rigidbody> rb;
  eng::Ref<eng::ParticleSystem> particles;
  eng::Ref<eng::GameObject> graphics;
  float power = 150;  // the throw force
  float t = 0;        // seconds since the throw
  float spawnTime() const { return spawnTime_; }
  bool taken() const { return taken_; }
  // Grows with every throw: a delayed action for one flight of the item checks it.
  int flight() const { return flight_; }
  bool landed() const { return landed_; }
  float height() const { return height_; }

  // Thrown from `position`: shown, still, then one push up and out in a random direction.
  void Activate(eng::Vector3 position);
  // Taken: hidden (and no longer touched), the pickup particles play.
  void TakeEffect();

  void Awake() override;
  void Update() override;

 private:
  float spawnTime_ = 0;
  bool taken_ = false;
  int flight_ = 0;
  bool landed_ = true;
  float height_ = 0, verticalSpeed_ = 0;
};

}  // namespace Kelvane
