#pragma once
// A fighter of a match: the local player and every bot are this one component on their own
// templates; a character is a bot exactly when a BotController sits on its object.
//
// What is here is what the match core and the perks rely on: the set-up that registers the
// character, the spawn on a spawn point with fresh or carried progress, health and a plain
// damage path to death and kill credit, the victory freeze, the perk effects and the second
// tick (time played, hiding a dead body). Movement and turning, the weapon, the skin, the kill
// streaks, the revive offer and the contacts come with the character's own work, which
// completes this class in place (its members keep their names).
#include <cstdint>
#include <memory>
#include <string>

#include "match/CharConfig.h"
#include "match/PerksProgress.h"
#include "match/PlayerInput.h"
#include "platform/engine/Engine.h"

namespace Kelvane {

class Character : public eng::Behaviour {
 public:
  enum class DamageSource : int { Weapon = 0, Trap = 1, Poison = 2, Punch = 3, Suicide = 4 };
  static constexpr int maxPlayerNameLength = 12;

  // ---- events ----
  eng::Event<int, int> onStatsChanged;                // kills, deaths
  eng::Event<int64_t, int64_t> onChangeHealth;        // health, max health
  eng::Event<Character*, Character*> onKill;          // killer, victim: raised on the victim
  eng::Event<Character*> onDead;                      // the character that died
  eng::Event<PerkType, int> onPerksUpgraded;          // perk, new level (skin, orbiting weapons)

  // ---- state ----
  std::string playerName;
  std::shared_ptr<CharConfig> charConfigs;
  std::shared_ptr<PerksProgress> perksProgress;
  float moveSpeedFactor = 1;
  float turnSpeed = 1000;  // degrees per second
  float moveSpeed = 0;     // GetMoveSpeed, cached at spawn and at every perk upgrade
  float poisonDamageReductionFactor = 1, weaponDamageReductionFactor = 1, trapsDamageReductionFactor = 1,
        punchDamageReductionFactor = 1;
  int Kills = 0, Deaths = 0;
  float deathTimer = 0;  // whole seconds since death
  bool Initialized = false;  // has a skin
  bool Spawned = false;      // shown and playing
  bool isVictory = false;    // frozen in the victory pose
  bool isCharOnIsland = false;
  bool suicied = false;
  eng::Ref<PlayerInput> input;
  eng::Ref<BotController> bot;

  int viewID() const { return viewID_; }
  bool isBot() const { return static_cast<bool>(bot); }
  bool isMine() const { return !isBot(); }
  bool isDead() const { return perksProgress && perksProgress->health == 0; }
  int SkinId() const { return skinId_; }
  int WeaponId() const { return weaponId_; }
  float GetMoveSpeed() const;

  // ---- operations ----
  // Places the character on a spawn point and brings it into play; a first spawn (and every
  // spawn of a bot) starts from fresh config and progress.
  void SpawnRandom(bool firstSpawn);
  void SetVictory(bool active) { isVictory = active; }
  // Shows (in play) or hides the character.
  void SetActive(bool active);
  void setPlayerName(const std::string& newName);
  void updateMaxHealth();
  void onChangeHealthEvent();
  // Damage by source; at 0 health the character dies, `from` gets the kill.
  void ApplyDamage(int64_t damage, DamageSource source, Character* from);

  // The perk effects (skin perks then equipment perks on first spawns; every upgrade refreshes
  // the maximum health, the damage reductions and the move speed).
  void addSkinPerks();
  void addEquipPerks();
  void onPerksUpgradedCall(PerkType type, int level);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void newLife();
  void myDeath(Character* from);
  void onSecondUpdate();

  int viewID_ = 0;
  int skinId_ = 0;
  int weaponId_ = 0;
};

}  // namespace Kelvane
