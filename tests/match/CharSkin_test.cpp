// The fighter's skin in a real match: its models from their pools, the animation parameters,
// the footsteps of the run, the weapon's size and level effect by perk, the throw request
// against a death, the weapon back in the hand after a hit, the lobby's hero without an owner,
// quad damage with a critical hit, and the first match's fire step.
#include <gtest/gtest.h>

#include "core/Core.h"
#include "data/GameData.h"
#include "harness/MatchFixture.h"
#include "match/Bullet.h"
#include "match/CharSkin.h"
#include "match/CharWeapon.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/MatchUI.h"
#include "match/WeaponEffectPivot.h"
#include "platform/render/CharacterAnimator.h"
#include "platform/render/WorldView.h"
#include "WeaponsFixture.h"

using namespace Kelvane;
using eng::CharacterAnimator;
using eng::Vector3;

namespace {

class CharSkinTest : public kvtest::WeaponsMatch {
 protected:
  eng::Animator& Anim(Character* c) { return *c->skin->_animator; }
};

}  // namespace

TEST_F(CharSkinTest, TheModelsComeFromTheSkinsAndWeaponsPoolsAndHangInTheHand) {
  CharSkin* skin = me->skin.get();
  const SkinData& data = Core::GameData->GetSkin(me->SkinId());
  ASSERT_TRUE(skin->initialized);
  EXPECT_EQ(skin->SkinId(), me->SkinId());
  EXPECT_EQ(skin->skinView->name(), data.prefab);
  EXPECT_EQ(skin->skinView->transform()->parent(), me->transform());
  EXPECT_EQ(skin->rend->sprite, data.prefab);
  EXPECT_TRUE(skin->rend->facingMark);  // a fighter shows where it faces
  const WeaponView& view = Core::WeaponsData->GetView(me->WeaponId());
  ASSERT_TRUE(skin->weaponView);
  EXPECT_EQ(skin->weaponView->name(), view.prefab);
  EXPECT_EQ(skin->weaponView->transform()->parent(), skin->weaponPivot->transform());
  EXPECT_EQ(skin->weaponView->transform()->localPosition(), Vector3(view.defPosition));
  EXPECT_FALSE(skin->IsOffScreen());
  // The level effect of Damage level 0, and the size of the look.
  ASSERT_TRUE(skin->weaponEffectPivot && skin->weaponEffectPivot->spawnedEffect);
  EXPECT_EQ(skin->weaponEffectPivot->spawnedEffect->name(), Core::GameSettings->Prefabs.GetWeaponEffectByLevel(0));
  EXPECT_EQ(skin->weaponView->transform()->localScale(), Vector3(view.defScale));
  // BulletSize and Damage upgrades in the match resize it and change its effect.
  me->perksProgress->Upgrade(PerkType::BulletSize);
  EXPECT_EQ(skin->weaponView->transform()->localScale(), Vector3(view.defScale) * 1.2f);
  me->perksProgress->Upgrade(PerkType::Damage);
  EXPECT_EQ(skin->weaponEffectPivot->spawnedEffect->name(), Core::GameSettings->Prefabs.GetWeaponEffectByLevel(1));
  // A projectile carries the same level and is sized by the perk.
  m.Fire(true);
  ASSERT_TRUE(m.RunUntil([&] { return !skin->spawnedBullets.empty(); }, 1, "the throw"));
  m.Fire(false);
  Bullet* b = skin->spawnedBullets.front().get();
  EXPECT_FLOAT_EQ(b->bulletView->localScale().x, b->baseScale * 1.2f);
  ASSERT_TRUE(b->weaponEffect && b->weaponEffect->spawnedEffect);
  EXPECT_EQ(b->weaponEffect->spawnedEffect->name(), Core::GameSettings->Prefabs.GetWeaponEffectByLevel(1));
  // Hidden with the character, shown again with it.
  me->SetActive(false);
  EXPECT_FALSE(skin->skinView->activeInHierarchy());
  EXPECT_TRUE(skin->IsOffScreen());
  me->SetActive(true);
  EXPECT_TRUE(skin->skinView->activeInHierarchy());
  EXPECT_TRUE(skin->weaponView->activeInHierarchy());
}

