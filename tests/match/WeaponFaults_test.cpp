// What a throw and a skin survive: a character without weapon data, a weapon look without a
// projectile template, a projectile pool that gives nothing, a skin without a hand-held model,
// an unknown skin id, missing perk entries, a thrower destroyed between fire and throw, and the
// scene change that takes the characters (their borrowed models go back to their pools).
#include <gtest/gtest.h>

#include <cmath>

#include "core/Core.h"
#include "core/PoolController.h"
#include "match/BloodEffect.h"
#include "match/Bullet.h"
#include "match/CharSkin.h"
#include "match/CharWeapon.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/WeaponEffectPivot.h"
#include "WeaponsFixture.h"

using namespace Kelvane;
using eng::Vector3;

namespace {

class WeaponFaults : public kvtest::WeaponsMatch {
 protected:
  // Fire held for `seconds`, then released.
  void HoldFire(double seconds) {
    m.Fire(true);
    EXPECT_TRUE(m.RunSeconds(seconds));
    m.Fire(false);
    EXPECT_TRUE(m.RunFrames(1));
  }
  size_t Flying() const { return me->skin->spawnedBullets.size(); }
};

// A perk table without some types, for a character's fresh progress.
std::shared_ptr<PerksData> TableWithout(std::initializer_list<PerkType> left) {
  auto t = std::make_shared<PerksData>(Core::GameData->Perks);
  std::erase_if(t->Perks, [&](const PerkData& p) { return std::find(left.begin(), left.end(), p.type) != left.end(); });
  t->Init();
  return t;
}
void UseTable(Character* c, std::shared_ptr<PerksData> table) {
  c->perksProgress = std::make_shared<PerksProgress>(c->charConfigs, std::move(table));
  c->perksProgress->health = c->perksProgress->maxHealth = 100;
  c->refreshPerkValues();
}

}  // namespace

TEST_F(WeaponFaults, ACharacterWithoutWeaponDataDoesNotThrowAndSaysSoOnce) {
  me->SetCharWeapons(0);
  EXPECT_TRUE(me->weapon->chosenSlot().empty());
  EXPECT_FALSE(me->skin->weaponView);
  HoldFire(1.5);
  EXPECT_EQ(Flying(), 0u);
  EXPECT_EQ(m.log().Count("has no weapon data"), 1);
  EXPECT_FALSE(m.log().Contains("Clip is null"));
  EXPECT_TRUE(me->weapon->chosenSlot().hasWeaponInHands());
}

TEST_F(WeaponFaults, AThrowWithoutProjectileTemplateOrWithAnEmptyPoolSendsNothingAndKeepsTheWeaponInHand) {
  WeaponInSlot& slot = me->weapon->chosenSlot();
  slot.view->bulletPrefab.clear();
  HoldFire(2.5);  // three throws
  EXPECT_EQ(Flying(), 0u);
  EXPECT_EQ(m.log().Count("has no projectile template"), 1);
  EXPECT_TRUE(me->skin->WeaponInHand());
  // A pool that does not exist: each volley ends at its first projectile, with the pool's line.
  for (int i = 0; i < 3; ++i) me->perksProgress->Upgrade(PerkType::ExtraBullet);
  slot.view->bulletPrefab = "Bullet_Missing";
  slot.shotDelayCounter = 0;
  HoldFire(0.5);  // one throw of four projectiles
  EXPECT_EQ(Flying(), 0u);
  EXPECT_EQ(m.log().Count("there is no pool with the name Bullet_Missing"), 1);
  EXPECT_TRUE(me->skin->WeaponInHand());
  // The weapon itself still works.
  slot.view->bulletPrefab = "Bullet_Hatchet";
  slot.shotDelayCounter = 0;
  HoldFire(0.2);
  EXPECT_EQ(Flying(), 4u);
}

