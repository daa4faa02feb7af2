// The character's contacts, power-ups and hazards: healing (over time, health items, regeneration),
// power-ups taken from stands, poison and candy poison ticks, the ring poison, traps, gems, body
// collisions that push apart and punch, the orbiting weapons' touch, the island's bonus points and
// the next-arena teleport, and the dust puffs of running.
//
// Effects the character's template may carry as children (each optional; none, nothing shown):
// particle systems "CollectParticles", "HealParticles", "PerkParticles", "PoisonParticles",
// "CandyPoisonParticles", "DustParticles", and the objects "RegenerationEffect" and "HasteEffect"
// (shown while those power-ups run).
//
// Contacts arrive after each physics step: trigger enter/stay/exit and collision enter of the
// character's own body. Delayed steps (a taken health item's removal) hold their objects as Refs.
#include <algorithm>
#include <cmath>

#include "core/AudioManager.h"
#include "core/Core.h"
#include "core/PoolController.h"
#include "core/Utils.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "match/CharSkin.h"
#include "match/Character.h"
#include "match/CharacterRotatingWeapon.h"
#include "match/GameCore.h"
#include "match/MatchPieces.h"
#include "platform/physics/Physics.h"
#include "platform/render/WorldEffects.h"
#include "profile/QuestsManager.h"

