// Weapons in a real arena match (World1_Arena0): reload and throw timing, projectiles in flight
// (range, hits once per target, passing through, sticking, rebounding, the explosion, gifts),
// and the faults a throw must survive. The bots stand still; they are parked on the west rim
// unless a test places them.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Core.h"
#include "core/PoolController.h"
#include "match/Bullet.h"
#include "match/CharSkin.h"
#include "match/CharWeapon.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/MatchUI.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "WeaponsFixture.h"

using namespace Kelvane;
using eng::Vector3;

namespace {

struct Shown {
  int64_t damage;
  bool critical;
  Vector3 at;
};

class WeaponsTest : public kvtest::WeaponsMatch {
 protected:
  void SetUp() override {
    kvtest::WeaponsMatch::SetUp();
    MatchUI::ShowDamage = [this](int64_t d, bool c, Vector3 at) { shown.push_back({d, c, at}); };
  }
  int64_t Health(Character* c) const { return c->perksProgress->health; }

  // The player throws once: fire held for one frame, then the projectiles leave.
  Bullet* ThrowOnce() {
    m.Fire(true);
    EXPECT_TRUE(m.RunFrames(1));
    m.Fire(false);
    EXPECT_TRUE(m.RunUntil([this] { return !me->skin->spawnedBullets.empty(); }, 1, "the projectile"));
    return me->skin->spawnedBullets.empty() ? nullptr : me->skin->spawnedBullets.front().get();
  }
  // One projectile of `who`'s weapon from `from` along `dir`, its model from the same point.
  static Bullet* Launch(Character* who, Vector3 from, Vector3 dir) {
    WeaponInSlot& slot = who->weapon->chosenSlot();
    EXPECT_TRUE(who->skin->spawnBullet(dir, from, from, eng::Quaternion::identity(), slot, who, nullptr, 1));
    return who->skin->spawnedBullets.back().get();
  }
  Bullet* Launch(Vector3 from, Vector3 dir) { return Launch(me, from, dir); }
  static bool Flying(Bullet* b) { return b->gameObject()->activeSelf(); }
  PoolController* PoolOf(const std::string& name) const { return Core::Instance->pools[name].get(); }

  std::vector<Shown> shown;
};

}  // namespace

// ---- reload and throw timing ---------------------------------------------------------------------

TEST_F(WeaponsTest, TheReloadRunsTheDelayWithPerkTwiceAsFastWithHasteAndFeedsTheReloadBar) {
  CharWeapon* w = me->weapon.get();
  WeaponInSlot& slot = w->chosenSlot();
  EXPECT_FLOAT_EQ(slot.shotDelay, 1.0f / me->charConfigs->shotsPerSecond);
  EXPECT_FLOAT_EQ(slot.GetShotDelayWithPerk(me->perksProgress.get()), slot.shotDelay);
  me->perksProgress->Upgrade(PerkType::ReloadSpeed);
  const float withPerk = slot.GetShotDelayWithPerk(me->perksProgress.get());
  EXPECT_FLOAT_EQ(withPerk, slot.shotDelay * 0.85f);

  // A throw starts the reload at the delay with perk; the bar shows 1 - counter / that delay.
  m.uiCalls.clear();
  ThrowOnce();
  EXPECT_FALSE(slot.hasWeaponInHands());
  m.Fire(false);
  slot.shotDelayCounter = withPerk / 2;
  w->update(0.1f);
  EXPECT_FLOAT_EQ(slot.shotDelayCounter, withPerk / 2 - 0.1f);
  EXPECT_EQ(m.uiCalls.back(), "SetReloadProgress " + std::to_string(1 - (withPerk / 2 - 0.1f) / withPerk));
  me->isHastePowerUpActive = true;
  w->update(0.1f);
  EXPECT_FLOAT_EQ(slot.shotDelayCounter, withPerk / 2 - 0.3f);
  me->isHastePowerUpActive = false;
  // The counter stops at its first value at or below 0.
  slot.shotDelayCounter = 0.05f;
  w->update(0.1f);
  w->update(0.1f);
  EXPECT_FLOAT_EQ(slot.shotDelayCounter, -0.05f);
  EXPECT_TRUE(slot.hasWeaponInHands());
  // A bot's reload is not the player's bar.
  const size_t calls = m.uiCalls.size();
  bots[0]->SetCharWeapons(1);
  bots[0]->weapon->update(0.1f);
  EXPECT_EQ(m.uiCalls.size(), calls);
}

