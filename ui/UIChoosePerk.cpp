/*
 * Runs the three-card perk choice. A level-up arrives through the match hooks, open draws the
 * perks, Update times the spin, and Pick applies the chosen perk, then closes the screen or
 * schedules the next waiting choice. isShowing keeps a second choice from replacing an open one,
 * and isGenerated locks the cards until the spin ends.
 */
#include "ui/UIChoosePerk.h"

#include <vector>

#include "core/AudioManager.h"
#include "core/Core.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/PerksProgress.h"
#include "ui/UICore.h"
#include "ui/UIGame.h"
#include "ui/UIGameText.h"

namespace Kelvane {

void UIChoosePerk::Init() {
  for (int i = 0; i < kCards; ++i) {
    eng::Button* b = perkButtons[static_cast<size_t>(i)].get();
    if (b) b->onClick.Add([self = eng::Ref<UIChoosePerk>(this), i] {
      if (self) self->Pick(i);
    }, this);
  }
  BindMatchHooks();
}

PerksProgress* UIChoosePerk::liveProgress() const {
  // The stored pointer alone does not prove that its object still exists, so it is compared with
  // what the character holds now and handed out only on a match.
  const Character* c = character.get();
  return c && progress && c->perksProgress.get() == progress ? progress : nullptr;
}

void UIChoosePerk::Show(PerksProgress* p, Character* c) {
  if (isShowing) {
    // Only the count grows; the stored progress and character stay those of the open choice.
    ++upgradesOrder;
    return;
  }
  progress = p;
  character = c;
  open();
}

void UIChoosePerk::open() {
  PerksProgress* p = liveProgress();
  if (!p) return;
  for (auto& card : perkItems)
    if (card && card->titleFld) card->titleFld->SetEnabled(false);
  isGenerated = false;
  isShowing = true;
  // Each draw leaves out the perks drawn before it.
  perksData = {};
  // Holds pointers into perksData, which stay valid through the loop because the array never moves
  // its entries.
  std::vector<const PerkData*> drawn;
  for (auto& entry : perksData) {
    entry = p->table().GetRandomPerk(*p, drawn);
    drawn.push_back(&*entry);
  }
  UIBase::Show();
  playGenerateAnimation = true;
  iterationIndex = 0;
  waitTimer = 0;
}

void UIChoosePerk::ResetOrder() {
  upgradesOrder = 0;
  // With this flag off a pick is ignored, and the next level-up draws anew instead of waiting.
  isShowing = false;
}

void UIChoosePerk::Hide() {
  UIBase::Hide();
  upgradesOrder = 0;
  isShowing = false;
  playGenerateAnimation = false;
}

void UIChoosePerk::Update() {
  if (!Active() || !playGenerateAnimation) return;
  waitTimer += eng::Time::deltaTime();
  // At most one tick runs per frame, so the ten ticks take at least 10 * 0.035 = 0.35 s, and
  // longer at low frame rates.
  if (waitTimer < waitTime) return;
  waitTimer = 0;  // the part past one tick is dropped
  tick();
}

void UIChoosePerk::tick() {
  // Ticks count from 0: card 0 spins on 0 to 4 and settles on 5, card 1 spins on 0 to 7 and
  // settles on 8, card 2 spins on 0 to 9. After tick 9 the counter reaches 10 and the loop below
  // settles card 2, setting the other two again to the same perks.
  const int t = iterationIndex;
  if (t <= 4) showRandom(0);
  else if (t == 5) showFull(0);
  if (t <= 7) showRandom(1);
  else if (t == 8) showFull(1);
  if (t <= 9) showRandom(2);
  if (Core::Audio) Core::Audio->PlayUI(AudioManager::UISoundType::Click);
  if (++iterationIndex == kSpinTicks) {
    for (int i = 0; i < kCards; ++i) showFull(i);
    playGenerateAnimation = false;
    isGenerated = true;
  }
}

void UIChoosePerk::showRandom(int card) {
  PerkItemUI* item = perkItems[static_cast<size_t>(card)].get();
  PerksProgress* p = liveProgress();
  if (!item || !p || p->table().Perks.empty()) return;
  // A look only: the spin draws from the cosmetic stream, so the match's draws stay the same.
  const auto& perks = p->table().Perks;
  const PerkData& shown = perks[static_cast<size_t>(eng::Random::Cosmetic().Range(0, static_cast<int>(perks.size())))];
  if (item->iconImg) item->iconImg->SetSprite(shown.icon);
  if (item->bgImg) item->bgImg->SetSprite(shown.bg);
}

void UIChoosePerk::showFull(int card) {
  PerkItemUI* item = perkItems[static_cast<size_t>(card)].get();
  // Reads the drawn copy rather than the live progress, so a card can settle even if the character
  // has gone meanwhile.
  const std::optional<PerkData>& perk = perksData[static_cast<size_t>(card)];
  if (!item || !perk) return;
  if (item->iconImg) item->iconImg->SetSprite(perk->icon);
  if (item->bgImg) item->bgImg->SetSprite(perk->bg);
  if (item->titleFld) {
    item->titleFld->SetEnabled(true);
    item->titleFld->SetText(hudtext::Tr(perk->title));
  }
}

void UIChoosePerk::Pick(int index) {
  if (!isGenerated || !isShowing || index < 0 || index >= kCards) return;
  const std::optional<PerkData>& perk = perksData[static_cast<size_t>(index)];
  // Both flags drop before the upgrade, so a second tap does nothing and a level gained from here
  // on opens its own choice instead of waiting.
  isShowing = false;
  isGenerated = false;
  PerksProgress* p = liveProgress();
  if (p && perk) {
    const Character* me = GameCore::Me.get();
    // Read before Upgrade and again after it, so the banner gets both the old and the new value.
    const std::string valueFrom = p->GetValueForUI(perk->type, me);
    p->Upgrade(perk->type);
    const std::string valueTo = p->GetValueForUI(perk->type, me);
    if (Core::UI && Core::UI->battle) Core::UI->battle->ShowPerkAnimation(perk->type, valueFrom, valueTo);
  }
  if (upgradesOrder <= 0) {
    Hide();
    return;
  }
  // The base Hide closes the screen only; this class's own Hide would also zero upgradesOrder and
  // lose the waiting choices.
  UIBase::Hide();
  Core::WaitBefore(kNextChoiceDelay, std::function<void()>([self = eng::Ref<UIChoosePerk>(this)] {
    // Tested again after the delay, since a respawn or a Hide in between clears the count.
    if (!self || self->upgradesOrder <= 0) return;
    // A choice opened in the gap (a level gained meanwhile) keeps the waiting ones counted.
    if (self->isShowing) return;
    // While the character is dead the waiting choices stay counted.
    if (!GameCore::Me || GameCore::Me->isDead()) return;
    // Counted down only when the choice really opens: with two waiting, the count stays 2 through
    // the delay and is 1 while the next choice is up.
    --self->upgradesOrder;
    self->open();
  }));
}

void UIChoosePerk::BindMatchHooks() {
  // The hooks capture a reference and test it on each call; OnDestroy releases the set.
  const eng::Ref<UIChoosePerk> self(this);
  hooks_.Fill(MatchUI::ShowPerkChoice, [self](PerksProgress* p, Character* c) {
    if (self) self->Show(p, c);
  });
  hooks_.Fill(MatchUI::ResetPerkOrder, [self] {
    if (self) self->ResetOrder();
  });
  hooks_.Fill(MatchUI::HidePerkChoice, [self] {
    if (self) self->Hide();
  });
}

}  // namespace Kelvane