TEST_F(CharSkinTest, AnimationParametersFollowTheCharacterAndTheRunLeavesFootprintsOfBothFeet) {
  eng::Animator& a = Anim(me);
  EXPECT_FALSE(a.GetBool(CharacterAnimator::kRun));
  EXPECT_FLOAT_EQ(a.GetFloat(CharacterAnimator::kSpeedFactor), 1);
  eng::ParticleSystem* left = me->transform()->Find(Character::kStepLeftName)->GetComponent<eng::ParticleSystem>();
  eng::ParticleSystem* right = me->transform()->Find(Character::kStepRightName)->GetComponent<eng::ParticleSystem>();
  m.Move({0, 1});
  ASSERT_TRUE(m.RunSeconds(1.3));
  EXPECT_TRUE(a.GetBool(CharacterAnimator::kRun));
  EXPECT_TRUE(a.IsInState("Run"));
  // Two steps a run cycle (0.6 s): at least two of each foot in 1.3 s.
  EXPECT_GE(left->emittedTotal(), 2);
  EXPECT_GE(right->emittedTotal(), 2);
  EXPECT_FLOAT_EQ(left->particles().back().startSize, 0.6f);
  m.Move({0, 0});
  ASSERT_TRUE(m.RunFrames(3));
  EXPECT_FALSE(a.GetBool(CharacterAnimator::kRun));
  // The throw plays, and the death and victory are shown.
  m.Fire(true);
  ASSERT_TRUE(m.RunFrames(3));
  m.Fire(false);
  EXPECT_TRUE(a.IsInState("Throw"));
  me->skin->SetVictory(true);
  ASSERT_TRUE(m.RunFrames(1));
  EXPECT_TRUE(a.IsInState("Victory"));
  me->skin->SetVictory(false);
  m.Kill(bots[0], me);
  EXPECT_TRUE(Anim(bots[0]).GetBool(CharacterAnimator::kDead));
  EXPECT_LT(bots[0]->skin->rend->color.a, 1);
}

TEST_F(CharSkinTest, AThrowAskedForJustBeforeTheThrowersDeathSendsNothing) {
  Character* bot = bots[0];
  bot->SetCharWeapons(1);
  bot->weapon->spawnEffects();
  ASSERT_TRUE(bot->skin->spawnBulletRequest);
  m.Kill(bot, me);
  // The death drops the request (it would otherwise leave after the next spawn), and a volley
  // for a dead thrower sends nothing and leaves its hand as it is.
  EXPECT_FALSE(bot->skin->spawnBulletRequest);
  bot->skin->spawnBulletWithDelay(bot->weapon->chosenSlot());
  EXPECT_TRUE(bot->skin->spawnedBullets.empty());
  EXPECT_TRUE(bot->skin->WeaponInHand());
  ASSERT_TRUE(m.RunSeconds(0.2));
  EXPECT_TRUE(bot->skin->spawnedBullets.empty());
}

TEST_F(CharSkinTest, AfterAHitTheWeaponIsBackInTheHandInTheNextPhysicsStep) {
  Character* target = bots[0];
  target->perksProgress->health = target->perksProgress->maxHealth = 100000;
  target->PlaceAt({9, 0, -5});
  ASSERT_TRUE(m.RunFrames(1));
  m.Fire(true);
  ASSERT_TRUE(m.RunFrames(1));
  m.Fire(false);
  ASSERT_TRUE(m.RunUntil([&] { return !me->skin->spawnedBullets.empty(); }, 1, "the throw"));
  ASSERT_FALSE(me->skin->WeaponInHand());
  ASSERT_TRUE(m.RunUntil([&] { return me->skin->spawnedBullets.empty(); }, 1, "the hit"));
  EXPECT_LT(target->perksProgress->health, 100000);
  // The hit reset the reload (which had most of its second to run): the next physics step
  // (every frame has one) shows the weapon.
  EXPECT_TRUE(me->weapon->chosenSlot().hasWeaponInHands());
  ASSERT_TRUE(m.RunFrames(1));
  EXPECT_TRUE(me->skin->WeaponInHand());
}

