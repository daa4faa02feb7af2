#pragma once
// The kinds of power-up a stand offers and a character runs (its effect lasts the option's
// duration: quad damage x4 hits, regeneration +5 health every 0.3 s, haste +1.5 speed and a
// doubled reload).
namespace Kelvane {

enum class PowerUpType : int { None = 0, QuadDamage = 1, Regenerate = 2, Haste = 3 };

}  // namespace Kelvane
