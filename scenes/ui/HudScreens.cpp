/*
 * Builds the match HUD, the input tutorial overlay and the pause menu as node trees, and stores
 * the parts that change during play in fields of their screen components. BuildHud makes the
 * UIGame screen first, then passes it and its object to one builder per part, which adds nodes
 * under the object and writes references back. Plates, damage numbers and stand countdowns are
 * also handed over as builder functions, so that more of them can be made later. Clip tracks find
 * child nodes by name, so a node's name and the name in its tracks must change together.
 */
#include "scenes/ui/HudScreens.h"

#include <string>

#include "core/InputManager.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "scenes/ui/QuestScreens.h"
#include "scenes/ui/UiKit.h"
#include "ui/PopupSound.h"
#include "ui/UIGame.h"
#include "ui/UIGameMenu.h"
#include "ui/UIInputTutorial.h"

namespace Kelvane {
namespace {
using namespace uikit;
using namespace screenparts;
using eng::ClipKey;
using eng::ClipProperty;
using eng::TextAnchor;

constexpr Color kShade{0, 0, 0, 0.5f};
constexpr Color kBarBack{0, 0, 0, 0.55f};
constexpr Color kExpFill{0.33f, 0.74f, 1, 1};
constexpr Color kGold{1, 0.82f, 0.25f, 1};
constexpr Color kMineRow{1, 0.85f, 0.3f, 0.35f};
constexpr Color kPoison{0.45f, 0.9f, 0.3f, 1};
constexpr Color kCandyPoison{1, 0.45f, 0.8f, 1};
constexpr Color kGain{0.55f, 1, 0.45f, 1};

// A node pinned to a corner or edge of its parent: `anchor` is both its anchors' point and its
// pivot, `pos` its offset from there.
GameObject* pinned(const char* name, GameObject* parent, Vector2 size, Vector2 anchor, Vector2 pos) {
  // Since anchor and pivot coincide, an offset from a corner is simply the margin: {12, -12} at
  // anchor {0, 1} leaves 12 units free to the left of the node and 12 above it.
  GameObject* go = node(name, parent, size);
  auto* rt = eng::RectTransform::Of(go);
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(anchor);
  rt->SetAnchoredPosition(pos);
  return go;
}

// A node over the part of its parent between two anchor points.
GameObject* zone(const char* name, GameObject* parent, Vector2 min, Vector2 max) {
  // With both offsets at zero the rectangle is a pure fraction of the parent and follows its size:
  // {0, 0} to {0.5, 0.42} covers the left half up to 42% of the height.
  GameObject* go = eng::CreateUiObject(name, parent);
  auto* rt = eng::RectTransform::Of(go);
  rt->SetAnchors(min, max);
  rt->SetOffsetMin({0, 0});
  rt->SetOffsetMax({0, 0});
  return go;
}

// A picture or plain shape that takes no taps.
eng::Image* picture(GameObject* go, Color c, std::string sprite = {}) {
  eng::Image* img = image(go, c, std::move(sprite));
  img->raycastTarget = false;
  img->preserveAspect = true;
  return img;
}

// A picture of which only a part shows, set by its fill amount. picture() has just turned
// preserveAspect on; it is turned off again because a bar has to cover its whole rectangle
// whatever the sprite's proportions are.
eng::Image* filled(GameObject* go, Color c, eng::FillMethod method, std::string sprite = {}) {
  eng::Image* img = picture(go, c, std::move(sprite));
  img->preserveAspect = false;
  img->type = eng::ImageType::Filled;
  img->fillMethod = method;
  img->fillOrigin = method == eng::FillMethod::Radial360 ? 2 : 0;
  return img;
}

// A dark edge around a text over the match, so it reads on any floor.
eng::Text* outlined(eng::Text* t, float distance = 1.5f) {
  auto* o = t->gameObject()->AddComponent<eng::Outline>();
  o->effectColor = Color(0, 0, 0, 0.85f);
  o->effectDistance = {distance, -distance};
  return t;
}

// A label fetched by key, kept on one line: with wrapping off, a longer translation runs past its
// rectangle instead of breaking into a second line over the neighbouring parts.
eng::Text* hudLabel(GameObject* go, const char* key, const char* fallback, int size, Color c) {
  eng::Text* t = label(go, key, fallback, size, c);
  t->wrap = false;
  return outlined(t);
}

// For clips that wait until code plays them. The caller adds the clips; objects that should
// animate without such a call add their ClipAnimation themselves.
eng::ClipAnimation* clips(GameObject* go) {
  auto* anim = go->AddComponent<eng::ClipAnimation>();
  anim->playAutomatically = false;
  return anim;
}

// A step track for an object's active flag: on from `from` to `to` seconds, off otherwise.
std::vector<ClipKey> onBetween(float from, float to) {
  // onBetween(0.8, 1.6) gives the keys 0 off, 0.8 on, 1.599 on, 1.6 off. For a start at 0 the
  // opening off key is left out, as it would share its time with the on key. `to` must lie more
  // than a millisecond after `from`, or the keys are out of order.
  std::vector<ClipKey> keys;
  if (from > 0) keys.push_back({0, 0});
  keys.push_back({from, 1});
  keys.push_back({to - 0.001f, 1});
  keys.push_back({to, 0});
  return keys;
}

// ---- plates --------------------------------------------------------------------------------------

PlayerDataUI* buildPlate(GameObject* parent) {
  // Builds one character's plate. BuildHud uses it for the template and also hands it to UIGame as
  // makePlate, so whatever is set here holds for later plates too, including the hidden marks and
  // the clip.
  GameObject* go = node("Plate", parent, {150, 70});
  auto* rt = eng::RectTransform::Of(go);
  // Anchored to the parent's lower left corner, so the plate's position is a plain coordinate
  // measured from there.
  rt->SetAnchors({0, 0}, {0, 0});
  // The health bar's middle is the point over the character's head; the name above it.
  rt->SetPivot({0.5f, 24.0f / 70.0f});
  // The group covers the whole subtree, so a plate passing over the touch controls takes no
  // touches from them.
  go->AddComponent<eng::CanvasGroup>()->blocksRaycasts = false;
  auto* plate = go->AddComponent<PlayerDataUI>();

  plate->playerNameField = outlined(line(go, "Name", {190, 24}, {0, 50}, 18, Color::white(), TextAnchor::MiddleCenter));
  // A player name is free text: with markup off, tag characters in it are shown as typed instead
  // of changing the text's look.
  plate->playerNameField->markup = false;

  GameObject* bar = node("Bar", go, {100, 17}, {0, 24});
  picture(bar, kBarBack);
  plate->healthFill = filled(stretched("Fill", bar), PlayerDataUI::kOtherColor, eng::FillMethod::Horizontal);
  // Anchors and pivot sit on the bar's left edge, so a change of width moves only the right end
  // and the first tick stays in line with the start of the bar.
  GameObject* ticks = node("Ticks", bar, {102.5f, 15});
  auto* ticksRt = eng::RectTransform::Of(ticks);
  ticksRt->SetAnchors({0, 0.5f}, {0, 0.5f});
  ticksRt->SetPivot({0, 0.5f});
  ticksRt->SetAnchoredPosition({0, 0});
  plate->healthBordersContainer = ticksRt;
  auto* marks = ticks->AddComponent<HealthTicks>();
  marks->color = Color(0, 0, 0, 0.45f);
  plate->healthBordersImage = marks;
  plate->healthField = outlined(text(stretched("Health", bar), 13, Color::white()), 1);
  plate->healthField->wrap = false;

  // The bar reaches from -50 to 50. The poison markers stand to its left (-59.5 to -52.5 and -68.5
  // to -61.5) and the power-up marks to its right, starting at 52, so the bar and its marks can
  // all show together without overlapping.
  plate->poisonMarkerImage = filled(node("Poison", go, {7, 17}, {-56, 24}), kPoison, eng::FillMethod::Vertical);
  plate->candyPoisonMarkerImage = filled(node("CandyPoison", go, {7, 17}, {-65, 24}), kCandyPoison, eng::FillMethod::Vertical);
  // The power-up marks run down as their time goes (a radial fill).
  plate->powerUpRegeneration =
      filled(node("Regeneration", go, {18, 18}, {61, 24}), Color::white(), eng::FillMethod::Radial360, "hud_power_regen");
  plate->powerUpHaste = filled(node("Haste", go, {18, 18}, {80, 24}), Color::white(), eng::FillMethod::Radial360, "hud_power_haste");
  plate->powerUpQuadDamage =
      filled(node("QuadDamage", go, {18, 18}, {99, 24}), Color::white(), eng::FillMethod::Radial360, "hud_power_quad");
  // The two kinds of marks start hidden in different ways: power-up marks are inactive objects,
  // while the poison markers stay active with an empty fill. Code that shows one has to undo the
  // matching state.
  for (eng::Image* img : {plate->powerUpRegeneration.get(), plate->powerUpHaste.get(), plate->powerUpQuadDamage.get()})
    img->gameObject()->SetActive(false);
  for (eng::Image* img : {plate->poisonMarkerImage.get(), plate->candyPoisonMarkerImage.get()}) img->SetFillAmount(0);

  GameObject* levelUp = node("LevelUp", go, {200, 30}, {0, 74});
  hudLabel(levelUp, "hud_level_up", "Level up!", 22, kGold);
  levelUp->SetActive(false);
  plate->levelUpText = levelUp;
  // The animation sits on the plate and not on LevelUp, which is inactive at rest and could not
  // run a clip of its own. Its tracks therefore name the child, and the Active track switches it
  // on at the start and off at 1.2 s.
  eng::ClipAnimation* anim = clips(go);
  eng::UiClip up;
  up.name = PlayerDataUI::kLevelUpClip;
  up.length = 1.2f;
  // The text climbs 30 units from its resting place at 74 while it pops to 1.15 and settles at 1;
  // it stays opaque until 0.8 s and fades over the last 0.4 s.
  up.Track(ClipProperty::Active, onBetween(0, 1.2f), "LevelUp")
      .Track(ClipProperty::AnchoredPosition, {{0, 0, 74}, {1.2f, 0, 104}}, "LevelUp")
      .Track(ClipProperty::Scale, {{0, 0.6f, 0.6f, 1}, {0.15f, 1.15f, 1.15f, 1}, {0.3f, 1, 1, 1}}, "LevelUp")
      .Track(ClipProperty::Alpha, {{0, 1}, {0.8f, 1}, {1.2f, 0}}, "LevelUp");
  anim->AddClip(std::move(up));
  plate->levelUpAnimation = anim;
  return plate;
}

// ---- damage numbers ------------------------------------------------------------------------------

eng::Text* buildDamageSlot(GameObject* parent) {
  // Two nodes, because the clip writes the text's own anchored position (30 up to 95). The place
  // of the hit has to be set on the outer slot; set on the text, it would be overwritten as soon
  // as the clip plays.
  GameObject* slot = node("Number", parent, {160, 44});
  eng::RectTransform::Of(slot)->SetAnchors({0, 0}, {0, 0});
  GameObject* go = stretched("Text", slot);
  eng::Text* t = outlined(text(go, 30, Color::white()), 2);
  t->wrap = false;
  eng::ClipAnimation* anim = clips(go);
  eng::UiClip rise;
  rise.name = HitDamageUI::kClip;
  rise.length = 1.1f;
  rise.Track(ClipProperty::AnchoredPosition, {{0, 0, 30}, {1.1f, 0, 95}})
      .Track(ClipProperty::Scale, {{0, 0.5f, 0.5f, 1}, {0.12f, 1.3f, 1.3f, 1}, {0.25f, 1, 1, 1}})
      .Track(ClipProperty::Alpha, {{0, 1}, {0.7f, 1}, {1.1f, 0}});
  anim->AddClip(std::move(rise));
  return t;
}

void buildDamageNumbers(UIGame* s, GameObject* go) {
  GameObject* layer = stretched("DamageNumbers", go);
  // The template must be in place before the component wakes: it makes the other 19 slots.
  eng::Text* first = buildDamageSlot(layer);
  // The fields are set after AddComponent, so this relies on the component waking only later; one
  // that woke at once would find neither the template nor the builder function.
  auto* numbers = layer->AddComponent<HitDamageUI>();
  numbers->textTemplate = first;
  numbers->makeSlot = buildDamageSlot;
  s->damageEffect = numbers;
}

// ---- power-up stand countdowns -----------------------------------------------------------------------

eng::Text* buildStandTimer(GameObject* parent) {
  GameObject* go = node("Timer", parent, {120, 34});
  eng::RectTransform::Of(go)->SetAnchors({0, 0}, {0, 0});
  eng::Text* t = outlined(text(go, 24, Color::white()), 2);
  t->wrap = false;
  t->raycastTarget = false;
  // Starts inactive, so a label that has been made but not yet given a stand and a time does not
  // show.
  go->SetActive(false);
  return t;
}

void buildStandTimers(UIGame* s, GameObject* go) {
  GameObject* layer = stretched("StandTimers", go);
  // Unlike the damage numbers, no first label is built here: the component gets only the function
  // and makes its labels under this layer.
  auto* timers = layer->AddComponent<StandTimersUI>();
  timers->makeLabel = buildStandTimer;
  s->standTimers = timers;
}

// ---- kill vignette ---------------------------------------------------------------------------------

void buildKillVignette(UIGame* s, GameObject* go) {
  GameObject* v = stretched("KillVignette", go);
  auto* group = v->AddComponent<eng::CanvasGroup>();
  // Invisible at rest. The flash clip starts and ends at alpha 0, so after its 0.6 s nothing has
  // to be reset.
  group->alpha = 0;
  group->blocksRaycasts = false;
  // Two bands along each edge: a soft wide one and a bright thin one.
  auto edge = [v](const char* name, Vector2 min, Vector2 max, Vector2 offsetMin, Vector2 offsetMax, Color c) {
    // The anchors collapse to a line along one screen edge and the offsets give the band its
    // thickness. For "Top" with t = 34 both anchors lie at height 1 and the lower offset is -34,
    // which makes a strip 34 units high over the full width at any screen size.
    GameObject* band = zone(name, v, min, max);
    eng::RectTransform::Of(band)->SetOffsetMin(offsetMin);
    eng::RectTransform::Of(band)->SetOffsetMax(offsetMax);
    picture(band, c);
  };
  // The wide band comes first, so that the thin one is drawn over it. The side bands run the full
  // height and cross the top and bottom ones, which makes the corners a little denser.
  for (const auto& [t, c] : {std::pair{34.0f, Color(1, 0.8f, 0.25f, 0.3f)}, std::pair{12.0f, Color(1, 0.85f, 0.35f, 0.85f)}}) {
    edge("Top", {0, 1}, {1, 1}, {0, -t}, {0, 0}, c);
    edge("Bottom", {0, 0}, {1, 0}, {0, 0}, {0, t}, c);
    edge("Left", {0, 0}, {0, 1}, {0, 0}, {t, 0}, c);
    edge("Right", {1, 0}, {1, 1}, {-t, 0}, {0, 0}, c);
  }
  eng::ClipAnimation* anim = clips(v);
  eng::UiClip flash;
  flash.name = UIGame::kKillVignetteClip;
  flash.length = 0.6f;
  flash.Track(ClipProperty::Alpha, {{0, 0}, {0.08f, 1}, {0.6f, 0}});
  anim->AddClip(std::move(flash));
  s->killVignette = anim;
}

// ---- touch controls ----------------------------------------------------------------------------------

void buildControls(UIGame* s, GameObject* go) {
  // The touch area is the whole zone, not the drawn stick: the Joystick component sits on the
  // zone, and the base and knob are pictures that take no taps.
  GameObject* stickZone = zone("StickZone", go, {0, 0}, {hudparts::kStickRight, hudparts::kControlsTop});
  GameObject* base = pinned("Base", stickZone, {180, 180}, {0, 0}, {45, 85});
  picture(base, Color(1, 1, 1, 0.3f), "hud_stick_base");
  GameObject* knob = node("Knob", base, {86, 86});
  picture(knob, Color(1, 1, 1, 0.85f), "hud_stick_knob");
  auto* stick = stickZone->AddComponent<Joystick>();
  stick->center = eng::RectTransform::Of(base);
  stick->handler = eng::RectTransform::Of(knob);
  stick->joystickRadius = 56;
  stick->axisName = InputManager::MoveAxisName;
  s->joystick = stick;

  // Starts exactly where the stick's zone ends and reaches the same height, so a touch belongs to
  // one of the two controls and never to both. Change the shared limits in hudparts, not here.
  GameObject* fireZone = zone("FireZone", go, {hudparts::kStickRight, 0}, {1, hudparts::kControlsTop});
  GameObject* fire = pinned("Fire", fireZone, {176, 176}, {1, 0}, {-40, 90});
  picture(fire, Color(0, 0, 0, 0.35f), "hud_reload");
  // The same sprite as the dark one beneath and stretched over it, so the white ring fills up
  // exactly along the dark track as the fill amount grows.
  s->reloadProgressImage = filled(stretched("Reload", fire), Color::white(), eng::FillMethod::Radial360, "hud_reload");
  GameObject* face = node("Face", fire, {148, 148});
  s->fireFace = picture(face, Color::white(), UIGame::kFireFaceSprite);
  auto* fireControl = fireZone->AddComponent<FireControl>();
  fireControl->look = face->transform();
  s->fireControl = fireControl;
  // A drag over the fire control turns the aim ("rotation"); nothing reads it yet.
  GameObject* drag = zone("DragZone", go, {hudparts::kStickRight, 0}, {1, hudparts::kControlsTop});
  drag->AddComponent<MoveArea>()->axisName = InputManager::RotationAxisName;
}

// ---- the top bar -----------------------------------------------------------------------------------

void buildTop(UIGame* s, GameObject* go) {
  GameObject* menu = pinned("BtnMenu", go, {76, 76}, {0, 1}, {12, -12});
  image(menu, kNeutral);
  picture(node("Icon", menu, {52, 52}), Color::white(), "hud_pause");
  s->menuButton = clickable(menu);

  // Between the pause button and the counters or the ranking.
  GameObject* exp = pinned("Experience", go, {180, 30}, {0.5f, 1}, {-60, -35});
  // pinned() had put the pivot on the bar's top edge. Moved to the middle, the -35 now measures to
  // the bar's centre: at 30 units high it lies 20 to 50 units below the top of the screen.
  eng::RectTransform::Of(exp)->SetPivot({0.5f, 0.5f});
  picture(exp, kBarBack);
  s->expImageFill = filled(stretched("Fill", exp), kExpFill, eng::FillMethod::Horizontal);
  s->expImageFill->SetFillAmount(0);
  s->levelField = outlined(text(stretched("Level", exp), 20, Color::white()));
  s->levelField->wrap = false;
  picture(node("Star", exp, {40, 40}, {-90, 0}), Color::white(), "exp_star");

  // Alive and kill counters (Arena, BattleRoyale).
  GameObject* stats = pinned("Counters", go, {176, 88}, {1, 1}, {-12, -12});
  picture(stats, kShade);
  // One line of the counter panel. `field` points at the UIGame reference to fill, so a single
  // loop builds both rows and stores each value text in its own member.
  struct Row {
    const char* name;
    const char* icon;
    const char* key;
    const char* fallback;
    float y;
    eng::Ref<eng::Text>* field;
  };
  for (const Row& r : {Row{"Alive", "hud_alive", "hud_alive", "Alive", 21, &s->aliveField},
                       Row{"Kills", "hud_kills", "hud_kills", "Kills", -21, &s->killsField}}) {
    GameObject* row = node(r.name, stats, {160, 40}, {0, r.y});
    picture(node("Icon", row, {32, 32}, {-60, 0}), Color::white(), r.icon);
    eng::Text* name = hudLabel(node("Label", row, {70, 36}, {-4, 0}), r.key, r.fallback, 18, kSoftText);
    name->alignment = TextAnchor::MiddleLeft;
    *r.field = outlined(line(row, "Value", {48, 36}, {54, 0}, 26, Color::white(), TextAnchor::MiddleRight));
    (*r.field)->SetText("0");
  }
  // The panel is handed over as a whole so it can be switched with one call. It shares the top
  // right corner with the ranking, so only one of the two can be visible in a match.
  s->battleRoyleStat = stats;
}

// ---- the live ranking (IO) -------------------------------------------------------------------------

InGameLeaderboardItem* buildRankRow(GameObject* parent, const char* name, float y) {
  GameObject* row = node(name, parent, {214, 28}, {0, y});
  auto* item = row->AddComponent<InGameLeaderboardItem>();
  item->group = row->AddComponent<eng::CanvasGroup>();
  item->group->blocksRaycasts = false;
  // Built before the texts so that it is drawn beneath them; it tints the row without covering the
  // name or the score.
  GameObject* mark = stretched("Me", row);
  picture(mark, kMineRow);
  item->isMeMarker = mark;
  item->placeField = outlined(line(row, "Place", {40, 26}, {-85, 0}, 17, kTitle, TextAnchor::MiddleLeft), 1);
  item->playerNameField = outlined(line(row, "Name", {112, 26}, {-6, 0}, 17, Color::white(), TextAnchor::MiddleLeft), 1);
  item->playerNameField->markup = false;
  item->scoreField = outlined(line(row, "Score", {56, 26}, {76, 0}, 17, Color::white(), TextAnchor::MiddleRight), 1);
  item->flagImage = picture(node("Flag", row, {20, 14}, {-60, 0}), Color::white());
  // Off until a flag is set: an image without a sprite would show as a plain white rectangle.
  item->flagImage->gameObject()->SetActive(false);
  // Called last, when the row's fields are in place. Rows start hidden, so places without a
  // participant stay empty.
  item->Hide();
  return item;
}

void buildRanking(UIGame* s, GameObject* go) {
  constexpr int kRows = 5;
  GameObject* board = pinned("Ranking", go, {222, 206}, {1, 1}, {-10, -10});
  picture(board, kShade);
  auto* ranking = board->AddComponent<InGameLeaderboard>();
  // Rows are 28 high at a step of 30: their centres are 86, 56, 26, -4 and -34. The separate
  // player row at -86 leaves a gap of 24 units below the fifth row, which sets it apart from the
  // top five. Another row would need a taller board.
  for (int i = 0; i < kRows; ++i)
    ranking->items.emplace_back(
        buildRankRow(board, ("Row" + std::to_string(i + 1)).c_str(), 86 - 30.0f * static_cast<float>(i)));
  ranking->playerItem = buildRankRow(board, "Player", -86);
  s->leaderboard = ranking;
}

// ---- the kill feed and the banners ---------------------------------------------------------------

KillActionItemUI* buildFeedLine(GameObject* parent, int i) {
  GameObject* row = node(("Line" + std::to_string(i)).c_str(), parent, {300, 30});
  picture(row, kShade);
  auto* item = row->AddComponent<KillActionItemUI>();
  item->nameField1 = outlined(line(row, "Killer", {124, 28}, {-84, 0}, 17, Color::white(), TextAnchor::MiddleRight), 1);
  item->weaponImage = picture(node("Weapon", row, {26, 26}, {0, 0}), Color::white());
  item->nameField2 = outlined(line(row, "Victim", {124, 28}, {84, 0}, 17, kSoftText, TextAnchor::MiddleLeft), 1);
  // Both names are shown literally, for the same reason as on the plates; the streak line below
  // has markup on, so its text may carry tags.
  item->nameField1->markup = item->nameField2->markup = false;
  // Lies across the names and the weapon over nearly the full row, so a feed line can show either
  // a kill or a streak message, not both.
  item->streakField = outlined(line(row, "Streak", {292, 28}, {0, 0}, 17, Color::white(), TextAnchor::MiddleCenter), 1);
  item->streakField->markup = true;
  // The appear clip: in from the left, shown for a few seconds, then faded out.
  auto* group = row->AddComponent<eng::CanvasGroup>();
  group->blocksRaycasts = false;
  // Not made with clips(), because a line starts its clip by itself. The clip also ends the line's
  // display: alpha holds at 1 until 3.8 s and reaches 0 at 4.5 s.
  auto* anim = row->AddComponent<eng::ClipAnimation>();
  eng::UiClip appear;
  appear.name = "Appear";
  appear.length = 4.5f;
  appear.Track(ClipProperty::Alpha, {{0, 0}, {0.15f, 1}, {3.8f, 1}, {4.5f, 0}})
      .Track(ClipProperty::Scale, {{0, 0.8f, 0.8f, 1}, {0.15f, 1, 1, 1}});
  anim->AddClip(std::move(appear));
  anim->defaultClip = "Appear";
  anim->playAutomatically = true;
  return item;
}

void buildFeed(UIGame* s, GameObject* go) {
  constexpr int kLines = 4;
  // Starts 100 units down, clear of the pause button, which ends at 88. The height allows 34 per
  // line (30 plus the spacing of 4); its literal 4 has to follow kLines.
  GameObject* feed = pinned("KillFeed", go, {300, 4 * 34}, {0, 1}, {10, -100});
  auto* list = feed->AddComponent<eng::VerticalLayoutGroup>();
  list->spacing = 4;
  // The layout only places the lines. With control and expansion off they keep their own 300 x 30
  // and stack from the top left.
  list->childControlWidth = list->childControlHeight = false;
  list->childForceExpandWidth = list->childForceExpandHeight = false;
  list->childAlignment = TextAnchor::UpperLeft;
  auto* actions = feed->AddComponent<KillsActionsUI>();
  for (int i = 0; i < kLines; ++i) actions->items.emplace_back(buildFeedLine(feed, i));
  s->killsActions = actions;
}

void buildStreakBanner(UIGame* s, GameObject* go) {
  // Just below the player, whose plate takes the space above it.
  GameObject* holder = node("StreakBanner", go, {520, 80}, {0, -75});
  // The component sits on the holder and gets the child as parentObject, so the banner can be
  // switched off without switching off the code that shows it again.
  auto* fx = holder->AddComponent<KillStrickEffects>();
  GameObject* banner = stretched("Banner", holder);
  auto* group = banner->AddComponent<eng::CanvasGroup>();
  group->blocksRaycasts = false;
  fx->textField = outlined(text(stretched("Text", banner), 46, kGold), 2.5f);
  fx->textField->wrap = false;
  eng::ClipAnimation* anim = clips(banner);
  eng::UiClip pop;
  pop.name = KillStrickEffects::kClip;
  pop.length = 1.8f;
  pop.Track(ClipProperty::Scale, {{0, 0.4f, 0.4f, 1}, {0.15f, 1.15f, 1.15f, 1}, {0.3f, 1, 1, 1}})
      .Track(ClipProperty::Alpha, {{0, 1}, {1.3f, 1}, {1.8f, 0}});
  anim->AddClip(std::move(pop));
  fx->anim = anim;
  fx->parentObject = banner;
  s->effects = fx;
}

void buildPerkBanner(UIGame* s, GameObject* go) {
  // Below the player (the middle of the screen) and the streak banner, above the controls.
  GameObject* banner = node("PerkBanner", go, {400, 90}, {0, -165});
  picture(banner, Color(0.08f, 0.1f, 0.18f, 0.8f));
  auto* group = banner->AddComponent<eng::CanvasGroup>();
  group->blocksRaycasts = false;
  s->perkBg = picture(node("Bg", banner, {78, 78}, {-152, 0}), Color::white());
  s->perkIcon = picture(node("Icon", banner, {58, 58}, {-152, 0}), Color::white());
  s->perkTitle = outlined(line(banner, "Title", {290, 28}, {48, 24}, 23, kGold, TextAnchor::MiddleLeft));
  s->perkFeatureName = outlined(line(banner, "Feature", {290, 22}, {48, -1}, 17, kSoftText, TextAnchor::MiddleLeft));
  s->perkFeatureValueChange = outlined(line(banner, "Change", {290, 26}, {48, -25}, 21, kGain, TextAnchor::MiddleLeft));
  auto* anim = banner->AddComponent<eng::ClipAnimation>();
  eng::UiClip appear;
  appear.name = "Appear";
  appear.length = 0.2f;
  appear.Track(ClipProperty::Alpha, {{0, 0}, {0.2f, 1}}).Track(ClipProperty::Scale, {{0, 0.8f, 0.8f, 1}, {0.2f, 1, 1, 1}});
  anim->AddClip(std::move(appear));
  anim->defaultClip = "Appear";
  // UIGame receives the banner object and not its animation, so the banner is shown and hidden as
  // a whole.
  s->perkAnimation = banner;
}

// The battle-royale countdown: "waiting" until the count starts, then 3, 2, 1, go.
void buildCountdown(UIGame* s, GameObject* go) {
  GameObject* holder = node("CountDown", go, {480, 130}, {0, 260});
  GameObject* wait = stretched("Wait", holder);
  hudLabel(wait, "hud_waiting", "Waiting for players...", 30, Color::white());
  const char* const digits[] = {"3", "2", "1"};
  // The waiting text, the digits and the final word all fill the same holder; only the Active
  // tracks of the two clips decide which one is visible.
  GameObject* counts[4];
  for (int i = 0; i < 3; ++i) {
    counts[i] = stretched(digits[i], holder);
    outlined(text(counts[i], 96, kGold), 3)->SetText(digits[i]);
  }
  counts[3] = stretched("Go", holder);
  hudLabel(counts[3], "hud_fight", "Fight!", 72, kGold);
  eng::ClipAnimation* anim = clips(holder);
  eng::UiClip waiting;
  waiting.name = UIGame::kCountDownWaitClip;
  waiting.length = 1.4f;
  // The loop has no visible seam, as alpha begins and ends at 1 and dips to 0.45 halfway.
  waiting.wrap = eng::UiClip::Wrap::Loop;
  waiting.Track(ClipProperty::Active, {{0, 1}}, "Wait").Track(ClipProperty::Alpha, {{0, 1}, {0.7f, 0.45f}, {1.4f, 1}}, "Wait");
  // The digits are built active, so this clip has to switch each of them off; without these tracks
  // they would all lie over the waiting text. The count clip switches "Wait" off in turn.
  for (int i = 0; i < 4; ++i) waiting.Track(ClipProperty::Active, {{0, 0}}, counts[i]->name());
  anim->AddClip(std::move(waiting));
  eng::UiClip count;
  count.name = UIGame::kCountDownClip;
  count.length = 3.2f;
  count.Track(ClipProperty::Active, {{0, 0}}, "Wait");
  for (int i = 0; i < 4; ++i) {
    // Each entry gets 0.8 s: "3" from 0, "2" from 0.8, "1" from 1.6 and "Go" from 2.4. The last
    // one ends on the clip's length itself, not on a sum that float rounding could put slightly
    // beside it. Each shrinks from 1.6 to 1 in its first 0.2 s.
    const float from = 0.8f * static_cast<float>(i);
    count.Track(ClipProperty::Active, onBetween(from, i < 3 ? from + 0.8f : 3.2f), counts[i]->name())
        .Track(ClipProperty::Scale, {{from, 1.6f, 1.6f, 1}, {from + 0.2f, 1, 1, 1}}, counts[i]->name());
  }
  anim->AddClip(std::move(count));
  s->battleRoyaleCoundown = anim;
  // The animation sits on this inactive holder, so the holder has to be activated before either
  // clip can run.
  holder->SetActive(false);
}

}  // namespace

void BuildHud(GameObject* canvas) {
  auto* s = screen<UIGame>(canvas, "UIGame", {UIBase::AnimationType::CanvasEnable, true, false});
  GameObject* go = s->gameObject();
  // Lowest first: plates and numbers lie under everything else of the HUD.
  GameObject* plates = stretched("Plates", go);
  // The first plate doubles as the template. Plates made later through makePlate belong under the
  // same layer, or they would be drawn over the controls and banners.
  s->playerDataTemplate = buildPlate(plates);
  s->makePlate = buildPlate;
  buildStandTimers(s, go);
  buildDamageNumbers(s, go);
  buildKillVignette(s, go);
  buildControls(s, go);
  buildTop(s, go);
  buildRanking(s, go);
  buildFeed(s, go);
  buildCountdown(s, go);
  buildPerkBanner(s, go);
  buildStreakBanner(s, go);
}

void BuildInputTutorial(GameObject* canvas) {
  auto* s = screen<UIInputTutorial>(canvas, "UIInputTutorial");
  GameObject* go = s->gameObject();
  // The overlay lies over the controls it explains, so touches must pass through it for the player
  // to follow the hints. This relies on screen() having added the CanvasGroup.
  go->GetComponent<eng::CanvasGroup>()->blocksRaycasts = false;
  struct Step {
    const char* name;
    Vector2 anchor;
    Vector2 bubble;  // the hint's place, from the anchor
    Vector2 hand;    // the pointing hand's place, from the anchor (none when zero)
    const char* key;
    const char* fallback;
    eng::Ref<eng::CanvasGroup>* group;
  };
  // The hand places follow buildControls: the stick's base spans 45 to 225 across and 85 to 265
  // up, so the hand at {135, 130} lies on it and the hint, from 284 up, stays above it. Move these
  // values along with the controls.
  const Step steps[] = {
      {"StepMove", {0, 0}, {165, 330}, {135, 130}, "tutorial_move", "Hold and drag the stick to move", &s->step1},
      {"StepFire", {1, 0}, {-165, 330}, {-110, 130}, "tutorial_fire", "Tap the axe button to throw", &s->step2},
      {"StepKill", {0.5f, 1}, {0, -250}, {}, "tutorial_kill", "Defeat the enemy!", &s->step3},
  };
  for (const Step& st : steps) {
    GameObject* step = stretched(st.name, go);
    auto* group = step->AddComponent<eng::CanvasGroup>();
    // All steps start invisible but active; a step is shown by raising the alpha of its group.
    group->alpha = 0;
    group->blocksRaycasts = false;
    *st.group = group;
    GameObject* bubble = pinned("Hint", step, {300, 92}, st.anchor, {0, 0});
    auto* bubbleRt = eng::RectTransform::Of(bubble);
    // The offsets in the table run to the middle of the bubble, so the corner pivot from pinned()
    // is replaced before the position is set. With -165 from the right edge, the 300 wide bubble
    // keeps a margin of 15.
    bubbleRt->SetPivot({0.5f, 0.5f});
    bubbleRt->SetAnchoredPosition(st.bubble);
    picture(bubble, Color(0.08f, 0.1f, 0.18f, 0.85f));
    eng::Text* hint = label(stretched("Text", bubble), st.key, st.fallback, 24, Color::white());
    hint->wrap = true;
    // A zero offset means no hand, as in the kill step, which has no control to point at.
    if (st.hand != Vector2{}) {
      GameObject* hand = pinned("Hand", step, {86, 86}, st.anchor, {0, 0});
      auto* handRt = eng::RectTransform::Of(hand);
      handRt->SetPivot({0.5f, 0.5f});
      handRt->SetAnchoredPosition(st.hand);
      picture(hand, Color::white(), "tutorial_hand");
      auto* anim = hand->AddComponent<eng::ClipAnimation>();
      eng::UiClip tap;
      tap.name = "Tap";
      tap.length = 1;
      tap.wrap = eng::UiClip::Wrap::Loop;
      tap.Track(ClipProperty::Scale, {{0, 1, 1, 1}, {0.5f, 0.82f, 0.82f, 1}, {1, 1, 1, 1}});
      anim->AddClip(std::move(tap));
      anim->defaultClip = "Tap";
    }
  }
}

void BuildGameMenu(GameObject* canvas) {
  auto* s = popup<UIGameMenu>(canvas, "UIGameMenu");
  GameObject* go = s->gameObject();
  go->AddComponent<PopupSound>();
  // Added before the panel, so the panel and its buttons lie above it and get their taps first;
  // taps beside the panel reach btnBackground.
  GameObject* bg = backdrop(go);
  s->btnBackground = clickable(bg);
  // Without this the whole backdrop would change its tint on every press.
  s->btnBackground->transition = eng::Selectable::Transition::None;
  GameObject* p = panel(go, {420, 440});
  title(p, 165, "pause_title", "Pause");
  // Buttons 86 high at a step of 105 leave gaps of 19. The lowest ends at -193, inside the panel's
  // lower edge at -220, so a fourth button needs a taller panel.
  s->btnContinue = button("BtnContinue", p, {320, 86}, {0, 60}, kYes, "pause_continue", "Continue");
  s->btnSettings = button("BtnSettings", p, {320, 86}, {0, -45}, kNeutral, "settings_title", "Settings");
  s->btnQuit = button("BtnQuit", p, {320, 86}, {0, -150}, kNo, "pause_leave", "Leave the match");
}

}  // namespace Kelvane
