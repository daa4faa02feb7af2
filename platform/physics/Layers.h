#pragma once
// Named collision layers and the matrix of which layers touch each other.
//
// A layer is an index 0..31; a shape on layer L has category bit (1 << L) and a mask made of
// every layer L collides with. The table is process-wide data: the built-in layers below are
// defined at start-up, the game may define more and switch pairs on or off at any time.
// Worlds notice a change (Version) before their next step and refilter their shapes.
//
// Built-in layers, in index order: "Default", "Player", "Obstacles", "PlayerObstacles",
// "Bullet", "Pickup", "Trap", "Zone". Every pair collides except Bullet-Bullet and
// Bullet-PlayerObstacles (obstacles that block characters only).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

class Layers {
 public:
  static constexpr int kMaxLayers = 32;
  static constexpr uint32_t kAll = 0xFFFFFFFFu;

  // Returns the index of `name`, defining it (colliding with every layer) when new.
  // -1 for an empty name or when all 32 layers are taken (logged).
  static int Define(std::string_view name);
  // Index of a defined layer, or -1.
  static int NameToLayer(std::string_view name);
  // Name of a defined layer, or "" for an undefined index.
  static std::string LayerToName(int layer);

  // Switches the pair (a, b) on or off (symmetric). Out-of-range indices are ignored.
  static void SetCollision(int a, int b, bool collide);
  static void SetCollision(std::string_view a, std::string_view b, bool collide);
  static bool GetCollision(int a, int b);

  // Mask with the bits of the named layers; unknown names add nothing.
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
  // Bits of every layer that `layer` collides with (0 for an invalid index).
  static uint32_t CollisionMask(int layer);

  // Grows on every change of names or matrix.
  static uint32_t Version();
  // Back to the built-in table (tests).
  static void ResetToDefaults();
};

}  // namespace eng
