/*
 * Draws the chosen hero and the worn slots from the player record and turns drags into changes of
 * that record. A drop on a slot writes an item id into the record and raises a change event;
 * updateUI, which listens between Show and Hide, then reads everything again. A drag runs through
 * StartDrag, TryBeginCarry and Carry to endDrag, sharing dragItem and isDraging, so a press that
 * never became a carry changes nothing. The drop target is chosen from allCells, which Init fills
 * with the slots and RegisterCell extends.
 */
#include "ui/UIEquip.h"

#include <cmath>

#include "core/Core.h"
#include "data/GameData.h"
#include "platform/ui/EventSystem.h"
#include "ui/LobbyCharacterManager.h"
#include "ui/EquipTutorial.h"
#include "ui/InventoryItemUI.h"
#include "ui/InventoryUI.h"
#include "ui/PerkItemUI.h"
#include "ui/UICore.h"
#include "ui/UIEquipShared.h"
#include "ui/UISkins.h"

namespace Kelvane {
namespace {

// A null component, or one without a RectTransform, gives the zero point, so callers can measure
// distances without checking first.
eng::Vector2 pivotOf(const eng::Component* c) {
  const eng::RectTransform* rt = c ? eng::RectTransform::Of(c->gameObject()) : nullptr;
  return rt ? rt->WorldPivot() : eng::Vector2{};
}

}  // namespace

void UIEquip::Init() {
  // The slots lead the drop targets (grid cells made before this ran stay after them).
  InventoryItemUI* slots[] = {slotArmor.get(), slotWeapon.get(), slotRing1.get(), slotRing2.get()};
  const PlayerEquipmentItemType kinds[] = {PlayerEquipmentItemType::a, PlayerEquipmentItemType::w,
                                           PlayerEquipmentItemType::r, PlayerEquipmentItemType::r};
  std::vector<eng::Ref<InventoryItemUI>> cells;
  for (int i = 0; i < 4; ++i) {
    if (!slots[i]) continue;
    slots[i]->AddType(kinds[i]);
    cells.emplace_back(slots[i]);
  }
  // The order matters on a tie: searchForContentChange takes a cell only when it is strictly
  // nearer, so of two equally near cells the earlier one, here a slot, wins.
  allCells.insert(allCells.begin(), cells.begin(), cells.end());

  if (changeHeroBtn) changeHeroBtn->onClick.Add(this, &UIEquip::openSkins);
  if (changeHero2Btn) changeHero2Btn->onClick.Add(this, &UIEquip::openSkins);
  if (inventory) inventory->Init();
  for (InventoryItemUI* s : slots)
    if (s) s->SetContent(std::nullopt);

  // The skin shop opens over this screen, so it is drawn just above it.
  if (Core::UI && Core::UI->skins) {
    eng::Transform* shop = Core::UI->skins->transform();
    // Sibling indexes compare only under one parent. Moving the shop up to this screen's index
    // pushes the screen down by one: with the shop at 2 and the screen at 5, they end at 5 and 4.
    // A shop already above is left where it is.
    if (shop->parent() == transform()->parent() && shop->GetSiblingIndex() < transform()->GetSiblingIndex())
      shop->SetSiblingIndex(transform()->GetSiblingIndex());
  }
}

void UIEquip::openSkins() {
  if (Core::UI && Core::UI->skins) Core::UI->skins->Show();
}

void UIEquip::Show() {
  UIBase::Show();
  // Runs before updateUI, so the cells are filled from the record as this call leaves it.
  if (Core::Player.Equipment) Core::Player.Equipment->OptimizeIds();
  equipui::SetShown(tutorialOverlay.get(), false);
  LobbyCharacterManager::SetActiveSkinsCamera(true);
  updateUI();
  // Show may run again without a Hide between; the flag keeps the handler registered once, and
  // Hide removes it once.
  if (!subscribed_) {
    Core::Player.OnChanged.Add(this, &UIEquip::onPlayerDataChanged);
    subscribed_ = true;
  }
  // Comes last because it undoes the hiding of the overlay above and works on the grid that
  // updateUI has just filled.
  if (Core::UI && Core::UI->EquipTutorial && Core::UI->EquipTutorial->IsActive) setActiveTutorial(true);
}

void UIEquip::Hide() {
  if (dragItem) endDrag(false);  // closing the screen drops nothing
  UIBase::Hide();
  LobbyCharacterManager::SpawnCurrent();
  if (subscribed_) {
    Core::Player.OnChanged.Remove(this, &UIEquip::onPlayerDataChanged);
    subscribed_ = false;
  }
}

// One back press closes only the shop and reports the press as used; with the shop closed, false
// leaves the press to the caller.
bool UIEquip::BackAction() {
  UISkins* shop = Core::UI ? Core::UI->skins.get() : nullptr;
  if (shop && shop->Active()) {
    shop->Hide();
    return true;
  }
  return false;
}

// The changed field is ignored: any change redraws the whole screen.
void UIEquip::onPlayerDataChanged(PlayerDataField) { updateUI(); }

void UIEquip::RegisterCell(InventoryItemUI* cell) {
  if (cell) allCells.emplace_back(cell);
}

// Without game data the hero part keeps its old look, while the grid and the slots are still
// refreshed. The grid gets no target here, unlike in the forge, which passes the item being
// upgraded.
void UIEquip::updateUI() {
  PlayerData& player = Core::Player;
  if (Core::GameData) {
    const SkinData& skin = Core::GameData->GetSkin(player.NewBalance().CurrentSkin());
    if (heroNameField) heroNameField->SetText(skin.skinName(equipui::Tr));
    if (heroQualityField) {
      heroQualityField->SetText(equipui::QualityText(skin.quality));
      heroQualityField->color = equipui::QualityColor(skin.quality);
    }
    if (heroIcon) heroIcon->SetSprite(skin.icon);
    PerkItemUI::FillSkinPerks(heroPerksUI, skin.perks, noPerks.get());
  }
  if (inventory) inventory->update(std::nullopt);

  const PlayerEquipment* eq = player.Equipment ? &*player.Equipment : nullptr;
  // A missing equipment record or an id that finds no item empties the slot, so an item taken off
  // does not linger on screen.
  auto fill = [eq](InventoryItemUI* slot, int id) {
    if (slot) slot->SetContent(eq ? eq->GetItem(id) : std::nullopt);
  };
  fill(slotWeapon.get(), eq ? eq->wep : 0);
  fill(slotArmor.get(), eq ? eq->arm : 0);
  fill(slotRing1.get(), eq ? eq->r1 : 0);
  fill(slotRing2.get(), eq ? eq->r2 : 0);
  // Must follow the fills, since isFree looks at the content just set. A slot that does not exist
  // counts as empty.
  equipui::SetShown(ring1Title.get(), !slotRing1 || slotRing1->isFree());
  equipui::SetShown(ring2Title.get(), !slotRing2 || slotRing2->isFree());
  if (wornStatsField && eq) {
    StatsContainer worn = eq->GetStats();
    worn.updateData();
    wornStatsField->SetText(equipui::StatsLine(worn, "   "));
  }
}

void UIEquip::setActiveTutorial(bool active) {
  equipui::SetShown(tutorialOverlay.get(), active);
  if (!inventory) return;
  if (active) inventory->ShowTutorialForItem();
  else inventory->HideTutorialForItems();
}

// ---- drag and drop ----------------------------------------------------------------------------

void UIEquip::StartDrag(InventoryItemUI* item, eng::Vector2 pointer, int pointerId) {
  // A second finger cannot take over a drag: the first press stays armed until endDrag clears
  // dragItem. The pointer id is kept so that LateUpdate can tell when that pointer is gone.
  if (dragItem || !item) return;
  lastPointerPosition = pointer;
  dragPointer_ = pointerId;
  isDraging = false;
  dragItem = item;
}

bool UIEquip::TryBeginCarry(eng::Vector2 pointer) {
  InventoryItemUI* item = dragItem.get();
  if (!item) return false;
  if (isDraging) return true;
  const eng::Vector2 moved = pointer - lastPointerPosition;
  // The movement is measured from the press, not from the last call, so a refused attempt can
  // succeed later. From (100, 100) to (103, 101) the movement (3, 1) is about 3.2 long and mostly
  // sideways, so the carry starts; (1, 3) is left to scrolling, and so is an exact diagonal such
  // as (2, 2).
  if (!(moved.magnitude() > kDragStartDistance && std::fabs(moved.x) > std::fabs(moved.y))) return false;
  item->addCnv();
  // The carried visuals leave the grid's clipping: they are drawn on the drag layer.
  if (eng::RectTransform* c = item->container.get(); c && dragLayer) {
    const eng::RectTransform* cell = eng::RectTransform::Of(item->gameObject());
    const eng::Vector2 size = cell ? eng::Vector2{cell->width(), cell->height()} : eng::Vector2{100, 100};
    c->transform()->SetParent(dragLayer->transform(), false);
    // With both anchors on one point the size delta is the full size, so the visuals keep the
    // cell's size whatever the size of the drag layer. The position is set last, because anchors,
    // pivot and size all affect where the rectangle lies.
    c->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    c->SetPivot({0.5f, 0.5f});
    c->SetSizeDelta(size);
    c->SetWorldPosition(pivotOf(item));
  }
  // Keeps the grid still under the carried item; endDrag releases the lock on every path.
  if (inventory) inventory->SetScrollLock(true);
  isDraging = true;
  return true;
}

void UIEquip::Carry(eng::Vector2 pointer) {
  InventoryItemUI* item = dragItem.get();
  if (!item || !isDraging || !item->isDown || !item->container) return;
  // The pointer's pixels serve directly as world coordinates. The pivot was centred when the item
  // moved to the drag layer, so its middle sits under the pointer.
  item->container->SetWorldPosition(pointer);
}

void UIEquip::StopDrag() { endDrag(true); }

void UIEquip::endDrag(bool drop) {
  // Cleared first: a failed drop closes the screen, whose Hide ends drags too.
  eng::Ref<InventoryItemUI> item = dragItem;
  const bool carried = isDraging;
  dragItem = nullptr;
  isDraging = false;
  // The search measures where the container is now, so it has to run before resetContainer puts
  // the visuals back in their cell.
  if (carried && drop) searchForContentChange(item.get());
  if (item) {
    item->isDown = false;
    item->resetContainer();
  }
  if (inventory) inventory->SetScrollLock(false);
}

void UIEquip::LateUpdate() {
  // This ends as a normal drop: an item carried over a slot at that moment is still worn.
  if (dragItem && !eng::EventSystem::Pointer(dragPointer_)) StopDrag();
}

// Returns a pointer into the record itself, so the caller can write the new id through it; null
// means the cell is not a worn slot. The null check comes first because a missing slot would
// otherwise match a null cell.
int* UIEquip::slotField(PlayerEquipment& eq, const InventoryItemUI* cell) const {
  if (!cell) return nullptr;
  if (cell == slotArmor.get()) return &eq.arm;
  if (cell == slotWeapon.get()) return &eq.wep;
  if (cell == slotRing1.get()) return &eq.r1;
  if (cell == slotRing2.get()) return &eq.r2;
  return nullptr;
}

void UIEquip::searchForContentChange(InventoryItemUI* drag) {
  if (!drag || !drag->container || !drag->targetItem || !inventory || !Core::Player.Equipment) {
    fail("the drop lost track of the carried item");
    return;
  }
  // A copy, because the changes below can redraw the cells and replace their content.
  const PlayerEquipmentItem carried = *drag->targetItem;
  const eng::Vector2 at = pivotOf(drag->container.get());
  // The item's own cell is the first candidate. Carried 200 pixels, the item goes to a cell 80
  // away but not to one 250 away; if nothing is nearer, bestCell stays the dragged cell and the
  // drop does nothing.
  float best = (pivotOf(drag) - at).magnitude();
  InventoryItemUI* bestCell = drag;
  for (auto& ref : allCells) {
    InventoryItemUI* cell = ref.get();
    if (!cell || !cell->gameObject()->activeInHierarchy()) continue;  // hidden cells take no drop
    if (!cell->IsAvailableFor(carried.t)) continue;
    // An empty cell of this screen's grid holds nothing to swap with, so it must not win over a
    // filled cell or a slot farther away.
    if (cell->isFree() && cell->grid.get() == inventory.get()) continue;
    const float d = (pivotOf(cell) - at).magnitude();
    if (d < best) {
      best = d;
      bestCell = cell;
    }
  }
  if (bestCell == drag) return;

  PlayerEquipment& eq = *Core::Player.Equipment;
  if (int* slot = slotField(eq, bestCell)) {
    // A ring carried from the other ring slot changes places with the ring in this one.
    int* other = carried.t == PlayerEquipmentItemType::r ? (slot == &eq.r1 ? &eq.r2 : &eq.r1) : nullptr;
    // With r1 = 7 and r2 = 9, dropping ring 7 on the second slot sets r1 to 9 and then r2 to 7. If
    // the second slot held 0, the first becomes empty. A ring from the grid matches neither id, so
    // the other slot stays as it is.
    if (other && *other == carried.i) *other = *slot;
    *slot = carried.i;
    // The slot was written directly, so the change has to be announced here for the listeners to
    // redraw.
    Core::Player.CallOnChanged(PlayerDataField::Equip);
    return;
  }
  // From here the target is not a worn slot, and a swap needs an item on both sides.
  if (!bestCell->targetItem) return;
  if (!eq.SwapItems(carried, *bestCell->targetItem)) fail("an item of the swap is not in the inventory");
}

void UIEquip::fail(const char* what) {
  eng::Log::Error(std::string("UIEquip: ") + what + "; back to the lobby");
  Hide();
  if (Core::UI) Core::UI->SetState(UIState::Lobby);
}

}  // namespace Kelvane
