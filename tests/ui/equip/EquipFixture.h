#pragma once
// The game booted to the lobby with a prepared inventory, and helpers that work the equipment
// screens as a finger would: taps and drags through the real pointer events.
#include <vector>

#include "../UiRootFixture.h"
#include "data/GameData.h"
#include "platform/ui/UiSystem.h"
#include "profile/PlayerData.h"
#include "ui/InventoryItemUI.h"
#include "ui/InventoryUI.h"
#include "ui/UIEquip.h"
#include "ui/UIEquipShared.h"

namespace uitests {

using Kelvane::PlayerEquipmentItem;
using Kelvane::PlayerEquipmentItemType;

struct ItemSpec {
  PlayerEquipmentItemType t;
  int id;      // catalogue or weapon id
  int points;  // upgrade points
};

// The middle of an object's rectangle on the screen (pixels, y up).
inline eng::Vector2 CenterOf(const eng::Component* c) {
  eng::UiSystem::SyncScreenSize();
  eng::UiSystem::LayoutAll();
  return eng::RectTransform::Of(c->gameObject())->WorldRect().center();
}

// A press at the first point, moves through the others (a few steps per leg), a release at the
// last: the pointer events a finger makes.
inline void DragAlong(const std::vector<eng::Vector2>& points, int stepsPerLeg = 6) {
  eng::UiSystem::SyncScreenSize();
  eng::UiSystem::LayoutAll();
  const int id = eng::uitest::kToolPointer;
  eng::EventSystem::PointerDown(id, points.front());
  for (size_t leg = 1; leg < points.size(); ++leg)
    for (int k = 1; k <= stepsPerLeg; ++k) {
      const float f = static_cast<float>(k) / static_cast<float>(stepsPerLeg);
      eng::EventSystem::PointerMove(id, points[leg - 1] + (points[leg] - points[leg - 1]) * f);
    }
  eng::EventSystem::PointerUp(id, points.back());
}

// A carry: first sideways (so the item is picked up, not the grid scrolled), then to `to`.
inline void CarryItem(eng::Vector2 from, eng::Vector2 to) { DragAlong({from, from + eng::Vector2{30, 0}, to}); }

class EquipFixture : public UiRootFixture {
 protected:
  Kelvane::PlayerEquipment& Eq() { return *Kelvane::Core::Player.Equipment; }
  Kelvane::UIEquip& Equip() { return *ui->equip.get(); }

  // Adds the items after the worn starting weapon and armour and numbers the inventory 1..n, so
  // the ids read here are the ids the screens see. Returns the new items in inventory order.
  std::vector<PlayerEquipmentItem> Give(const std::vector<ItemSpec>& specs) {
    for (const ItemSpec& s : specs) {
      PlayerEquipmentItem item;
      item.t = s.t;
      item.c = s.id;
      item.p = s.points;
      Eq().AddItem(item);
    }
    Eq().OptimizeIds();
    std::vector<PlayerEquipmentItem> out;
    for (int k = Eq().Count() - static_cast<int>(specs.size()); k < Eq().Count(); ++k)
      out.push_back(*Eq().GetItemByIndex(k));
    return out;
  }

  // Instance ids in inventory order.
  std::vector<int> Order() {
    std::vector<int> ids;
    for (int k = 0; k < Eq().Count(); ++k) ids.push_back(Eq().GetItemByIndex(k)->i);
    return ids;
  }

  void OpenEquip() {
    ui->SetState(Kelvane::UIState::Equip);
    Settle();
  }

  static eng::Vector2 Center(const eng::Component* c) { return CenterOf(c); }

  Kelvane::InventoryItemUI* GridCell(size_t k) { return Equip().inventory->items.at(k).get(); }
  // The grid cell that shows instance `id` (null when none does).
  Kelvane::InventoryItemUI* CellOf(int id) {
    for (auto& c : Equip().inventory->items)
      if (c && c->targetItem && c->targetItem->i == id) return c.get();
    return nullptr;
  }

  static void DragAlong(const std::vector<eng::Vector2>& points) { uitests::DragAlong(points); }
  static void Carry(eng::Vector2 from, eng::Vector2 to) { CarryItem(from, to); }
};

}  // namespace uitests
