#pragma once
// The equipment screen (state Equip): the current hero with its name, quality and perks, the
// four worn slots (weapon, armour, two rings), the worn total and the inventory grid of every
// item not worn. Dragging a cell onto a slot wears the item; onto another filled cell it swaps
// the two in the inventory order. Tapping a cell opens the item details; the hero buttons open
// the skin shop over this screen; a perk cell opens the perk info.
//
// The drop goes to the nearest cell that accepts the item's kind and is strictly nearer to the
// carried item than the distance it was carried; only cells that are shown count (a hidden
// forge cell never takes a drop). A ring dropped on the other ring slot changes places with the
// ring there (the same ring is never worn twice).
#include <vector>

#include "platform/ui/Widgets.h"
#include "profile/PlayerData.h"
#include "ui/UIBase.h"

namespace Kelvane {

class InventoryItemUI;
class InventoryUI;
class PerkItemUI;

class UIEquip : public UIBase {
 public:
  // A carry starts once the pointer has moved more than this (screen pixels), mostly sideways.
  static constexpr float kDragStartDistance = 0.5f;

  eng::Ref<eng::Button> changeHeroBtn, changeHero2Btn;
  std::vector<eng::Ref<PerkItemUI>> heroPerksUI;
  eng::Ref<eng::GameObject> noPerks;
  eng::Ref<InventoryUI> inventory;
  eng::Ref<InventoryItemUI> slotArmor, slotWeapon, slotRing1, slotRing2;
  eng::Ref<eng::Text> heroNameField, heroQualityField;
  eng::Ref<eng::Image> heroIcon;      // the chosen hero's picture
  eng::Ref<eng::Text> wornStatsField;  // the worn total, one line
  eng::Ref<eng::GameObject> ring1Title, ring2Title;  // shown in an empty ring slot
  eng::Ref<eng::GameObject> tutorialOverlay;
  // Where a carried item is drawn (over the whole screen, outside the grid's clipping).
  eng::Ref<eng::RectTransform> dragLayer;

  // Every drop target: the four slots, then every grid cell ever made (of any grid).
  std::vector<eng::Ref<InventoryItemUI>> allCells;
  // The cell pressed or carried, or none; isDraging once the carry has really started.
  eng::Ref<InventoryItemUI> dragItem;
  bool isDraging = false;
  eng::Vector2 lastPointerPosition;  // screen pixels, where the press began

  void Init() override;
  void Show() override;
  void Hide() override;
  // Closes the skin shop when it is open over this screen (true); otherwise false.
  bool BackAction() override;

  void updateUI();
  void setActiveTutorial(bool active);
  // A grid cell joins the drop targets.
  void RegisterCell(InventoryItemUI* cell);

  // The pointer went down on a filled cell: arms its drag (nothing while one is armed).
  void StartDrag(InventoryItemUI* item, eng::Vector2 pointer, int pointerId);
  // The pointer has moved past the event threshold: starts carrying the armed cell when the
  // movement since the press is long enough and mostly sideways; false leaves it to scrolling.
  bool TryBeginCarry(eng::Vector2 pointer);
  // The carried item follows the pointer.
  void Carry(eng::Vector2 pointer);
  // Ends the drag: drops the carried item (see above) and puts everything back.
  void StopDrag();

 protected:
  // A drag whose pointer vanished without a release (input reset) ends here.
  void LateUpdate() override;

 private:
  void onPlayerDataChanged(PlayerDataField field);
  void openSkins();
  void endDrag(bool drop);
  void searchForContentChange(InventoryItemUI* drag);
  // The drop found its bookkeeping broken: the screen closes, the lobby opens, nothing changes.
  void fail(const char* what);
  int* slotField(PlayerEquipment& eq, const InventoryItemUI* cell) const;
  int dragPointer_ = 0;
  bool subscribed_ = false;
};

}  // namespace Kelvane