TEST_F(CharSkinTest, QuadDamageAndACriticalHitStackAndBothMarkTheHitCritical) {
  Character* target = bots[0];
  target->perksProgress->health = target->perksProgress->maxHealth = 100000;
  target->PlaceAt({9, 0, -5});
  std::vector<std::pair<int64_t, bool>> shown;
  MatchUI::ShowDamage = [&](int64_t d, bool c, Vector3) { shown.emplace_back(d, c); };
  me->isQuadDamagePowerUpActive = true;
  const float base = me->weapon->getFinalDamage();
  const float reduction = target->weaponDamageReductionFactor;
  me->weapon->CallHitNet(target, 2);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].second);
  const int64_t quad = eng::TruncateToward0(static_cast<float>(eng::TruncateToward0(base * 4 * 2)) * reduction);
  const int64_t both = eng::TruncateToward0(static_cast<float>(eng::TruncateToward0(base * 4 * 2 * 1.5f)) * reduction);
  EXPECT_TRUE(shown[0].first == quad || shown[0].first == both) << shown[0].first;
  me->isQuadDamagePowerUpActive = false;
  int criticals = 0;
  for (int i = 0; i < 200; ++i) {
    me->weapon->CallHitNet(target, 1);
    criticals += shown.back().second ? 1 : 0;
    const int64_t plain = eng::TruncateToward0(static_cast<float>(eng::TruncateToward0(base)) * reduction);
    const int64_t crit = eng::TruncateToward0(static_cast<float>(eng::TruncateToward0(base * 1.5f)) * reduction);
    EXPECT_EQ(shown.back().first, shown.back().second ? crit : plain);
  }
  // About one in ten without the perk.
  EXPECT_GT(criticals, 5);
  EXPECT_LT(criticals, 45);
}

TEST(CharSkinLobby, TheHeroWithoutAnOwnerHasLevelZeroTheDefaultSizeAndTheLobbyPose) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.BootToLobby());
  eng::GameObject* hero = eng::GameObject::Create("Hero");
  auto* skin = hero->AddComponent<CharSkin>();
  skin->Init(nullptr);
  skin->SetSkin(1);
  skin->SetWeapon(1);
  ASSERT_TRUE(skin->initialized);
  ASSERT_TRUE(skin->weaponView && skin->weaponEffectPivot);
  const WeaponView& view = Core::WeaponsData->GetView(1);
  EXPECT_EQ(skin->weaponView->transform()->localScale(), Vector3(view.defScale));
  EXPECT_EQ(skin->weaponEffectPivot->spawnedEffect->name(), Core::GameSettings->Prefabs.GetWeaponEffectByLevel(0));
  skin->SetLobby(true);
  EXPECT_TRUE(skin->_animator->GetBool(CharacterAnimator::kLobby));
  EXPECT_EQ(skin->weaponView->transform()->localPosition(), Vector3(view.lobbyPosition));
  skin->SetLobby(false);
  EXPECT_EQ(skin->weaponView->transform()->localPosition(), Vector3(view.defPosition));
  // A weapon look without a model: none in the hand, one line, and sizes change nothing.
  std::string& prefab = Core::WeaponsData->views[1].prefab;
  const std::string kept = prefab;
  prefab.clear();
  skin->SetWeapon(1);
  prefab = kept;
  EXPECT_EQ(m.log().Count("Weapon view data is null"), 1);
  EXPECT_FALSE(skin->weaponView);
  skin->SetLobby(true);
  eng::Object::Destroy(hero);
  ASSERT_TRUE(m.RunFrames(1));
}

TEST(CharSkinTutorial, TheFirstThrowOfTheFirstMatchEndsItsFireStep) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartTutorial());
  ASSERT_TRUE(Core::FirstLaunch);
  EXPECT_FALSE(MatchUI::FireStepComplete());
  m.Fire(true);
  ASSERT_TRUE(m.RunFrames(2));
  m.Fire(false);
  ASSERT_TRUE(m.RunSeconds(0.3));
  EXPECT_FALSE(MatchUI::FireStepComplete());
  const int hides = m.UiCount("HideInputTutorial");
  ASSERT_TRUE(m.RunSeconds(0.3));
  EXPECT_TRUE(MatchUI::FireStepComplete());
  EXPECT_EQ(m.UiCount("HideInputTutorial"), hides + 1);
  // Half a second after the fire step, the kill step.
  EXPECT_EQ(m.UiCount("ShowKillStep"), 0);
  ASSERT_TRUE(m.RunSeconds(0.6));
  EXPECT_EQ(m.UiCount("ShowKillStep"), 1);
}
