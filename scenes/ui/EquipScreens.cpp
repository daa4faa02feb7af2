/*
 * Builds the object trees of the equipment screen, the item details, the forge, the perk info, the
 * skin shop and the skin info. Each Build function creates the UI component that drives its
 * screen, lays the children out at fixed offsets and stores the ones that component needs in its
 * fields. Items, levels and prices are left for the components to fill in. Siblings are made from
 * back to front, so the order of creation matters wherever things overlap. Inventory and skin
 * cells come from one function used both for the list's template and for its makeCell, which keeps
 * the two alike.
 */
#include "scenes/ui/EquipScreens.h"

#include <algorithm>
#include <string>

#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "scenes/ui/UiKit.h"
#include "ui/CloseButton.h"
#include "ui/InventoryItemUI.h"
#include "ui/InventoryUI.h"
#include "ui/PerkItemUI.h"
#include "ui/PopupSound.h"
#include "ui/UIEquip.h"
#include "ui/UIEquipItem.h"
#include "ui/UIEquipUpgrade.h"
#include "ui/UIPerkInfo.h"
#include "ui/UISkinInfo.h"
#include "ui/UISkins.h"

namespace Kelvane::equipscreens {
namespace {
using namespace uikit;
using eng::RectTransform;
using eng::TextAnchor;

// Colours of these screens beside the shared palette.
constexpr Color kScreenBg{0.09f, 0.11f, 0.18f, 1};
// Backs the large hero picture on the equipment screen and in the skin shop; the worn slots are
// inventory cells with a white background instead.
constexpr Color kSlotBg{0.18f, 0.23f, 0.36f, 1};
constexpr Color kHint{0.75f, 0.8f, 0.9f, 1};
// Shared by the level badges, the ring titles, the tutorial hint, the forge's progress bar and the
// strip of a skin cell, so a change here shows in all of them.
constexpr Color kBadge{0, 0, 0, 0.7f};
constexpr Color kGood{0.45f, 0.9f, 0.4f, 1};
constexpr Color kChosenFrame{1, 0.85f, 0.3f, 1};
constexpr Color kBuy{0.95f, 0.62f, 0.15f, 1};

// Sprites these screens name beside the data's own.
constexpr const char* kHandSprite = "tutorial_hand";
constexpr const char* kLockSprite = "lock_small";
constexpr const char* kGemSprite = "gem_small";
constexpr const char* kCoinSprite = "coin_small";

// A text on its own object.
eng::Text* textAt(const char* name, GameObject* parent, Vector2 size, Vector2 pos, int fontSize, Color c,
                  TextAnchor align = TextAnchor::MiddleCenter) {
  return text(node(name, parent, size, pos), fontSize, c, align);
}

// A fixed label on its own object.
eng::Text* labelAt(const char* name, GameObject* parent, Vector2 size, Vector2 pos, const char* key,
                   const char* fallback, int fontSize, Color c) {
  return label(node(name, parent, size, pos), key, fallback, fontSize, c);
}

// A button whose label has `fontSize`.
eng::Button* buttonSized(const char* name, GameObject* parent, Vector2 size, Vector2 pos, Color c, const char* key,
                         const char* fallback, int fontSize) {
  eng::Button* b = button(name, parent, size, pos, c, key, fallback);
  // button() takes no font size, so its label is looked up and changed afterwards; a button
  // without a text is left as it is.
  if (auto* t = b->gameObject()->GetComponentInChildren<eng::Text>(true)) t->fontSize = fontSize;
  return b;
}

// The level badge in the lower right corner of a cell of `cellSize`.
eng::Text* levelBadge(GameObject* parent, float cellSize) {
  // The font is 22% of the cell but at least 16, so that small cells stay readable: a cell of 110
  // gives 24 (from 24.2), a perk cell of 60 would give 13 and gets 16. The badge's own size
  // follows the font.
  const int font = std::max(16, static_cast<int>(cellSize * 0.22f));
  GameObject* badge = node("LevelBadge", parent, {static_cast<float>(font) * 2.2f, static_cast<float>(font) * 1.3f});
  auto* rt = RectTransform::Of(badge);
  // Anchors and pivot share the lower right corner, so the badge grows up and to the left from
  // there, and the offset of (-3, 3) moves it inwards.
  rt->SetAnchors({1, 0}, {1, 0});
  rt->SetPivot({1, 0});
  rt->SetAnchoredPosition({-3, 3});
  image(badge, kBadge)->raycastTarget = false;
  return text(stretched("Level", badge), font, Color::white());
}

// The pointing hand of the equip tutorial, hidden until the tutorial shows it.
GameObject* hand(GameObject* parent, Vector2 pos) {
  GameObject* h = node("TutorialHand", parent, {70, 70}, pos);
  image(h, Color::white(), kHandSprite)->raycastTarget = false;
  // Callers get the hand inactive and keep the pointer in a field; showing it is up to the
  // screen's component.
  h->SetActive(false);
  return h;
}

// One inventory cell of `size`: the container (quality background) with the content (icon with
// its outline, level badge); a tap is its button.
InventoryItemUI* inventoryCell(const char* name, GameObject* parent, float size, Vector2 pos = {},
                               bool withHand = false) {
  GameObject* go = node(name, parent, {size, size}, pos);
  auto* cell = go->AddComponent<InventoryItemUI>();
  GameObject* box = stretched("Container", go);
  // The root keeps the component and the button, while everything that belongs to the item hangs
  // under this inner box. Background and content are held separately, so the content can be hidden
  // with the background left in view.
  cell->container = RectTransform::Of(box);
  cell->qualityBg = image(box, Color::white());
  GameObject* content = stretched("Content", box);
  cell->content = content;
  GameObject* iconGo = node("Icon", content, {size * 0.78f, size * 0.78f});
  cell->icon = image(iconGo, Color::white());
  cell->icon->preserveAspect = true;
  cell->icon->raycastTarget = false;
  auto* outline = iconGo->AddComponent<eng::Outline>();
  outline->effectColor = Color(1, 1, 1, 0.6f);
  outline->effectDistance = {2, -2};
  cell->level = levelBadge(content, size);
  auto* b = clickable(go);
  // The button sits on the root but acts on the quality background, so its visual feedback is seen
  // on the cell's picture.
  b->SetTargetGraphic(cell->qualityBg.get());
  cell->btn = b;
  // A child of the root made after the container, so it is drawn over the icon and badge. In a
  // cell of 88 it sits 30.8 right and 30.8 down from the centre. Without withHand the field is not
  // set.
  if (withHand) cell->tutorialHand = hand(go, {size * 0.35f, -size * 0.35f});
  return cell;
}

// A perk cell: background, icon and level badge; a tap opens the perk info.
PerkItemUI* perkCell(const char* name, GameObject* parent, float size, Vector2 pos) {
  GameObject* go = node(name, parent, {size, size}, pos);
  auto* cell = go->AddComponent<PerkItemUI>();
  cell->bgImg = image(go, Color::white());
  GameObject* iconGo = node("Icon", go, {size * 0.8f, size * 0.8f});
  cell->iconImg = image(iconGo, Color::white());
  cell->iconImg->preserveAspect = true;
  cell->iconImg->raycastTarget = false;
  cell->perkLevelField = levelBadge(go, size);
  cell->btn = clickable(go);
  return cell;
}

// A row of three perk cells with the "no perks" caption in their place.
void perkRow(GameObject* parent, float y, float size, std::vector<eng::Ref<PerkItemUI>>& cells,
             eng::Ref<GameObject>& noPerks) {
  // The perks shown stay centred whatever their number.
  GameObject* row = node("Perks", parent, {3 * size + 36, size}, {0, y});
  // The row is as wide as three cells and two gaps of 18 (216 for cells of 60). The layout group
  // neither resizes nor spreads the cells, so when one is hidden the others close up around the
  // middle.
  auto* lay = row->AddComponent<eng::HorizontalLayoutGroup>();
  lay->spacing = 18;
  lay->childAlignment = TextAnchor::MiddleCenter;
  lay->childControlWidth = lay->childControlHeight = false;
  lay->childForceExpandWidth = lay->childForceExpandHeight = false;
  const char* names[] = {"Perk1", "Perk2", "Perk3"};
  // Cells are appended in the order of their names, so an index in the list is the perk's place in
  // the row. The list has to be empty beforehand, or the indexes shift.
  for (const char* name : names) cells.emplace_back(perkCell(name, row, size, {}));
  // The caption belongs to the parent and not to the row, so the layout group does not count it as
  // a fourth cell. It takes the same place as the row, and the owner has to choose which of the
  // two is seen.
  noPerks = labelAt("NoPerks", parent, {300, size}, {0, y}, "equip_no_perks", "No perks", 22, kHint)->gameObject();
}

// `count` stat rows from `topY` down, `step` apart.
void statRows(GameObject* parent, int count, Vector2 top, float width, float step, int fontSize,
              std::vector<eng::Ref<GameObject>>& rows, std::vector<eng::Ref<eng::Text>>& fields,
              TextAnchor align = TextAnchor::MiddleCenter) {
  // Both lists grow together, so rows[i] and fields[i] are the same line. Row i lies i steps below
  // the top: the item details start at 12 with a step of 34, which gives 12, -22, -56 and so on.
  for (int i = 0; i < count; ++i) {
    std::string name = "Stat" + std::to_string(i + 1);
    GameObject* row = node(name.c_str(), parent, {width, step}, {top.x, top.y - step * static_cast<float>(i)});
    // The text is on the row object itself, so switching the row off hides its text too.
    eng::Text* t = text(row, fontSize, Color::white(), align);
    t->markup = true;
    rows.emplace_back(row);
    fields.emplace_back(t);
  }
}

// A scroll view of `size` at `pos`: the viewport clips, the content under it holds the cells.
struct ScrollParts {
  // Both parts are returned because callers use them for different things: the layout group and
  // the cells go on the content, the owning component or field takes the scroll view.
  eng::ScrollRect* scroll;
  GameObject* content;
};
// The content is pinned to the edge where the list begins and fills the viewport across the scroll
// direction. Along that direction it starts at the view's size and is then fitted to its cells.
ScrollParts scrollView(const char* name, GameObject* parent, Vector2 size, Vector2 pos, bool vertical) {
  GameObject* go = node(name, parent, size, pos);
  image(go, Color(0, 0, 0, 0.25f));  // also takes the drags between cells
  auto* scroll = go->AddComponent<eng::ScrollRect>();
  GameObject* view = stretched("Viewport", go);
  view->AddComponent<eng::Mask>()->showMaskGraphic = false;
  GameObject* content = eng::CreateUiObject("Content", view);
  auto* rt = RectTransform::Of(content);
  if (vertical) {
    // Anchored along the top edge with its pivot there, so a longer list grows downwards and the
    // first row stays in place. A width delta of 0 means exactly the viewport's width.
    rt->SetAnchors({0, 1}, {1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta({0, size.y});
  } else {
    // The same idea turned sideways: pinned to the left edge at full height, growing to the right.
    rt->SetAnchors({0, 0}, {0, 1});
    rt->SetPivot({0, 0.5f});
    rt->SetSizeDelta({size.x, 0});
  }
  rt->SetAnchoredPosition({0, 0});
  // The fitter takes the preferred size from a layout group on the same object, which this
  // function does not add. Each caller has to add one, or the content does not follow the number
  // of its cells.
  auto* fit = content->AddComponent<eng::ContentSizeFitter>();
  (vertical ? fit->verticalFit : fit->horizontalFit) = eng::ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = rt;
  scroll->viewport = RectTransform::Of(view);
  scroll->horizontal = !vertical;
  scroll->vertical = vertical;
  scroll->movementType = eng::ScrollRect::MovementType::Clamped;
  return {scroll, content};
}

// The inventory grid: a vertical scroll view of cells, five a row, made from a template cell.
InventoryUI* inventoryGrid(GameObject* parent, Vector2 size, Vector2 pos, float cellSize, bool withHands) {
  ScrollParts parts = scrollView("Grid", parent, size, pos, true);
  auto* grid = parts.content->AddComponent<eng::GridLayoutGroup>();
  const float gap = 8;
  // Five cells must fit the view's width together with four gaps and the padding on both sides.
  // Cells of 88 need 440 + 32 + 16 = 488 of the equipment screen's 500, and the forge's 86 need
  // 478 of 490. Check this sum when changing a cell size.
  grid->cellSize = {cellSize, cellSize};
  grid->spacing = {gap, gap};
  grid->constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 5;
  grid->childAlignment = TextAnchor::UpperCenter;
  grid->padding = {gap, gap, gap, gap};
  auto* inv = parts.scroll->gameObject()->AddComponent<InventoryUI>();
  // The template is a real child of the content, so it takes a place in the grid for as long as it
  // is active.
  inv->itemTemplate = inventoryCell("ItemTemplate", parts.content, cellSize, {}, withHands);
  // Size and hand flag are captured by value, because the function is called after this builder
  // has returned.
  inv->makeCell = [cellSize, withHands](GameObject* at) { return inventoryCell("Item", at, cellSize, {}, withHands); };
  return inv;
}

// A filled, framed popup panel with its dimmed backdrop and popup sounds.
GameObject* popupPanel(UIBase* s, Vector2 size) {
  GameObject* go = s->gameObject();
  go->AddComponent<PopupSound>();
  // The backdrop is made before the panel so that it lies behind it. The returned panel is the
  // parent for the popup's contents, while the component stays on the outer object.
  backdrop(go);
  return panel(go, size);
}

// A small "X" that closes its popup.
eng::Button* closeCross(GameObject* p, Vector2 pos) {
  GameObject* go = node("BtnClose", p, {64, 64}, pos);
  image(go, kNo);
  auto* b = clickable(go);
  text(stretched("Label", go), 34, Color::white())->SetText("X");
  // The closing is attached to the button itself, so the forge can ignore the returned pointer and
  // keeps no field for it.
  go->AddComponent<CloseButton>();
  return b;
}

// A price: the amount with its money icon on the left.
eng::Text* priceText(const char* name, GameObject* parent, Vector2 size, Vector2 pos, int fontSize,
                     const char* iconSprite, eng::Image** iconOut = nullptr) {
  eng::Text* t = textAt(name, parent, size, pos, fontSize, Color::white());
  const float icon = static_cast<float>(fontSize) * 1.2f;
  // The icon is a child of the text, so it moves and hides with the price. At font 26 it is 31.2
  // wide with its centre 15.6 in from the left edge, which keeps it inside the text's box; the box
  // must be wide enough for both icon and amount.
  GameObject* i = node("Currency", t->gameObject(), {icon, icon});
  auto* rt = RectTransform::Of(i);
  rt->SetAnchors({0, 0.5f}, {0, 0.5f});
  rt->SetAnchoredPosition({icon * 0.5f, 0});
  eng::Image* img = image(i, Color::white(), iconSprite);
  img->preserveAspect = true;
  img->raycastTarget = false;
  // Filled in only for callers that pass a pointer, which the skin shop does so that its component
  // can reach the icon later.
  if (iconOut) *iconOut = img;
  return t;
}

// A full screen's background and title.
GameObject* screenBase(UIBase* s, const char* key, const char* fallback) {
  GameObject* go = s->gameObject();
  image(stretched("Background", go), kScreenBg);
  labelAt("Title", go, {400, 56}, {0, 350}, key, fallback, 40, kTitle);
  return go;
}

// A picture of `inner` size on a frame (background) of `size`.
struct Framed {
  // The outer object, for adding things to the whole picture: the equipment screen makes it
  // clickable and the forge puts its level badge on it.
  GameObject* go;
  eng::Image* frame;
  eng::Image* picture;
};
Framed framed(const char* name, GameObject* parent, float size, Vector2 pos, Color frame, float inner,
              const char* pictureName = "Icon") {
  GameObject* go = node(name, parent, {size, size}, pos);
  eng::Image* bg = image(go, frame);
  eng::Image* pic = image(node(pictureName, go, {inner, inner}), Color::white());
  pic->preserveAspect = true;
  pic->raycastTarget = false;
  return {go, bg, pic};
}

}  // namespace

// ---- the equipment screen ------------------------------------------------------------------------

void BuildEquip(GameObject* canvas) {
  auto* s = screen<UIEquip>(canvas, "UIEquip");
  GameObject* go = screenBase(s, "equip_title", "Equipment");

  // The hero: its picture (a tap opens the skin shop), name, quality and perks.
  Framed hero = framed("Hero", go, 200, {0, 200}, kSlotBg, 180, "HeroIcon");
  s->changeHeroBtn = clickable(hero.go);
  s->heroIcon = hero.picture;
  s->heroNameField = textAt("HeroName", go, {400, 44}, {0, 75}, 32, Color::white());
  s->heroQualityField = textAt("HeroQuality", go, {400, 32}, {0, 42}, 24, Color::white());
  perkRow(go, -5, 60, s->heroPerksUI, s->noPerks);
  s->changeHero2Btn = buttonSized("BtnHeroes", go, {230, 50}, {0, -68}, kNeutral, "equip_heroes", "Heroes", 26);

  // The worn slots: weapon and armour on the left, the rings on the right.
  struct Slot {
    const char* name;
    const char* key;
    const char* fallback;
    Vector2 pos;
    // Points at the component's field that receives the finished cell, so one loop can fill all
    // the slots.
    eng::Ref<InventoryItemUI>* field;
    // Null for weapon and armour, which get a fixed caption under the cell. For a ring it is the
    // field that keeps the title strip, so the screen can hide the strip once a ring is worn.
    eng::Ref<GameObject>* title;
  } slots[] = {
      {"SlotWeapon", "equip_slot_weapon", "Weapon", {-180, 262}, &s->slotWeapon, nullptr},
      {"SlotArmor", "equip_slot_armor", "Armour", {-180, 112}, &s->slotArmor, nullptr},
      {"SlotRing1", "equip_slot_ring", "Ring", {180, 262}, &s->slotRing1, &s->ring1Title},
      {"SlotRing2", "equip_slot_ring", "Ring", {180, 112}, &s->slotRing2, &s->ring2Title},
  };
  for (Slot& slot : slots) {
    InventoryItemUI* cell = inventoryCell(slot.name, go, 110, slot.pos);
    *slot.field = cell;
    if (slot.title) {
      // Shown inside an empty ring slot.
      GameObject* strip = node("RingTitle", cell->gameObject(), {104, 34});
      image(strip, kBadge)->raycastTarget = false;
      label(strip, slot.key, slot.fallback, 22, Color::white());
      *slot.title = strip;
    } else {
      // The caption's centre is 69 below the cell's: 55 for half the cell and 13 for half the
      // caption leave a gap of 1.
      labelAt("Caption", go, {150, 26}, {slot.pos.x, slot.pos.y - 69}, slot.key, slot.fallback, 20, kHint);
    }
  }

  s->wornStatsField = textAt("WornStats", go, {520, 50}, {0, -121}, 20, kHint);
  s->wornStatsField->wrap = true;
  labelAt("InventoryTitle", go, {400, 30}, {0, -163}, "equip_inventory", "Inventory", 24, kTitle);
  // This is the only grid whose cells carry a tutorial hand. Its height of 286 shows slightly less
  // than three full rows, which need 296 with gaps and padding.
  s->inventory = inventoryGrid(go, {500, 286}, {0, -323}, 88, true);

  // The equip tutorial's dark layer; the first grid cell is drawn over it.
  GameObject* overlay = stretched("TutorialOverlay", go);
  image(overlay, kDim);
  // The hint sits over the grid's lower rows (dimmed by the layer), on a dark strip of its own:
  // the stats above the grid and its first cell stay in view.
  GameObject* hint = node("Hint", overlay, {520, 96}, {0, -410});
  image(hint, kBadge);
  label(stretched("Text", hint), "equip_tutorial_hint", "Tap an item to see it and equip it", 28, Color::white())->wrap =
      true;
  s->tutorialOverlay = overlay;
  // The hint is a child of the overlay, so this one switch hides both.
  overlay->SetActive(false);

  // Carried items are drawn here, over the whole screen and outside the grid's clipping.
  GameObject* drag = stretched("DragLayer", go);
  auto* dragCanvas = drag->AddComponent<eng::Canvas>();
  // The layer sorts by its own order instead of its place among the siblings, so a carried item
  // stays above whatever has a lower order, the tutorial's dark layer included if that has none of
  // its own.
  dragCanvas->overrideSorting = true;
  dragCanvas->sortingOrder = InventoryItemUI::kOverlayOrder;
  s->dragLayer = RectTransform::Of(drag);
}

// ---- the item details ------------------------------------------------------------------------------

void BuildEquipItem(GameObject* canvas) {
  auto* s = popup<UIEquipItem>(canvas, "UIEquipItem");
  GameObject* p = popupPanel(s, {480, 660});
  s->titleField = textAt("Title", p, {440, 48}, {0, 290}, 34, kTitle);
  s->qualityField = textAt("Quality", p, {440, 30}, {0, 255}, 24, Color::white());
  Framed look = framed("Look", p, 150, {0, 150}, Color::white(), 120);
  s->bgImg = look.frame;
  s->iconImg = look.picture;
  // The caption is aligned right and the number left so that they read as one line: the caption
  // ends at -5 and the number starts at 5, whatever the length of the translated word.
  labelAt("LevelCaption", p, {170, 34}, {-90, 55}, "item_level", "Level", 26, kHint)->alignment =
      TextAnchor::MiddleRight;
  s->levelField = textAt("Level", p, {110, 34}, {60, 55}, 28, Color::white(), TextAnchor::MiddleLeft);
  statRows(p, StatsContainer::kMaxStatsRows, {0, 12}, 420, 34, 24, s->statsContainers, s->statsFields);
  perkRow(p, -160, 70, s->perkItems, s->noPerks);
  // Three buttons of 145 placed 150 apart leave gaps of only 5, so none of them can be widened
  // without moving the others.
  s->upgradeBtn = buttonSized("BtnUpgrade", p, {145, 70}, {-150, -268}, kBuy, "item_upgrade", "Upgrade", 24);
  s->equipBtn = buttonSized("BtnEquip", p, {145, 70}, {0, -268}, kYes, "item_equip", "Equip", 24);
  s->closeBtn = buttonSized("BtnClose", p, {145, 70}, {150, -268}, kNeutral, "close", "Close", 24);
  // Made after the buttons so that it is drawn over them; it points at the lower right part of the
  // equip button.
  s->tutorialHandEquip = hand(p, {45, -300});
}

// ---- the forge -----------------------------------------------------------------------------------------

void BuildEquipUpgrade(GameObject* canvas) {
  auto* s = popup<UIEquipUpgrade>(canvas, "UIEquipUpgrade");
  GameObject* p = popupPanel(s, {510, 880});
  labelAt("Title", p, {300, 50}, {0, 400}, "forge_title", "Forge", 38, kTitle);
  closeCross(p, {212, 400});
  s->itemNameField = textAt("ItemName", p, {460, 40}, {0, 355}, 30, Color::white());

  Framed look = framed("Look", p, 130, {-165, 262}, Color::white(), 105);
  s->bgImg = look.frame;
  s->iconImg = look.picture;
  s->levelField = levelBadge(look.go, 130);
  statRows(p, StatsContainer::kMaxStatsRows, {70, 310}, 320, 32, 22, s->statsContainers, s->statsFields,
           TextAnchor::MiddleLeft);

  // The level reached and the progress towards the next one.
  s->itemCurrentLevelField = textAt("LevelNow", p, {70, 40}, {-190, 160}, 28, Color::white());
  s->itemUpgradeLevelField = textAt("LevelNext", p, {70, 40}, {190, 160}, 28, kGood);
  GameObject* bar = node("Progress", p, {290, 28}, {0, 160});
  image(bar, kBadge);
  GameObject* fill = stretched("Fill", bar);
  s->itemUpgradeProgressImage = image(fill, kGood);
  // A filled image shows only a part of itself, so the component can display progress by changing
  // the fill without resizing the bar.
  s->itemUpgradeProgressImage->type = eng::ImageType::Filled;
  s->itemUpgradeProgressImage->fillMethod = eng::FillMethod::Horizontal;
  s->itemUpgradeProgressImage->raycastTarget = false;
  // Made after the fill, so the words lie on top of it. The object is kept, not the text, because
  // it is shown or hidden as a whole.
  s->maxLevel = labelAt("MaxLevel", bar, {290, 28}, {}, "forge_max_level", "Max level", 22, Color::white())
                    ->gameObject();

  // The chosen items, two rows of four.
  labelAt("ChooseHint", p, {470, 30}, {0, 115}, "forge_choose_hint", "Tap items below to melt them down", 22, kHint);
  // The remainder gives the column and the quotient the row: i = 5 is column 1 of row 1, at x =
  // -55 and y = -28. The second row ends at -69 and the grid below begins at -81, so a kMaxChosen
  // above 8 would put a third row over the grid.
  for (int i = 0; i < UIEquipUpgrade::kMaxChosen; ++i) {
    const float x = -165.0f + 110.0f * static_cast<float>(i % 4);
    const float y = 62.0f - 90.0f * static_cast<float>(i / 4);
    std::string name = "Chosen" + std::to_string(i + 1);
    s->upgradeCells.emplace_back(inventoryCell(name.c_str(), p, 82, {x, y}));
  }

  s->inventory = inventoryGrid(p, {490, 282}, {0, -222}, 86, false);
  // Lies at the grid's own centre, so it reads as the content of an empty grid; the component
  // decides when to show it.
  GameObject* none = node("NoItems", p, {440, 90}, {0, -222});
  label(none, "forge_no_items", "No items of this kind to melt down", 26, kHint)->wrap = true;
  s->noItemsToUseMessage = none;

  eng::Button* up = button("BtnUpgrade", p, {300, 58}, {0, -403}, kBuy, "forge_upgrade", "Upgrade");
  if (auto* l = up->gameObject()->GetComponentInChildren<eng::Text>(true)) {
    l->fontSize = 26;
    // The label's right edge is pulled in by 140 to make room for the price. On a button 300 wide
    // the label ends at 10 right of the centre, which is where the price box of 130 centred at 75
    // begins.
    RectTransform::Of(l->gameObject())->SetOffsetMax({-140, 0});
  }
  s->upgradeBtn = up;
  s->upgradePriceField = priceText("Price", up->gameObject(), {130, 50}, {75, 0}, 26, kCoinSprite);
}

// ---- the perk info ----------------------------------------------------------------------------------------

void BuildPerkInfo(GameObject* canvas) {
  auto* s = popup<UIPerkInfo>(canvas, "UIPerkInfo");
  GameObject* p = popupPanel(s, {440, 440});
  s->titleField = textAt("Title", p, {400, 50}, {0, 170}, 34, kTitle);
  Framed look = framed("Look", p, 110, {0, 80}, Color::white(), 90);
  s->bgImg = look.frame;
  s->iconImg = look.picture;
  labelAt("LevelCaption", p, {170, 34}, {-90, 0}, "item_level", "Level", 26, kHint)->alignment =
      TextAnchor::MiddleRight;
  s->levelField = textAt("Level", p, {110, 34}, {60, 0}, 28, Color::white(), TextAnchor::MiddleLeft);
  s->perkDescriptionField = textAt("Description", p, {400, 100}, {0, -75}, 26, Color::white());
  s->okBtn = button("BtnOk", p, {200, 76}, {0, -170}, kYes, "ok", "OK");
}

// ---- the skin shop ------------------------------------------------------------------------------------------

namespace {

// One cell of the skin list.
UISkinItem* skinCell(GameObject* parent) {
  GameObject* go = node("Skin", parent, {150, 214});
  auto* cell = go->AddComponent<UISkinItem>();
  // The chosen cell's frame lies behind its background, a little larger.
  GameObject* chosen = stretched("Chosen", go);
  auto* frame = RectTransform::Of(chosen);
  // The offsets push the frame 5 beyond the cell on each side, making it 160 by 224. The list's
  // spacing of 12 and padding of 10 leave room for that.
  frame->SetOffsetMin({-5, -5});
  frame->SetOffsetMax({5, 5});
  image(chosen, kChosenFrame)->raycastTarget = false;
  cell->bgChosenImage = chosen;
  cell->bgImage = image(stretched("Bg", go), Color::white());
  cell->btn = clickable(go);
  cell->btn->SetTargetGraphic(cell->bgImage.get());
  cell->qualityField = textAt("Quality", go, {146, 28}, {0, 89}, 18, Color::white());
  GameObject* iconGo = node("Icon", go, {112, 112}, {0, 18});
  cell->iconImage = image(iconGo, Color::white());
  cell->iconImage->preserveAspect = true;
  cell->iconImage->raycastTarget = false;
  iconGo->AddComponent<eng::Outline>()->effectColor = Color(1, 1, 1, 0.6f);
  GameObject* lock = node("Lock", go, {38, 38}, {50, 46});
  image(lock, Color::white(), kLockSprite)->raycastTarget = false;
  cell->lockImage = lock;
  GameObject* strip = node("Strip", go, {150, 62}, {0, -76});
  image(strip, kBadge)->raycastTarget = false;
  // Three texts share the strip. The level line covers -73 to -47 and the hard price -105 to -75,
  // so those two fit together; the plain price covers -98 to -62 and overlaps both, so it has to
  // be shown without them.
  cell->levelLockField = textAt("LevelLock", go, {144, 26}, {0, -60}, 20, Color::white());
  eng::Image* currency = nullptr;
  // (36 high: the wheel-only price may be Thai, whose face needs the taller line.)
  cell->priceField = priceText("Price", go, {140, 36}, {0, -80}, 22, kCoinSprite, &currency);
  cell->currencyImage = currency;
  cell->hardPriceField = priceText("HardPrice", go, {140, 30}, {0, -90}, 22, kGemSprite);
  GameObject* social = node("SocialLock", go, {40, 40}, {-48, 56});
  social->SetActive(false);
  cell->facebookLock = social;
  return cell;
}

}  // namespace

// Shows the chosen hero above and the list of heroes below, with the ways to get that hero between
// them. Those ways are separate containers in the same area, so the component must switch off the
// ones that do not apply, or they lie over each other.
void BuildSkins(GameObject* canvas) {
  auto* s = screen<UISkins>(canvas, "UISkins");
  GameObject* go = screenBase(s, "skins_title", "Heroes");
  s->img = framed("Hero", go, 230, {0, 200}, kSlotBg, 210, "HeroImage").picture;
  s->heroNameField = textAt("HeroName", go, {440, 46}, {0, 55}, 34, Color::white());
  s->heroQualityField = textAt("HeroQuality", go, {440, 32}, {0, 20}, 24, Color::white());
  perkRow(go, -38, 66, s->heroPerksUI, s->noPerks);

  // How to get the chosen hero (one of these at a time, or the "in use" mark).
  const Vector2 area{0, -135};
  GameObject* buy = node("Purchase", go, {300, 80}, area);
  s->purchaseContainer = buy;
  eng::Button* buyBtn = button("BtnBuy", buy, {300, 76}, {}, kBuy, "skins_buy", "Buy");
  if (auto* l = buyBtn->gameObject()->GetComponentInChildren<eng::Text>(true))
    RectTransform::Of(l->gameObject())->SetOffsetMax({-150, 0});
  s->purchaseButton = buyBtn;
  eng::Image* buyCurrency = nullptr;
  s->priceField = priceText("Price", buyBtn->gameObject(), {150, 50}, {70, 0}, 28, kCoinSprite, &buyCurrency);
  s->purchaseCurrencyImage = buyCurrency;

  // Placed 12 lower than the other containers because it holds a line of text above its button;
  // the button ends up 22 below the shared centre.
  GameObject* lock = node("LevelLock", go, {440, 120}, {area.x, area.y - 12});
  s->levelLockContainer = lock;
  s->levelLockField = textAt("Level", lock, {300, 34}, {0, 48}, 26, kHint);
  eng::Button* now = button("BtnBuyNow", lock, {300, 76}, {0, -10}, kNeutral, "skins_buy_now", "Buy now");
  if (auto* l = now->gameObject()->GetComponentInChildren<eng::Text>(true)) {
    l->fontSize = 24;
    RectTransform::Of(l->gameObject())->SetOffsetMax({-130, 0});
  }
  s->buyNowBtn = now;
  s->buyNowPriceField = priceText("Price", now->gameObject(), {130, 50}, {80, 0}, 28, kGemSprite);

  GameObject* offer = node("Offer", go, {440, 80}, area);
  s->offerContainer = offer;
  s->offerButton = buttonSized("BtnOffer", offer, {360, 76}, {}, kNeutral, "skins_in_offer", "In a special offer", 24);
  GameObject* store = node("InApp", go, {440, 80}, area);
  s->inAppPurchaseContainer = store;
  s->inAppPurchaseBtn = buttonSized("BtnStore", store, {360, 76}, {}, kNeutral, "skins_in_store", "In the store", 24);
  s->inAppPurchasePrice = textAt("Price", store, {200, 30}, {0, -52}, 22, kHint);
  GameObject* social = node("Social", go, {440, 80}, area);
  s->facebookContainer = social;
  s->facebookButton = buttonSized("BtnSocial", social, {300, 76}, {}, kNeutral, "skins_social", "Follow us", 24);
  // Starts hidden, unlike the other containers of this area, so it appears only if something
  // switches it on.
  social->SetActive(false);
  s->inUseMark = labelAt("InUse", go, {300, 50}, area, "skins_in_use", "In use", 30, kGood)->gameObject();

  // The list of heroes.
  ScrollParts list = scrollView("List", go, {520, 234}, {0, -340}, false);
  // The group gives the content its width: three cells need 10 + 450 + 24 + 10 = 494 and fit the
  // view of 520, four need 656 and scroll. In height 214 plus twice 10 is exactly the view's 234,
  // so a taller cell needs a taller list.
  auto* row = list.content->AddComponent<eng::HorizontalLayoutGroup>();
  row->spacing = 12;
  row->padding = {10, 10, 10, 10};
  row->childAlignment = TextAnchor::MiddleLeft;
  row->childControlWidth = row->childControlHeight = false;
  row->childForceExpandWidth = row->childForceExpandHeight = false;
  s->sRect = list.scroll;
  // As in the inventory grid, the template lives among the cells and takes up room in the row
  // while it is active.
  s->itemTemplate = skinCell(list.content);
  s->makeCell = [](GameObject* at) { return skinCell(at); };
}

// A read-only view of one hero with its picture, name, quality and perks. It has no buying
// controls, and its close control is not kept in a field of the component.
void BuildSkinInfo(GameObject* canvas) {
  auto* s = popup<UISkinInfo>(canvas, "UISkinInfo");
  GameObject* p = popupPanel(s, {440, 540});
  Framed look = framed("Look", p, 180, {0, 140}, Color::white(), 160);
  s->bg = look.frame;
  s->icon = look.picture;
  s->heroNameField = textAt("HeroName", p, {400, 46}, {0, 18}, 34, kTitle);
  s->heroQualityField = textAt("HeroQuality", p, {400, 32}, {0, -18}, 24, Color::white());
  perkRow(p, -90, 70, s->heroPerksUI, s->noPerks);
  closeControl(p, {0, -205});
}

}  // namespace Kelvane::equipscreens
