/*
 * Builds the leaderboards screen, the settings popup and the rate-us popup, and wires their
 * widgets into the controller components. Nothing is loaded or saved here: the builders fix
 * layout, colours and starting state, and the controllers react to taps and fill in data. Widgets
 * that exclude each other, such as loading and error notes, may share a place. The leaderboard
 * also receives the row builder itself, so its rows can be made later.
 */
#include "scenes/ui/SettingsScreens.h"

#include <string>

#include "core/AudioManager.h"
#include "core/LocalSettings.h"
#include "core/Localization.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "scenes/ui/QuestScreens.h"
#include "scenes/ui/UiKit.h"
#include "ui/PopupSound.h"
#include "ui/UILeaderboards.h"
#include "ui/UIRateUs.h"
#include "ui/UISettings.h"
#include "ui/UISettingsLanguageButton.h"

namespace Kelvane {
namespace {
using namespace uikit;
using namespace screenparts;

// Mostly transparent, so the row's texts and the screen behind stay readable through the
// highlight.
constexpr Color kRowMine{1, 0.85f, 0.3f, 0.28f};
constexpr Color kOnline{0.3f, 0.9f, 0.4f, 1};
constexpr Color kTrack{0.06f, 0.08f, 0.13f, 1};
// Used for both the row and the height of the board, which have to change together.
constexpr float kBoardRowHeight = 33;

// A tab: the chosen one (not interactable while chosen) in full colour, the others dimmed.
eng::Button* tab(const char* name, GameObject* parent, Vector2 size, Vector2 pos, const char* key, const char* fallback) {
  eng::Button* b = button(name, parent, size, pos, kNeutral, key, fallback);
  b->colors.normalColor = Color(0.55f, 0.55f, 0.6f, 1);
  b->colors.disabledColor = Color(1, 1, 1, 1);
  b->colors.highlightedColor = Color(0.7f, 0.7f, 0.75f, 1);
  eng::Text* l = labelOf(b);
  // The small font and wrapping let a longer translation break into two lines inside a tab only
  // 124 wide.
  l->fontSize = 19;
  l->wrap = true;
  return b;
}

// ---- leaderboards ---------------------------------------------------------------------------

// One row: place, flag, name (clipped to its column), online mark, weapon, value.
LeaderboardItem* buildBoardRow(GameObject* parent) {
  // The columns fill -258 to 258 of the 520-wide row: place up to -206, flag -201 to -171, name
  // -166 to 114, online mark 118 to 130, weapon 138 to 166, value from 170. Widening one means
  // shifting its neighbours.
  GameObject* row = node("Row", parent, {520, kBoardRowHeight});
  auto* item = row->AddComponent<LeaderboardItem>();
  // Both backgrounds cover the whole row and are created before the texts, the highlight after the
  // plain one, so the order of creation is also the order of drawing. Both are left active here.
  item->bgImage = image(stretched("Bg", row), kRowAlt);
  item->bgMineImage = image(stretched("BgMine", row), kRowMine);
  item->bgImage->raycastTarget = item->bgMineImage->raycastTarget = false;
  item->placeField = line(row, "Place", {52, 30}, {-232, 0}, 18, kTitle);
  item->countyImage = image(node("Flag", row, {30, 22}, {-186, 0}), Color::white());
  item->countyImage->raycastTarget = false;
  GameObject* nameBox = node("Name", row, {280, 30}, {-26, 0});
  // The mask cuts a long name at the edge of its box, so it cannot run into the online mark. The
  // transparent image on the same object gives the mask its shape.
  nameBox->AddComponent<eng::Mask>()->showMaskGraphic = false;
  image(nameBox, Color(1, 1, 1, 0))->raycastTarget = false;
  item->nameField = text(stretched("Text", nameBox), 18, Color::white(), eng::TextAnchor::MiddleLeft);
  item->nameField->wrap = false;
  // Names are shown exactly as written: characters that look like formatting tags are not
  // interpreted.
  item->nameField->markup = false;
  item->onlineImage = image(node("Online", row, {12, 12}, {124, 0}), kOnline);
  item->onlineImage->raycastTarget = false;
  item->weaponImage = image(node("Weapon", row, {28, 28}, {152, 0}), Color::white());
  item->weaponImage->preserveAspect = true;
  item->weaponImage->raycastTarget = false;
  item->rankField = line(row, "Value", {88, 30}, {214, 0}, 18, Color::white(), eng::TextAnchor::MiddleRight);
  return item;
}

}  // namespace

// Creates two rows of tabs, the board with a single template row, and the loading and error
// widgets over the board.
void BuildLeaderboardsScreen(GameObject* canvas) {
  auto* s = screen<UILeaderboards>(canvas, "UILeaderboards");
  GameObject* go = s->gameObject();
  image(stretched("Background", go), kScreenBg);
  // The title keeps clear of the back button in the top-left corner.
  label(node("Title", go, {390, 64}, {68, 424}), "leaderboards_title", "Leaderboards", 34, kTitle);

  // Four tabs of 124 at a distance of 130 leave gaps of 6 and cover -257 to 257 of the 520.
  GameObject* types = node("Types", go, {520, 56}, {0, 350});
  s->killsBtn = tab("BtnKills", types, {124, 56}, {-195, 0}, "leaderboard_kills", "Kills");
  s->maxKillsBtn = tab("BtnMaxKills", types, {124, 56}, {-65, 0}, "leaderboard_max_kills", "Best streak");
  s->scoreBtn = tab("BtnScore", types, {124, 56}, {65, 0}, "leaderboard_score", "Best score");
  s->playerLevelBtn = tab("BtnLevel", types, {124, 56}, {195, 0}, "leaderboard_level", "Level");
  // Three tabs of 164 at a distance of 172 leave gaps of 8.
  GameObject* times = node("Periods", go, {520, 46}, {0, 290});
  s->dailyBtn = tab("BtnDaily", times, {164, 46}, {-172, 0}, "leaderboard_daily", "Today");
  s->weeklyBtn = tab("BtnWeekly", times, {164, 46}, {0, 0}, "leaderboard_weekly", "This week");
  s->totalBtn = tab("BtnTotal", times, {164, 46}, {172, 0}, "leaderboard_total", "All time");

  // The height follows from the row count: each row takes 33 plus 1 of spacing, so ten rows would
  // need 340.
  GameObject* board = node("Board", go, {520, UILeaderboards::kRows * (kBoardRowHeight + 1)}, {0, -112});
  auto* layout = board->AddComponent<eng::VerticalLayoutGroup>();
  layout->spacing = 1;
  // The layout only positions the rows; their size stays as buildBoardRow set it.
  layout->childControlWidth = layout->childControlHeight = false;
  layout->childForceExpandWidth = layout->childForceExpandHeight = false;
  layout->childAlignment = eng::TextAnchor::UpperCenter;
  s->container = board;
  // The template is a real child of the board, so it takes up a place in the layout for as long as
  // it is active.
  s->itemTemplate = buildBoardRow(board);
  s->itemTemplate->gameObject()->SetName("RowTemplate");
  // The same function that made the template is handed over, so later rows have an identical
  // structure and filled fields.
  s->makeItem = buildBoardRow;

  // The spinner and the error text are both centred at y 40, and the retry button starts just
  // below the loading text's middle. These are alternatives and all are left active here.
  GameObject* spinner = node("LoadingImage", go, {72, 72}, {0, 40});
  image(spinner, Color::white(), "loading")->raycastTarget = false;
  s->loadingImage = spinner;
  GameObject* loading = node("LoadingText", go, {400, 40}, {0, -20});
  label(loading, "loading", "Loading...", 26, kSoftText);
  s->loadingText = loading;
  GameObject* err = node("LoadingError", go, {440, 80}, {0, 40});
  label(err, "leaderboard_error", "The leaderboard could not be loaded.", 24, kError)->wrap = true;
  s->loadingError = err;
  s->retryLoading = button("BtnRetry", go, {220, 70}, {0, -60}, kNeutral, "leaderboard_retry", "Try again");
}

// ---- settings -------------------------------------------------------------------------------

namespace {

// Plain pointers used to carry one row's widgets back to the builder; the objects belong to the
// widget tree.
struct Switch {
  eng::Toggle* toggle;
  eng::Text* offField;
  eng::Text* onField;
  GameObject* onMark;
};

// A setting row: its name on the left, then "off  [switch]  on".
Switch settingSwitch(GameObject* p, const char* name, float y, const char* key, const char* fallback,
                     const char* offKey, const char* offFallback, const char* onKey, const char* onFallback) {
  GameObject* row = node(name, p, {460, 56}, {0, y});
  eng::Text* caption = label(node("Caption", row, {200, 56}, {-130, 0}), key, fallback, 24, Color::white());
  caption->alignment = eng::TextAnchor::MiddleLeft;
  Switch out{};
  // A side without a key (a number) reads the same in every language.
  auto side = [row](const char* n, Vector2 pos, const char* key, const char* fallback, eng::TextAnchor align) {
    GameObject* go = node(n, row, {76, 40}, pos);
    eng::Text* t = key ? label(go, key, fallback, 22, kSoftText) : text(go, 22, kSoftText);
    if (!key) t->SetText(fallback);
    t->alignment = align;
    t->wrap = false;
    return t;
  };
  out.offField = side("Off", {46, 0}, offKey, offFallback, eng::TextAnchor::MiddleRight);
  out.onField = side("On", {214, 0}, onKey, onFallback, eng::TextAnchor::MiddleLeft);
  GameObject* sw = node("Switch", row, {76, 36}, {130, 0});
  image(sw, kTrack);
  out.toggle = sw->AddComponent<eng::Toggle>();
  sw->AddComponent<ClickSound>();
  // The grey knob on the left is never hidden. The "on" picture is created after it and covers the
  // whole track, with its own knob on the right, so showing or hiding that one object flips the
  // look of the switch.
  image(node("KnobOff", sw, {30, 30}, {-20, 0}), Color(0.55f, 0.6f, 0.7f, 1))->raycastTarget = false;
  GameObject* onMark = stretched("OnMark", sw);
  image(onMark, kYes)->raycastTarget = false;
  image(node("Knob", onMark, {30, 30}, {20, 0}), Color::white())->raycastTarget = false;
  // The toggle is not linked to the mark here; whoever receives this struct has to show or hide it
  // when the value changes.
  out.onMark = onMark;
  return out;
}

}  // namespace

// Stacks two switches, the sensitivity slider, the language grid and the lower buttons from top to
// bottom in a 500 by 800 panel at fixed heights, so a new row means moving those below it.
void BuildSettingsPopup(GameObject* canvas) {
  auto* s = popup<UISettings>(canvas, "UISettings");
  GameObject* go = s->gameObject();
  go->AddComponent<PopupSound>();
  backdrop(go);
  GameObject* p = panel(go, {500, 800});
  label(node("Title", p, {440, 66}, {0, 355}), "settings_title", "Settings", 36, kTitle);

  // Null keys mark the sides as plain numbers, so "30" and "60" get no localization component.
  Switch fps = settingSwitch(p, "Fps", 280, "settings_fps", "Frame rate", nullptr, "30", nullptr, "60");
  s->fpsToggle = fps.toggle;
  s->fpsOffField = fps.offField;
  s->fpsOnField = fps.onField;
  s->fpsOnToggle = fps.onMark;
  Switch sound = settingSwitch(p, "Sound", 215, "settings_sound", "Sound", "settings_off", "Off", "settings_on", "On");
  s->soundToggle = sound.toggle;
  s->soundOffField = sound.offField;
  s->soundOnField = sound.onField;
  s->soundOnToggle = sound.onMark;

  eng::Text* sensCaption = label(node("SensCaption", p, {460, 40}, {0, 150}), "settings_sensitivity", "Control sensitivity", 24, Color::white());
  sensCaption->alignment = eng::TextAnchor::MiddleLeft;
  GameObject* slider = node("Sensitivity", p, {420, 24}, {0, 110});
  image(slider, kTrack);
  // Fill and handle each get a stretched area as parent, so the slider can place them relative to
  // the full track.
  GameObject* fillArea = stretched("FillArea", slider);
  GameObject* fill = stretched("Fill", fillArea);
  image(fill, kNeutral)->raycastTarget = false;
  GameObject* handleArea = stretched("HandleArea", slider);
  GameObject* handle = eng::CreateUiObject("Handle", handleArea);
  eng::RectTransform::Of(handle)->SetSizeDelta({30, 12});
  image(handle, Color::white())->raycastTarget = false;
  auto* sens = slider->AddComponent<eng::Slider>();
  // The limits come from LocalSettings, so the slider cannot offer a value outside the range
  // defined there. They are set before the value so that it is applied to the final range.
  sens->minValue = LocalSettings::kMinSens;
  sens->maxValue = LocalSettings::kMaxSens;
  sens->fillRect = eng::RectTransform::Of(fill);
  sens->handleRect = eng::RectTransform::Of(handle);
  // A starting position only. It raises no change event, so building the popup cannot be mistaken
  // for the player moving the slider.
  sens->SetValueWithoutNotify(0.5f);
  s->sensSlider = sens;

  eng::Text* langCaption = label(node("LanguageCaption", p, {460, 40}, {0, 55}), "settings_language", "Language", 24, Color::white());
  langCaption->alignment = eng::TextAnchor::MiddleLeft;
  GameObject* langs = node("Languages", p, {460, 200}, {0, -73});
  const auto& list = Localization::languages();
  // Fills a grid of three columns row by row; the division of `i` by 3 is done on integers before
  // the cast. Index 4 gives x 0 and y 26, the middle of the second row. Buttons of 142 by 44 at
  // distances of 150 and 52 leave gaps of 8. Four rows, or twelve languages, fill the 200-high box
  // exactly; more would run into the privacy button.
  for (size_t i = 0; i < list.size(); ++i) {
    const float x = -150 + 150.0f * static_cast<float>(i % 3);
    const float y = 78 - 52.0f * static_cast<float>(i / 3);
    // The locale in the name gives each button its own object path, independent of its place in
    // the list.
    const std::string name = "Lang_" + Localization::GetLocale(list[i]);
    GameObject* b = node(name.c_str(), langs, {142, 44}, {x, y});
    image(b, kNeutral);
    auto* btn = clickable(b);
    // The current language's button is not interactable: shown bright, the others dimmed.
    btn->colors.normalColor = Color(0.55f, 0.55f, 0.6f, 1);
    btn->colors.disabledColor = Color(1, 1, 1, 1);
    eng::Text* t = text(stretched("Label", b), 20, Color::white());
    t->wrap = false;
    // Set as plain text without a key, so the name does not change when another language is
    // chosen.
    t->SetText(LanguageButton::OwnName(list[i]));
    auto* lb = b->AddComponent<LanguageButton>();
    // The component needs both its language and its button to act on a tap and to show whether it
    // is the current one.
    lb->lang = list[i];
    lb->btn = btn;
  }

  s->privacyBtn = button("BtnPrivacy", p, {420, 50}, {0, -215}, kNeutral, "settings_privacy", "Privacy policy");
  s->restorePurchasesBtn = button("BtnRestore", p, {420, 50}, {0, -275}, kNeutral, "settings_restore", "Restore purchases");
  // Shares its place with the restore button, so at most one of the two should be visible; it
  // starts hidden below.
  s->resetButton = button("BtnReset", p, {420, 50}, {0, -275}, kNo, "settings_reset", "Reset progress");
  for (eng::Button* b : {s->privacyBtn.get(), s->restorePurchasesBtn.get(), s->resetButton.get()}) labelOf(b)->fontSize = 21;
  s->resetButton->gameObject()->SetActive(false);
  s->btnBack = button("BtnBack", p, {200, 64}, {0, -340}, kNeutral, "back", "Back");
}

// ---- rate us --------------------------------------------------------------------------------

void BuildRateUsPopup(GameObject* canvas) {
  auto* s = popup<UIRateUs>(canvas, "UIRateUs");
  GameObject* go = s->gameObject();
  go->AddComponent<PopupSound>();
  backdrop(go);
  GameObject* p = panel(go, {460, 420});
  label(node("Title", p, {420, 90}, {0, 145}), "rateus_title", "Do you like the game?", 32, kTitle)->wrap = true;
  label(node("Message", p, {420, 60}, {0, 70}), "rateus_message", "Tap a star to rate it", 22, kSoftText)->wrap = true;
  // The sprite names are set before the loop because it reads the "off" name for each star's first
  // picture.
  s->enabledStarSprite = "star_on";
  s->disabledStarSprite = "star_off";
  for (int i = 0; i < 5; ++i) {
    // The stars' centres lie at -152, -76, 0, 76 and 152; with a width of 64 that leaves gaps of
    // 12 and keeps the row centred.
    GameObject* star = node(("Star" + std::to_string(i)).c_str(), p, {64, 64}, {-152 + 76.0f * static_cast<float>(i), -10});
    // The image and the button of a star are added in the same pass, so one index refers to the
    // same star in both lists. The image is created first because it is also the surface that
    // takes the tap.
    s->stars.emplace_back(image(star, Color::white(), s->disabledStarSprite));
    s->starsBtn.emplace_back(clickable(star));
  }
  s->okBtn = button("BtnOk", p, {180, 70}, {-100, -140}, kYes, "ok", "OK");
  s->closeBtn = button("BtnClose", p, {180, 70}, {100, -140}, kNeutral, "close", "Close");
}

}  // namespace Kelvane
