// The looks of the fighters: skin models, hand-held weapon models, thrown weapons (projectiles),
// the weapon level effects and the explosions. Every look is a shape (a disc or a box) that the
// world view draws, named after the picture it stands for (WorldSprite::sprite), so a picture
// can be drawn in its place.
#include <utility>

#include "match/Bullet.h"
#include "match/CharSkin.h"
#include "match/BloodEffect.h"
#include "match/WeaponEffectPivot.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/render/CharacterAnimator.h"
#include "platform/render/WorldEffects.h"
#include "platform/render/WorldView.h"
#include "scenes/match/MatchScene.h"

namespace Kelvane {
namespace {

using eng::Color;
using eng::GameObject;
using eng::WorldSprite;

constexpr float kBodyRadius = 0.45f;
// Where the hand is on a skin model (right and ahead of the centre, a little up).
constexpr eng::Vector3 kHand{0.3f, 0.05f, 0.22f};

WorldSprite* Look(GameObject& g, WorldSprite::Shape shape, Color color, int order, const std::string& picture) {
  auto* s = g.AddComponent<WorldSprite>();
  s->shape = shape;
  s->color = color;
  s->order = order;
  s->sprite = picture;
  return s;
}

// A skin model: the body disc (with the line where it faces), its animator and footsteps, the
// hand the weapon hangs on.
void SkinModel(GameObject& g, const std::string& name, Color color) {
  WorldSprite* body = Look(g, WorldSprite::Shape::Disc, color, WorldSprite::kOrderBody, name);
  body->radius = kBodyRadius;
  body->facingMark = true;
  g.AddComponent<eng::CharacterAnimator>();
  g.AddComponent<CharStep>();
  GameObject* hand = GameObject::Create("WeaponPivot", g.transform());
  hand->transform()->SetLocalPosition(kHand);
  hand->AddComponent<WeaponPivot>();
}

// A weapon as held: a blade along the hand (its placement turns it to point ahead), drawn over
// the bodies; its level effect hangs on the effect pivot.
void WeaponModel(GameObject& g, const std::string& name, Color color) {
  WorldSprite* blade = Look(g, WorldSprite::Shape::Box, color, WorldSprite::kOrderBody + 1, name);
  blade->size = {0.62f, 0.2f};
  blade->height = 0.12f;
  GameObject::Create("Effect", g.transform())->AddComponent<WeaponEffectPivot>();
}

// A weapon in flight: the root with its swept body and trigger on the "Bullet" layer, the
// pivot that spins, the model (a disc with a mark that shows the spin, and a trail) and its
// effect pivot.
void Projectile(GameObject& g, const std::string& name, Color color, bool spins) {
  const int layer = eng::Layers::NameToLayer("Bullet");
  g.SetLayer(layer < 0 ? 0 : layer);
  auto* body = g.AddComponent<eng::Rigidbody>();
  body->SetFreezeRotation(true);
  body->SetCollisionDetectionMode(eng::CollisionDetectionMode::Continuous);
  auto* trigger = g.AddComponent<eng::CircleCollider>();
  trigger->SetRadius(0.2f);
  trigger->SetTrigger(true);
  g.AddComponent<Bullet>()->Rotating = spins;
  GameObject* pivot = GameObject::Create("Pivot", g.transform());
  GameObject* model = GameObject::Create("Model", pivot->transform());
  WorldSprite* disc = Look(*model, WorldSprite::Shape::Disc, color, WorldSprite::kOrderAir, name);
  disc->radius = 0.25f;
  disc->facingMark = true;
  disc->facingColor = {0.2f, 0.2f, 0.25f, 1};
  auto* trail = model->AddComponent<eng::TrailRenderer>();
  trail->startColor = {color.r, color.g, color.b, 0.7f};
  trail->endColor = {color.r, color.g, color.b, 0};
  trail->startWidth = 0.3f;
  trail->time = 0.25f;
  GameObject::Create("Effect", model->transform())->AddComponent<WeaponEffectPivot>();
}

// The Damage perk's look on a weapon: nothing at level 0, then sparks that grow with the level.
void LevelEffect(GameObject& g, int level) {
  auto* sparks = g.AddComponent<eng::ParticleSystem>();
  sparks->burstCount = level > 0 ? 1 + level : 0;
  sparks->startColor = {1.0f, 0.85f - 0.12f * static_cast<float>(level), 0.2f, 1};
  sparks->startSize = 0.12f + 0.02f * static_cast<float>(level);
  sparks->startSpeed = 0.6f;
  sparks->startLifetime = 0.4f;
  if (level > 0) g.AddComponent<RunParticle>()->period = 0.2f;
}

// An explosion's burst (the explosion gives it back to its pool after 2 s).
void Explosion(GameObject& g) {
  auto* p = g.AddComponent<eng::ParticleSystem>();
  p->startColor = {1.0f, 0.55f, 0.15f, 1};
  p->burstCount = 24;
  p->startSpeed = 4.0f;
  p->startSize = 0.35f;
  p->playOnAwake = true;
}

}  // namespace

void AddFighterLooks(std::vector<std::pair<std::string, eng::Templates::Builder>>& out) {
  // Skin models, one colour each.
  const std::pair<const char*, Color> heroes[] = {
      {"Hero_Rookie", {0.35f, 0.6f, 0.95f, 1}},  {"Hero_Knight", {0.75f, 0.75f, 0.8f, 1}},
      {"Hero_Mascot", {0.98f, 0.75f, 0.2f, 1}},  {"Hero_Ninja", {0.2f, 0.2f, 0.25f, 1}},
      {"Hero_Phoenix", {0.95f, 0.4f, 0.15f, 1}}, {"Hero_Pirate", {0.55f, 0.3f, 0.15f, 1}},
      {"Hero_Ranger", {0.3f, 0.6f, 0.3f, 1}},    {"Hero_Samurai", {0.8f, 0.15f, 0.2f, 1}},
      {"Hero_Scout", {0.55f, 0.7f, 0.35f, 1}},   {"Hero_SnowQueen", {0.7f, 0.9f, 1.0f, 1}},
      {"Hero_Socialite", {0.95f, 0.5f, 0.75f, 1}}, {"Hero_Titan", {0.45f, 0.45f, 0.55f, 1}},
      {"Hero_Trainee", {0.9f, 0.85f, 0.6f, 1}},  {"Hero_Viking", {0.65f, 0.45f, 0.25f, 1}},
      {"Hero_Wizard", {0.5f, 0.3f, 0.85f, 1}}};
  for (const auto& [name, color] : heroes)
    out.emplace_back(name, [name = std::string(name), color = color](GameObject& g) { SkinModel(g, name, color); });

  // Weapons: the model in the hand and the thrown one (whether it spins in flight).
  struct Weapon {
    const char* name;
    Color color;
    bool spins;
  };
  const Weapon weapons[] = {
      {"Boomerang", {0.85f, 0.6f, 0.3f, 1}, true},   {"CandyCane", {0.95f, 0.35f, 0.45f, 1}, true},
      {"Cleaver", {0.8f, 0.82f, 0.88f, 1}, true},    {"DragonAxe", {0.9f, 0.3f, 0.2f, 1}, true},
      {"Hatchet", {0.75f, 0.78f, 0.85f, 1}, true},   {"Kunai", {0.55f, 0.58f, 0.65f, 1}, false},
      {"Shuriken", {0.7f, 0.72f, 0.8f, 1}, true},    {"Sickle", {0.85f, 0.85f, 0.6f, 1}, true},
      {"StarBlade", {1.0f, 0.85f, 0.25f, 1}, true},  {"Tomahawk", {0.65f, 0.5f, 0.35f, 1}, true},
      {"Trident", {0.4f, 0.75f, 0.9f, 1}, false},    {"WarHammer", {0.6f, 0.6f, 0.7f, 1}, true}};
  for (const Weapon& w : weapons) {
    const std::string held = std::string("Weapon_") + w.name, thrown = std::string("Bullet_") + w.name;
    out.emplace_back(held, [held, c = w.color](GameObject& g) { WeaponModel(g, held, c); });
    out.emplace_back(thrown, [thrown, c = w.color, spins = w.spins](GameObject& g) { Projectile(g, thrown, c, spins); });
  }

  for (int i = 0; i < 5; ++i)
    out.emplace_back("WeaponLevelEffect_" + std::to_string(i), [i](GameObject& g) { LevelEffect(g, i); });
  for (int i = 1; i <= 2; ++i) out.emplace_back("Explosion_" + std::to_string(i), [](GameObject& g) { Explosion(g); });
}

}  // namespace Kelvane
