#pragma once
// One card of the world list: a world of the player's current league with its lock, its
// completed arenas and its energy price; a click starts the world's first arena.
//
// A card is locked while the world's first arena is not unlocked, and complete once every arena
// of the world is complete, except in the third league (index 2), whose worlds are never
// complete and can be played again and again. A click does nothing on a locked or complete
// card, while a start from a card is under way (`started`, cleared when the list is shown
// again), or when energy is on and cannot be spent.
#include "platform/engine/Engine.h"
#include "platform/math/Vector.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"

namespace Kelvane {

struct WorldData;

// A league marker of the world list: passed, locked or current (the current one is larger).
struct LeaguePoint {
  eng::Ref<eng::GameObject> completeObject, lockObject, current;
  eng::Ref<eng::RectTransform> parent;  // scaled
};

class WorldListItemUI : public eng::Behaviour {
 public:
  // The league whose worlds are never complete.
  static constexpr int kEndlessLeague = 2;
  // Where the title sits with and without the energy price (interface units).
  static constexpr eng::Vector2 kTitleWithEnergy{0, 194};
  static constexpr eng::Vector2 kTitleWithoutEnergy{0, 27};
  // Cards shrink towards kMinScale as their centre moves this far from the strip's centre.
  static constexpr float kScaleDistance = 3000;
  static constexpr float kMinScale = 0.5f;
  // The energy price's tint when the player has too little energy.
  static constexpr eng::Color kNoEnergyColor{1, 0.2f, 0.2f, 1};
  // The icon's tint on a locked card.
  static constexpr eng::Color kLockedTint{0.4f, 0.4f, 0.4f, 1};

  int worldId = 0;
  eng::Ref<eng::Button> btn;
  eng::Ref<eng::Image> icon, leagueImage;
  eng::Ref<eng::Text> arenasNumberField, lockText, energyPriceNumberField;
  eng::Ref<eng::GameObject> lockedObject, arenasNumber, complete, energyPriceContainer;
  eng::Ref<eng::RectTransform> worldName;
  // Found when created.
  eng::Ref<eng::RectTransform> rt, rtParent;

  // A start from a card is under way.
  static inline bool started = false;

  // The card's world in the player's current league (null when the league has no such world).
  const WorldData* World() const;
  bool IsLocked() const;
  bool IsComplete() const;

  void updateUI();
  // The energy price turns red while the player has less energy than a match costs.
  void updateEnergyColor();
  // Starts the first arena of the card's world (no checks).
  void StartGame();
  // The card's click rules (see above).
  void OnClick();

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace Kelvane