TEST_F(WeaponsTest, AThrowLeavesAfterTheFireAndProjectileDelaysAndTheWeaponComesBackNearTheEndOfTheReload) {
  Stand(me, {9, 0, -8}, {0, 0, 1});
  ASSERT_TRUE(me->skin->WeaponInHand());
  const double fireAt = eng::Time::timeAsDouble();
  m.Fire(true);
  ASSERT_TRUE(m.RunFrames(1));
  m.Fire(false);
  // The reload starts with the fire; the throw (0.01 s) and its projectiles (0.075 s of physics
  // steps) follow.
  EXPECT_FALSE(me->weapon->chosenSlot().hasWeaponInHands());
  EXPECT_TRUE(me->skin->spawnedBullets.empty());
  ASSERT_TRUE(m.RunUntil([this] { return !me->skin->spawnedBullets.empty(); }, 1, "the projectile"));
  const double leftAfter = eng::Time::timeAsDouble() - fireAt;
  EXPECT_GE(leftAfter, CharWeapon::kFireDelay + CharWeapon::kProjectileDelay);
  EXPECT_LE(leftAfter, CharWeapon::kFireDelay + CharWeapon::kProjectileDelay + 2 * m.dt() + eng::Time::fixedDeltaTime());
  EXPECT_EQ(me->skin->spawnedBullets.size(), 1u);
  EXPECT_FALSE(me->skin->WeaponInHand());
  // Back in the hand once 0.1 s of the reload is left.
  ASSERT_TRUE(m.RunUntil([this] { return me->skin->WeaponInHand(); }, 2, "the weapon in the hand"));
  EXPECT_LE(me->weapon->chosenSlot().shotDelayCounter, CharSkin::kWeaponBackAt);
  EXPECT_GT(me->weapon->chosenSlot().shotDelayCounter, CharSkin::kWeaponBackAt - 2 * m.dt());
}

// ---- flight ----------------------------------------------------------------------------------------

TEST_F(WeaponsTest, AProjectileFliesAtThePlayersSpeedToItsRangeAndGoesBackToItsPool) {
  Stand(me, {9, 0, -8}, {0, 0, 1});
  Bullet* b = ThrowOnce();
  ASSERT_NE(b, nullptr);
  const std::string pool = b->gameObject()->name();
  EXPECT_EQ(pool, "Bullet_Hatchet");
  // The player's factor 1.4 on the character's projectile speed, never below 7.
  const float speed = std::max(Bullet::kMinPlayerSpeed, me->BulletSpeed() * Bullet::kPlayerFactor);
  EXPECT_NEAR(b->rb->velocity().magnitude(), speed, 1e-3f);
  EXPECT_FLOAT_EQ(b->maxDistance, Core::WeaponsData->baseBulletTravelDistance);
  EXPECT_FLOAT_EQ(b->rotationSpeed, Bullet::kPlayerFactor * Core::WeaponsData->GetWeapon(1).rotationSpeed);
  float lastZ = 0;
  ASSERT_TRUE(m.RunUntil([&] {
    if (Flying(b)) lastZ = b->transform()->position().z;
    return !Flying(b);
  }, 3, "the end of the flight"));
  // It ends just past its range (9 units from where it left).
  EXPECT_NEAR(lastZ - -8.0f, b->maxDistance, speed / 60 + 0.05f);
  EXPECT_TRUE(me->skin->spawnedBullets.empty());
  EXPECT_TRUE(b->transform()->IsChildOf(PoolOf(pool)->transform()));
  EXPECT_EQ(m.log().Count("RpcApplyHit"), 0);
}

TEST_F(WeaponsTest, WithoutPenetrationTheFirstCharacterHitEndsTheFlightAndReloadsTheThrower) {
  Stand(me, {9, 0, -8}, {0, 0, 1});
  Character* front = bots[0];
  Character* behind = bots[1];
  Sturdy(front);
  Sturdy(behind);
  Stand(front, {9, 0, -5}, {0, 0, -1});
  Stand(behind, {9, 0, -2}, {0, 0, -1});
  ASSERT_TRUE(m.RunFrames(1));
  Bullet* b = ThrowOnce();
  ASSERT_TRUE(m.RunUntil([&] { return !Flying(b); }, 2, "the hit"));
  EXPECT_LT(Health(front), 100000);
  EXPECT_EQ(Health(behind), 100000);
  EXPECT_TRUE(me->weapon->chosenSlot().hasWeaponInHands());
  EXPECT_EQ(GameCore::MinePlayerStats->Hits, 1);
}

