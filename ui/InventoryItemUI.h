#pragma once
// One inventory cell: a grid cell, a worn slot, a forge cell or a chest roulette cell. It shows
// an item (quality background, icon, 1-based level) or the empty-cell look, accepts drops of
// the item kinds listed in `availableItems`, and starts drags of its item on the equipment
// screen (the screen moves `container` under the finger; the cell itself stays in place).
//
// Drags come from the real pointer events: a press on a filled cell arms the drag; once the
// pointer has moved far enough, a mostly sideways movement (measured from the press) carries
// the item, a mostly upright one is handed to the scroll view around the cell (the grid
// scrolls, until the movement since the press turns mostly sideways); the release drops it.
#include <optional>
#include <vector>

#include "data/Equipment.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"

namespace Kelvane {

class InventoryUI;

class InventoryItemUI : public eng::Behaviour,
                        public eng::IPointerDownHandler,
                        public eng::IPointerUpHandler,
                        public eng::IBeginDragHandler,
                        public eng::IDragHandler,
                        public eng::IEndDragHandler {
 public:
  // Drawing order of a cell that was given its own drawing layer (over the whole screen).
  static constexpr int kOverlayOrder = 100;

  eng::Ref<eng::Button> btn;               // may be absent
  eng::Ref<eng::RectTransform> container;  // the visuals; what moves during a drag
  eng::Ref<eng::GameObject> content;       // shown only while the cell holds an item
  eng::Ref<eng::Text> level;
  eng::Ref<eng::Image> icon;
  eng::Ref<eng::Outline> outline;          // on the icon; found when the cell wakes
  eng::Ref<eng::Image> qualityBg;
  eng::Ref<eng::GameObject> tutorialHand;  // may be absent

  bool isForUpgrades = false;  // one of the forge's cells of chosen items
  // The grid that made this cell (none for slots and forge cells).
  eng::Ref<InventoryUI> grid;
  std::optional<PlayerEquipmentItem> targetItem;
  bool isFree() const { return !targetItem.has_value(); }
  // The pointer went down on this cell and its drag is not over.
  bool isDown = false;
  // The drawing layer and hit tester the cell has while it is dragged or shown by the tutorial.
  eng::Ref<eng::Canvas> cnv;
  eng::Ref<eng::GraphicRaycaster> rc;
  // Item kinds this cell takes as a drop target (a kind may be listed more than once).
  std::vector<PlayerEquipmentItemType> availableItems;

  // Shows `item`, or the empty look for none.
  void SetContent(const std::optional<PlayerEquipmentItem>& item);
  // The container back in the cell at its anchored place; drawing layer and hit tester removed.
  void resetContainer();
  // Gives the cell its own drawing layer over the whole screen, with its own hit testing.
  void addCnv();
  bool IsAvailableFor(PlayerEquipmentItemType type) const;
  void AddType(PlayerEquipmentItemType type) { availableItems.push_back(type); }

  // The cell's tap: toggles the forge's choice while the forge is open, else opens the details.
  void OnTap();

  void OnPointerDown(eng::PointerEventData& e) override;
  void OnPointerUp(eng::PointerEventData& e) override;
  void OnBeginDrag(eng::PointerEventData& e) override;
  void OnDrag(eng::PointerEventData& e) override;
  void OnEndDrag(eng::PointerEventData& e) override;

 protected:
  void Awake() override;

 private:
  // The scroll view around the cell, when a drag is handed to it.
  eng::Ref<eng::ScrollRect> scrollDrag_;
};

}  // namespace Kelvane
