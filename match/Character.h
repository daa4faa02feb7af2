#pragma once
// A fighter of a match: the local player and every bot are this one component on their own
// templates; a character is a bot exactly when a BotController sits on its object.
//
// Life of a character: created hidden at the origin (registered, not spawned) -> SpawnRandom
// places it on a spawn point and brings it into play -> dead at 0 health (its body stays, dimmed,
// collider off, until the third second tick hides it) -> spawned again (bots by their
// controller; the local player by a revive or, in the first match, by the tutorial respawn) ->
// frozen (isVictory) at the end of a match.
//
// Movement: the body is a dynamic planar body (no gravity, fixed rotation, friction 0). The frame
// step turns the character toward the input's heading (at most turnSpeed degrees a second) and
// sets `velocity` along its facing; every physics step gives the body that velocity, so the
// body reaches the same place as a move by position in the open while walls and other bodies
// stop it (it slides along a wall it meets at an angle).
//
// Work is driven by the frame-event hub while the character is enabled: updateDelta each frame,
// updateFixed each physics step, onSecondUpdate once a second. Delayed steps (kill credit,
// tutorial respawn, the ends of a match) run through Core::WaitBefore and hold the character as
// a Ref, so they do nothing once it is gone.
//
// Seams for the work that completes the character (each documented where it is declared):
//   - weapon: CharWeapon (match/CharWeapon.h), updated from the frame step;
//   - model: CharSkin (match/CharSkin.h);
//   - bots: BotController (match/PlayerInput.h), read in the frame step and at set-up/spawn;
//   - contacts, power-ups and hazards: the "contacts" members below, bodies in
//     match/CharacterContacts.cpp; trigger and collision callbacks arrive as the Component
//     overrides OnTriggerEnter/Stay/Exit and OnCollisionEnter (declare them here);
//   - interface: the hooks of match/MatchUI.h.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "data/GameSettings.h"
#include "match/CharConfig.h"
#include "match/MatchUI.h"
#include "match/PerksProgress.h"
#include "match/PlayerInput.h"
#include "match/PowerUpType.h"
#include "platform/engine/Engine.h"

namespace eng {
class Collider;
class Rigidbody;
class ParticleSystem;
struct Collision;
}  // namespace eng

namespace Kelvane {

class CharWeapon;
class CharSkin;
class CharacterRotatingWeapon;
class Trap;

class Character : public eng::Behaviour {
 public:
  enum class DamageSource : int { Weapon = 0, Trap = 1, Poison = 2, Punch = 3, Suicide = 4 };
  static constexpr int maxPlayerNameLength = 12;  // code points
  static constexpr float killStreakTime = 6;      // seconds between kills of one streak
  // The tag of the scene object whose frame the input directions are read in.
  static constexpr const char* kForwardDirectionTag = "ForwardDirection";

  // ---- events ----
  eng::Event<int, int> onStatsChanged;                // kills, deaths
  eng::Event<int64_t, int64_t> onChangeHealth;        // health, max health
  eng::Event<int, int, int> onChangeExp;              // exp, target exp, level
  eng::Event<Character*, Character*> onKill;          // killer, victim: raised on the victim
  eng::Event<Character*> onDead;                      // the character that died
  eng::Event<> onLevelUp;
  eng::Event<PerkType, int> onPerksUpgraded;          // perk, new level (skin, orbiting weapons)

