/*
 * Keeps one process-wide table of named layers and, for each layer, a bit mask of the layers it
 * collides with. Names resolve to indices, and the indices select both a row and a bit. The code
 * keeps the masks symmetric: bit b of row a always equals bit a of row b. The version counter
 * rises when the table changes, so a caller can compare it to notice stale copies.
 */
#include "platform/physics/Layers.h"

#include <array>

#include "platform/engine/Log.h"

namespace eng {
namespace {

struct LayerTable {
  std::array<std::string, Layers::kMaxLayers> names;
  std::array<uint32_t, Layers::kMaxLayers> masks{};  // row L: layers that L collides with
  uint32_t version = 1;
};

// The game's built-in layers and the pairs that do not collide.
constexpr std::string_view kBuiltIn[] = {"Default", "Player", "Obstacles", "PlayerObstacles",
                                         "Bullet",  "Pickup", "Trap",      "Zone"};
// Each name here must also appear in kBuiltIn, because FillDefaults uses the looked-up index as a
// shift count without checking it.
constexpr std::pair<std::string_view, std::string_view> kBuiltInOff[] = {
    {"Bullet", "Bullet"},
    {"Bullet", "PlayerObstacles"},
};

bool ValidIndex(int i) { return i >= 0 && i < Layers::kMaxLayers; }

void FillDefaults(LayerTable& t) {
  for (auto& n : t.names) n.clear();
  t.masks.fill(Layers::kAll);
  // The position in kBuiltIn is the layer number, so reordering the list renumbers the layers:
  // "PlayerObstacles" is 3 and "Bullet" is 4.
  for (size_t i = 0; i < std::size(kBuiltIn); ++i) t.names[i] = std::string(kBuiltIn[i]);
  auto idx = [&](std::string_view n) {
    for (int i = 0; i < Layers::kMaxLayers; ++i)
      if (t.names[i] == n) return i;
    return -1;
  };
  for (auto [a, b] : kBuiltInOff) {
    int ia = idx(a), ib = idx(b);
    t.masks[ia] &= ~(1u << ib);
    t.masks[ib] &= ~(1u << ia);
  }
}

LayerTable& Table() {
  static LayerTable t = [] {
    LayerTable x;
    FillDefaults(x);
    return x;
  }();
  return t;
}

}  // namespace

int Layers::Define(std::string_view name) {
  if (name.empty()) return -1;
  auto& t = Table();
  int free = -1;
  // The whole table is searched for the name before a free slot is used, so defining a name twice
  // returns the same index and leaves the masks alone.
  for (int i = 0; i < kMaxLayers; ++i) {
    if (t.names[i] == name) return i;
    if (free < 0 && t.names[i].empty()) free = i;
  }
  if (free < 0) {
    Log::Error("Layers: no free layer for " + std::string(name));
    return -1;
  }
  t.names[free] = std::string(name);
  // SetCollision also accepts unnamed indices, so the slot's row and column are both reset; a new
  // layer starts out colliding with everything.
  t.masks[free] = kAll;
  for (int i = 0; i < kMaxLayers; ++i) t.masks[i] |= (1u << free);
  ++t.version;
  return free;
}

int Layers::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  auto& t = Table();
  for (int i = 0; i < kMaxLayers; ++i)
    if (t.names[i] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) { return ValidIndex(layer) ? Table().names[layer] : std::string(); }

void Layers::SetCollision(int a, int b, bool collide) {
  if (!ValidIndex(a) || !ValidIndex(b)) return;
  auto& t = Table();
  const uint32_t oldA = t.masks[a], oldB = t.masks[b];
  if (collide) {
    t.masks[a] |= (1u << b);
    t.masks[b] |= (1u << a);
  } else {
    t.masks[a] &= ~(1u << b);
    t.masks[b] &= ~(1u << a);
  }
  // Only a real change counts; setting a pair to the state it already has keeps the version.
  if (oldA != t.masks[a] || oldB != t.masks[b]) ++t.version;
}

void Layers::SetCollision(std::string_view a, std::string_view b, bool collide) {
  // An unknown name becomes -1, which the index overload ignores.
  SetCollision(NameToLayer(a), NameToLayer(b), collide);
}

bool Layers::GetCollision(int a, int b) {
  if (!ValidIndex(a) || !ValidIndex(b)) return false;
  return (Table().masks[a] >> b) & 1u;
}

// Unknown names add nothing. With the defaults, "Default" and "Bullet" give 1 | 16 = 17.
uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto n : names) {
    int i = NameToLayer(n);
    if (i >= 0) m |= (1u << i);
  }
  return m;
}

uint32_t Layers::CollisionMask(int layer) { return ValidIndex(layer) ? Table().masks[layer] : 0u; }

uint32_t Layers::Version() { return Table().version; }

// Layers added by Define are dropped, so their indices no longer have names. The version goes on
// rising instead of returning to 1, so the reset shows up as a change.
void Layers::ResetToDefaults() {
  auto& t = Table();
  FillDefaults(t);
  ++t.version;
}

}  // namespace eng
