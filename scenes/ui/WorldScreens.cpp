/*
 * Builds the world list, the trophy road, the VIP screen and the VIP unlock popup. The fixed parts
 * are made at once; world cards, league headers and world columns are made through the functions
 * stored in makeCard, makeLeague and makeWorld, which return a component whose fields already
 * point to its widgets. The road's headers, columns and background bands take their heights from
 * the same row constants, which keeps the VIP row and the free row in line. Lists such as leagues,
 * arenas and reward slots are filled in index order.
 */
#include "scenes/ui/WorldScreens.h"

#include <string>

#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "scenes/ui/UiKit.h"
#include "ui/CloseButton.h"
#include "ui/LocalizedLabel.h"
#include "ui/PageSnap.h"
#include "ui/PopupSound.h"
#include "ui/TrophyRoadParts.h"
#include "ui/UIGameWorlds.h"
#include "ui/UITrophyRoad.h"
#include "ui/UIUnlockVip.h"
#include "ui/UIVip.h"
#include "ui/WorldListItemUI.h"

namespace Kelvane {


namespace {
using namespace uikit;
using namespace screenparts;
using eng::RectTransform;

constexpr Color kCardBody{0.15f, 0.2f, 0.33f, 1};
constexpr Color kShade{0, 0, 0, 0.55f};
constexpr Color kTrack{0.32f, 0.38f, 0.52f, 1};
constexpr Color kVipBand{0.42f, 0.25f, 0.62f, 0.35f};
constexpr Color kFreeBand{0.25f, 0.36f, 0.58f, 0.25f};
constexpr Color kSlotPlate{0.2f, 0.26f, 0.42f, 1};
constexpr Color kVipSlotPlate{0.33f, 0.22f, 0.48f, 1};

// Card and road measures (interface units).
constexpr Vector2 kCardSize{340, 500};
constexpr float kCardGap = 24;
constexpr float kRoadHeight = 600;
// Row centres counted from the road's middle. Slots of 136 span 52 to 188 in the VIP row and -213
// to -77 in the free row; the 64-unit markers span -42 to 22, so the three rows stay clear of each
// other.
constexpr float kTitleRowY = 255, kVipRowY = 120, kTrackY = -10, kFreeRowY = -145;
constexpr float kSlotSize = 136;
constexpr float kHeaderWidth = 200;

RectTransform* rectOf(GameObject* go) { return RectTransform::Of(go); }

// A node anchored to the bottom middle of its parent, `y` above the bottom edge.
GameObject* fromBottom(const char* name, GameObject* parent, Vector2 size, float y) {
  GameObject* go = node(name, parent, size);
  RectTransform* rt = rectOf(go);
  rt->SetAnchors({0.5f, 0}, {0.5f, 0});
  // With the pivot on the lower edge, `y` is where the node begins: y 130 and height 50 cover 130
  // to 180. The position is set last, as anchors and pivot decide what it is measured from.
  rt->SetPivot({0.5f, 0});
  rt->SetAnchoredPosition({0, y});
  return go;
}

// A node anchored to the left edge of its parent, its centre `x` from that edge.
GameObject* fromLeft(const char* name, GameObject* parent, Vector2 size, float x, float y) {
  GameObject* go = node(name, parent, size);
  RectTransform* rt = rectOf(go);
  rt->SetAnchors({0, 0.5f}, {0, 0.5f});
  rt->SetAnchoredPosition({x, y});
  return go;
}

// Gives the strip's row layout the width to reserve for a child.
void fixedWidth(GameObject* go, float w) { go->AddComponent<eng::LayoutElement>()->preferredWidth = w; }

// ---- world list --------------------------------------------------------------------------------

WorldListItemUI* makeWorldCard(GameObject* content, int worldId) {
  const std::string name = "World" + std::to_string(worldId);
  GameObject* card = node(name.c_str(), content, kCardSize);
  fixedWidth(card, kCardSize.x);
  image(card, kPanelEdge);
  auto* c = card->AddComponent<WorldListItemUI>();
  c->worldId = worldId;
  c->btn = clickable(card);
  GameObject* body = stretched("Body", card);
  rectOf(body)->SetOffsetMin({4, 4});
  rectOf(body)->SetOffsetMax({-4, -4});
  image(body, kCardBody)->raycastTarget = false;
  c->leagueImage = image(node("League", card, {60, 60}, {-134, 206}), Color::white());
  c->icon = image(node("Icon", card, {200, 200}, {0, 100}), Color::white(), "world_icon_" + std::to_string(worldId));
  c->icon->preserveAspect = true;

  // Two lines of title: long names in some languages need them.
  GameObject* title = fromBottom("WorldName", card, {320, 96}, WorldListItemUI::kTitleWithoutEnergy.y);
  c->worldName = rectOf(title);
  label(title, WorldsData::GetWorlNameKey(worldId).c_str(), "", 28, kTitle);

  // ArenasNumber and Complete share the height 130 and LockText starts at 126, so these are
  // alternatives for one band; EnergyPrice has its own place below, 27 to 77.
  GameObject* arenas = fromBottom("ArenasNumber", card, {200, 50}, 130);
  c->arenasNumber = arenas;
  c->arenasNumberField = iconText(arenas, "Text", {160, 50}, {0, 0}, "trophy", 44, 32);
  GameObject* done = fromBottom("Complete", card, {300, 50}, 130);
  c->complete = done;
  iconLabel(done, "Text", {260, 50}, {0, 0}, "btn_ok", 40, 28, "world_complete", "Completed", Color(0.55f, 0.9f, 0.5f, 1));
  GameObject* energy = fromBottom("EnergyPrice", card, {160, 50}, 27);
  c->energyPriceContainer = energy;
  c->energyPriceNumberField = iconText(energy, "Text", {120, 50}, {0, 0}, "energy", 40, 32);

  // Made after the icon and the texts so that it dims them; the shade has raycasts off, so it
  // doesn't take the card's taps. LockText is a later sibling, not a child: it stays bright and
  // has to be switched separately.
  GameObject* locked = stretched("Locked", card);
  image(locked, kShade)->raycastTarget = false;
  image(node("Lock", locked, {110, 110}, {0, 100}), Color::white(), "lock");
  c->lockedObject = locked;
  GameObject* lockText = fromBottom("LockText", card, {310, 84}, 126);
  c->lockText = text(lockText, 24, Color::white());
  c->lockText->wrap = true;
  return c;
}

// Appends three LeaguePoints to s->leagues in the order bronze, silver, gold, so the index there
// is the badge's rank.
void leaguePoints(UIGameWorlds* s, GameObject* parent, float y) {
  static const char* const badges[] = {"league_bg_bronze", "league_bg_silver", "league_bg_gold"};
  GameObject* row = node("Leagues", parent, {420, 110}, {0, y});
  image(node("Line", row, {260, 6}), kTrack)->raycastTarget = false;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "League" + std::to_string(i);
    GameObject* p = node(name.c_str(), row, {86, 86}, {-130.0f + 130.0f * static_cast<float>(i), 0});
    LeaguePoint point;
    point.parent = rectOf(p);
    GameObject* current = node("Current", p, {112, 112});
    image(current, Color::white(), "reward_light")->raycastTarget = false;
    point.current = current;
    image(stretched("Badge", p), Color::white(), badges[i])->raycastTarget = false;
    GameObject* complete = node("Complete", p, {38, 38}, {30, -30});
    image(complete, Color::white(), "btn_ok")->raycastTarget = false;
    point.completeObject = complete;
    GameObject* lock = node("Lock", p, {38, 38}, {30, -30});
    image(lock, Color::white(), "lock")->raycastTarget = false;
    point.lockObject = lock;
    s->leagues.push_back(point);
  }
}

// ---- trophy road -------------------------------------------------------------------------------

TrophyRoadLeague* makeLeagueHeader(GameObject* content) {
  static const char* const badges[] = {"league_bg_bronze", "league_bg_silver", "league_bg_gold"};
  GameObject* go = node("League", content, {kHeaderWidth, kRoadHeight});
  fixedWidth(go, kHeaderWidth);
  auto* h = go->AddComponent<TrophyRoadLeague>();
  h->nameField = text(node("Name", go, {190, 70}, {0, kTitleRowY}), 28, kTitle);
  h->nameField->wrap = true;
  GameObject* vipTag = node("VipTag", go, {190, 56}, {0, kVipRowY});
  image(vipTag, kVipSlotPlate)->raycastTarget = false;
  iconLabel(vipTag, "Text", {180, 56}, {0, 0}, "vip", 36, 22, "trophy_vip_track", "VIP");
  for (int i = 0; i < 3; ++i) {
    GameObject* bg = node(("Bg" + std::to_string(i)).c_str(), go, {110, 110}, {0, kTrackY});
    image(bg, Color::white(), badges[i])->raycastTarget = false;
    h->bgs.emplace_back(bg);
  }
  GameObject* done = node("ProgressComplete", go, {40, 40}, {42, kTrackY - 40});
  image(done, Color::white(), "btn_ok")->raycastTarget = false;
  done->SetActive(false);
  h->progressComplete = done;
  GameObject* freeTag = node("FreeTag", go, {190, 56}, {0, kFreeRowY});
  image(freeTag, kSlotPlate)->raycastTarget = false;
  iconLabel(freeTag, "Text", {180, 56}, {0, 0}, "reward_gift", 36, 22, "free", "Free");
  return h;
}

// Adds one slot to a track. A call appends exactly one entry to each of the seven lists of `t`, so
// index i means the same slot in all of them as long as slots are made in order and none is
// skipped.
void rewardSlot(TrophyRoadWorld::Track& t, GameObject* parent, size_t i, float y, Color plate, bool vip) {
  const std::string name = (vip ? "Vip" : "Free") + std::to_string(i);
  // Centre of arena i: half an arena width for i = 0, one and a half for i = 1. The markers use
  // the same formula, which puts a slot straight above or below its marker.
  const float x = TrophyRoadWorld::kArenaWidth * (static_cast<float>(i) + 0.5f);
  GameObject* slot = fromLeft(name.c_str(), parent, {kSlotSize, kSlotSize}, x, y);
  // Fully transparent, yet this is the surface that takes the tap; the pictures above it have
  // raycasts off.
  image(slot, Color(1, 1, 1, 0));
  t.buttons.emplace_back(clickable(slot));
  GameObject* light = node("Light", slot, {kSlotSize + 36, kSlotSize + 36});
  image(light, Color::white(), "reward_light")->raycastTarget = false;
  t.lights.emplace_back(light);
  image(stretched("Plate", slot), plate)->raycastTarget = false;
  GameObject* quality = stretched("Quality", slot);
  rectOf(quality)->SetOffsetMin({6, 6});
  rectOf(quality)->SetOffsetMax({-6, -6});
  t.quality.emplace_back(image(quality, Color::white()));
  t.quality.back()->raycastTarget = false;
  eng::Image* icon = image(node("Icon", slot, {96, 96}), Color::white());
  icon->preserveAspect = true;
  icon->raycastTarget = false;
  t.icons.emplace_back(icon);
  // The amount of a money reward, under its money icon.
  GameObject* amount = node("Amount", slot, {kSlotSize - 8, 40}, {0, -40});
  eng::Text* number = text(amount, 30, Color::white());
  number->wrap = false;
  t.names.emplace_back(number);
  eng::Image* money = image(node("MoneyIcon", amount, {68, 68}, {0, 58}), Color::white());
  money->raycastTarget = false;
  t.moneyIcons.emplace_back(money);
  if (vip) image(node("Crown", slot, {36, 36}, {-50, 50}), Color::white(), "vip")->raycastTarget = false;
  // Last child, so the shade covers the icon, the amount and the crown too.
  GameObject* taken = stretched("Taken", slot);
  image(taken, kShade)->raycastTarget = false;
  image(node("Check", taken, {64, 64}), Color::white(), "btn_ok")->raycastTarget = false;
  t.taken.emplace_back(taken);
}

// Builds one world with `slots` arenas. The column is kArenaWidth times `slots` wide, and its
// LayoutElement is kept in layoutel so that the width can still be changed later.
TrophyRoadWorld* makeWorldColumn(GameObject* content, size_t slots) {
  const float width = TrophyRoadWorld::kArenaWidth * static_cast<float>(slots);
  GameObject* go = node("World", content, {width, kRoadHeight});
  auto* w = go->AddComponent<TrophyRoadWorld>();
  w->layoutel = go->AddComponent<eng::LayoutElement>();
  w->layoutel->preferredWidth = width;

  // The world's name from its left edge: a centred one would sit past the screen's edge in a
  // column wider than the screen.
  GameObject* title = fromLeft("WorldName", go, {100, 52}, TrophyRoadWorld::kTitleLeft, kTitleRowY);
  rectOf(title)->SetPivot({0, 0.5f});
  w->worldName = text(title, 30, kTitle);
  w->worldName->wrap = false;
  // The fitter sets the title's width from its text, replacing the initial 100. The two lines are
  // anchored to the title's ends and so follow the name, whatever its length.
  title->AddComponent<eng::ContentSizeFitter>()->horizontalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
  for (int k = 0; k < 2; ++k) {
    GameObject* line = node(k == 0 ? "LineLeft" : "LineRight", title, {60, 4});
    RectTransform* rt = rectOf(line);
    rt->SetAnchors({k == 0 ? 0.0f : 1.0f, 0.5f}, {k == 0 ? 0.0f : 1.0f, 0.5f});
    rt->SetPivot({k == 0 ? 1.0f : 0.0f, 0.5f});
    image(line, kTitle)->raycastTarget = false;
    w->worldLines[k] = rt;
  }

  // The track: connectors, then the arena markers with their complete marks and numbers.
  for (size_t i = 0; i + 1 < std::max<size_t>(slots, 2); ++i) {
    const float x = TrophyRoadWorld::kArenaWidth * (static_cast<float>(i) + 0.5f);
    GameObject* line = fromLeft(("Line" + std::to_string(i)).c_str(), go, {TrophyRoadWorld::kArenaWidth, 8}, x, kTrackY);
    rectOf(line)->SetPivot({0, 0.5f});
    image(line, kTrack)->raycastTarget = false;
    w->lines.emplace_back(line);
  }
  GameObject* romb = fromLeft("FirstArenaRomb", go, {40, 40}, 0, kTrackY);
  image(romb, Color::white(), "road_romb")->raycastTarget = false;
  w->firstArenaRomb = romb;
  // Made after the connectors, so the markers cover their ends. The number is the last child and
  // stays readable over the done picture; it counts from 1.
  for (size_t i = 0; i < slots; ++i) {
    const float x = TrophyRoadWorld::kArenaWidth * (static_cast<float>(i) + 0.5f);
    GameObject* marker = fromLeft(("Arena" + std::to_string(i)).c_str(), go, {64, 64}, x, kTrackY);
    image(marker, Color::white(), "road_marker")->raycastTarget = false;
    w->arenas.emplace_back(marker);
    GameObject* done = stretched("Progress", marker);
    image(done, Color::white(), "road_marker_done")->raycastTarget = false;
    w->progress.emplace_back(rectOf(done));
    eng::Text* number = text(stretched("Number", marker), 28, Color::white());
    number->SetText(std::to_string(i + 1));
  }

  // The VIP slots hang under a CanvasGroup, so the row can be faded as one. The node fills the
  // column, so fromLeft gives the same x as for the free slots, which sit directly on the column.
  GameObject* vipTrack = stretched("VipTrack", go);
  w->vipGroup = vipTrack->AddComponent<eng::CanvasGroup>();
  for (size_t i = 0; i < slots; ++i) rewardSlot(w->vip, vipTrack, i, kVipRowY, kVipSlotPlate, true);
  for (size_t i = 0; i < slots; ++i) rewardSlot(w->free, go, i, kFreeRowY, kSlotPlate, false);
  return w;
}

// The anchors stretch across the parent, so a size delta of 0 means the parent's full width; the
// height stays fixed at 136 + 40 = 176.
GameObject* band(const char* name, GameObject* parent, float y, Color c) {
  GameObject* go = node(name, parent, {540, kSlotSize + 40}, {0, y});
  RectTransform* rt = rectOf(go);
  rt->SetAnchors({0, 0.5f}, {1, 0.5f});
  rt->SetSizeDelta({0, kSlotSize + 40});
  image(go, c)->raycastTarget = false;
  return go;
}

}  // namespace

