#include <utility>

#include "core/PoolController.h"
#include "match/CharSkin.h"
#include "match/CharWeapon.h"
#include "match/Character.h"
#include "match/CharacterRotatingWeapon.h"
#include "match/MatchPieces.h"
#include "match/PlayerInput.h"
#include "platform/audio/AudioComponents.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/render/WorldEffects.h"
#include "platform/render/WorldView.h"
#include "scenes/match/MatchScene.h"

namespace Kelvane {
namespace {

using eng::Color;
using eng::GameObject;
using eng::WorldSprite;

int LayerOf(const char* name) {
  const int layer = eng::Layers::NameToLayer(name);
  return layer < 0 ? 0 : layer;
}

WorldSprite* Look(GameObject& g, WorldSprite::Shape shape, Color color, int order, float radius) {
  auto* s = g.AddComponent<WorldSprite>();
  s->shape = shape;
  s->color = color;
  s->order = order;
  s->radius = radius;
  s->size = {radius * 2, radius * 2};
  return s;
}

// A fighter: a planar body on the "Player" layer (kinematic and without its collider until the
// first spawn, so nothing meets a character that is not in play yet), its input, its weapon, its
// skin (the model comes from the skin's pool), a ring on the ground that tells the player (blue)
// from the bots (red), the camera's target point, the two footprint systems, the dust, the audio
// listener and the character.
template <typename Input>
void Fighter(GameObject& g, Color color) {
  const int layer = eng::Layers::NameToLayer("Player");
  g.SetLayer(layer < 0 ? 0 : layer);
  g.SetTag("Player");
  auto* body = g.AddComponent<eng::Rigidbody>();
  body->SetKinematic(true);
  body->SetFreezeRotation(true);
  auto* collider = g.AddComponent<eng::CapsuleCollider>();
  collider->SetRadius(0.45f);
  collider->SetEnabled(false);
  g.AddComponent<Input>();
  g.AddComponent<CharWeapon>();
  WorldSprite* ring = Look(g, WorldSprite::Shape::Ring, color, WorldSprite::kOrderRing + 1, 0.6f);
  ring->lineWidth = 0.09f;
  g.AddComponent<CharSkin>();
  g.AddComponent<eng::AudioListenerComponent>();
  GameObject::Create("CameraTarget", g.transform())->transform()->SetLocalPosition({0, 1, 0});
  for (const char* foot : {Character::kStepLeftName, Character::kStepRightName}) {
    auto* prints = GameObject::Create(foot, g.transform())->AddComponent<eng::ParticleSystem>();
    prints->burstCount = 0;
    prints->startSpeed = 0;
    prints->startSpeedSpread = 0;
    prints->startLifetime = 0.8f;
    prints->endSizeFactor = 1;
    prints->startColor = {0.1f, 0.08f, 0.05f, 0.22f};
  }
  // The dust of a run's start and of sharp turns, and the puff of every hit taken.
  auto* dust = GameObject::Create("DustParticles", g.transform())->AddComponent<eng::ParticleSystem>();
  dust->burstCount = 0;
  dust->startColor = {0.8f, 0.74f, 0.62f, 0.7f};
  dust->startSize = 0.32f;
  dust->endSizeFactor = 1.8f;
  dust->startSpeed = 1.4f;
  dust->upwardSpeed = 0.6f;
  dust->startLifetime = 0.45f;
  dust->shapeRadius = 0.3f;
  g.AddComponent<Character>();
}

// A short burst of particles that gives itself back to its pool.
void Burst(GameObject& g, Color color, int count, float speed) {
  auto* p = g.AddComponent<eng::ParticleSystem>();
  p->startColor = color;
  p->burstCount = count;
  p->startSpeed = speed;
  p->playOnAwake = true;
  g.AddComponent<ReturnToPool>()->delay = 1.0f;
}

struct Entry {
  std::string name;
  eng::Templates::Builder build;
};

std::vector<Entry> Entries() {
  std::vector<Entry> out;
  out.push_back({"Player", [](GameObject& g) { Fighter<PlayerController>(g, {0.2f, 0.55f, 0.95f, 1}); }});
  out.push_back({"CharacterBot", [](GameObject& g) { Fighter<BotController>(g, {0.9f, 0.3f, 0.3f, 1}); }});

  // Skin and weapon models, thrown weapons, weapon level effects and explosions.
  std::vector<std::pair<std::string, eng::Templates::Builder>> looks;
  AddFighterLooks(looks);
  for (auto& [name, build] : looks) out.push_back({name, std::move(build)});
  const Color steel{0.85f, 0.85f, 0.9f, 1};

  // Pickups. Gems are many small batched pictures on the ground (no collider: characters take
  // them by their grid cell); the big one is drawn larger.
  struct Gem {
    const char* name;
    Color color;
    float radius;
  };
  const Gem gems[] = {{"ExpGem_Small", {0.3f, 0.9f, 0.6f, 1}, 0.12f}, {"ExpGem_Big", {0.3f, 0.75f, 1.0f, 1}, 0.16f}};
  for (const Gem& gem : gems)
    out.push_back({gem.name, [name = std::string(gem.name), color = gem.color, radius = gem.radius](GameObject& g) {
                     WorldSprite* s = Look(g, WorldSprite::Shape::Disc, color, WorldSprite::kOrderGround, radius);
                     s->batched = true;
                     s->sprite = name;
                   }});
  // A health item: a small dynamic body that characters bump into (and so take), its look on a
  // child (hidden once taken) and its pickup sparkle.
  out.push_back({"HealthItem", [](GameObject& g) {
                   g.SetLayer(LayerOf("Pickup"));
                   g.SetTag("HealthItem");
                   auto* body = g.AddComponent<eng::Rigidbody>();
                   body->SetFreezeRotation(true);
                   g.AddComponent<eng::CircleCollider>()->SetRadius(0.25f);
                   GameObject* look = GameObject::Create("Graphics", g.transform());
                   Look(*look, WorldSprite::Shape::Disc, {0.95f, 0.25f, 0.35f, 1}, WorldSprite::kOrderBody, 0.25f)->sprite =
                       "HealthItem";
                   auto* sparkle = GameObject::Create("Particles", g.transform())->AddComponent<eng::ParticleSystem>();
                   sparkle->startColor = {1.0f, 0.45f, 0.55f, 1};
                   sparkle->burstCount = 10;
                   sparkle->startSpeed = 1.5f;
                   sparkle->upwardSpeed = 1.0f;
                   g.AddComponent<HealthItem>();
                 }});
  // An orbiting weapon: a kinematic body on the thrown weapons' layer with a trigger, so it meets
  // the characters' bodies only (no wall, zone or thrown weapon).
  out.push_back({"RotatingWeapon", [steel](GameObject& g) {
                   g.SetLayer(LayerOf("Bullet"));
                   g.SetTag(CharacterRotatingWeapon::kTag);
                   g.AddComponent<eng::Rigidbody>()->SetKinematic(true);
                   auto* trigger = g.AddComponent<eng::CircleCollider>();
                   trigger->SetRadius(0.25f);
                   trigger->SetTrigger(true);
                   WorldSprite* look = Look(g, WorldSprite::Shape::Disc, steel, WorldSprite::kOrderAir, 0.15f);
                   look->sprite = "RotatingWeapon";
                   // Its picture spins as it circles.
                   look->spriteTurns = true;
                   look->spriteSpin = 720;
                   look->spriteScale = 1.6f;
                 }});

  // Effects.
  out.push_back({"GemPickUpFX", [](GameObject& g) { Burst(g, {0.4f, 1.0f, 0.7f, 1}, 6, 1.5f); }});
  out.push_back({"QuadPowerUpEffect", [](GameObject& g) { Burst(g, {0.7f, 0.4f, 1.0f, 1}, 10, 1.0f); }});
  for (int i = 1; i <= 2; ++i)
    out.push_back({"PunchEffect_" + std::to_string(i), [](GameObject& g) { Burst(g, {1, 1, 1, 1}, 6, 2.5f); }});
  return out;
}

}  // namespace

const std::vector<std::string>& MatchTemplateNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Entry& e : Entries()) n.push_back(e.name);
    return n;
  }();
  return names;
}

void RegisterMatchTemplates() {
  for (Entry& e : Entries()) eng::Templates::Register(e.name, std::move(e.build));
}

}  // namespace Kelvane
