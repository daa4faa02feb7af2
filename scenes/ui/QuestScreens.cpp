/*
 * Builds the daily quests screen and the daily bonus popup and fills the fields of UIQuests and
 * UIDailyBonus with their widgets. The quest list gets one row as a template plus the function
 * that builds such rows, so UIQuests can add more of them. The star bar's chests are placed by
 * their star counts, and the bonus popup's day cells are handed over as parallel lists with one
 * entry per day. States that exclude each other, such as go, collect and done, are built on one
 * spot, and none is switched off here.
 */
#include "scenes/ui/QuestScreens.h"

#include <string>

#include "platform/ui/Animation.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "scenes/ui/UiKit.h"
#include "ui/PopupSound.h"
#include "ui/UIDailyBonus.h"
#include "ui/UIQuests.h"

namespace Kelvane {


namespace {
using namespace uikit;
using namespace screenparts;

constexpr Color kBarBg{0, 0, 0, 0.45f};
constexpr Color kCell{0.19f, 0.24f, 0.37f, 1};
constexpr Color kTaken{0, 0, 0, 0.45f};

// Days of the cycle the popup has room for (the rewards list decides how many show).
constexpr int kDayCells = 7;
constexpr float kRowHeight = 64;

// ---- quests ---------------------------------------------------------------------------------

// One quest row: the icon, the quest's text (up to two lines), its star value and reward one
// above the other, and on the right its progress over the go button, the collect button or
// the check mark.
DailyQuestItem* buildQuestRow(GameObject* parent) {
  // Columns from left to right, in a row that spans -260..260: icon -256..-208, text -205..85,
  // star and coin 89..107, their numbers 108..146, progress and buttons 148..258. A wider column
  // has to take its room from a neighbour.
  GameObject* row = node("Quest", parent, {520, kRowHeight});
  auto* item = row->AddComponent<DailyQuestItem>();
  // Built first, so that the rest of the row is drawn over it.
  item->bgImage = image(stretched("Bg", row), kRowAlt);
  item->bgImage->raycastTarget = false;
  item->iconImage = image(node("Icon", row, {48, 48}, {-232, 0}), Color::white());
  item->iconImage->preserveAspect = true;
  item->iconImage->raycastTarget = false;
  eng::Text* body = text(node("Body", row, {290, 60}, {-60, 0}), 18, Color::white(), eng::TextAnchor::MiddleLeft);
  body->wrap = true;
  item->questBodyField = body;
  image(node("StarIcon", row, {18, 18}, {98, 13}), Color::white(), "star_on")->raycastTarget = false;
  item->startField = line(row, "Stars", {38, 22}, {127, 13}, 16, kTitle);
  image(node("CoinIcon", row, {18, 18}, {98, -13}), Color::white(), "coin_small")->raycastTarget = false;
  item->secondRewardField = line(row, "Reward", {38, 22}, {127, -13}, 16, kTitle);
  item->progressField = line(row, "Progress", {104, 20}, {206, 19}, 16, kSoftText, eng::TextAnchor::MiddleCenter);
  // The go button, the collect button and the check mark share one centre, and the row's state
  // decides which is seen. The buttons' top edge is at -10 + 19 = 9, just where the progress text
  // above them ends.
  item->goBtn = button("BtnGo", row, {110, 38}, {203, -10}, kNeutral, "quest_go", "Go");
  item->collectBtn = button("BtnCollect", row, {110, 38}, {203, -10}, kYes, "quest_collect", "Collect");
  // get() turns the item's handles into plain pointers, which lets both buttons go into one list.
  for (eng::Button* b : {item->goBtn.get(), item->collectBtn.get()}) labelOf(b)->fontSize = 18;
  item->checkmarkImage = image(node("Done", row, {36, 36}, {203, -10}), Color::white(), "btn_ok");
  item->checkmarkImage->raycastTarget = false;
  return item;
}

// A chest of the star bar: its glow, its picture (which wobbles while it can be taken), its
// check mark once taken, and the stars it needs.
void buildChest(UIQuests::ProgressCaseItem& c, GameObject* parent, int i, float x) {
  // Glow, picture and check mark are built from back to front. Glow and mark take no raycasts, so
  // a tap on the mark's corner still reaches the picture, which is the button.
  GameObject* chest = node(("Chest" + std::to_string(i)).c_str(), parent, {72, 72}, {x, 0});
  GameObject* light = node("CaseLight", chest, {96, 96});
  image(light, Color(1, 0.85f, 0.3f, 0.35f))->raycastTarget = false;
  c.caseLight1 = light;
  GameObject* pic = node("CaseImage", chest, {64, 64});
  c.caseImage = image(pic, Color::white(), "chest_closed");
  c.caseImage->preserveAspect = true;
  c.btn = clickable(pic);
  GameObject* mark = node("CheckMark", chest, {30, 30}, {24, 22});
  image(mark, Color::white(), "btn_ok")->raycastTarget = false;
  c.checkMark = mark;
  line(chest, "Stars", {72, 20}, {0, -44}, 16, kTitle, eng::TextAnchor::MiddleCenter)
      ->SetText(std::to_string(UIQuests::kChestStars[static_cast<size_t>(i)]));
  // The animation sits on the chest but its track names the child "CaseImage", so the star count
  // and the check mark keep still while the picture wobbles. Renaming that node means renaming the
  // track too. At the peak the picture is 64 * 1.12, about 72, the size of the chest's box.
  auto* anim = chest->AddComponent<eng::ClipAnimation>();
  anim->playAutomatically = false;
  eng::UiClip idle;
  idle.name = UIQuests::kChestClip;
  idle.length = 0.8f;
  idle.wrap = eng::UiClip::Wrap::Loop;
  idle.Track(eng::ClipProperty::Scale, {{0, 1, 1, 1}, {0.4f, 1.12f, 1.12f, 1}, {0.8f, 1, 1, 1}}, "CaseImage");
  anim->AddClip(std::move(idle));
  c.caseAnimation = anim;
}

}  // namespace

void BuildQuestsScreen(GameObject* canvas) {
  auto* s = screen<UIQuests>(canvas, "UIQuests");
  GameObject* go = s->gameObject();
  image(stretched("Background", go), kScreenBg);

  GameObject* header = node("Header", go, {540, 250}, {0, 315});
  // The title keeps clear of the back button in the top-left corner and of the money bar.
  label(node("Title", header, {390, 60}, {68, 65}), "quests_title", "Daily quests", 32, kTitle);
  GameObject* timer = node("Timer", header, {440, 40}, {0, 22});
  eng::Text* refresh = label(node("Label", timer, {280, 40}, {-80, 0}), "quests_refresh_in", "New quests in", 22, kSoftText);
  refresh->alignment = eng::TextAnchor::MiddleRight;
  s->timerField = line(timer, "Time", {140, 40}, {140, 0}, 24, Color::white());

  GameObject* bar = node("StarsBar", header, {440, 30}, {10, -22});
  image(bar, kBarBg)->raycastTarget = false;
  GameObject* fill = stretched("Fill", bar);
  // The bar is a filled image: progress is shown through its fill amount, and the rectangle keeps
  // the full size of the bar.
  s->starsProgressImage = image(fill, kYes);
  s->starsProgressImage->type = eng::ImageType::Filled;
  s->starsProgressImage->fillMethod = eng::FillMethod::Horizontal;
  s->starsProgressImage->fillOrigin = 0;
  s->starsProgressImage->raycastTarget = false;
  image(node("StarIcon", bar, {40, 40}, {-240, 0}), Color::white(), "star_on")->raycastTarget = false;
  s->starsField = text(stretched("Stars", bar), 20, Color::white());
  // The chests stand below the bar where their star counts fall on a bar of 200 stars.
  GameObject* chests = node("Chests", header, {440, 72}, {10, -82});
  for (int i = 0; i < 3; ++i) {
    // Maps a star count to the bar, which runs from -220 to 220: with a goal of 200, a chest for
    // 100 stars stands at 0 and one for 200 at 220. This holds because the chests' node has the
    // same width and x as the bar; a new bar width must be entered here as well.
    const float x = -220 + 440.0f * static_cast<float>(UIQuests::kChestStars[static_cast<size_t>(i)]) /
                               static_cast<float>(UIQuests::kStarsGoal);
    // The last chest moves left by 36, half its width, so that at the full goal it ends flush with
    // the bar (184 + 36 = 220) instead of sticking out.
    buildChest(s->progressCases[static_cast<size_t>(i)], chests, i, i == 2 ? x - 36 : x);
  }

  // Room for ten rows: 10 * 64 plus 9 gaps of 2 is 658 of 660. Rows are stacked from the top, so a
  // shorter list leaves its free space at the bottom.
  GameObject* list = node("List", go, {520, 10 * (kRowHeight + 2)}, {0, -160});
  auto* layout = list->AddComponent<eng::VerticalLayoutGroup>();
  layout->spacing = 2;
  layout->childControlWidth = layout->childControlHeight = false;
  layout->childForceExpandWidth = layout->childForceExpandHeight = false;
  layout->childAlignment = eng::TextAnchor::UpperCenter;
  // The template is an ordinary child of the list, made by the same function as later rows, so a
  // change in buildQuestRow reaches both.
  s->questItemTemplate = buildQuestRow(list);
  s->questItemTemplate->gameObject()->SetName("QuestTemplate");
  s->makeItem = buildQuestRow;
}

// ---- daily bonus ----------------------------------------------------------------------------

void BuildDailyBonusPopup(GameObject* canvas) {
  auto* s = popup<UIDailyBonus>(canvas, "UIDailyBonus");
  GameObject* go = s->gameObject();
  go->AddComponent<PopupSound>();
  backdrop(go);
  GameObject* p = panel(go, {500, 640});
  label(node("Title", p, {440, 66}, {0, 280}), "daily_bonus_title", "Daily bonus", 36, kTitle);
  for (int k = 0; k < kDayCells; ++k) {
    const bool top = k < 4;
    // Four days on top at -177, -59, 59 and 177, three below at -118, 0 and 118; cells are 110
    // wide with gaps of 8. An eighth day would be centred at 236 and run past the panel's edge at
    // 250.
    const float x = top ? -177 + 118.0f * static_cast<float>(k) : -118 + 118.0f * static_cast<float>(k - 4);
    GameObject* cell = node(("Day" + std::to_string(k)).c_str(), p, {110, 190}, {x, top ? 140.0f : -60.0f});
    // Larger than the cell by 4 on each side and built before the body, which covers its middle,
    // so only a frame is left to see around the current day.
    GameObject* current = node("Current", cell, {118, 198});
    image(current, kTitle)->raycastTarget = false;
    image(stretched("Body", cell), kCell)->raycastTarget = false;
    eng::Text* day = line(cell, "DayLabel", {104, 34}, {0, 75}, 20, kSoftText, eng::TextAnchor::MiddleCenter);
    eng::Image* icon = image(node("Icon", cell, {64, 64}, {0, 22}), Color::white());
    icon->preserveAspect = true;
    icon->raycastTarget = false;
    eng::Text* amount = line(cell, "Amount", {104, 26}, {0, -26}, 22, Color::white(), eng::TextAnchor::MiddleCenter);
    // Built after the icon and the amount, so it darkens them, but before the buttons, which stay
    // bright above it. The check mark is its child and shows and hides with it.
    GameObject* taken = stretched("Taken", cell);
    image(taken, kTaken)->raycastTarget = false;
    image(node("Check", taken, {56, 56}, {0, 22}), Color::white(), "btn_ok")->raycastTarget = false;
    // Both buttons fill the same place at the foot of the cell, so at most one should be active
    // per day.
    eng::Button* claim = button("BtnCollect", cell, {100, 44}, {0, -68}, kYes, "daily_bonus_claim", "Claim");
    eng::Button* again = button("BtnAgain", cell, {100, 44}, {0, -68}, kNeutral, "daily_bonus_again", "Again");
    for (eng::Button* b : {claim, again}) labelOf(b)->fontSize = 19;
    // The ad picture sits on the corner so that the label keeps the whole width.
    image(node("AdIcon", again->gameObject(), {24, 24}, {44, 20}), Color::white(), "ad_video")->raycastTarget = false;
    // The eight lists run in parallel: entry k of each belongs to day k. A cell has to be added to
    // all of them, or the later days would get the wrong widgets.
    s->dayObjects.emplace_back(cell);
    s->dayLabels.emplace_back(day);
    s->dayIcons.emplace_back(icon);
    s->dayAmounts.emplace_back(amount);
    s->currentObjects.emplace_back(current);
    s->takenObjects.emplace_back(taken);
    s->collectBtns.emplace_back(claim);
    s->collectNextDayBtns.emplace_back(again);
  }
  // Fits between the lower row of days, which ends at -155, and the close button, which starts at
  // -247. The field takes the whole object, so the message can be switched on and off as one.
  GameObject* err = node("Error", p, {460, 80}, {0, -195});
  label(err, "daily_bonus_error", "Could not check today's date. Check the connection and try again.", 20, kError)
      ->wrap = true;
  s->errorTxt = err;
  eng::Button* close = button("BtnClose", p, {200, 66}, {0, -280}, kNeutral, "close", "Close");
  s->closeBtn = close;
}

}  // namespace Kelvane
