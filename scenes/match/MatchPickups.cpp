/*
 * Gives the plain zones of a built arena their match behaviour: traps with damage, power-up stands
 * with their options, and the island's bonus points and label tags. SetUpMatchPickups finds
 * everything by name, so it has to run after BuildArena, and it skips whatever is not found. It
 * must run once per built scene, since a second run would add the components and looks again.
 */
#include "match/MatchPieces.h"
#include "platform/engine/Log.h"
#include "platform/render/WorldView.h"
#include "scenes/arena/ArenaLayout.h"
#include "scenes/match/MatchScene.h"

namespace Kelvane {

namespace {
using eng::GameObject;
using eng::WorldSprite;

// The three options every stand offers (equal chances, 20 s each), each with its own look.
struct StandOption {
  PowerUpType type;
  const char* name;
  eng::Color color;
};
constexpr StandOption kStandOptions[] = {
    {PowerUpType::QuadDamage, "QuadDamage", {0.7f, 0.4f, 1.0f, 1}},
    {PowerUpType::Regenerate, "Regenerate", {0.3f, 0.9f, 0.4f, 1}},
    {PowerUpType::Haste, "Haste", {1.0f, 0.8f, 0.2f, 1}},
};

void label(const char* path, const char* tag) {
  if (GameObject* g = GameObject::Find(path)) g->SetTag(tag);
}
}  // namespace

void SetUpMatchPickups(const ArenaLayout& layout) {
  if (GameObject* traps = GameObject::Find("Traps")) {
    size_t i = 0;
    for (const auto& child : traps->children()) {
      auto* trap = child->AddComponent<Trap>();
      // BuildArena made the children in layout order, so child i takes damage i. A child beyond
      // the list keeps the component's default.
      if (i < layout.traps.size()) trap->damage = layout.traps[i].damage;
      if (auto* look = child->GetComponent<WorldSprite>()) look->sprite = "trap_spikes";
      ++i;
    }
  }
  if (GameObject* stands = GameObject::Find("PowerUps")) {
    for (const auto& child : stands->children()) {
      auto* stand = child->AddComponent<PowerUp>();
      for (const StandOption& o : kStandOptions) {
        GameObject* look = GameObject::Create(o.name, child->transform());
        look->transform()->SetLocalPosition({0, 0.3f, 0});
        auto* s = look->AddComponent<WorldSprite>();
        s->shape = WorldSprite::Shape::Disc;
        s->color = o.color;
        s->radius = 0.35f;
        s->order = WorldSprite::kOrderBody;
        s->sprite = "power_up";
        // All three looks share one spot above the stand, so they start hidden; config.graphics
        // hands each one to its option.
        look->SetActive(false);
        PowerUpConfig config;
        config.type = o.type;
        config.weight = 1;
        config.duration = 20;
        config.graphics = look;
        stand->configs.push_back(config);
      }
    }
  }
  // The island's bonus points and the labels their grants hide.
  const std::pair<const char*, void (*)(GameObject*)> points[] = {
      {"Island/HealPoint", [](GameObject* g) { g->AddComponent<HealPoint>(); }},
      {"Island/PerkPoint", [](GameObject* g) { g->AddComponent<PerkPoint>(); }},
      {"Island/DamagePoint", [](GameObject* g) { g->AddComponent<DamagePoint>(); }},
      {"Island/MaxHealthPoint", [](GameObject* g) { g->AddComponent<MaxHealthPoint>(); }},
  };
  // Component types cannot be stored in a table, so each path is paired with a small function that
  // adds its own type.
  for (const auto& [path, add] : points)
    if (GameObject* g = GameObject::Find(path)) add(g);
  label("Island/Teleport/healthLabel", "HealForAdLabel");
  label("Island/Teleport/trainerLabel", "PerkForAdLabel");
  label("Island/Teleport/damageLabel", "DamageForAdLabel");
  label("Island/Teleport/maxHealthLabel", "MaxHealthForAdLabel");
}

}  // namespace Kelvane