TEST_F(WeaponFaults, WithoutAHandHeldModelTheThrowLeavesFromTheCharacter) {
  me->skin->SetWeapon(0);
  ASSERT_FALSE(me->skin->weaponView);
  me->transform()->SetRotation(eng::Quaternion::Euler(0, 30, 0));
  me->skin->spawnBulletWithDelay(me->weapon->chosenSlot());
  ASSERT_EQ(Flying(), 1u);
  Bullet* b = me->skin->spawnedBullets.front().get();
  EXPECT_LT(Vector3::Distance(b->bulletView->position(), me->transform()->position()), 1e-4f);
  EXPECT_TRUE(b->bulletView->rotation() == me->transform()->rotation());
  EXPECT_NEAR(Vector3::Dot(b->rb->velocity().normalized(), me->transform()->forward()), 1, 1e-5f);
}

TEST_F(WeaponFaults, AnUnknownSkinLeavesTheCharacterWithoutAModelAndItStillThrows) {
  eng::GameObject* before = me->skin->skinView.get();
  ASSERT_NE(before, nullptr);
  me->SetCharSkin(9999);
  EXPECT_TRUE(m.log().Contains(eng::LogLevel::Error, "Skin 9999 has no model"));
  EXPECT_FALSE(me->skin->initialized);
  EXPECT_FALSE(me->skin->skinView);
  EXPECT_TRUE(me->skin->IsOffScreen());
  // The old model went back to its pool; the weapon now hangs on the character itself.
  EXPECT_FALSE(before->activeSelf());
  ASSERT_TRUE(me->skin->weaponView);
  EXPECT_EQ(me->skin->weaponView->transform()->parent(), me->transform());
  me->skin->SetThrow();
  me->skin->UpdateRun(true);
  HoldFire(0.2);
  EXPECT_EQ(Flying(), 1u);
  // A known skin puts a model back, with the weapon in its hand.
  me->SetCharSkin(1);
  ASSERT_TRUE(me->skin->initialized);
  ASSERT_TRUE(me->skin->weaponPivot);
  EXPECT_EQ(me->skin->weaponView->transform()->parent(), me->skin->weaponPivot->transform());
}

TEST_F(WeaponFaults, MissingPerkEntriesReadAsNeutralAndNoSpeedPerkStillThrowsAtTheMinimum) {
  // Without ReloadSpeed, BulletSpeed and Damage in the table: the plain delay, the plain speed
  // and the plain damage.
  UseTable(me, TableWithout({PerkType::ReloadSpeed, PerkType::BulletSpeed, PerkType::Damage}));
  WeaponInSlot& slot = me->weapon->chosenSlot();
  EXPECT_FLOAT_EQ(slot.GetShotDelayWithPerk(me->perksProgress.get()), slot.shotDelay);
  EXPECT_FLOAT_EQ(me->weapon->getFinalDamage(), slot.damage);
  slot.shotDelayCounter = slot.shotDelay / 4;
  EXPECT_FLOAT_EQ(me->weapon->ReloadFraction(), 0.75f);
  me->skin->spawnBulletWithDelay(slot);
  ASSERT_EQ(Flying(), 1u);
  EXPECT_NEAR(me->skin->spawnedBullets.back()->rb->velocity().magnitude(),
              std::max(Bullet::kMinPlayerSpeed, me->BulletSpeed() * Bullet::kPlayerFactor), 1e-3f);
  // A BulletSpeed perk whose value is 0: the minimum speed, along the facing.
  auto zero = std::make_shared<PerksData>(Core::GameData->Perks);
  for (PerkData& p : zero->Perks)
    if (p.type == PerkType::BulletSpeed) p.upgrades = {0};
  zero->Init();
  UseTable(me, zero);
  me->transform()->SetRotation(eng::Quaternion::Euler(0, 90, 0));
  me->skin->spawnBulletWithDelay(slot);
  ASSERT_EQ(Flying(), 2u);
  const Vector3 v = me->skin->spawnedBullets.back()->rb->velocity();
  EXPECT_NEAR(v.x, Bullet::kMinPlayerSpeed, 1e-3f);
  EXPECT_NEAR(v.z, 0, 1e-3f);
  EXPECT_FALSE(std::isnan(v.x));
}

