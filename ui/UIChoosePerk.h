#pragma once
// The perk choice of a level gained in a match (the registry's `choosePerk`). It does not stop
// the match and takes no taps outside its three cards.
//
// Each level gained by the local character opens a choice (the match calls Show once per
// level); a level that arrives while a choice is open waits in `upgradesOrder` and gets a choice
// of its own 0.1 s after the pick. A choice draws three perks (each draw leaves out the perks
// drawn before it), then spins: every 0.035 s a tick shows random perks on the cards that have
// not settled yet, with a click; the first card settles at tick 5, the second at tick 8 and all
// three at tick 10, when a card may be picked. The pick upgrades that perk in the character's
// progress and shows the perk banner of the HUD.
//
// A respawn (ResetOrder) forgets the waiting level-ups; Hide (the end of the match) too.
#include <array>
#include <optional>

#include "data/PerksData.h"
#include "platform/ui/Widgets.h"
#include "ui/PerkItemUI.h"
#include "ui/UIBase.h"
#include "ui/UIGameHooks.h"

namespace Kelvane {

class Character;
class PerksProgress;

class UIChoosePerk : public UIBase {
 public:
  static constexpr int kCards = 3;
  static constexpr float waitTime = 0.035f;     // seconds per spin tick
  static constexpr int kSpinTicks = 10;
  static constexpr float kNextChoiceDelay = 0.1f;  // seconds between a pick and a waiting choice

  // ---- set when the widget tree is built ----
  std::array<eng::Ref<PerkItemUI>, kCards> perkItems;  // icon, background and title of each card
  std::array<eng::Ref<eng::Button>, kCards> perkButtons;

  // ---- state ----
  std::array<std::optional<PerkData>, kCards> perksData;  // the drawn perks
  PerksProgress* progress = nullptr;  // of `character`; read only while `character` holds it
  eng::Ref<Character> character;
  bool isGenerated = false;  // the spin ended: a card may be picked
  bool isShowing = false;    // a choice is open
  int upgradesOrder = 0;     // level-ups waiting for a choice of their own
  bool playGenerateAnimation = false;
  float waitTimer = 0;
  int iterationIndex = 0;

  using UIBase::Show;
  void Init() override;
  // One level gained by `c` (its progress `p`): a new choice, or one more waiting.
  void Show(PerksProgress* p, Character* c);
  // Forgets the waiting level-ups (every respawn of the local character).
  void ResetOrder();
  // Closes and forgets the waiting level-ups; the spin stops.
  void Hide() override;
  // Closes only.
  void HideWithoutReset() { UIBase::Hide(); }
  // The pick of card `index` (ignored until the spin has ended).
  void Pick(int index);

  void BindMatchHooks();

 protected:
  void Update() override;
  void OnDestroy() override { hooks_.Release(); }

 private:
  void open();
  void tick();
  void showFull(int card);
  void showRandom(int card);
  // The progress of the stored character, while it is still the one the choice was for.
  PerksProgress* liveProgress() const;

  MatchHookSet hooks_;
};

}  // namespace Kelvane