void BuildGameWorlds(GameObject* canvas) {
  auto* s = screen<UIGameWorlds>(canvas, "UIGameWorlds");
  GameObject* go = s->gameObject();
  image(stretched("Background", go), kScreenBg);
  GameObject* league = node("LeagueName", go, {440, 76}, {0, 340});
  s->leagueField = text(league, 40, kTitle);
  leaguePoints(s, go, 255);
  GameObject* content = nullptr;
  // Side padding of (540 - 340) / 2 = 100 lets the first and the last card reach the middle of the
  // view.
  s->scroll = horizontalStrip(go, {540, 560}, {0, -40}, kCardGap, (540 - kCardSize.x) * 0.5f, &content);
  s->scroll->gameObject()->AddComponent<PageSnap>()->scroll = s->scroll;
  s->makeCard = makeWorldCard;
  s->btnTrophy = iconButton(go, "BtnTrophy", {380, 90}, {0, -390}, kNeutral, {350, 70}, "trophy", 52, 26,
                            "trophy_road_title", "Trophy road");
  s->trophyAttention = attentionDot(s->btnTrophy->gameObject(), 32);
}

void BuildTrophyRoad(GameObject* canvas) {
  auto* s = screen<UITrophyRoad>(canvas, "UITrophyRoad");
  GameObject* go = s->gameObject();
  // Opaque: nothing of the screens under the road shows through.
  image(stretched("Background", go), Color(0.07f, 0.09f, 0.16f, 1));
  // The title takes the row beside the back button.
  label(node("Title", go, {380, 76}, {55, 340}), "trophy_road_title", "Trophy road", 38, kTitle)->wrap = false;
  s->backBtn = button("BtnBack", go, {110, 70}, {-200, 340}, kNeutral, "back", "Back");
  // The bands are made before the strip, so they stay behind it and don't scroll. The strip sits
  // at y -20, hence the - 20 here: row 120 of the road is at 100 on the screen.
  GameObject* vipLine = band("VipLine", go, kVipRowY - 20, kVipBand);
  s->vipLine = vipLine->AddComponent<eng::CanvasGroup>();
  band("FreeLine", go, kFreeRowY - 20, kFreeBand);
  GameObject* content = nullptr;
  s->scroll = horizontalStrip(go, {540, kRoadHeight}, {0, -20}, 0, 20, &content);
  s->layout = rectOf(content);
  s->makeLeague = makeLeagueHeader;
  s->makeWorld = makeWorldColumn;
  s->activateVipBtn = iconButton(go, "BtnActivateVip", {360, 90}, {0, -390}, Color(0.55f, 0.3f, 0.8f, 1), {320, 70},
                                 "vip", 56, 30, "vip_unlock_button", "Unlock VIP");
}