namespace Kelvane {

namespace {
constexpr float kHealOverTimePeriod = 1;       // seconds
constexpr float kRegenerationPeriod = 0.3f;    // seconds
constexpr int kRegenerationHealth = 5;
constexpr int kHealthItemHealth = 100;
constexpr float kHealthItemRemoveDelay = 1.5f;  // seconds from the take to the item's removal
constexpr float kTrapPeriod = 1;               // seconds between trap damages
constexpr float kPoisonParticlePeriod = 0.1f;
constexpr float kRingPoisonTime = 2;            // seconds one ring poisoning lasts
constexpr float kRingPoisonShare = 0.3f;        // of the maximum health, over the poisoning
constexpr int kGemExp = 5;
constexpr float kGemReach = 1;                  // planar, from the character to a cell
constexpr int kGemRingsMax = 8;                 // the search ends by itself after ring 2
constexpr float kPunchEffectTime = 2;           // seconds
constexpr float kDustPeriod = 0.07f, kDustStartTime = 0.3f, kDustTurnAngle = 50;

eng::ParticleSystem* effect(const Character& c, const char* name) {
  eng::Transform* t = c.transform()->Find(name);
  return t ? t->gameObject()->GetComponent<eng::ParticleSystem>() : nullptr;
}
void play(const Character& c, const char* name) {
  if (eng::ParticleSystem* p = effect(c, name)) p->Play();
}
void emit(const Character& c, const char* name, int count) {
  if (eng::ParticleSystem* p = effect(c, name)) p->Emit(count);
}
void showChild(const Character& c, const char* name, bool shown) {
  if (eng::Transform* t = c.transform()->Find(name))
    if (t->gameObject()->activeSelf() != shown) t->gameObject()->SetActive(shown);
}
void trigger(QuestType type, int number) {
  if (Core::Quests) Core::Quests->Trigger(type, number);
}
int cosmeticIndex(int count) { return count > 0 ? eng::Random::Cosmetic().Range(0, count) : 0; }

// A pooled effect shown at `at` (its particles started there, not where the pool kept it).
eng::GameObject* showEffectAt(const std::string& templ, eng::Vector3 at) {
  if (templ.empty()) return nullptr;
  eng::GameObject* fx = Core::GetFromPool(templ);
  if (!fx) return nullptr;
  fx->transform()->SetPosition(at);
  fx->SetActive(true);
  fx->ForEachComponentInChildren<eng::ParticleSystem>([](eng::ParticleSystem* p) {
    p->Clear();
    p->Play();
  });
  return fx;
}

// Unity-style signed angle from `from` to `to`, degrees (counter-clockwise positive).
float signedAngle(eng::Vector2 from, eng::Vector2 to) {
  const float a = eng::Vector2::Angle(from, to);
  return from.x * to.y - from.y * to.x < 0 ? -a : a;
}

void activatePowerUp(std::vector<Character::PowerUpActive>& active, const PowerUpConfig& config) {
  for (Character::PowerUpActive& p : active)
    if (p.type == config.type) {
      // Taken again while it runs: the full time again, never a second entry.
      p.timeLeft = p.totalTime = config.duration;
      return;
    }
  active.push_back({config.type, config.duration, config.duration});
}
}  // namespace

// ---- healing and power-up state ------------------------------------------------------------------

void Character::addHealth(int number) {
  if (!perksProgress) return;
  perksProgress->health = std::min(perksProgress->health + number, perksProgress->maxHealth);
  if (isMine()) trigger(QuestType::q_get_n_lives, number);
  onChangeHealthEvent();
}

bool Character::IsPowerUpActive(PowerUpType type) const {
  return std::any_of(activePowerUps.begin(), activePowerUps.end(), [type](const PowerUpActive& p) { return p.type == type; });
}

float Character::GetPowerUpTimeLeft(PowerUpType type) const {
  for (const PowerUpActive& p : activePowerUps)
    if (p.type == type) return p.totalTime > 0 ? p.timeLeft / p.totalTime : 0.0f;
  return 0;
}

// ---- spawn and death ---------------------------------------------------------------------------

void Character::resetContactsForSpawn() {
  activeTraps.clear();
  activePowerUps.clear();
  isHastePowerUpActive = isRegenPowerUpActive = isQuadDamagePowerUpActive = false;
  if (CharSkin* look = skin.get()) look->SetQuadDamagePowerUpEffect(false);
}

void Character::resetOrbitingWeapons() {
  if (!rotatingWeapon) {
    CharacterRotatingWeapon* rw = GetComponent<CharacterRotatingWeapon>();
    if (!rw) rw = gameObject()->AddComponent<CharacterRotatingWeapon>();
    rw->SetChar(this);
    rotatingWeapon = rw;
  }
  rotatingWeapon->ResetWeapon();
}

void Character::followOrbitingWeaponsPerk() {
  if (rotatingWeapon) rotatingWeapon->CheckLevel();
}

// ---- the frame step ----------------------------------------------------------------------------

void Character::updateContacts(float dt) {
  // Heal over time.
  healOverTimeCounter += dt;
  if (healOverTimeCounter > kHealOverTimePeriod) {
    healOverTimeCounter = 0;
    if (perksProgress->health < perksProgress->maxHealth) {
      const int n = eng::TruncateToInt(perksProgress->GetPerkValue(PerkType::HealOverTime));
      if (n > 0) addHealth(n);
    }
  }

  // Poison and candy poison: a tick every poisonStep while the poisoning lasts. The apply timer
  // and the tick count are never reset: a character's first tick ever comes at once and deals
  // nothing, later poisonings go on from where the timer was.
  auto poison = [this, dt](float& timer, float& particlesTimer, float& applyTimer, int& applied, int damage,
                           const eng::Ref<Character>& attacker, const char* particles) {
    if (timer <= 0) return;
    timer -= dt;
    particlesTimer += dt;
    applyTimer -= dt;
    if (applyTimer <= 0) {
      if (applied > 0 && !isDead())
        ApplyDamage(damage, attacker.get(), false, false, false, DamageSource::Poison);
      applyTimer = poisonStep;
      applied += 1;
    }
    if (timer <= 0) {
      if (isMine() && !isDead()) trigger(QuestType::q_be_alive_after_poison, 1);
    } else if (particlesTimer > kPoisonParticlePeriod) {
      emit(*this, particles, 1);
      particlesTimer = 0;
    }
  };
  poison(poisonTimer, poisonParticlesTimer, poisonApplyTimer, poisonsApplyed, poisonDamage / 4, poisonAttacker,
         "PoisonParticles");
  poison(candyPoisonTimer, candyPoisonParticlesTimer, candyPoisonApplyTimer, candyPoisonsApplyed,
         candyPoisonDamage / 8, candyPoisonAttacker, "CandyPoisonParticles");
  // A poison tick may have killed: the rest is for the living only (a dead body is not healed).
  if (isDead()) return;

  // Regeneration, haste and quad damage follow the running power-ups.
  isRegenPowerUpActive = IsPowerUpActive(PowerUpType::Regenerate);
  showChild(*this, "RegenerationEffect", isRegenPowerUpActive);
  if (isRegenPowerUpActive) {
    timeFromRegeneration += dt;
    if (timeFromRegeneration > kRegenerationPeriod) {
      timeFromRegeneration = 0;
      addHealth(kRegenerationHealth);
    }
  }
  isHastePowerUpActive = IsPowerUpActive(PowerUpType::Haste);
  showChild(*this, "HasteEffect", isHastePowerUpActive);
  isQuadDamagePowerUpActive = IsPowerUpActive(PowerUpType::QuadDamage);
  // The weapon in hand glows while quad damage runs (a new weapon model follows at once).
  if (CharSkin* look = skin.get()) look->SetQuadDamagePowerUpEffect(isQuadDamagePowerUpActive);

  // Dust puffs: shortly after starting to run or turning sharply.
  const eng::Vector2 move = input ? input->Move : eng::Vector2();
  const float angle = signedAngle(eng::Vector2::up(), move);
  bool straight = true;
  if (velocity.sqrMagnitude() < 1e-6f || std::fabs(angle - prevAngle) > kDustTurnAngle) {
    nonZeroVelocityTimer = 0;
    straight = false;
  }
  cloudParticlesTimer += dt;
  nonZeroVelocityTimer += dt;
  prevAngle = angle;
  if (straight && cloudParticlesTimer > kDustPeriod && nonZeroVelocityTimer < kDustStartTime) {
    emit(*this, "DustParticles", 1);
    cloudParticlesTimer = 0;
  }
}

// ---- the physics step --------------------------------------------------------------------------

void Character::searchGems() {
  BonusesSpawner* bonuses = GameCore::Bonuses.get();
  if (!bonuses) return;
  const eng::Vector3 here = transform()->position();
  // The even cell at or beyond the character's truncated position (away from zero when odd).
  const int tx = static_cast<int>(eng::TruncateToward0(here.x)), tz = static_cast<int>(eng::TruncateToward0(here.z));
  const int x0 = tx + tx % 2, z0 = tz + tz % 2;
  auto reach = [&](int x, int z) {
    if (!Utils::CheckPlanarDistance(here, eng::Vector3(static_cast<float>(x), 0, static_cast<float>(z)), kGemReach))
      return false;
    if (bonuses->TryToGetPoint(x, z)) {
      AddExp(kGemExp);
      GameCore::AddBottle(viewID_, 1);
      play(*this, "CollectParticles");
      if (isMine()) {
        if (Core::Audio) Core::Audio->PlayUI(AudioManager::UISoundType::CollectGem);
        if (Core::GameSettings) showEffectAt(Core::GameSettings->Prefabs.gemPickUpFX, here);
        MatchUI::Call(MatchUI::EmitLevelProgress, eng::Random::Cosmetic().Range(1, 3), here);
      }
    }
    return true;
  };
  for (int i = 0; i < kGemRingsMax; ++i) {
    bool any = false;
    for (int j = 0; j <= i; ++j) {
      any = reach(x0 + i, z0 + j) || any;
      if (i > 0) any = reach(x0 + j, z0 + i) || any;
    }
    if (!any) break;
  }
}

void Character::fixedContacts(float step) {
  // Traps: each one stood in takes its share of the maximum health every second, the first at
  // the first step inside.
  activeTraps.erase(std::remove_if(activeTraps.begin(), activeTraps.end(), [](const eng::Ref<Trap>& t) { return !t; }),
                    activeTraps.end());
  if (!activeTraps.empty()) {
    applyTrapDamageTimer -= step;
    if (applyTrapDamageTimer <= 0) {
      const std::vector<eng::Ref<Trap>> traps = activeTraps;
      for (const eng::Ref<Trap>& t : traps) {
        if (!t) continue;
        // damage percent of the maximum, rounded halves to even (computed exactly).
        const double share = static_cast<double>(t->damage) * static_cast<double>(perksProgress->maxHealth) / 100.0;
        ApplyDamage(eng::RoundHalfEven(share), nullptr, false, false, false, DamageSource::Trap);
      }
      applyTrapDamageTimer = kTrapPeriod;
    }
  }
  // Power-ups run out.
  for (size_t i = activePowerUps.size(); i-- > 0;) {
    activePowerUps[i].timeLeft -= step;
    if (activePowerUps[i].timeLeft <= 0) activePowerUps.erase(activePowerUps.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void Character::ringPoisonTick() {
  if (isDead() || poisonTimer > 0) return;
  poisonTimer = kRingPoisonTime;
  poisonAttacker = nullptr;  // the ring credits no kill
  poisonDamage = eng::TruncateToInt(kRingPoisonShare * static_cast<double>(perksProgress->maxHealth));
}

// ---- contacts ----------------------------------------------------------------------------------

void Character::OnTriggerEnter(eng::Collider& other) {
  if (!Spawned || isDead()) return;
  eng::GameObject* go = other.gameObject();
  if (!go) return;
  if (go->CompareTag(CharacterRotatingWeapon::kTag)) {
    // Another character's orbiting weapon.
    CharacterRotatingWeapon* rw = go->GetComponentInParent<CharacterRotatingWeapon>();
    if (rw && rw->IsDamageApplyed(this)) {
      Character* owner = rw->GetChar();
      if (owner && Core::WeaponsData && Core::Audio) {
        auto view = Core::WeaponsData->views.find(owner->WeaponId());
        if (view != Core::WeaponsData->views.end() && !view->second.hitBodyAudio.empty())
          Core::Audio->PlayWorldAudio(view->second.hitBodyAudio, transform()->position());
      }
      ApplyDamage(rw->GetDamage(), owner, false, false, false, DamageSource::Weapon);
    }
  } else if (go->CompareTag("Trap")) {
    if (Trap* trap = go->GetComponentInParent<Trap>()) {
      if (std::none_of(activeTraps.begin(), activeTraps.end(), [trap](const eng::Ref<Trap>& t) { return t.get() == trap; }))
        activeTraps.emplace_back(trap);
      // (Re-entering restarts the timer: the damage comes on the next step again.)
      applyTrapDamageTimer = 0;
    }
  } else if (go->CompareTag("PowerUp")) {
    OnTriggerStay(other);
  }
  if (isDead() || !isMine()) return;  // the island is the local player's
  // The island.
  if (go->GetComponent<NextArenaTeleport>() && !teleportTaken) {
    // Only from the end island: the arena was won and the next one is current.
    PlayerTeleportPoint* island = eng::GameObject::FindObjectOfType<PlayerTeleportPoint>();
    if (island && island->type == PlayerTeleportPoint::IslandType::End) {
      teleportTaken = true;
      eng::Log::Info("The next arena's teleport: on to arena " +
                     (GameCore::CurrentArenaData ? std::to_string(GameCore::CurrentArenaData->id) : std::string("?")));
      MatchUI::StartTheGame(false, false);
    }
    return;
  }
  using Bonus = MatchUI::GameBonusType;
  Bonus type;
  if (go->GetComponent<HealPoint>() && !islandBonusHealTaken) type = Bonus::Heal;
  else if (go->GetComponent<PerkPoint>() && !islandBonusPerkTaken) type = Bonus::Perk;
  else if (go->GetComponent<DamagePoint>() && !islandBonusDamageTaken) type = Bonus::Damage;
  else if (go->GetComponent<MaxHealthPoint>() && !islandBonusMaxHealthTaken) type = Bonus::MaxHealth;
  else return;
  auto hideLabel = [](const char* tag) {
    if (eng::GameObject* label = eng::GameObject::FindWithTag(tag)) label->SetActive(false);
  };
  eng::Ref<Character> self = this;
  // The grant comes after an ad: by then the character may be gone or dead (a dead body is not
  // healed or upgraded; the bonus stays to be taken).
  auto success = [self, type, hideLabel] {
    Character* c = self.get();
    if (!c || c->isDead() || !c->perksProgress) return;
    PerksProgress& pp = *c->perksProgress;
    switch (type) {
      case Bonus::Heal:
        c->islandBonusHealTaken = true;
        pp.health = pp.maxHealth;
        c->onChangeHealthEvent();
        hideLabel("HealForAdLabel");
        play(*c, "HealParticles");
        break;
      case Bonus::Perk:
        c->islandBonusPerkTaken = true;
        MatchUI::Call(MatchUI::ShowPerkChoice, c->perksProgress.get(), c);
        hideLabel("PerkForAdLabel");
        play(*c, "PerkParticles");
        break;
      case Bonus::Damage:
      case Bonus::MaxHealth: {
        const bool damage = type == Bonus::Damage;
        (damage ? c->islandBonusDamageTaken : c->islandBonusMaxHealthTaken) = true;
        const PerkType perk = damage ? PerkType::Damage : PerkType::MaxHealth;
        const std::string before = pp.GetValueForUI(perk, c);
        pp.Upgrade(perk);
        const std::string after = pp.GetValueForUI(perk, c);
        eng::Log::Info("Island bonus: " + eng::PrintableForLog(c->playerName) + " " + (damage ? "Damage " : "MaxHealth ") + before + " -> " +
                       after);
        MatchUI::Call(MatchUI::ShowPerkAnimation, perk, before, after);
        hideLabel(damage ? "DamageForAdLabel" : "MaxHealthForAdLabel");
        play(*c, "PerkParticles");
        break;
      }
    }
  };
  MatchUI::Call(MatchUI::ShowGameBonusAds, std::function<void()>(success), std::function<void()>([] {}), type);
}

void Character::OnTriggerStay(eng::Collider& other) {
  if (!Spawned || isDead()) return;
  eng::GameObject* go = other.gameObject();
  if (!go || !go->CompareTag("PowerUp")) return;
  PowerUp* stand = go->GetComponentInParent<PowerUp>();
  if (!stand || !stand->isReady()) return;
  if (const PowerUpConfig* config = stand->currentConfig()) activatePowerUp(activePowerUps, *config);
  stand->PowerUpTaken();
}

void Character::OnTriggerExit(eng::Collider& other) {
  eng::GameObject* go = other.gameObject();
  if (!go || !go->CompareTag("Trap")) return;
  Trap* trap = go->GetComponentInParent<Trap>();
  activeTraps.erase(std::remove_if(activeTraps.begin(), activeTraps.end(),
                                   [trap](const eng::Ref<Trap>& t) { return !t || t.get() == trap; }),
                    activeTraps.end());
}

void Character::OnCollisionEnter(const eng::Collision& collision) {
  if (!Spawned || isDead() || !collision.gameObject) return;
  eng::GameObject* go = collision.gameObject;
  // 1. A health item.
  if (go->CompareTag("HealthItem")) {
    HealthItem* item = go->GetComponentInParent<HealthItem>();
    if (item && !item->taken()) {
      item->TakeEffect();
      // The removal acts on this flight of the item only: by then it may have been swept back
      // to its pool and thrown again from another death.
      const eng::Ref<HealthItem> ref = item;
      const int flight = item->flight();
      Core::WaitBefore(kHealthItemRemoveDelay, std::function<void()>([ref, flight] {
        if (ref && ref->flight() == flight && ref->taken() && GameCore::Healths) GameCore::Healths->RemoveItem(ref.get());
      }));
      addHealth(kHealthItemHealth);
      if (CharacterStats* s = GameCore::StatsOf(viewID_)) s->TakenHealthItems += 1;
    }
  }
  // 2. Another character: both are pushed apart from their midpoint; a puncher hits.
  if (go->CompareTag("Player")) {
    Character* other = go->GetComponent<Character>();
    if (!other || other == this || !other->Spawned || other->isDead()) return;
    eng::Vector3 mine = transform()->position(), theirs = other->transform()->position();
    mine.y = theirs.y = 0;
    const eng::Vector3 mid = (mine + theirs) * 0.5f;
    collisionVelocity = (mine - mid).normalized() * collisionForce;
    other->collisionVelocity = (theirs - mid).normalized() * other->collisionForce;
    if (perksProgress->GetPerkLevel(PerkType::Punch) > 0) {
      ApplyHit(other->viewID(), eng::TruncateToward0(perksProgress->GetPerkValue(PerkType::Punch)), false, false, false);
      const eng::Vector3 at = other->transform()->position();
      if (Core::GameSettings) {
        const std::vector<std::string>& clips = Core::GameSettings->Audio.Punches;
        if (Core::Audio && !clips.empty())
          Core::Audio->PlayWorldAudio(clips[static_cast<size_t>(cosmeticIndex(static_cast<int>(clips.size())))], at);
        if (eng::GameObject* fx = showEffectAt(Core::GameSettings->Prefabs.GetPunchEffect(cosmeticIndex), at)) {
          if (auto* back = fx->GetComponent<ReturnToPool>()) {
            back->delay = kPunchEffectTime;
          } else {
            const eng::Ref<eng::GameObject> ref = fx;
            Core::WaitBefore(kPunchEffectTime, std::function<void()>([ref] {
              if (ref && ref->activeSelf()) Core::ReturnToPool(ref.get());
            }));
          }
        }
      }
    }
  }
}

}  // namespace Kelvane