TEST_F(WeaponsTest, TwoCharactersMetInTheSameStepTakeOneHitBetweenThem) {
  // Side by side across the flight line, touching each other: the projectile meets both at once.
  Character* left = bots[0];
  Character* right = bots[1];
  Sturdy(left);
  Sturdy(right);
  // Touching bodies push each other apart; here they must stay where they were put.
  left->collisionForce = right->collisionForce = 0;
  Stand(left, {8.55f, 0, -4}, {0, 0, -1});
  Stand(right, {9.45f, 0, -4}, {0, 0, -1});
  ASSERT_TRUE(m.RunFrames(1));
  Bullet* b = ThrowOnce();
  ASSERT_TRUE(m.RunUntil([&] { return !Flying(b); }, 2, "the hit"));
  EXPECT_EQ((Health(left) < 100000) + (Health(right) < 100000), 1);
  EXPECT_EQ(GameCore::MinePlayerStats->Hits, 1);
}

TEST_F(WeaponsTest, APenetratingProjectileHitsEachCharacterOnceEvenWhenItReboundsThroughThemAgain) {
  me->perksProgress->Upgrade(PerkType::BulletPlayersPenetration);
  me->perksProgress->Upgrade(PerkType::BulletObstaclesRebound);
  // Range x 1.3: 11.7 units, to the rim (8.8) and back through the far bot.
  me->perksProgress->Upgrade(PerkType::ThrowDistance);
  me->perksProgress->Upgrade(PerkType::ThrowDistance);
  // Toward the north rim (z = 11) through two bots; back from the rim through the nearer one.
  Stand(me, {9, 0, 2}, {0, 0, 1});
  Character* a = bots[0];
  Character* b2 = bots[1];
  Sturdy(a);
  Sturdy(b2);
  Stand(a, {9, 0, 5}, {0, 0, -1});
  Stand(b2, {9, 0, 9.3f}, {0, 0, -1});
  ASSERT_TRUE(m.RunFrames(1));
  Bullet* b = ThrowOnce();
  bool rebounded = false;
  ASSERT_TRUE(m.RunUntil([&] {
    if (Flying(b) && b->rb->velocity().z < 0) rebounded = true;
    return !Flying(b);
  }, 3, "the end of the flight"));
  EXPECT_TRUE(rebounded);
  EXPECT_LT(Health(a), 100000);
  EXPECT_LT(Health(b2), 100000);
  EXPECT_EQ(GameCore::MinePlayerStats->Hits, 2);
  // It flew to its range: past both, to the rim and back through the far one.
  EXPECT_GT(b->distanceCounter, b->maxDistance);
  EXPECT_FLOAT_EQ(b->maxDistance, 1.3f * Core::WeaponsData->baseBulletTravelDistance);
}

