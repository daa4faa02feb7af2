/*
 * Draws a cell's item and turns pointer events on the cell into taps, scrolling or carrying. A
 * press arms a drag with the equipment screen, the drag events choose between carry and scroll,
 * and the release stops it. The screen's dragItem together with isDown tells whether this cell
 * owns the drag. While the forge is open or the tutorial runs a press arms nothing, so the cell
 * can be tapped or scrolled but not carried.
 */
#include "ui/InventoryItemUI.h"

#include <algorithm>

#include "core/Core.h"
#include "core/Utils.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "ui/EquipTutorial.h"
#include "ui/UICore.h"
#include "ui/UIEquip.h"
#include "ui/UIEquipItem.h"
#include "ui/UIEquipShared.h"
#include "ui/UIEquipUpgrade.h"

namespace Kelvane {
namespace {

UIEquip* equipScreen() { return Core::UI ? Core::UI->equip.get() : nullptr; }

UIEquipUpgrade* openForge() {
  // An inactive forge counts as none, so callers need just one null test.
  UIEquipUpgrade* forge = Core::UI ? Core::UI->equipUpgrade.get() : nullptr;
  return forge && forge->Active() ? forge : nullptr;
}

bool tutorialRunning() { return Core::UI && Core::UI->EquipTutorial && Core::UI->EquipTutorial->IsActive; }

}  // namespace

void InventoryItemUI::Awake() {
  if (icon) outline = icon->GetComponent<eng::Outline>();
  if (btn) btn->onClick.Add(this, &InventoryItemUI::OnTap);
}

void InventoryItemUI::SetContent(const std::optional<PlayerEquipmentItem>& item) {
  equipui::SetShown(tutorialHand.get(), false);
  targetItem = item;
  equipui::SetShown(content.get(), item.has_value());
  if (!item) {
    if (qualityBg && Core::GameSettings) qualityBg->SetSprite(Core::GameSettings->Icons.EmptyInventoryCell);
    return;
  }
  if (qualityBg) qualityBg->SetSprite(equipui::QualityBackground(item->GetQuality()));
  const bool weapon = item->t == PlayerEquipmentItemType::w;
  if (icon) {
    if (weapon) {
      if (Core::WeaponsData) icon->SetSprite(Core::WeaponsData->GetView(item->c).icon);
    } else if (const EquipItemData* data = Core::GameData ? Core::GameData->Equip.GetItem(item->c, item->t) : nullptr) {
      icon->SetSprite(data->icon);
    }
  }
  if (outline) outline->SetEnabled(weapon);
  // Stored levels count from 0: a stored 0 is shown as 1.
  if (level) level->SetText(StringsCache::GetNumber(static_cast<int64_t>(item->GetLevel() + 1)));
}

void InventoryItemUI::resetContainer() {
  if (eng::RectTransform* c = container.get()) {
    if (c->gameObject()->parentObject() != gameObject()) {
      // A drag may have left the container under another parent; index 0 makes it the cell's first
      // child again.
      c->transform()->SetParent(transform(), false);
      c->transform()->SetSiblingIndex(0);
    }
    c->Stretch();
  }
  if (cnv) eng::Object::Destroy(cnv.get());
  if (rc) eng::Object::Destroy(rc.get());
  // Cleared by hand so that the next addCnv finds neither and adds new ones.
  cnv = nullptr;
  rc = nullptr;
}

void InventoryItemUI::addCnv() {
  if (!cnv) cnv = gameObject()->AddComponent<eng::Canvas>();
  cnv->overrideSorting = true;
  cnv->sortingOrder = kOverlayOrder;
  if (!rc) rc = gameObject()->AddComponent<eng::GraphicRaycaster>();
}

bool InventoryItemUI::IsAvailableFor(PlayerEquipmentItemType type) const {
  return std::find(availableItems.begin(), availableItems.end(), type) != availableItems.end();
}

void InventoryItemUI::OnTap() {
  if (isFree() || !Core::UI) return;
  if (UIEquipUpgrade* forge = openForge()) {
    // A forge cell always gives its item back. Another cell does so only if its item is already
    // chosen, so a second tap undoes the first.
    if (isForUpgrades || forge->HasItem(*targetItem)) forge->unforgeItem(this);
    else forge->forgeItem(this);
    return;
  }
  if (isForUpgrades) return;
  // Read once before the details open, so both uses below agree even if Show changes the
  // tutorial's state.
  const bool tutorial = tutorialRunning();
  if (Core::UI->equipItem) Core::UI->equipItem->Show(*targetItem, !tutorial);
  if (tutorial)
    if (UIEquip* equip = equipScreen()) equip->setActiveTutorial(false);
}

void InventoryItemUI::OnPointerDown(eng::PointerEventData& e) {
  if (isFree() || openForge() || tutorialRunning()) return;
  UIEquip* equip = equipScreen();
  if (!equip || !equip->Active()) return;
  isDown = true;
  equip->StartDrag(this, e.position, e.pointerId);
}

void InventoryItemUI::OnPointerUp(eng::PointerEventData&) {
  if (!isDown) return;
  UIEquip* equip = equipScreen();
  // The drag may belong to another cell or to none by now; only its owner stops it.
  if (equip && equip->dragItem.get() == this) equip->StopDrag();
  isDown = false;
}

void InventoryItemUI::OnBeginDrag(eng::PointerEventData& e) {
  // Neither a carry nor a scroll ends in a tap.
  e.eligibleForClick = false;
  UIEquip* equip = equipScreen();
  if (equip && equip->dragItem.get() == this && equip->TryBeginCarry(e.position)) return;
  // Mostly upright: the grid scrolls; the drag stays armed in case the finger turns sideways.
  eng::GameObject* parent = gameObject()->parentObject();
  eng::ScrollRect* scroll = parent ? parent->GetComponentInParent<eng::ScrollRect>() : nullptr;
  if (scroll && scroll->isActiveAndEnabled()) {
    scrollDrag_ = scroll;
    scroll->OnBeginDrag(e);
  }
}

void InventoryItemUI::OnDrag(eng::PointerEventData& e) {
  UIEquip* equip = equipScreen();
  const bool armed = equip && equip->dragItem.get() == this && isDown;
  if (eng::ScrollRect* scroll = scrollDrag_.get()) {
    // While the scroll view has the drag, each move of an armed cell asks again whether to carry.
    // An unarmed cell never asks, so its gesture stays a scroll to the end.
    if (!(armed && equip->TryBeginCarry(e.position))) {
      scroll->OnDrag(e);
      return;
    }
    // The finger turned sideways: the scroll ends and the item is carried from here.
    scroll->OnEndDrag(e);
    // Cleared so that OnEndDrag does not end the scroll a second time. Control then runs on to
    // Carry, so this same event already moves the item.
    scrollDrag_ = nullptr;
  }
  if (armed) equip->Carry(e.position);
}

void InventoryItemUI::OnEndDrag(eng::PointerEventData& e) {
  // Only a scroll is ended here; a carry is stopped in OnPointerUp.
  if (eng::ScrollRect* scroll = scrollDrag_.get()) scroll->OnEndDrag(e);
  scrollDrag_ = nullptr;
}

}  // namespace Kelvane
