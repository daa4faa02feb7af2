/*
 * Sets a fighter up, starts its lives, moves it through the match and hands the tutorial over to
 * the first arena. Awake looks up the components and registers the character hidden; SpawnRandom
 * later rebuilds progress, look, position and contacts in a fixed order and brings it into play.
 * While enabled it is driven by the frame hub: updateDelta turns input into `velocity`,
 * updateFixed passes that velocity to the rigid body, and onSecondUpdate handles play time, ring
 * poison and the hiding of a dead body. Perk upgrades come back through the progress object's
 * event and end in refreshPerkValues, which caches the speed and the damage factors.
 */
#include "match/Character.h"

#include <climits>
#include <cmath>

#include "core/AudioManager.h"
#include "core/Core.h"
#include "core/GlobalEvents.h"
#include "core/Utils.h"
#include "data/GameData.h"
#include "match/BattleRoyaleRing.h"
#include "match/CharSkin.h"
#include "match/CharWeapon.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/GameStates.h"
#include "match/MatchCamera.h"
#include "match/MatchPieces.h"
#include "match/PUNConnection.h"
#include "platform/audio/AudioComponents.h"
#include "platform/physics/Physics.h"
#include "profile/PlayerData.h"

namespace Kelvane {

namespace {
// A view id that no character of the match holds.
int drawViewId() {
  for (;;) {
    const int id = eng::Random::Range(0, INT_MAX);
    if (!GameCore::StatsOf(id) && !GameCore::GetPlayer(id)) return id;
  }
}
bool inGame() { return GameCore::States && GameCore::States->state == GameState::Game; }

// The first `maxCodePoints` code points of a UTF-8 text (a cut never splits a character).
std::string cutCodePoints(const std::string& s, int maxCodePoints) {
  size_t i = 0;
  // One round takes a lead byte, then the loop below skips its continuation bytes (10xxxxxx). With
  // a limit of 2, the bytes 61 C3 A9 62 move i to 1, then to 2 and past A9 to 3, so three bytes
  // are kept and the two-byte character stays whole.
  for (int n = 0; i < s.size() && n < maxCodePoints; ++n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}

void playUI(AudioManager::UISoundType type) {
  if (Core::Audio) Core::Audio->PlayUI(type);
}
}  // namespace

// The perk's value is added after the factor, so a bot's factor does not scale it: base 4, factor
// 0.5 and perk 1 give 3, not 2.5.
float Character::GetMoveSpeed() const {
  const float base = charConfigs ? charConfigs->moveSpeed : 0.0f;
  return base * moveSpeedFactor + (perksProgress ? perksProgress->GetPerkValue(PerkType::MoveSpeed) : 0.0f);
}

// Projectiles gain half of what the cached moveSpeed has above the base: base 4 and moveSpeed 5
// give 0.5 + 5.6 = 6.1. The haste bonus is added in updateDelta and not to moveSpeed, so it does
// not count here.
float Character::BulletSpeed() const {
  const float base = charConfigs ? charConfigs->moveSpeed : 0.0f;
  return (moveSpeed - base) * 0.5f + base * 1.4f;
}

// ---- set-up ----------------------------------------------------------------------------------

void Character::Awake() {
  viewID_ = drawViewId();
  charConfigs = std::make_shared<CharConfig>();
  // This progress has no upgrade listener yet; newLife replaces it at the first spawn and
  // subscribes there.
  perksProgress = std::make_shared<PerksProgress>(charConfigs);
  // What kind of character this is belongs to its object, whatever happens to the set-up.
  bot = GetComponent<BotController>();
  input = GetComponent<PlayerInput>();
  eng::GameObject* forward = eng::GameObject::FindWithTag(kForwardDirectionTag);
  if (!forward) {
    eng::Log::Error("The scene has no object tagged \"" + std::string(kForwardDirectionTag) + "\": the character " +
                    gameObject()->name() + " is switched off");
    // Leaving here keeps forwardDirection empty and Initialized false. SpawnRandom refuses such a
    // character, updateDelta skips it and OnDestroy has no plate to hide.
    gameObject()->SetActive(false);
    return;
  }
  forwardDirection = forward->transform();
  col = GetComponent<eng::Collider>();
  weapon = GetComponent<CharWeapon>();
  rb = GetComponent<eng::Rigidbody>();
  MatchUI::Call(MatchUI::ShowPlate, this);
  if (weapon) weapon->Init();
  skin = GetComponent<CharSkin>();
  if (skin) skin->Init(this);
  // Bots carry the same component, so theirs is switched off and the sound is heard from the local
  // player's place.
  if (auto* listener = GetComponent<eng::AudioListenerComponent>()) listener->SetEnabled(!isBot());
  moveSpeedFactor = 1;
  if (!isBot()) {
    SetCharSkin(Core::Player.NewBalance().CurrentSkin());
    SetCharWeapons(Core::Player.CurrentWeapon());
    SetActive(false);
    setPlayerName(Core::Player.ShownName());
    GameCore::AddPlayer(this);
    turnSpeed = 1000;
  } else {
    bot->Init();
    // The draw has to come before skinId, weaponId and botName are read below.
    bot->RandomizeBot(true);
    bot->GetEquipStats();
    SetCharSkin(bot->skinId);
    SetCharWeapons(bot->weaponId);
    setPlayerName(bot->botName);
    SetActive(false);
    GameCore::AddPlayer(this);
    turnSpeed = 540;
  }
}

void Character::SetCharSkin(int skinId) {
  skinId_ = skinId;
  if (skin) skin->SetSkin(skinId);
  Initialized = true;
}

void Character::SetCharWeapons(int weaponId) {
  weaponId_ = weaponId;
  if (weapon) weapon->SetWeapon(weaponId);
  if (skin) skin->SetWeapon(weaponId);
}

void Character::setPlayerName(const std::string& newName) {
  playerName = newName.empty() ? std::string("Player") : cutCodePoints(newName, maxPlayerNameLength);
}

// Changes the skin and the Spawned flag, not the object's own active state. The hub therefore goes
// on calling a hidden character, and the frame and physics steps must test Spawned themselves.
void Character::SetActive(bool active) {
  // The match camera follows the local player while it is active.
  if (isMine()) CharCamera::SetCharacter(active ? this : nullptr);
  if (skin) skin->SetActive(active);
  Spawned = active;
}

void Character::SetVictory(bool active) {
  isVictory = active;
  if (skin) skin->SetVictory(active);
  // Frozen: the body stops where it is (the physics step is skipped while frozen).
  if (active && rb) {
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
  }
}

void Character::OnEnable() {
  GlobalEvents::onUpdateDelta.Add(this, &Character::updateDelta);
  GlobalEvents::onFixedUpdate.Add(this, &Character::updateFixed);
  GlobalEvents::onSecondUpdate.Add(this, &Character::onSecondUpdate);
}

// Must mirror OnEnable entry by entry, or the hub would go on calling a disabled character.
void Character::OnDisable() {
  GlobalEvents::onUpdateDelta.Remove(this, &Character::updateDelta);
  GlobalEvents::onFixedUpdate.Remove(this, &Character::updateFixed);
  GlobalEvents::onSecondUpdate.Remove(this, &Character::onSecondUpdate);
}

void Character::OnDestroy() {
  if (Initialized) MatchUI::Call(MatchUI::HidePlate, this);
}

// ---- spawn -----------------------------------------------------------------------------------

void Character::newLife() {
  // Config and progress are replaced as a pair because the progress is built on the config.
  // Listeners of the old progress object are lost with it, hence the new subscription below; it
  // holds a Ref, so a late upgrade does nothing once the character is gone.
  charConfigs = std::make_shared<CharConfig>();
  perksProgress = std::make_shared<PerksProgress>(charConfigs);
  perksProgress->onUpgraded.Add([self = eng::Ref<Character>(this)](PerkType t, int level) {
    if (self) self->onPerksUpgradedCall(t, level);
  }, this);
  StatsContainer stats;
  if (isBot()) {
    stats = bot->GetEquipStats();
  } else {
    stats = Core::Player.Equipment ? Core::Player.Equipment->GetStats() : StatsContainer{};
    if (GameCore::TutorialGame) stats.damage = 400;
  }
  charConfigs->setStats(stats);
}

void Character::SpawnRandom(bool firstSpawn) {
  if (!forwardDirection) {
    eng::Log::Error("The character " + gameObject()->name() + " was never set up and cannot spawn");
    return;
  }
  // 1. Fresh config and progress for a bot and for a first spawn.
  if (isBot() || firstSpawn) newLife();
  // 2.
  resetContactsForSpawn();
  if (isMine()) meWaitingForAdsLife = false;
  suicied = false;
  // 3.
  if (GameCore::GameMode) GameCore::GameMode->AddSpawnedPlayer();
  // 4. The first match's input tutorial.
  if (isMine() && Core::FirstLaunch && !MatchUI::MoveStepComplete())
    Core::WaitBefore(0.5f, std::function<void()>([] { MatchUI::Call(MatchUI::ShowMoveStep); }));
  // 5. The carried run.
  if (isMine() && firstSpawn) {
    // Has to follow newLife, which would wipe the carried levels, and precede updateMaxHealth, so
    // that a carried health perk counts in this life.
    if (GameCore::WorldProgress) perksProgress->CopyFrom(*GameCore::WorldProgress);
    if (GameCore::WorldStats && GameCore::MinePlayerStats) GameCore::MinePlayerStats->CopyFrom(*GameCore::WorldStats);
  }
  // 6. Skin and equipment perks on the first spawn of a run.
  if (firstSpawn) {
    // True in modes other than Arena, and in Arena just for the arena at index 0. At index 1 no
    // perks are added: the local player goes on with what WorldProgress carried over, and a bot
    // starts without them.
    const bool firstOfWorld = GameCore::TargetGameMode != Kelvane::GameMode::Arena ||
                              (GameCore::CurrentArenaData && Core::GameData &&
                               Core::GameData->Worlds.GetArenaIndex(GameCore::League(), GameCore::CurrentArenaData->id) == 0);
    if (firstOfWorld) {
      addSkinPerks();
      addEquipPerks();
    }
  }
  // 7.
  updateMaxHealth();
  resetOrbitingWeapons();
  // 8.
  if (isMine() && !firstSpawn) MatchUI::Call(MatchUI::ResetPerkOrder);
  // 9.
  deathTimer = 0;
  // 10. Skin, weapon and name.
  if (isBot()) {
    bot->RandomizeBot(firstSpawn);
    SetCharSkin(bot->skinId);
    SetCharWeapons(bot->weaponId);
    setPlayerName(bot->botName);
  } else {
    SetCharSkin(Core::Player.NewBalance().CurrentSkin());
    SetCharWeapons(Core::Player.CurrentWeapon());
  }
  MatchUI::Call(MatchUI::SetPlateName, this, playerName);
  // 11.
  chooseSpawnPosition();
  // 12.
  if (isBot() && firstSpawn) {
    if (GameCore::TargetGameMode == Kelvane::GameMode::BattleRoyale) {
      perksProgress->gameLevel = 0;
      // Kills belongs to the character and outlives newLife, so it needs its own reset before it
      // is reported below.
      Kills = 0;
    }
    GameCore::SetLevel(viewID_, perksProgress->gameLevel);
    GameCore::AddKills(viewID_, Kills);
  }
  // 13. Into play.
  onChangeHealthEvent();
  // Comes after SetCharWeapons, since the reload applies to the slot made there.
  if (weapon) weapon->Reset();
  SetActive(true);
  if (rb) {
    rb->SetKinematic(false);
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
  }
  if (isMine()) playUI(AudioManager::UISoundType::Respawn);
  updateScale();
  AddExp(0);
  if (skin) skin->SetDeath(false);
  if (col) col->SetEnabled(true);
  candyPoisonTimer = poisonTimer = 0;
  isVictory = false;
  followOrbitingWeaponsPerk();
  // The reductions and the speed of this life's perks (a bot's fresh progress starts at level 0).
  refreshPerkValues();
  velocity = {};
}

void Character::chooseSpawnPosition() {
  firstIslandSpawn = false;
  eng::Transform* p = nullptr;
  if (GameCore::Spawns) p = Core::FirstLaunch ? GameCore::Spawns->GetTutorialSpawnPoint() : GameCore::Spawns->GetRandomPoint();
  if (!p) {
    eng::Log::Error("No spawn point for " + eng::PrintableForLog(playerName) + ": placed at the origin");
    // A missing point does not cancel the spawn: the character still comes into play, at the
    // origin.
    PlaceAt({});
    return;
  }
  PlaceAt(p->position());
  if (isBot()) {
    const eng::Vector3 pos = transform()->position();
    // One draw per statement, z before x, so every compiler draws them in the same order.
    const float lookZ = eng::Random::Range(-1.0f, 1.0f);
    const float lookX = eng::Random::Range(-1.0f, 1.0f);
    eng::Vector3 look = pos + eng::Vector3(lookX, 0, lookZ);
    look.y = 0;
    if (look.sqrMagnitude() > 1e-8f) transform()->SetRotation(eng::Quaternion::LookRotation(look));
  }
}

void Character::PlaceAt(eng::Vector3 position) {
  position.y = 0;
  transform()->SetPosition(position);
  lastPosition = prevPosition = position;
}

void Character::updateScale() {
  transform()->SetLocalScale(eng::Vector3::one());
  eng::Vector3 p = transform()->position();
  if (p.y != 0) {
    p.y = 0;
    transform()->SetPosition(p);
  }
  if (isMine()) CharCamera::SetScale(scaleFactor());
  if (skin) skin->SetSpeedFactor(1);
}

void Character::updateMaxHealth() {
  perksProgress->updateMaxHealth();
  onChangeHealthEvent();
}

void Character::onChangeHealthEvent() {
  onChangeHealth.Invoke(perksProgress->health, perksProgress->maxHealth);
  MatchUI::Call(MatchUI::SetPlateHealth, this, perksProgress->health, perksProgress->maxHealth, isMine());
}

// ---- frame work --------------------------------------------------------------------------------

void Character::updateDelta(float dt) {
  if (isVictory || !Initialized) return;
  // Input is read even outside the Game state; the checks below decide whether it moves anything.
  if (input) input->update(dt);
  if (!inGame()) {
    // updateFixed does not test the match state, so a velocity left standing here would keep the
    // body moving after play stops.
    velocity = {};
    return;
  }
  if (!Spawned || isDead()) {
    velocity = {};
    return;
  }
  const eng::Vector2 move = input ? input->Move : eng::Vector2();
  if (move.magnitude() > 0) {
    localMoveInput = {move.x, 0, move.y};
    eng::Vector3 heading = forwardDirection ? forwardDirection->TransformDirection(localMoveInput) : localMoveInput;
    heading.y = 0;
    heading = heading.normalized();
    if (heading != eng::Vector3()) {
      // At 540 degrees a second and a frame of 0.02 s the turn is at most 10.8 degrees, so a full
      // about-face takes a third of a second. The character walks along its facing, not the
      // heading, and so runs a curve meanwhile.
      transform()->SetRotation(eng::Quaternion::RotateTowards(transform()->rotation(),
                                                              eng::Quaternion::LookRotation(heading), turnSpeed * dt));
    }
    eng::Vector3 facing = transform()->forward();
    facing.y = 0;
    // Only the direction of the input counts: a slight tilt of the stick moves as fast as a full
    // one.
    velocity = facing.normalized() * (moveSpeed + (isHastePowerUpActive ? 1.5f : 0.0f));
    if (isMine() && Core::FirstLaunch && !MatchUI::MoveStepComplete()) {
      // Set before the delayed steps are queued, so the next frame's test fails and the chain is
      // not queued again.
      MatchUI::SetMoveStepComplete();
      Core::WaitBefore(0.5f, std::function<void()>([] {
        MatchUI::Call(MatchUI::HideInputTutorial);
        Core::WaitBefore(0.5f, std::function<void()>([] { MatchUI::Call(MatchUI::ShowFireStep); }));
      }));
    }
  } else {
    velocity = {};
  }
  // Added after both branches, so a push also moves a character that gives no input.
  velocity += collisionVelocity;
  // The weapon's turn: reload and throws (match/CharWeapon.h).
  if (weapon) weapon->update(dt);
  const eng::Vector3 here = transform()->position();
  // Measures the way really covered since the last frame step, so running against a wall adds
  // nothing.
  GameCore::AddMeters(viewID_, Utils::GetPlanarDistance(lastPosition, here));
  lastPosition = here;
  updateContacts(dt);
}

void Character::updateFixed() {
  if (isVictory) return;
  const float h = eng::Time::fixedDeltaTime();
  skipFixedUpdate = !skipFixedUpdate;
  const float push = collisionVelocity.magnitude();
  if (push > 0) {
    // The push shrinks by a fixed amount and keeps its direction. From 10, with a step of 0.02 s
    // and a decrease of 25, it falls by 0.5 to 9.5 and is gone after 20 steps, or 0.4 s. The test
    // above keeps the division away from zero.
    const float left = std::max(0.0f, push - h * collisionVelocityDecrease);
    collisionVelocity = left > 0 ? collisionVelocity * (left / push) : eng::Vector3();
  }
  if (!Spawned || isDead()) return;
  // The body carries the frame's velocity through the step: in the open it ends where a move
  // by position + velocity x h would; walls and other bodies stop it.
  if (rb) {
    rb->SetVelocity(velocity);
    // Turning belongs to updateDelta; spin picked up in a collision is dropped here.
    rb->SetAngularVelocity({});
  }
  if (!skipFixedUpdate && (isMine() || (skin && !skin->IsOffScreen()))) searchGems();
  fixedContacts(h);
  const eng::Vector3 here = transform()->position();
  if (skin) {
    // The threshold is a distance per physics step: with steps of 0.02 s it means faster than 0.5
    // units a second.
    skin->UpdateRun(Utils::GetPlanarDistance(prevPosition, here) > 0.01f);
    skin->UpdateBullets();
  }
  prevPosition = here;
}

void Character::onSecondUpdate() {
  // The second kill ends the tutorial. tutorialEnd clears FirstLaunch, so later ticks do not start
  // it again.
  if (Core::FirstLaunch && isMine() && Kills > 1) tutorialEnd();
  if (isVictory || !Initialized || !inGame()) return;
  // Stands before the death test, so seconds spent dead count as play time too.
  GameCore::AddTime(viewID_, 1);
  if (!isDead()) {
    if (PUNConnection::GameEnded || isCharOnIsland) return;
    BattleRoyaleRing* ring = nullptr;
    if (GameCore::TargetGameMode == Kelvane::GameMode::BattleRoyale) ring = GameModeBattleRoyale::ring.get();
    else if (GameCore::TargetGameMode == Kelvane::GameMode::Arena) ring = GameModeArena::ring.get();
    if (ring && ring->IsOutside(transform()->position())) ringPoisonTick();
    return;
  }
  deathTimer += 1;
  // Ticks after death raise the timer to 1, 2, then 3, and the third hides the body. As ticks do
  // not start with the death, that is between two and three seconds later. Spawned keeps later
  // ticks from hiding it again.
  if (deathTimer > 2 && Spawned) SetActive(false);
}

void Character::tutorialEnd() {
  eng::Log::Info("The tutorial match is won: on to the first arena");
  Core::FirstLaunch = false;
  PUNConnection::GameEnded = true;
  MatchUI::Call(MatchUI::HideInputTutorial);
  // The waits add up to 1.2 s. The callbacks capture nothing of the character, so the change of
  // match goes ahead even if it is gone by then.
  Core::WaitBefore(0.2f, std::function<void()>([] {
    Core::WaitBefore(1.0f, std::function<void()>([] {
      const WorldData* world = Core::GameData ? Core::GameData->Worlds.GetWorld(GameCore::League(), 1) : nullptr;
      // An empty arena list is caught too, because front() on an empty vector is undefined.
      if (!world || world->arenas.empty()) {
        eng::Log::Error("There is no world 1 to start after the tutorial: back to the lobby");
        Core::LoadLobbyScene();
        return;
      }
      // Arena and mode are shared state and must be set before StartTheGame, which takes neither
      // as an argument.
      GameCore::CurrentArenaData = world->arenas.front();
      GameCore::TargetGameMode = Kelvane::GameMode::Arena;
      MatchUI::StartTheGame(false, false);
    }));
  }));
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
  // Death is read from health being 0, so the health values of a dead character are left alone
  // here. The refresh runs before the event, so listeners find the new speed and factors in place.
  if (type == PerkType::MaxHealth && !isDead()) updateMaxHealth();
  refreshPerkValues();
  onPerksUpgraded.Invoke(type, level);
}

void Character::refreshPerkValues() {
  // A reduction perk the table does not hold reads as no reduction (not as immunity).
  auto factor = [this](PerkType t) { return perksProgress->progress.count(t) ? perksProgress->GetPerkValue(t) : 1.0f; };
  poisonDamageReductionFactor = factor(PerkType::LowerDamageFromPoison);
  trapsDamageReductionFactor = factor(PerkType::LowerDamageFromTraps);
  punchDamageReductionFactor = factor(PerkType::LowerDamageFromPunches);
  weaponDamageReductionFactor = factor(PerkType::LowerDamageFromWeapons);
  // A change through SetMoveSpeedFactor reaches the walking speed only when this line runs again,
  // at a spawn or a perk upgrade.
  moveSpeed = GetMoveSpeed();
}

// ---- MatchUI -----------------------------------------------------------------------------------

void MatchUI::StartTheGame(bool isOnline, bool silent) {
  // A set hook replaces the whole start, click sound and delay included.
  if (StartTheGameHook) {
    StartTheGameHook(isOnline, silent);
    return;
  }
  if (!silent) playUI(AudioManager::UISoundType::ClickPlay);
  // isOnline is captured by value because the callback runs after this call has returned.
  Core::WaitBefore(0.2f, std::function<void()>([isOnline] { Core::StartGame(isOnline); }));
}

}  // namespace Kelvane