// Just a background and a heading; apart from the look that screen() sets, no field of UIVip is
// filled here.
void BuildVip(GameObject* canvas) {
  auto* s = screen<UIVip>(canvas, "UIVip");
  GameObject* go = s->gameObject();
  image(stretched("Background", go), kScreenBg);
  heading(go, 340, "vip_title", "VIP track");
}

void BuildUnlockVip(GameObject* canvas) {
  auto* s = popup<UIUnlockVip>(canvas, "UIUnlockVip");
  GameObject* go = s->gameObject();
  go->AddComponent<PopupSound>();
  backdrop(go);
  GameObject* p = panel(go, {460, 580});
  heading(p, 235, "vip_title", "VIP track");
  image(node("Crown", p, {120, 120}, {0, 125}), Color::white(), "trophy_road_vip");
  GameObject* about = node("About", p, {420, 110}, {0, 10});
  label(about, "vip_description", "Open the VIP rewards of the trophy road", 26, Color::white())->wrap = true;

  // One button with two lines: texts 46 high at 24 and -24 fit within its 104 units. The time is
  // left without a value for UIUnlockVip to fill.
  GameObject* byTime = node("BtnUnlockByTime", p, {400, 104}, {0, -105});
  image(byTime, kYes);
  s->unlockByTimeBtn = clickable(byTime);
  label(node("Label", byTime, {380, 46}, {0, 24}), "vip_free_after", "Free after 3 days", 26, Color::white());
  s->timeTxt = text(node("Time", byTime, {380, 46}, {0, -24}), 28, Color::white());
  s->timeTxt->wrap = false;

  GameObject* byMoney = node("BtnUnlockByMoney", p, {400, 90}, {0, -215});
  image(byMoney, kNeutral);
  s->unlockByMoneyHardBtn = clickable(byMoney);
  GameObject* moneyLabel = node("Label", byMoney, {230, 70}, {-70, 0});
  label(moneyLabel, "vip_unlock_now", "Unlock now", 28, Color::white())->wrap = true;
  GameObject* price = node("Price", byMoney, {130, 60}, {118, 0});
  // Written once from UIUnlockVip::kHardPrice; the text isn't kept in a field, so the shown price
  // follows the constant and not later changes.
  iconText(price, "Text", {130, 60}, {0, 0}, "gem_small", 48, 32)->SetText(std::to_string(UIUnlockVip::kHardPrice));

  GameObject* close = node("BtnClose", p, {64, 64});
  RectTransform* crt = rectOf(close);
  crt->SetAnchors({1, 1}, {1, 1});
  crt->SetAnchoredPosition({-40, -40});
  image(close, Color::white(), "btn_close");
  s->closeBtn = clickable(close);
  close->AddComponent<CloseButton>();
}

}  // namespace Kelvane