  // ---- state ----
  std::string playerName;
  std::shared_ptr<CharConfig> charConfigs;
  std::shared_ptr<PerksProgress> perksProgress;
  float baseMoveSpeed = 4;  // nothing reads it
  float moveSpeedFactor = 1;  // bot brains change it
  float turnSpeed = 1000;     // degrees per second (1000 for the player, 540 for bots)
  bool undead = false;        // true for 2 s after a revive
  float moveSpeed = 0;        // GetMoveSpeed, cached at spawn and at every perk upgrade
  eng::Vector3 velocity;        // movement of this frame, units per second
  eng::Vector3 localMoveInput;  // the input in the forward frame (x, 0, y)
  float deathTimer = 0;       // whole seconds since death
  bool Initialized = false;   // has a skin
  bool Spawned = false;       // shown and playing
  bool isVictory = false;     // frozen in the victory pose
  bool isCharOnIsland = false;  // nothing sets it: while true no damage, modes, ring and bots pause
  bool suicied = false;         // set by Suicide, cleared at every spawn
  bool firstIslandSpawn = false;  // nothing sets it; cleared at every spawn
  bool skipFixedUpdate = false;   // flips every physics step
  // The last positions for the distance statistic and the run animation; both are set to the
  // new position whenever the character is placed (spawn, revive, teleport).
  eng::Vector3 lastPosition, prevPosition;
  int Kills = 0, Deaths = 0;
  int killStreakCounter = 0;
  float lastKillTime = -std::numeric_limits<float>::infinity();  // game clock of the last kill
  float poisonDamageReductionFactor = 1, weaponDamageReductionFactor = 1, trapsDamageReductionFactor = 1,
        punchDamageReductionFactor = 1;
  // The local player is in the revive offer (bots drop their target while it is set).
  static inline bool meWaitingForAdsLife = false;
  MatchUI::LifeForAdsType adsForLifeType = MatchUI::LifeForAdsType::HardMoney;