TEST_F(WeaponsTest, AProjectileSticksInAnObstacleOnlyAfterAQuarterUnitAndGoesBackAfterFourSeconds) {
  // The pillar at (5, 5), radius 1: the projectile (radius 0.2) meets it 0.1 after leaving.
  // (The camera follows the player, so the pillar is on screen.)
  Stand(me, {3, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(m.RunFrames(1));
  Bullet* close = Launch({5, 0, 3.7f}, {0, 0, 1});
  bool metEarly = false;
  ASSERT_TRUE(m.RunUntil([&] {
    if (!close->IsStoped() && close->distanceCounter < Bullet::kStickAfter &&
        !eng::Physics::OverlapSphere(close->transform()->position(), 0.2f, eng::Layers::GetMask({"Obstacles"}), false).empty())
      metEarly = true;
    return close->IsStoped();
  }, 1, "sticking"));
  EXPECT_TRUE(metEarly);
  EXPECT_GT(close->distanceCounter, Bullet::kStickAfter);
  EXPECT_LT(close->distanceCounter, Bullet::kStickAfter + 0.2f);
  const Vector3 stuckAt = close->transform()->position();
  ASSERT_TRUE(m.RunSeconds(1));
  EXPECT_TRUE(Flying(close));
  EXPECT_EQ(close->transform()->position(), stuckAt);
  EXPECT_EQ(close->rb->velocity(), Vector3());
  // From farther it sticks where it meets the pillar; 4 s later both are back in their pool.
  Bullet* far = Launch({5, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(m.RunUntil([&] { return far->IsStoped(); }, 2, "sticking"));
  EXPECT_NEAR(far->transform()->position().z, 3.8f, 0.15f);
  ASSERT_TRUE(m.RunUntil([&] { return !Flying(close); }, 3.2, "the first one's return"));
  EXPECT_TRUE(Flying(far));
  ASSERT_TRUE(m.RunUntil([&] { return !Flying(far); }, 2, "the second one's return"));
  EXPECT_TRUE(me->skin->spawnedBullets.empty());
}

TEST_F(WeaponsTest, AThrowersDeathEndsItsFlyingProjectilesAndAStuckOneOffScreenGoesBackAtOnce) {
  Character* thrower = bots[0];
  thrower->SetCharWeapons(1);
  Stand(me, {3, 0, 0}, {0, 0, 1});
  Stand(thrower, {3, 0, -2}, {0, 0, 1});
  ASSERT_TRUE(m.RunFrames(1));
  Bullet* stuck = Launch(thrower, {5, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(m.RunUntil([&] { return stuck->IsStoped(); }, 2, "sticking"));
  Bullet* flying = Launch(thrower, {9, 0, -8}, {0, 0, 1});
  ASSERT_TRUE(m.RunFrames(2));
  ASSERT_EQ(thrower->skin->spawnedBullets.size(), 2u);
  m.Kill(thrower, me);
  EXPECT_FALSE(Flying(flying));
  EXPECT_TRUE(Flying(stuck));
  ASSERT_EQ(thrower->skin->spawnedBullets.size(), 1u);
  // The camera looks elsewhere: the stuck model is off screen and goes back in the next frame.
  me->SetActive(false);
  eng::Camera::main()->transform()->root()->SetPosition({-500, 0, -500});
  ASSERT_TRUE(m.RunFrames(1));
  EXPECT_FALSE(Flying(stuck));
  EXPECT_TRUE(thrower->skin->spawnedBullets.empty());
}

TEST_F(WeaponsTest, AReboundReflectsOnTheProbeRaysNormalAndKeepsTheSpeed) {
  me->perksProgress->Upgrade(PerkType::BulletObstaclesRebound);
  // Toward the east rim (x = 11) at 45 degrees.
  Bullet* b = Launch({8, 0, -8}, Vector3{1, 0, 1}.normalized());
  const float speed = b->rb->velocity().magnitude();
  ASSERT_TRUE(m.RunUntil([&] { return b->rb->velocity().x < 0; }, 2, "the rebound"));
  const Vector3 v = b->rb->velocity();
  EXPECT_NEAR(v.magnitude(), speed, 1e-3f);
  EXPECT_NEAR(v.x, -speed / std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(v.z, speed / std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(b->transform()->forward().x, -1 / std::sqrt(2.0f), 1e-3f);
  EXPECT_FALSE(b->IsStoped());
  EXPECT_GT(b->transform()->position().x, 10);
}

TEST_F(WeaponsTest, TheExplosionHurtsEveryoneWithinOneAndAHalfTheThrowerIncluded) {
  me->perksProgress->Upgrade(PerkType::Explosion);
  Sturdy(me);
  Character* target = bots[0];
  Character* near = bots[1];
  Character* far = bots[2];
  for (Character* c : {target, near, far}) Sturdy(c);
  Stand(me, {9, 0, -8}, {0, 0, 1});
  Stand(target, {9, 0, -6.6f}, {0, 0, -1});
  Stand(near, {10.2f, 0, -7.0f}, {0, 0, -1});
  Stand(far, {9, 0, -4.0f}, {0, 0, -1});
  ASSERT_TRUE(m.RunFrames(1));
  Bullet* b = ThrowOnce();
  Vector3 hitAt;
  ASSERT_TRUE(m.RunUntil([&] {
    if (Flying(b)) hitAt = b->transform()->position();
    return !Flying(b);
  }, 2, "the hit"));
  const int amount = eng::TruncateToInt(me->perksProgress->GetPerkValueFactor(PerkType::Explosion) *
                                        me->weapon->getFinalDamage());
  ASSERT_GT(amount, 0);
  auto after = [](Character* c, int64_t hit) { return eng::TruncateToward0(static_cast<float>(hit) * c->weaponDamageReductionFactor); };
  EXPECT_LT(eng::Vector3::Distance(hitAt, near->transform()->position()), Bullet::kExplosionRadius);
  EXPECT_EQ(Health(near), 100000 - after(near, amount));
  EXPECT_EQ(Health(me), 100000 - after(me, amount));
  EXPECT_EQ(Health(far), 100000);
  EXPECT_LT(Health(target), 100000 - after(target, amount));
  // The direct hit and three explosion hits, the thrower's own among them; no damage credit
  // for hurting itself.
  EXPECT_EQ(GameCore::MinePlayerStats->Hits, 4);
  const int64_t direct = 100000 - Health(target) - after(target, amount);
  EXPECT_EQ(GameCore::MinePlayerStats->Damage, direct + after(target, amount) + after(near, amount));
}

TEST_F(WeaponsTest, GiftProjectilesLeaveTheTargetAlongTheFourAxesAndNeverHitIt) {
  me->perksProgress->Upgrade(PerkType::GiftForEveryone);
  Character* target = bots[0];
  Sturdy(target);
  Stand(me, {9, 0, -8}, {0, 0, 1});
  Stand(target, {9, 0, -5}, {0, 0, -1});
  ASSERT_TRUE(m.RunFrames(1));
  Bullet* b = ThrowOnce();
  ASSERT_TRUE(m.RunUntil([&] { return !Flying(b); }, 2, "the hit"));
  ASSERT_EQ(me->skin->spawnedBullets.size(), 4u);
  const Vector3 from = target->transform()->position();
  const Vector3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
  for (size_t i = 0; i < 4; ++i) {
    Bullet* gift = me->skin->spawnedBullets[i].get();
    EXPECT_EQ(gift->dontTouchThisCharacter.get(), target);
    EXPECT_NEAR(Vector3::Dot(gift->rb->velocity().normalized(), axes[i]), 1, 1e-4f) << i;
    EXPECT_LT(Vector3::Distance(gift->transform()->position(), from), 0.5f);
    EXPECT_FLOAT_EQ(gift->damageFactor, 1);
  }
  ASSERT_TRUE(m.RunSeconds(0.5));
  EXPECT_EQ(GameCore::MinePlayerStats->Hits, 1);
}

// ---- the volley ------------------------------------------------------------------------------------

TEST_F(WeaponsTest, AVolleyWithEveryPatternPerkLeavesSevenProjectilesFromTheHand) {
  for (int i = 0; i < 3; ++i) me->perksProgress->Upgrade(PerkType::ExtraBullet);
  me->perksProgress->Upgrade(PerkType::FiremodeSides);
  me->perksProgress->Upgrade(PerkType::FiremodeBack);
  Stand(me, {0, 0, -8}, {1, 0, 0});
  ASSERT_TRUE(m.RunFrames(1));
  ThrowOnce();
  auto& flying = me->skin->spawnedBullets;
  ASSERT_EQ(flying.size(), 7u);
  // Facing +X, so R is -Z: the four of the main volley, the two sides, the back one.
  const Vector3 dirs[] = {{1, 0, 0}, {1, 0, 0}, Vector3{1, 0, -0.2f}.normalized(), Vector3{1, 0, 0.2f}.normalized(),
                          {0, 0, -1}, {0, 0, 1}, {-1, 0, 0}};
  for (size_t i = 0; i < 7; ++i) {
    Bullet* b = flying[i].get();
    EXPECT_NEAR(Vector3::Dot(b->rb->velocity().normalized(), dirs[i]), 1, 1e-4f) << i;
    // The main volley at ExtraBullet 3 carries factor 3; the sides and the back their values.
    EXPECT_FLOAT_EQ(b->damageFactor, i < 4 ? 3.0f : 1.0f) << i;
  }
  // The roots left from the character, shifted along its right (-Z): the straight ones by
  // 0.17 either way, the sides and the back one from its centre.
  EXPECT_NEAR(flying[0]->transform()->position().z, -8.17f, 1e-3f);
  EXPECT_NEAR(flying[1]->transform()->position().z, -7.83f, 1e-3f);
  EXPECT_NEAR(flying[4]->transform()->position().x, 0, 1e-3f);
  EXPECT_NEAR(flying[5]->transform()->position().x, 0, 1e-3f);
  EXPECT_NEAR(flying[6]->transform()->position().z, -8, 1e-3f);
  EXPECT_FALSE(me->skin->WeaponInHand());
}
