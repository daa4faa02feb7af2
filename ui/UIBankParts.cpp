/*
 * Keeps the shop's chest buttons in step with the player's keys and glides the strip to the
 * section of a clicked tab. A chest button listens to player changes only while enabled and
 * redraws its labels on each one. A tab click only marks the tab; LateUpdate then moves the strip
 * a step per frame until it arrives.
 */
#include "ui/UIBankParts.h"

#include <algorithm>
#include <cmath>

#include "core/Core.h"
#include "platform/engine/Time.h"
#include "ui/UIBank.h"
#include "ui/PageSnap.h"
#include "ui/UICore.h"
#include "ui/UIOpenCase.h"

namespace Kelvane {

void ShopChestItem::Awake() {
  if (btn) btn->onClick.Add(this, &ShopChestItem::OnClick);
}

// Needs an initialised player record: an enable before that subscribes to nothing and leaves the
// labels as they are, and the next enable tries again.
void ShopChestItem::OnEnable() {
  if (!Core::Player.Initialized) return;
  if (!subscribed_) {
    Core::Player.OnChanged.Add(this, &ShopChestItem::onPlayerChanged);
    subscribed_ = true;
  }
  updateUI();
}

void ShopChestItem::OnDisable() {
  if (subscribed_) Core::Player.OnChanged.Remove(this, &ShopChestItem::onPlayerChanged);
  subscribed_ = false;
}

bool ShopChestItem::hasKey() const { return Core::Player.EnoughMoney(keyType, 1); }

// With three keys the tags read "1" and "×3" and the hard price is hidden; with none, the hard
// price shows alone.
void ShopChestItem::updateUI() {
  if (!Core::Player.Initialized) return;
  const bool k = hasKey();
  if (priceWatchAdsField) priceWatchAdsField->gameObject()->SetActive(false);
  // The tag is the price (one key); how many keys the player holds stands apart, as a count.
  if (priceKeyField) {
    priceKeyField->gameObject()->SetActive(k);
    priceKeyField->SetText(std::to_string(kKeysPerChest));
  }
  if (keysOwnedField) {
    keysOwnedField->gameObject()->SetActive(k);
    keysOwnedField->SetText("\u00D7" + std::to_string(Core::Player.GetMoney(keyType)));
  }
  if (priceHardField) {
    priceHardField->gameObject()->SetActive(!k);
    priceHardField->SetText(std::to_string(hardPrice.priceValue));
  }
  if (attention) attention->SetActive(k);
}

void ShopChestItem::OnClick() {
  UICore* ui = Core::UI.get();
  if (ui && ui->openCase) ui->openCase->Show(keyType, hasKey() ? ChestOpenType::Key : ChestOpenType::Hard, hardPrice);
  updateUI();
  if (ui && ui->bank) ui->bank->SetActiveTutorial(false);
}

}  // namespace Kelvane

void ScrollButton::Awake() {
  if (eng::GameObject* p = gameObject()->parentObject())
    for (const auto& child : p->children())
      if (auto* tab = child->GetComponent<ScrollButton>()) allbtns.emplace_back(tab);
  if (auto* b = GetComponent<eng::Button>()) b->onClick.Add(this, &ScrollButton::OnClick);
  textField = GetComponentInChildren<eng::Text>(true);
}

void ScrollButton::OnClick() {
  // Clearing the siblings first leaves one tab gliding; two active tabs would both move the strip
  // every frame.
  for (const auto& tab : allbtns)
    if (tab) tab->isActive = false;
  isActive = true;
  // The tab takes the strip over from a swipe's snap.
  if (scroll)
    if (auto* snap = scroll->GetComponent<Kelvane::PageSnap>()) snap->Cancel();
}

void ScrollButton::LateUpdate() {
  if (!scroll) return;
  float current = scroll->horizontalNormalizedPosition();
  if (isActive) {
    const float d = position - current;
    // The glide slows near its goal but keeps a minimum speed of 1.0 per second: at 0.02 s a
    // frame, a distance of 0.5 moves 0.05, and a distance of 0.1 still moves 0.02.
    const float step = eng::Time::deltaTime() * std::clamp(std::fabs(d), 0.2f, 1.0f) * 5;
    current = std::fabs(d) <= step ? position : current + (d > 0 ? step : -step);
    scroll->SetHorizontalNormalizedPosition(current);
    // The glide ends on the section's own position, never short of it.
    if (current == position) isActive = false;
  }
  if (textField) textField->color = std::fabs(position - current) < kNearDistance ? kNearColor : eng::Color::white();
}
