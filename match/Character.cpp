#include "match/Character.h"

#include <climits>

#include "core/Core.h"
#include "core/GlobalEvents.h"
#include "core/InputManager.h"
#include "data/GameData.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/GameStates.h"
#include "match/MatchPieces.h"
#include "platform/render/WorldView.h"
#include "profile/PlayerData.h"

namespace Kelvane {

void PlayerController::update(float deltaTime) {
  PlayerInput::update(deltaTime);
  Move = InputManager::Move();
  Rotation = InputManager::Rotation();
  Fire = InputManager::Fire;
}

namespace {
// A view id that no character of the match holds.
int drawViewId() {
  for (;;) {
    const int id = eng::Random::Range(0, INT_MAX);
    if (!GameCore::StatsOf(id) && !GameCore::GetPlayer(id)) return id;
  }
}
bool inGame() { return GameCore::States && GameCore::States->state == GameState::Game; }
}  // namespace

float Character::GetMoveSpeed() const {
  const float base = charConfigs ? charConfigs->moveSpeed : 0.0f;
  return base * moveSpeedFactor + (perksProgress ? perksProgress->GetPerkValue(PerkType::MoveSpeed) : 0.0f);
}

// ---- set-up ----------------------------------------------------------------------------------

void Character::Awake() {
  viewID_ = drawViewId();
  charConfigs = std::make_shared<CharConfig>();
  perksProgress = std::make_shared<PerksProgress>(charConfigs);
  bot = GetComponent<BotController>();
  input = GetComponent<PlayerInput>();
  moveSpeedFactor = 1;
  if (!isBot()) {
    skinId_ = Core::Player.NewBalance().CurrentSkin();
    weaponId_ = Core::Player.CurrentWeapon();
    Initialized = true;
    SetActive(false);
    setPlayerName(Core::Player.PlayerName);
    GameCore::AddPlayer(this);
    turnSpeed = 1000;
  } else {
    skinId_ = bot->skinId;
    weaponId_ = bot->weaponId;
    Initialized = true;
    SetActive(false);
    setPlayerName(bot->botName);
    GameCore::AddPlayer(this);
    turnSpeed = 540;
  }
}

void Character::setPlayerName(const std::string& newName) {
  playerName = newName.empty() ? std::string("Player") : newName.substr(0, maxPlayerNameLength);
}

void Character::SetActive(bool active) {
  if (auto* look = GetComponent<eng::WorldSprite>()) look->SetEnabled(active);
  Spawned = active;
}

void Character::OnEnable() { GlobalEvents::onSecondUpdate.Add(this, &Character::onSecondUpdate); }

void Character::OnDisable() { GlobalEvents::onSecondUpdate.Remove(this, &Character::onSecondUpdate); }

// ---- spawn -----------------------------------------------------------------------------------

void Character::newLife() {
  charConfigs = std::make_shared<CharConfig>();
  perksProgress = std::make_shared<PerksProgress>(charConfigs);
  perksProgress->onUpgraded.Add([self = eng::Ref<Character>(this)](PerkType t, int level) {
    if (self) self->onPerksUpgradedCall(t, level);
  }, this);
  if (!isBot()) {
    StatsContainer stats = Core::Player.Equipment ? Core::Player.Equipment->GetStats() : StatsContainer{};
    if (GameCore::TutorialGame) stats.damage = 400;
    charConfigs->setStats(stats);
  }
}

void Character::SpawnRandom(bool firstSpawn) {
  if (isBot() || firstSpawn) newLife();
  if (GameCore::GameMode) GameCore::GameMode->AddSpawnedPlayer();
  if (!isBot() && firstSpawn) {
    if (GameCore::WorldProgress) perksProgress->CopyFrom(*GameCore::WorldProgress);
    if (GameCore::WorldStats && GameCore::MinePlayerStats) GameCore::MinePlayerStats->CopyFrom(*GameCore::WorldStats);
  }
  if (firstSpawn) {
    const bool firstOfWorld = GameCore::TargetGameMode != Kelvane::GameMode::Arena ||
                              (GameCore::CurrentArenaData && Core::GameData &&
                               Core::GameData->Worlds.GetArenaIndex(GameCore::League(), GameCore::CurrentArenaData->id) == 0);
    if (firstOfWorld) {
      addSkinPerks();
      addEquipPerks();
    }
  }
  updateMaxHealth();
  deathTimer = 0;
  if (GameCore::Spawns) {
    eng::Transform* p = Core::FirstLaunch ? GameCore::Spawns->GetTutorialSpawnPoint() : GameCore::Spawns->GetRandomPoint();
    if (p) transform()->SetPosition(p->position());
  }
  if (isBot() && firstSpawn) {
    if (GameCore::TargetGameMode == Kelvane::GameMode::BattleRoyale) {
      perksProgress->gameLevel = 0;
      Kills = 0;
    }
    GameCore::SetLevel(viewID_, perksProgress->gameLevel);
    GameCore::AddKills(viewID_, Kills);
  }
  onChangeHealthEvent();
  SetActive(true);
  isVictory = false;
  moveSpeed = GetMoveSpeed();
}

void Character::updateMaxHealth() {
  perksProgress->updateMaxHealth();
  onChangeHealthEvent();
}

void Character::onChangeHealthEvent() { onChangeHealth.Invoke(perksProgress->health, perksProgress->maxHealth); }

// ---- damage and death --------------------------------------------------------------------------

void Character::ApplyDamage(int64_t damage, DamageSource, Character* from) {
  if (!Spawned || isDead() || isVictory || damage <= 0) return;
  perksProgress->health = std::max<int64_t>(0, perksProgress->health - damage);
  if (from && from != this) GameCore::AddDamage(from->viewID(), damage);
  onChangeHealthEvent();
  if (isDead()) {
    myDeath(from);
    onDead.Invoke(this);
  }
}

void Character::myDeath(Character* from) {
  deathTimer = 0;
  Character* killer = from && from != this ? from : nullptr;
  if (killer && !killer->isDead()) {
    ++killer->Kills;
    killer->onStatsChanged.Invoke(killer->Kills, killer->Deaths);
  }
  ++Deaths;
  onStatsChanged.Invoke(Kills, Deaths);
  if (killer) onKill.Invoke(killer, this);
}

// ---- second tick -------------------------------------------------------------------------------

void Character::onSecondUpdate() {
  if (isVictory || !Initialized || !inGame()) return;
  GameCore::AddTime(viewID_, 1);
  if (!isDead()) return;
  deathTimer += 1;
  if (deathTimer > 2 && Spawned) SetActive(false);
}

// ---- perks -------------------------------------------------------------------------------------

void Character::addSkinPerks() {
  if (!Core::GameData) return;
  for (const SkinPerk& p : Core::GameData->GetSkin(skinId_).perks)
    for (int i = 0; i < p.level; ++i) perksProgress->Upgrade(p.perk.type);
}

void Character::addEquipPerks() {
  for (const EquipPerk& p : charConfigs->perks)
    for (int i = 0; i < p.level; ++i) perksProgress->Upgrade(p.perk.type);
}

void Character::onPerksUpgradedCall(PerkType type, int level) {
  if (type == PerkType::MaxHealth && !isDead()) updateMaxHealth();
  poisonDamageReductionFactor = perksProgress->GetPerkValue(PerkType::LowerDamageFromPoison);
  trapsDamageReductionFactor = perksProgress->GetPerkValue(PerkType::LowerDamageFromTraps);
  punchDamageReductionFactor = perksProgress->GetPerkValue(PerkType::LowerDamageFromPunches);
  weaponDamageReductionFactor = perksProgress->GetPerkValue(PerkType::LowerDamageFromWeapons);
  moveSpeed = GetMoveSpeed();
  onPerksUpgraded.Invoke(type, level);
}

}  // namespace Kelvane
