// The character's damage pipeline, death, kill credit with streaks, match experience and the
// revive offer.
#include <cmath>

#include "core/AudioManager.h"
#include "core/Utils.h"
#include "core/Core.h"
#include "data/GameSettings.h"
#include "match/CharSkin.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/MatchPieces.h"
#include "match/PUNConnection.h"
#include "platform/physics/Physics.h"
#include "platform/render/WorldEffects.h"
#include "profile/QuestsManager.h"
#include "services/ApplovinManager.h"
#include "ui/UICore.h"

namespace Kelvane {

namespace {
constexpr float kKillCreditDelay = 0.01f;   // seconds from a death to its kill credit
constexpr float kTutorialRespawnDelay = 0.1f;
constexpr float kUndeadTime = 2;            // seconds after a revive
// Measured on the plane between the attacker and the victim at the moment the damage lands;
// exactly 7 counts.
constexpr float kBullseyeDistance = 7;      // a hit from this far or farther
constexpr int kHitDust = 5;                 // dust particles a hit throws up

// The dust a hit throws up around the character (its "DustParticles" effect, if it has one).
void hitDust(const Character& c) {
  // This is the same child effect that running uses for its puffs; a character without it just
  // shows no dust.
  if (eng::Transform* t = c.transform()->Find("DustParticles"))
    if (auto* p = t->gameObject()->GetComponent<eng::ParticleSystem>()) p->Emit(kHitDust);
}

void trigger(QuestType type, int number) {
  if (Core::Quests) Core::Quests->Trigger(type, number);
}
void playUI(AudioManager::UISoundType type) {
  if (Core::Audio) Core::Audio->PlayUI(type);
}
void playHitSound(eng::Vector3 at) {
  if (!Core::Audio || !Core::GameSettings) return;
  const std::vector<std::string>& clips = Core::GameSettings->Audio.HitSounds;
  // With no clips there is no valid index to draw, so the sound is skipped before the draw.
  if (clips.empty()) return;
  // A cosmetic draw: what is heard does not change the match.
  const int i = eng::Random::Cosmetic().Range(0, static_cast<int>(clips.size()));
  Core::Audio->PlayWorldAudio(clips[static_cast<size_t>(i)], at);
}
// Leaves the match for the lobby. The rewards state is set in the load's callback rather than
// right after the call, and the UI is looked up again there.
void toRewards() {
  Core::LoadLobbyScene([] {
    if (Core::UI) Core::UI->SetState(UIState::GameRewards);
  });
}
}  // namespace

const char* DamageSourceName(Character::DamageSource source) {
  switch (source) {
    case Character::DamageSource::Weapon: return "Weapon";
    case Character::DamageSource::Trap: return "Trap";
    case Character::DamageSource::Poison: return "Poison";
    case Character::DamageSource::Punch: return "Punch";
    case Character::DamageSource::Suicide: return "Suicide";
  }
  return "?";
}

// ---- hits and damage ---------------------------------------------------------------------------

void Character::ApplyHit(int toCharViewId, int64_t damage, bool poisonAttack, bool candyPoisonAttack, bool isCritical) {
  Character* target = GameCore::GetPlayer(toCharViewId);
  if (!target) {
    eng::Log::Error("RpcApplyHit view not found " + std::to_string(toCharViewId));
    return;
  }
  // A character that has not come into play yet (hidden at the origin) takes no hits.
  if (!target->Spawned) return;
  // The quest counts hits by the attacker when it is not a bot, before the damage is worked out,
  // so a hit that ApplyDamage then drops still counts.
  if (!isBot()) trigger(QuestType::q_make_n_hits, 1);
  target->ApplyDamage(damage, this, isCritical, poisonAttack, candyPoisonAttack, DamageSource::Weapon);
  // Counted even when the target was dead already.
  GameCore::AddHit(viewID_);
}

// The common path for weapon hits, orbiting weapons, traps, poison ticks and suicide. It scales
// the damage, takes it from the health, and then either runs the death or starts the poisonings
// the hit carries. The attacker may be null (traps, ring poison) or this character itself
// (suicide), and neither of those credits anyone.
void Character::ApplyDamage(int64_t damage, Character* from, bool isCritical, bool poisonAttack,
                            bool candyPoisonAttack, DamageSource source) {
  // The dead, those on the island and those not yet spawned take no damage. A suicide sets its
  // flag first and so passes this check, which lets a player leave the match from the island too.
  if (!suicied && (isDead() || isCharOnIsland || !Spawned)) return;
  if (!perksProgress) return;
  float factor = 1;
  switch (source) {
    case DamageSource::Weapon: factor = weaponDamageReductionFactor; break;
    case DamageSource::Trap: factor = trapsDamageReductionFactor; break;
    case DamageSource::Poison: factor = poisonDamageReductionFactor; break;
    case DamageSource::Punch: factor = punchDamageReductionFactor; break;
    case DamageSource::Suicide: break;
  }
  // The reduced damage drops its fraction: 25 with a factor of 0.75 is 18.75 and deals 18. A
  // suicide skips the float step, which would round large numbers, so the amount stays equal to
  // the health and brings it to exactly zero.
  int64_t amount = source == DamageSource::Suicide
                       ? damage
                       : eng::TruncateToward0(static_cast<float>(static_cast<float>(damage) * factor));
  if (amount < 0) amount = 0;  // damage never heals
  // The attacker is credited with the whole amount, not only the health that was left: 25 damage
  // to a character with 10 health adds 25.
  if (from && from != this) GameCore::AddDamage(from->viewID(), amount);
  const eng::Vector3 here = transform()->position();
  MatchUI::Call(MatchUI::ShowDamage, amount, isCritical, here);
  hitDust(*this);
  perksProgress->health = std::max<int64_t>(0, perksProgress->health - amount);
  playHitSound(here);
  // A poison tick can land long after the shot, when the distance says nothing about the aim, so
  // it is checked for a poison kill and never for a bullseye.
  if (from && !from->isBot()) {
    if (source == DamageSource::Poison) {
      if (isDead()) trigger(QuestType::q_kill_by_poison, 1);
    } else if (Utils::GetPlanarDistance(from->transform()->position(), here) >= kBullseyeDistance) {
      MatchUI::Call(MatchUI::ShowEffect, EffectType::Bullseye);
      trigger(QuestType::q_get_n_bullseye, 1);
    }
  }
  onChangeHealthEvent();
  if (isDead()) {
    eng::Log::Info("Death: " + eng::PrintableForLog(playerName) + " (" + DamageSourceName(source) +
                   (from && from != this ? ", by " + from->playerName : std::string()) + ")");
    myDeath();
    // The credit runs a moment later, after this death is fully handled. It holds the victim as a
    // Ref and the killer as a view id that is looked up again, since either may be gone by then.
    if (from && from != this) {
      const int killer = from->viewID();
      Core::WaitBefore(kKillCreditDelay, std::function<void()>([self = eng::Ref<Character>(this), killer] {
        if (self) self->RpcCountKillFor(killer, false);
      }));
    }
    // Listeners run after myDeath but before the delayed kill credit, so the killer's count does
    // not include this kill yet. The return also keeps a killing hit from poisoning the body.
    onDead.Invoke(this);
    return;
  }
  // A new poisoning replaces the running one, with its time, damage and attacker; they do not add
  // up. The damage is fixed at the hit, and updateContacts deals a quarter of it per tick: a perk
  // value of 40 gives ticks of 10, before the poison reduction.
  if (poisonAttack) {
    poisonTimer = timeBeforePoison;
    poisonDamage = from && from->perksProgress ? eng::TruncateToInt(from->perksProgress->GetPerkValue(PerkType::BulletPoison)) : 0;
    poisonAttacker = from;
  }
  // Candy poison runs on its own timer beside the normal one, so both can be active. Its damage is
  // the perk value plus 50, dealt in eighths: a value of 30 makes 80, or 10 per tick.
  if (candyPoisonAttack) {
    candyPoisonTimer = timeBeforePoison;
    candyPoisonDamage =
        (from && from->perksProgress ? eng::TruncateToInt(from->perksProgress->GetPerkValue(PerkType::BulletPoison)) : 0) + 50;
    candyPoisonAttacker = from;
  }
}

void Character::Suicide() {
  if (isDead()) {
    // Dead already (in the revive offer, or just before the tutorial respawn): the death does
    // not run again; the offer closes and the match ends, once.
    suicied = true;
    if (meWaitingForAdsLife) {
      MatchUI::Call(MatchUI::HideLifeForAds);
      AdsForLife(false);
    } else if (!PUNConnection::GameEnded) {
      endAfterSuicide();
    }
    return;
  }
  // The flag must be set before the damage: ApplyDamage needs it to get past its checks, and
  // myDeath reads it to end the match instead of offering a revive.
  suicied = true;
  ApplyDamage(perksProgress->health, this, false, false, false, DamageSource::Suicide);
}

// ---- death -------------------------------------------------------------------------------------

void Character::deadBody() {
  // Turns the character into a body: the death look is set, the collider no longer takes contacts,
  // and physics and its own movement stop.
  if (skin) skin->SetDeath(true);
  if (col) col->SetEnabled(false);
  if (rb) {
    rb->SetKinematic(true);
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
  }
  velocity = {};
}

// Runs once the health is gone. The drop and the weapon reset apply to everyone; then the tutorial
// player is respawned, a bot stops as a body, and a player goes on to the suicide ending or the
// revive offer.
void Character::myDeath() {
  // 1. The health drop.
  if (GameCore::CurrentArenaData && eng::Random::value() < GameCore::CurrentArenaData->healDropChance && GameCore::Healths)
    GameCore::Healths->SpawnHealthItem(transform()->position() + eng::Vector3(0, 1, 0), 1);
  // 2.
  resetOrbitingWeapons();
  // 3. The tutorial player comes back by itself (unless it left the match).
  const bool tutorialComeBack = isMine() && Core::FirstLaunch && Kills <= 1 && !suicied;
  // This returns before deadBody, so the tutorial player keeps its collider and normal look during
  // the short wait. The delayed step checks again, because a suicide or another revival may come
  // first.
  if (tutorialComeBack) {
    Core::WaitBefore(kTutorialRespawnDelay, std::function<void()>([self = eng::Ref<Character>(this)] {
      if (!self || self->suicied || !self->isDead()) return;
      self->perksProgress->health = self->perksProgress->maxHealth;
      self->SpawnRandom(false);
    }));
    return;
  }
  deadBody();
  if (skin) skin->DestroyBullets();
  if (isBot()) return;
  playUI(AudioManager::UISoundType::Death);
  if (suicied) {
    endAfterSuicide();
    return;
  }
  // The revive offer: an ad while the match allows one and none of the run's revives succeeded,
  // else hard money.
  MatchUI::LifeForAdsType type = MatchUI::LifeForAdsType::HardMoney;
  // Without a mode object the target mode decides, and then only IO can allow an ad, as the other
  // two modes also need the object's count of players left. There an ad needs more than four: 5
  // left allows it, 4 does not.
  const Kelvane::GameMode mode = GameCore::GameMode ? GameCore::GameMode->Type() : GameCore::TargetGameMode;
  const bool adAllowed = mode == Kelvane::GameMode::IO ||
                         ((mode == Kelvane::GameMode::Arena || mode == Kelvane::GameMode::BattleRoyale) &&
                          GameCore::GameMode && GameCore::GameMode->LeftPlayers > 4);
  if (adAllowed && !perksProgress->adsRespawnTaken && Core::Ads && Core::Ads->IsVideoReady(AdsPlacement::rewarded))
    type = MatchUI::LifeForAdsType::Ads;
  adsForLifeType = type;
  // Set before the offer is shown, so that an answer given from inside that call already finds the
  // offer open.
  meWaitingForAdsLife = true;
  if (MatchUI::ShowLifeForAds) {
    MatchUI::ShowLifeForAds(this, type, perksProgress->hardRespawnsTaken);
  } else {
    // Nobody can answer an offer that is not on screen: it is declined on the next frame.
    eng::Log::Info("No revive offer on screen: the match ends as a death");
    Core::WaitFrameBefore(1, [self = eng::Ref<Character>(this)] {
      if (self && meWaitingForAdsLife) self->AdsForLife(false);
    });
  }
}

// GameEnded is set at once, while the rewards come a second later; a second Suicide call in
// between sees the flag and does not end the match again.
void Character::endAfterSuicide() {
  PUNConnection::GameEnded = true;
  GameCore::WorldProgress = nullptr;
  GameCore::WorldStats = nullptr;
  Core::WaitBefore(1.0f, std::function<void()>(toRewards));
}

// ---- the revive offer's outcome ------------------------------------------------------------------

void Character::AdsForLife(bool success) {
  // Only an open offer is answered: a late ad reward after the offer was refused or paid
  // revives nobody.
  if (!meWaitingForAdsLife) {
    eng::Log::Warning(std::string("A revive answer (") + (success ? "revive" : "refuse") +
                      ") without an open offer is ignored");
    return;
  }
  if (adsForLifeType == MatchUI::LifeForAdsType::HardMoney) perksProgress->hardRespawnsTaken += 1;
  // Closed before the outcome runs, so a second answer to the same offer is ignored by the check
  // above.
  meWaitingForAdsLife = false;
  if (!GameCore::GameMode) return;
  if (success) {
    eng::Log::Info("Revive: " + eng::PrintableForLog(playerName));
    perksProgress->adsRespawnTaken = true;
    // The health is filled before the spawn, as in the tutorial respawn.
    perksProgress->health = perksProgress->maxHealth;
    onChangeHealthEvent();
    SpawnRandom(false);
    GameCore::GameMode->AddFakePlayerLeft();
    undead = true;
    Core::WaitBefore(kUndeadTime, std::function<void()>([self = eng::Ref<Character>(this)] {
      if (self) self->undead = false;
    }));
    return;
  }
  // The match counts as ended from here, but the place is taken a second later, from the number of
  // players left at that time.
  PUNConnection::GameEnded = true;
  Core::WaitBefore(1.0f, std::function<void()>([] {
    if (GameCore::Me && GameCore::GameMode)
      GameCore::SetBattleRoyalePlace(GameCore::Me->viewID(), GameCore::GameMode->LeftPlayers);
    GameCore::WorldProgress = nullptr;
    GameCore::WorldStats = nullptr;
    toRewards();
  }));
}

// ---- kills and streaks -------------------------------------------------------------------------

void Character::RpcCountKillFor(int killerViewId, bool) {
  // Runs on the victim, whose level sets the killer's experience. If the killer can no longer be
  // found, the credit stops here.
  Character* killer = GameCore::GetPlayer(killerViewId);
  if (!killer) return;
  eng::Log::Info("Kill: " + eng::PrintableForLog(killer->playerName) + " killed " + eng::PrintableForLog(playerName));
  killer->addKill(true);
  killer->AddKillExp(perksProgress->gameLevel, false);
  ++Deaths;
  onStatsChanged.Invoke(Kills, Deaths);
  onKill.Invoke(killer, this);
  if (!killer->isBot()) MatchUI::Call(MatchUI::EmitLevelProgress, 10, transform()->position());
}

void Character::addKill(bool checkStreak) {
  // A killer that died before the delayed credit arrives gets no kill and no streak; its
  // experience is added separately by RpcCountKillFor.
  if (isDead()) return;
  ++Kills;
  if (isMine()) MatchUI::Call(MatchUI::KillVignette);
  if (checkStreak) checkKillstreak();
  onStatsChanged.Invoke(Kills, Deaths);
}

void Character::checkKillstreak() {
  const float now = eng::Time::time();
  // Counts the kills after the first, each within killStreakTime of the one before, so the window
  // moves on with every kill. Five quick kills give 0, 1, 2, 3, 4: nothing, double, triple, mega,
  // Butcher. A longer gap starts again at 0.
  killStreakCounter = now - lastKillTime <= killStreakTime ? killStreakCounter + 1 : 0;
  lastKillTime = now;
  if (killStreakCounter <= 0) return;
  // Butcher is the default for a counter of 4 or more, so every further kill in the streak shows
  // it and triggers its quest again.
  EffectType effect = EffectType::Butcher;
  QuestType quest = QuestType::q_get_n_butchers;
  if (killStreakCounter == 1) {
    effect = EffectType::DoubleKill;
    quest = QuestType::q_get_n_doublekills;
  } else if (killStreakCounter == 2) {
    effect = EffectType::TripleKill;
    quest = QuestType::q_get_n_triplekills;
  } else if (killStreakCounter == 3) {
    effect = EffectType::MegaKill;
    quest = QuestType::q_get_n_megakills;
  }
  MatchUI::Call(MatchUI::ShowStreak, playerName, effect);
  if (isMine()) {
    MatchUI::Call(MatchUI::ShowEffect, effect);
    trigger(quest, 1);
  }
}

// ---- experience --------------------------------------------------------------------------------

void Character::AddKillExp(int victimLevel, bool) {
  // A kill is worth 100 times the root of the level ratio. A level 3 victim gives a level 0 killer
  // sqrt(4/1), 200 exp; the reverse gives sqrt(1/4), 50. Adding one to both keeps level 0 from
  // dividing by zero.
  const float ratio = static_cast<float>(victimLevel + 1) / static_cast<float>(perksProgress->gameLevel + 1);
  AddExp(eng::RoundHalfEvenToInt(100.0f * std::sqrt(ratio)));
}

void Character::AddExp(int exp) {
  const int levels = perksProgress->AddExp(exp, isBot());
  // One call may gain several levels. Maximum health and scale are updated once for all of them,
  // while the local player gets one perk choice per level.
  if (levels > 0) {
    updateMaxHealth();
    updateScale();
    GameCore::SetLevel(viewID_, perksProgress->gameLevel);
    if (isMine()) {
      trigger(QuestType::q_reach_level, 1);
      playUI(AudioManager::UISoundType::LevelUp);
      MatchUI::Call(MatchUI::PlateLevelUp, this);
      for (int i = 0; i < levels; ++i) MatchUI::Call(MatchUI::ShowPerkChoice, perksProgress.get(), this);
    }
    onLevelUp.Invoke();
  }
  onChangeExp.Invoke(perksProgress->gameExp, perksProgress->targetExp(), perksProgress->gameLevel);
}

void Character::AddFakeKill() {
  if (!GameCore::GameMode || GameCore::GameMode->Type() != Kelvane::GameMode::IO) return;
  // No streak is checked for such a kill. Passing the character's own level makes the ratio 1, so
  // it is worth 100 exp.
  addKill(false);
  AddKillExp(perksProgress->gameLevel, false);
}

void Character::SetGameLevel(int level) {
  // Sets the level directly, without the perk choices and level-up sound of AddExp. Here onLevelUp
  // listeners run before the maximum health and scale are updated, while in AddExp they run after.
  perksProgress->SetGameLevel(level);
  onLevelUp.Invoke();
  updateMaxHealth();
  updateScale();
  GameCore::SetLevel(viewID_, perksProgress->gameLevel);
}

void Character::SetHealthPercent(float percent) {
  // The value is a share, not a number out of a hundred: 0.5 with a maximum of 250 sets 125.
  // Fractions are dropped.
  perksProgress->health = eng::TruncateToward0(static_cast<double>(perksProgress->maxHealth) * percent);
  onChangeHealthEvent();
}

}  // namespace Kelvane