TEST(ReloadFraction, NeverDividesByZero) {
  WeaponInSlot slot;
  slot.shotDelay = 0;
  EXPECT_EQ(slot.ReloadFraction(nullptr), 1.0f);
  slot.shotDelayCounter = 0.5f;
  EXPECT_EQ(slot.ReloadFraction(nullptr), 0.0f);
  slot.shotDelay = INFINITY;  // no shots per second
  EXPECT_EQ(slot.ReloadFraction(nullptr), 0.0f);
  slot.shotDelay = 2;
  EXPECT_FLOAT_EQ(slot.ReloadFraction(nullptr), 0.75f);
  slot.shotDelayCounter = -0.01f;
  EXPECT_GT(slot.ReloadFraction(nullptr), 1.0f);  // a hair above 1 once reloaded
}

TEST_F(WeaponFaults, AThrowerGoneBeforeItsThrowLeavesNothingBehind) {
  Character* bot = m.Bots().front();
  bot->SetCharWeapons(1);
  bot->input->Fire = true;
  // The frame in which the bot reads its fire: the throw is 0.01 s away when the bot goes.
  ASSERT_TRUE(m.RunFrames(1));
  bot->input->Fire = false;
  ASSERT_FALSE(bot->weapon->chosenSlot().hasWeaponInHands());
  eng::Object::Destroy(bot->gameObject());
  ASSERT_TRUE(m.RunSeconds(0.3));
  for (const auto& [name, pool] : Core::Instance->pools) {
    if (name.rfind("Bullet_", 0) != 0) continue;
    for (size_t i = 0; i < pool->instanses.size(); ++i) EXPECT_TRUE(pool->isFree[i]) << name;
  }
}

TEST_F(WeaponFaults, TheSceneChangeGivesEveryBorrowedModelBackToItsPool) {
  me->perksProgress->Upgrade(PerkType::Damage);  // a level effect on the weapon
  ASSERT_TRUE(me->skin->weaponEffectPivot && me->skin->weaponEffectPivot->spawnedEffect);
  HoldFire(0.3);  // and one in flight
  ASSERT_EQ(Flying(), 1u);
  Core::LoadLobbyScene();
  ASSERT_TRUE(m.RunUntil([] { return !GameCore::IsHere(); }, 3, "the lobby"));
  ASSERT_TRUE(m.RunFrames(2));
  int checked = 0;
  for (const auto& [name, pool] : Core::Instance->pools) {
    if (name.rfind("Hero_", 0) && name.rfind("Weapon_", 0) && name.rfind("WeaponLevelEffect_", 0) && name.rfind("Bullet_", 0))
      continue;
    for (size_t i = 0; i < pool->instanses.size(); ++i) {
      ++checked;
      EXPECT_TRUE(pool->instanses[i]) << name << " " << i << " was destroyed with the scene";
      EXPECT_TRUE(pool->isFree[i]) << name << " " << i;
    }
  }
  EXPECT_GT(checked, 0);
}

TEST(RunParticle, PlaysEveryPeriodAndLeavesTheFrameRateAlone) {
  kvtest::GameHarness h;
  eng::Application::SetTargetFrameRate(30);
  eng::GameObject* g = eng::GameObject::Create("Sparks");
  auto* ps = g->AddComponent<eng::ParticleSystem>();
  ps->burstCount = 1;
  auto* rp = g->AddComponent<RunParticle>();
  EXPECT_EQ(eng::Application::targetFrameRate(), 30);
  EXPECT_GE(rp->timer, 0);
  EXPECT_LE(rp->timer, rp->period);
  rp->period = 0.5f;
  rp->timer = 0;
  ASSERT_TRUE(h.RunSeconds(2.05));
  // Four periods in two seconds (a play a little after each period ends).
  EXPECT_GE(ps->emittedTotal(), 3);
  EXPECT_LE(ps->emittedTotal(), 4);
  eng::Application::SetTargetFrameRate(-1);
}