  // Contacts, power-ups and hazards (completed by the contacts' work).
  float collisionForce = 10;             // push speed of a body collision
  float collisionVelocityDecrease = 25;  // push decay, units per second per second
  eng::Vector3 collisionVelocity;        // the push, added to `velocity` every frame
  float timeBeforePoison = 2;            // seconds a poisoning lasts
  float poisonTimer = 0, candyPoisonTimer = 0;
  int poisonDamage = 0, candyPoisonDamage = 0;
  eng::Ref<Character> poisonAttacker, candyPoisonAttacker;
  bool isHastePowerUpActive = false, isRegenPowerUpActive = false, isQuadDamagePowerUpActive = false;
  bool islandBonusHealTaken = false, islandBonusPerkTaken = false, islandBonusDamageTaken = false,
       islandBonusMaxHealthTaken = false, teleportTaken = false;
  // ---- contacts: power-ups, healing, poison ticks, traps, orbiting weapons (CharacterContacts.cpp) ----
  struct PowerUpActive {
    PowerUpType type = PowerUpType::None;
    float timeLeft = 0, totalTime = 0;  // seconds
  };
  static constexpr float poisonStep = 0.25f;  // seconds between poison ticks
  std::vector<PowerUpActive> activePowerUps;  // emptied at every spawn
  std::vector<eng::Ref<Trap>> activeTraps;    // the trap zones stood in, emptied at every spawn
  float applyTrapDamageTimer = 0;
  float healOverTimeCounter = 0, timeFromRegeneration = 0;
  // Poison ticks: never reset, so a character's very first tick deals nothing (see updateContacts).
  float poisonParticlesTimer = 0, poisonApplyTimer = 0, candyPoisonParticlesTimer = 0, candyPoisonApplyTimer = 0;
  int poisonsApplyed = 0, candyPoisonsApplyed = 0;
  float cloudParticlesTimer = 0, nonZeroVelocityTimer = 0, prevAngle = 0;  // dust puffs
  eng::Ref<CharacterRotatingWeapon> rotatingWeapon;
  // Health += number, at most the maximum (whether alive or not); the local player's lives quest.
  void addHealth(int number);
  bool IsPowerUpActive(PowerUpType type) const;
  // The first running power-up of that type: the share of its time left (0..1), else 0.
  float GetPowerUpTimeLeft(PowerUpType type) const;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerStay(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void OnCollisionEnter(const eng::Collision& collision) override;

  // Components of the object (looked up at creation).
  eng::Ref<PlayerInput> input;
  eng::Ref<BotController> bot;
  eng::Ref<CharWeapon> weapon;
  eng::Ref<CharSkin> skin;
  eng::Ref<eng::Collider> col;
  eng::Ref<eng::Rigidbody> rb;
  eng::Ref<eng::Transform> forwardDirection;

  // ---- properties ----
  int viewID() const { return viewID_; }
  bool isBot() const { return static_cast<bool>(bot); }
  bool isMine() const { return !isBot(); }
  bool isLocalPlayer() const { return true; }
  bool isDead() const { return perksProgress && perksProgress->health == 0; }
  int SkinId() const { return skinId_; }
  int WeaponId() const { return weaponId_; }
  float GetMoveSpeed() const;
  float GetMoveSpeedFactor() const { return moveSpeedFactor; }
  void SetMoveSpeedFactor(float factor) { moveSpeedFactor = factor; }
  // The speed of this character's projectiles.
  float BulletSpeed() const;
  float scaleFactor() const { return 1; }

  // ---- set-up, spawn and look ----
  // Places the character on a spawn point and brings it into play; a first spawn (and every
  // spawn of a bot) starts from fresh config and progress.
  void SpawnRandom(bool firstSpawn);
  void SetVictory(bool active);
  // Shows (in play) or hides the character.
  void SetActive(bool active);
  // Puts the character at `position` (height 0) as a jump, not a walk: the distance statistic
  // and the run animation start again from there (spawns, revives, teleports).
  void PlaceAt(eng::Vector3 position);
  void SetCharSkin(int skinId);
  void SetCharWeapons(int weaponId);
  void setPlayerName(const std::string& newName);
  void updateMaxHealth();
  void onChangeHealthEvent();
  void updateScale();

  // ---- damage, death, kills and experience (CharacterDamage.cpp) ----
  // One hit of this character's weapon, explosion or punch on the character `toCharViewId`.
  void ApplyHit(int toCharViewId, int64_t damage, bool poisonAttack, bool candyPoisonAttack, bool isCritical);
  // Damage by source on this character (`from` may be null); at 0 health it dies and `from`
  // gets the kill 0.01 s later.
  void ApplyDamage(int64_t damage, Character* from, bool isCritical, bool poisonAttack, bool candyPoisonAttack,
                   DamageSource source);
  // The pause menu's leave: the local character dies and the match ends as a death.
  void Suicide();
  // The revive offer's outcome (acts only while an offer is pending).
  void AdsForLife(bool success);
  void SetGameLevel(int level);
  void SetHealthPercent(float percent);
  void AddFakeKill();
  void addKill(bool checkStreak);
  void AddKillExp(int victimLevel, bool fake);
  void AddExp(int exp);
  // On the victim: the kill credit for `killerViewId`.
  void RpcCountKillFor(int killerViewId, bool isCriticalDamage);

  // ---- perks ----
  // The perk effects (skin perks then equipment perks on first spawns; every upgrade refreshes
  // the maximum health, the damage reductions and the move speed).
  void addSkinPerks();
  void addEquipPerks();
  void onPerksUpgradedCall(PerkType type, int level);
  // The damage reductions and the move speed from the current perk levels.
  void refreshPerkValues();

  // ---- footsteps (the skin model's step events; body in match/CharSkin.cpp) ----
  // The children holding the two step particle systems (left foot first).
  static constexpr const char* kStepLeftName = "StepLeft";
  static constexpr const char* kStepRightName = "StepRight";
  eng::Ref<eng::ParticleSystem> steps[2];  // found on first use
  // One footprint of that foot (true: left) where the character stands, turned to its heading.
  void SpawnStepParticles(bool stepType);

  // ---- frame work ----
  void updateDelta(float deltaTime);
  void updateFixed();
  void onSecondUpdate();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void newLife();
  void chooseSpawnPosition();
  void myDeath();
  void deadBody();
  void checkKillstreak();
  void endAfterSuicide();
  void tutorialEnd();

  // ---- contacts seam (bodies in CharacterContacts.cpp; the contacts' work fills them) ----
  // Spawn step: the touched traps and active power-ups emptied, the plate's poison marks.
  void resetContactsForSpawn();
  // The orbiting weapons to none (spawn, death), and back to the RotatingWeapon1 perk level
  // at the end of a spawn.
  void resetOrbitingWeapons();
  void followOrbitingWeaponsPerk();
  // Frame step tail, while spawned and alive: heal over time, poison, regeneration, haste and
  // quad damage, dust puffs (in that order).
  void updateContacts(float deltaTime);
  // Physics step, every second step (bots only while on screen): the gem search.
  void searchGems();
  // Physics step, while spawned and alive: trap damage and power-up timers.
  void fixedContacts(float step);
  // Second tick, alive, outside the mode's ring (Arena and BattleRoyale): the ring poison.
  void ringPoisonTick();

  int viewID_ = 0;
  int skinId_ = 0;
  int weaponId_ = 0;
};

const char* DamageSourceName(Character::DamageSource source);

}  // namespace Kelvane
