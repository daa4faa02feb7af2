/*
 * Builds widget trees in code: currency and social buttons, the offer carousel, the level gifts,
 * the lucky wheel, several popups and a group of dormant screens. A builder creates nodes under
 * the given parent, puts graphics on them and stores the widgets its component has to drive in
 * that component's fields; what happens to them afterwards is the component's business. The
 * helpers in the first unnamed namespace set the shared look and decide which images take taps.
 * Sizes and offsets are fixed numbers relative to the parent, and many were chosen together, so
 * moving one widget can make it overlap a neighbour. Creation order matters too where siblings
 * overlap, since later ones are meant to lie on top.
 */
#include "scenes/ui/ExtrasScreens.h"

#include <string>
#include <type_traits>

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "scenes/ui/UiKit.h"
#include "ui/FreeCurrencyButtons.h"
#include "ui/LevelGiftsPanel.h"
#include "ui/OffersContainer.h"
#include "ui/PopupSound.h"
#include "ui/RotaryPanel.h"
#include "ui/SocialButtons.h"
#include "ui/UIArsenal.h"
#include "ui/UIConnectionScreens.h"
#include "ui/UIGDPR.h"
#include "ui/UIGameModes.h"
#include "ui/UIGameResults.h"
#include "ui/UIGameRewardsModes.h"
#include "ui/UIGeneralOffer.h"
#include "ui/UIMiner.h"
#include "ui/UIOffer.h"

namespace Kelvane {
namespace {
using namespace uikit;

// ---- sprite names -------------------------------------------------------------------------------
// Money and keys as the static data's icon set names them; the rest are this feature set's own.
constexpr const char* kGemIcon = "gem_big";
constexpr const char* kCoinIcon = "coin_big";
constexpr const char* kKey2Icon = "key_gold";
constexpr const char* kEnergyIcon = "energy_bolt";
constexpr const char* kAdIcon = "ad_video";
constexpr const char* kDoubleIcon = "wheel_double";
constexpr const char* kSocialIcon = "social_page";
constexpr const char* kShareIcon = "social_share";
constexpr const char* kNoAdsIcon = "no_ads";
constexpr const char* kWinterIcon = "winter_pack";
constexpr const char* kGiftIcon = "gift_box";
constexpr const char* kHandIcon = "hand_pointer";
constexpr const char* kExpIcon = "exp_star";
constexpr const char* kBossIcon = "boss_icon";
constexpr const char* kLockIcon = "lock";

// These add to the palette that comes from uikit (kTitle, kYes, kNeutral, kDim and others).
// Channels run from 0 to 1 with alpha last.
inline constexpr Color kDark{0.07f, 0.09f, 0.15f, 1};
inline constexpr Color kCard{0.2f, 0.25f, 0.38f, 1};
inline constexpr Color kAlert{0.9f, 0.2f, 0.2f, 1};
inline constexpr Color kSoftText{0.75f, 0.8f, 0.9f, 1};

// ---- small helpers ------------------------------------------------------------------------------

eng::Text* field(GameObject* parent, const char* name, Vector2 size, Vector2 pos, int fontSize, Color c) {
  // The text is created without content; the code that keeps the returned pointer fills it in. Use
  // caption for wording that comes from a localization key.
  return text(node(name, parent, size, pos), fontSize, c);
}

// Fixed wording: the key selects the localized string and the fallback supplies the English text.
// Callers that drop the result rely on the label needing no further updates from them.
eng::Text* caption(GameObject* parent, const char* name, Vector2 size, Vector2 pos, const char* key,
                   const char* fallback, int fontSize, Color c) {
  return label(node(name, parent, size, pos), key, fallback, fontSize, c);
}

// The white tint leaves the sprite's own colours unchanged, and preserveAspect fits the picture
// inside the size without stretching it. Taps are switched off because icons often lie on buttons,
// where they would otherwise catch the tap meant for the button.
eng::Image* icon(GameObject* parent, const char* name, Vector2 size, Vector2 pos, const std::string& sprite) {
  eng::Image* img = image(node(name, parent, size, pos), Color::white(), sprite);
  img->preserveAspect = true;
  img->raycastTarget = false;
  return img;
}

// A plain backing rectangle that takes no taps.
eng::Image* plate(GameObject* parent, const char* name, Vector2 size, Vector2 pos, Color c) {
  eng::Image* img = image(node(name, parent, size, pos), c);
  img->raycastTarget = false;
  return img;
}

// Finds the text through the child named "Label", the name glyphButton also uses. If that child or
// its Text is absent the call does nothing, so renaming the child would silently leave the size
// unchanged.
void setLabelSize(eng::Button* b, int fontSize) {
  if (eng::Transform* t = b->transform()->Find("Label"))
    if (auto* txt = t->gameObject()->GetComponent<eng::Text>()) txt->fontSize = fontSize;
}

// A button whose label is fixed text (arrows, the info mark), not a localized key.
eng::Button* glyphButton(const char* name, GameObject* parent, Vector2 size, Vector2 pos, Color c, const char* glyph,
                         int fontSize) {
  GameObject* go = node(name, parent, size, pos);
  // This image is the surface that receives the tap, so its raycastTarget is left alone, unlike in
  // icon and plate.
  image(go, c);
  auto* b = clickable(go);
  text(stretched("Label", go), fontSize, Color::white())->SetText(glyph);
  return b;
}

// A full-screen main screen with its dark background and a title.
GameObject* darkScreen(GameObject* go, const char* titleKey, const char* titleFallback) {
  // The background is created first so that the title and whatever the caller adds later lie over
  // it. The same object is handed back, which lets callers write the call inline and keep building
  // on the result.
  image(stretched("Background", go), kDark);
  caption(go, "Title", {500, 70}, {0, 400}, titleKey, titleFallback, 44, kTitle);
  return go;
}

// A popup's object with its sound and backdrop; the panel is returned.
GameObject* popupPanel(UIBase* s, Vector2 size) {
  // Takes the screen component and works on its GameObject. The backdrop is made before the panel
  // so that it lies behind it. Callers position their widgets relative to the returned panel, not
  // to the full-screen object.
  GameObject* go = s->gameObject();
  go->AddComponent<PopupSound>();
  backdrop(go);
  return panel(go, size);
}


// ---- the free-currency buttons ------------------------------------------------------------------

// The shared look: the money picture, the amount, "Free" with the ad mark while it may be
// taken, the countdown otherwise, and the attention dot.
template <typename T>
T* freeButton(const char* name, GameObject* parent, Vector2 pos, const char* sprite) {
  // T needs at least btn and valueField. Types derived from FreeMoneyButton must also have
  // freeField, timerField and attentionImage, which are assigned in the first branch below.
  GameObject* go = node(name, parent, {150, 190}, pos);
  image(go, kCard);
  auto* btn = clickable(go);
  icon(go, "Icon", {80, 80}, {0, 40}, sprite);
  eng::Text* value = field(go, "Value", {140, 36}, {0, -18}, 30, Color::white());
  // The word right of the ad mark, never under it: the word's box spans -45..73 of the button,
  // the mark (its child, hidden with it) -73..-49.
  GameObject* freeRow = node("Free", go, {118, 36}, {14, -62});
  eng::Text* free = label(freeRow, "free_currency", "Free", 20, kTitle);
  // Keeps the word on one line; a longer translation would otherwise break into a second line that
  // the 36-high row has no room for.
  free->wrap = false;
  icon(freeRow, "AdIcon", {24, 24}, {-75, 0}, kAdIcon);
  // Sits at the same height as the Free row, y -62, so the two are alternatives and whatever
  // drives the button has to show one at a time.
  eng::Text* timer = field(go, "Timer", {146, 32}, {0, -62}, 20, kSoftText);
  // The dot is centred at (62, 82) and 24 wide, so it reaches 74 and 94, just inside the button's
  // corner at (75, 95).
  eng::Image* attention = plate(go, "Attention", {24, 24}, {62, 82}, kAlert);
  T* b = go->AddComponent<T>();
  // The choice is made at compile time because the extra fields are members of the FreeMoneyButton
  // family. With an ordinary if, the assignments would have to compile for the other types as
  // well.
  if constexpr (std::is_base_of_v<FreeMoneyButton, T>) {
    b->btn = btn;
    b->valueField = value;
    b->freeField = free;
    b->timerField = timer;
    b->attentionImage = attention;
  } else {
    b->btn = btn;
    b->valueField = value;
    // No field receives the timer or the dot in this branch, so nothing could switch them later
    // through the component; they are turned off here and the Free row stays visible.
    timer->gameObject()->SetActive(false);
    attention->gameObject()->SetActive(false);
  }
  return b;
}

}  // namespace

FreeHardButton* BuildFreeHardButton(GameObject* parent, Vector2 pos) {
  return freeButton<FreeHardButton>("FreeHardButton", parent, pos, kGemIcon);
}

FreeSoftButton* BuildFreeSoftButton(GameObject* parent, Vector2 pos, int buttonType) {
  // Type 2 shows the gem, any other value the coin. The picture is settled here once: changing
  // ButtonType later does not by itself change the icon.
  auto* b = freeButton<FreeSoftButton>("FreeSoftButton", parent, pos, buttonType == 2 ? kGemIcon : kCoinIcon);
  b->ButtonType = buttonType;
  return b;
}

FreeEnergyButton* BuildFreeEnergyButton(GameObject* parent, Vector2 pos) {
  return freeButton<FreeEnergyButton>("FreeEnergyButton", parent, pos, kEnergyIcon);
}

// The icon covers y -16 to 44 and the label -53 to -23 inside a tile that runs from -55 to 55, so
// neither touches the other. The share button below repeats this layout.
InstagramButton* BuildInstagramButton(GameObject* parent, Vector2 pos) {
  GameObject* go = node("InstagramButton", parent, {110, 110}, pos);
  image(go, Color(0.72f, 0.3f, 0.62f, 1));
  auto* btn = clickable(go);
  icon(go, "Icon", {60, 60}, {0, 14}, kSocialIcon);
  caption(go, "Label", {106, 30}, {0, -38}, "social_follow", "Follow", 16, Color::white());
  auto* b = go->AddComponent<InstagramButton>();
  b->btn = btn;
  return b;
}

FacebookShareButton* BuildFacebookShareButton(GameObject* parent, Vector2 pos) {
  GameObject* go = node("FacebookShareButton", parent, {110, 110}, pos);
  image(go, Color(0.25f, 0.4f, 0.75f, 1));
  auto* btn = clickable(go);
  icon(go, "Icon", {60, 60}, {0, 14}, kShareIcon);
  caption(go, "Label", {106, 30}, {0, -38}, "social_share", "Share", 16, Color::white());
  auto* b = go->AddComponent<FacebookShareButton>();
  // This component keeps its button in shareBtn, not in btn as the other small buttons do.
  b->shareBtn = btn;
  return b;
}

// ---- the offer carousel -------------------------------------------------------------------------

namespace {

// Shared by the no-ads card, the winter card and the offer cards, which all sit at the centre of
// the carousel and so cover exactly the same area. Its half width of 200 also leaves room for the
// arrows at the sides.
constexpr Vector2 kOfferCard{400, 210};

// The three layers of one reward picture, handed back together so that the caller can store them
// in separate component fields. The quality image is on the slot node itself; the other two are
// its children.
struct RewardSlot {
  eng::Image* quality;
  eng::Image* back;
  eng::Image* content;
};

// The layers shrink with the slot: at size 100 the quality image is 100 wide, the back 90 and the
// content 80, so a rim of quality stays visible around the picture.
RewardSlot rewardSlot(GameObject* parent, const char* name, Vector2 pos, float size) {
  GameObject* slot = node(name, parent, {size, size}, pos);
  RewardSlot r{};
  r.quality = image(slot, Color::white());
  r.quality->raycastTarget = false;
  // Created before the content so that it lies behind it. The shift of 3 right and 3 down with
  // black at 30% makes it read as a shadow.
  r.back = icon(slot, "Back", {size * 0.9f, size * 0.9f}, {3, -3}, "");
  r.back->color = Color(0, 0, 0, 0.3f);
  r.content = icon(slot, "Content", {size * 0.8f, size * 0.8f}, {}, "");
  return r;
}

// One offer button's tree under `parent` (the carousel's entries and the template).
OfferButton* offerButtonTree(GameObject* parent, const char* name) {
  GameObject* go = node(name, parent, kOfferCard);
  image(go, kCard);
  auto* btn = clickable(go);
  eng::Text* title = field(go, "Title", {380, 48}, {0, 78}, 28, kTitle);
  RewardSlot r1 = rewardSlot(go, "Reward1", {-120, 5}, 100);
  RewardSlot r2 = rewardSlot(go, "Reward2", {0, 5}, 100);
  GameObject* r3 = node("Reward3", go, {110, 110}, {122, 5});
  // The third reward is a fixed gem picture with a number. Only the number goes to the component,
  // so this slot has no quality, back or content image to change.
  icon(r3, "Icon", {56, 56}, {0, 18}, kGemIcon);
  eng::Text* r3number = field(r3, "Number", {110, 36}, {0, -30}, 28, Color::white());
  // Tall enough for Thai, whose marks need the taller line of its face.
  eng::Text* timer = field(go, "Timer", {220, 36}, {-80, -82}, 22, kSoftText);
  // The prices take the right end of the bottom row, x 70 to 190, while the timer's box ends at x
  // 30; a wider timer must stay clear of them.
  eng::Text* oldPrice = field(go, "OldPrice", {120, 24}, {130, -64}, 18, kSoftText);
  eng::Text* price = field(go, "Price", {120, 34}, {130, -86}, 28, Color::white());
  auto* b = go->AddComponent<OfferButton>();
  b->btn = btn;
  b->titleField = title;
  b->reward1Image = r1.content;
  b->reward1BackImage = r1.back;
  b->reward1QualityImage = r1.quality;
  b->reward2Image = r2.content;
  b->reward2BackImage = r2.back;
  b->reward2QualityImage = r2.quality;
  b->reward3Field = r3number;
  b->timerField = timer;
  b->oldPriceField = oldPrice;
  b->priceField = price;
  return b;
}

}  // namespace

OfferButton* BuildOfferButton(GameObject* parent) { return offerButtonTree(parent, "Offer"); }

// The cards are stacked in one place and none is hidden here, so choosing the visible one is left
// to the container. Cards with fixed content are built inline; the others come from
// offerButtonTree.
OffersContainer* BuildOffersCarousel(GameObject* parent, Vector2 pos) {
  GameObject* go = node("OffersContainer", parent, {500, 230}, pos);
  auto* c = go->AddComponent<OffersContainer>();

  GameObject* noAds = node("NoAds", go, kOfferCard);
  image(noAds, kCard);
  caption(noAds, "Title", {380, 48}, {0, 78}, "offer_no_ads", "No ads", 28, kTitle);
  icon(noAds, "Icon", {100, 100}, {0, 5}, kNoAdsIcon);
  caption(noAds, "Text", {380, 40}, {0, -80}, "offer_no_ads_text", "Play without ads", 22, kSoftText);
  c->offerNoAds = noAds;

  GameObject* winter = node("Winter", go, kOfferCard);
  image(winter, kCard);
  c->winterOfferBtn = clickable(winter);
  caption(winter, "Title", {380, 48}, {0, 78}, "offer_title_1", "Winter pack", 28, kTitle);
  icon(winter, "Icon", {110, 110}, {0, 5}, kWinterIcon);
  caption(winter, "Text", {380, 40}, {0, -80}, "offer_limited", "Limited offer", 22, kSoftText);

  // The template hangs under the container next to the real cards, so it counts among the
  // container's children.
  c->btnTemplate = offerButtonTree(go, "OfferTemplate");
  // Lets the container create more offer cards at run time without knowing how one is put
  // together. The lambda captures nothing, so it stays valid after this function returns.
  c->makeOfferButton = [](GameObject* under) { return BuildOfferButton(under); };
  // With a width of 44 at x -226 the arrow covers -248 to -204, which clears the card's edge at
  // -200 and stays inside the 500-wide container. The next arrow mirrors it.
  c->prevOfferBtn = glyphButton("Prev", go, {44, 90}, {-226, 0}, kNeutral, "<", 34);
  c->nextOfferBtn = glyphButton("Next", go, {44, 90}, {226, 0}, kNeutral, ">", 34);
  return c;
}

// ---- the level-gift button and panel ------------------------------------------------------------

eng::Button* BuildFeatureButton(GameObject* parent, const char* name, Vector2 pos, Color background,
                                const std::string& sprite, const char* key, const char* fallback) {
  // The common square menu button. It returns the plain button, and a caller that needs behaviour
  // adds its own component to the button's object, as BuildLevelGiftButton does.
  GameObject* go = node(name, parent, {120, 120}, pos);
  image(go, background);
  auto* btn = clickable(go);
  icon(go, "Icon", {64, 64}, {0, 22}, sprite);
  eng::Text* t = caption(go, "Label", {116, 46}, {0, -34}, key, fallback, 17, Color::white());
  // Captions may run to two lines here; the tighter line spacing helps them fit into the 46-high
  // box under the icon.
  t->wrap = true;
  t->lineSpacing = 0.9f;
  return btn;
}

ButtonMiner* BuildLevelGiftButton(GameObject* parent, Vector2 pos) {
  eng::Button* btn =
      BuildFeatureButton(parent, "ButtonMiner", pos, Color(0.85f, 0.45f, 0.2f, 1), kGiftIcon, "gifts_button", "Gifts");
  GameObject* go = btn->gameObject();
  // Centred at (48, 48) and 30 wide, the mark reaches 63 and so sticks out 3 units past the
  // button's corner at 60. The exclamation mark is its child, so switching giftMark hides or shows
  // both.
  GameObject* mark = node("Mark", go, {30, 30}, {48, 48});
  image(mark, kAlert)->raycastTarget = false;
  text(stretched("Label", mark), 22, Color::white())->SetText("!");
  auto* b = go->AddComponent<ButtonMiner>();
  b->btn = btn;
  b->giftMark = mark;
  return b;
}

// Returns the component because the panel is left inactive: the caller needs the pointer to reach
// and open it.
LevelGiftsPanel* BuildLevelGifts(GameObject* canvas) {
  GameObject* go = stretched("LevelGifts", canvas);
  backdrop(go);
  GameObject* p = panel(go, {460, 560});
  title(p, 240, "gifts_title", "Level gifts");
  // Added before the widgets it refers to, because the lambda below writes straight into its
  // fields through references.
  auto* g = go->AddComponent<LevelGiftsPanel>();
  g->levelText = field(p, "Level", {420, 40}, {0, 175}, 26, kSoftText);
  // Builds one gift slot and fills the three fields passed by reference. The slots are 160 wide at
  // x -100 and 100, so they cover -180 to -20 and 20 to 180 with a gap of 40 between them.
  auto gift = [&](const char* name, float x, eng::Ref<eng::Image>& quality, eng::Ref<eng::Image>& content,
                  eng::Ref<eng::Text>& amount) {
    GameObject* slot = node(name, p, {160, 230}, {x, 30});
    quality = plate(slot, "Quality", {150, 150}, {0, 30}, kCard);
    content = icon(slot, "Content", {120, 120}, {0, 30}, "");
    amount = field(slot, "Amount", {160, 44}, {0, -82}, 32, Color::white());
  };
  gift("Gift1", -100, g->r1quality, g->r1content, g->text1);
  // The amount of the second gift is kept in goldText, while the first one uses text1; mind the
  // uneven names when looking for the pair.
  gift("Gift2", 100, g->r2quality, g->r2content, g->goldText);
  eng::Button* claim = button("BtnClaim", p, {280, 80}, {0, -150}, kYes, "gifts_claim", "Claim");
  icon(claim->gameObject(), "AdIcon", {36, 36}, {-110, 0}, kAdIcon);
  // Despite its name, this field holds the claim button. Code that deals with claiming on this
  // panel has to be looked up under skinInfoBtn.
  g->skinInfoBtn = claim;
  g->closeBtn = button("BtnClose", p, {200, 70}, {0, -235}, kNeutral, "close", "Close");
  // Switched off last, when the tree is complete and the fields are set.
  go->SetActive(false);
  return g;
}

// ---- the lucky wheel ----------------------------------------------------------------------------

void BuildLuckyWheel(GameObject* canvas) {
  GameObject* go = stretched("LuckyWheel", canvas);
  backdrop(go);
  GameObject* p = panel(go, {500, 860});
  title(p, 385, "wheel_title", "Lucky wheel");
  auto* w = go->AddComponent<RotaryPanel>();
  w->ItemImage = {kKey2Icon, "", kGemIcon, kCoinIcon, kDoubleIcon};
  w->ItemImageLine = {"quality_bg_5", "quality_bg_4", "quality_bg_3"};
  // Cleared and then filled with one name per HeroIndex entry, in the same order, so the same
  // position in both lists means the same skin. Index 6, for example, gives "skin_icon_6".
  // HeroIndex must already hold its values when this runs.
  w->ItemImageHero.clear();
  for (int skin : w->HeroIndex) w->ItemImageHero.push_back("skin_icon_" + std::to_string(skin));
  w->FreeBtnSpite = {"", kAdIcon};

  // The disc, the ring, the wheel and the spin button share this point, which keeps them
  // concentric; the pointer is placed relative to it. Move the whole wheel by changing this value
  // alone.
  constexpr Vector2 kCentre{0, 70};
  // The disc, the slow ring of lights around it, and the pointer at the top.
  GameObject* disc = node("Disc", p, {480, 480}, kCentre);
  // The disc is drawn as one very large character, not as a sprite.
  eng::Text* discGlyph = text(disc, 600, Color(0.1f, 0.13f, 0.22f, 1));
  discGlyph->SetText("\xe2\x97\x8f");  // a full circle
  // At size 600 the character is larger than its 480 box, so line wrapping is turned off for it.
  discGlyph->wrap = false;
  GameObject* ring = node("Ring", p, {10, 10}, kCentre);
  ring->AddComponent<RotaryTable>();
  // The ring node is just a 10 by 10 pivot; its children are made without a position and the
  // layout spreads them. Twelve lights with a step of 30 close the circle: 12 x 30 = 360. Change
  // the count and the step together.
  auto* ringLayout = ring->AddComponent<OrbitLayout>();
  ringLayout->radius = 226;
  ringLayout->step = 30;
  for (int i = 0; i < 12; ++i) {
    // White and title colour take turns. With an even number of lights the last and the first also
    // differ, so the pattern has no seam.
    eng::Text* dot = field(ring, "Light", {24, 24}, {}, 20, i % 2 ? kTitle : Color::white());
    dot->SetText("\xe2\x97\x8f");
  }
  // A pivot of its own, separate from the ring of lights, so the two can turn independently. The
  // spin button and the pointer are children of the panel and stay still while the wheel turns.
  GameObject* wheel = node("Wheel", p, {10, 10}, kCentre);
  auto* wheelLayout = wheel->AddComponent<OrbitLayout>();
  // A segment is 96 wide, so at radius 158 the one straight above the centre reaches from 110 to
  // 206. That leaves it between the spin button, which ends at 62, and the lights, which begin at
  // 214.
  wheelLayout->radius = 158;
  // The starting angle is taken from RotaryPanel itself, so the drawn position of segment 1 and
  // the panel's own idea of it come from one place. The other five follow in steps of 60, which
  // makes the creation order of the segments below significant.
  wheelLayout->firstAngle = RotaryPanel::SegmentAngleOf(1);
  wheelLayout->step = 60;
  w->RotrayRotion = wheel->transform();
  // Indexed directly by segment id. Ids start at 1, so entry 0 is filler and the array has seven
  // entries for six segments.
  const char* segmentIcons[7] = {"", kGemIcon, "", kKey2Icon, kGemIcon, kCoinIcon, "skin_icon_6"};
  const Color segmentColors[2] = {Color(0.2f, 0.4f, 0.75f, 1), Color(0.55f, 0.25f, 0.62f, 1)};
  // Must run in ascending id order, because the layout places the children one step after another
  // from segment 1.
  for (int id = 1; id <= 6; ++id) {
    std::string name = "Segment" + std::to_string(id);
    GameObject* seg = node(name.c_str(), wheel, {96, 96});
    // Even ids take the first colour and odd ids the second. With six segments, 6 and 1 are
    // neighbours and still differ.
    plate(seg, "Back", {96, 96}, {}, segmentColors[id % 2]);
    // A segment whose sprite name is empty gets no icon node at all.
    if (segmentIcons[id][0] != '\0') icon(seg, "Icon", {56, 56}, {0, 14}, segmentIcons[id]);
    // The hero segment shows a fixed word in place of a number, so segmentNumbers has no entry set
    // for id 6 here and code that walks the numbers must allow for that.
    if (id == 6) {
      caption(seg, "Amount", {94, 34}, {0, -29}, "wheel_hero", "Hero", 20, Color::white());
    } else {
      // Stored under the segment's id, so positions 1 to 5 are filled and position 0 is not.
      // Segment 2 shows its number centred at size 44; the others use size 24 at y -29, below the
      // icon.
      w->segmentNumbers[static_cast<size_t>(id)] =
          field(seg, "Amount", {94, 36}, {0, id == 2 ? 0.0f : -29.0f}, id == 2 ? 44 : 24, Color::white());
    }
  }
  eng::Text* pointer = field(p, "Pointer", {80, 70}, {kCentre.x, kCentre.y + 246}, 60, kTitle);
  pointer->SetText("\xe2\x96\xbc");  // a triangle pointing down

  // The spin button in the middle of the wheel.
  GameObject* hub = node("BtnSpin", p, {124, 124}, kCentre);
  image(hub, kYes);
  w->spinBtn = clickable(hub);
  // The button has two faces in the same space: this single label for a free spin, or the smaller
  // label with the ad mark below it. The labels are kept as GameObjects so that a whole face can
  // be switched.
  w->freeSpinLabel = caption(hub, "Free", {118, 80}, {0, 0}, "wheel_spin_free", "Free spin", 24, Color::white())
                         ->gameObject();
  w->adSpinLabel = caption(hub, "Spin", {118, 44}, {0, 14}, "wheel_spin", "Spin", 26, Color::white())->gameObject();
  // FreeBtn holds the image of the ad mark, not a button; the button itself is spinBtn.
  w->FreeBtn = icon(hub, "AdIcon", {38, 38}, {0, -30}, kAdIcon);

  caption(p, "Hint", {440, 80}, {0, -245}, "wheel_hint", "The first spin is free. Watch an ad for every next spin.",
          22, kSoftText);
  w->closeBtn = button("BtnClose", p, {220, 80}, {0, -370}, kNeutral, "close", "Close");

  // The result over the whole panel.
  GameObject* result = stretched("Result", p);
  // The dimming image is not exempted from taps, and it stretches over the panel, so the spin and
  // close buttons beneath it are covered while the result is shown.
  image(result, kDim);
  GameObject* box = panel(result, {420, 440});
  // Made before the item so that it frames it from behind: 170 wide against 130 leaves a border of
  // 20 on each side.
  w->BgLine = plate(box, "Frame", {170, 170}, {0, 100}, Color::white());
  w->resultItem = icon(box, "Item", {130, 130}, {0, 100}, "");
  w->resultText = field(box, "Text", {390, 110}, {0, -50}, 30, Color::white());
  // The prize colours are bright and dark alike: a light edge keeps every one readable.
  auto* edge = w->resultText->gameObject()->AddComponent<eng::Outline>();
  edge->effectColor = Color(1, 1, 1, 0.9f);
  edge->effectDistance = {1.5f, -1.5f};
  w->resultBtn = button("BtnOk", box, {200, 80}, {0, -160}, kYes, "ok", "OK");
  w->ResultUI = result;
  go->SetActive(false);
}

// ---- the miner popup ------------------------------------------------------------------------------

void BuildMinerPopup(GameObject* canvas) {
  auto* s = popup<UIMiner>(canvas, "UIMiner");
  GameObject* p = popupPanel(s, {460, 620});
  title(p, 270, "miner_title", "Crystal miner");
  // The paid and unpaid containers fill the same panel and are alternatives. The title and the
  // close control belong to the panel itself, so they remain whichever container is shown.
  GameObject* paid = stretched("Paid", p);
  s->paidContainer = paid;
  s->chestImage = icon(paid, "Chest", {170, 170}, {0, 140}, "");
  s->chestSprites = {"miner_chest_1", "miner_chest_2", "miner_chest_3", "miner_chest_4"};
  s->chestHand = icon(paid, "Hand", {64, 64}, {90, 80}, kHandIcon)->gameObject();
  s->rewardInChestField = field(paid, "Fill", {300, 50}, {0, 30}, 38, Color::white());
  icon(paid, "Gem", {40, 40}, {-95, 30}, kGemIcon);
  GameObject* bar = node("Progress", paid, {380, 28}, {0, -20});
  image(bar, kDark)->raycastTarget = false;
  GameObject* fill = node("Fill", bar, {0, 28});
  auto* fillRt = eng::RectTransform::Of(fill);
  // Both anchors are the same point at the bar's left edge and the pivot is on the left too, so
  // the width comes from the size delta alone and the fill grows to the right. It starts at 0;
  // half full is 190 and full is 380, the width of the bar.
  fillRt->SetAnchors({0, 0.5f}, {0, 0.5f});
  fillRt->SetPivot({0, 0.5f});
  fillRt->SetSizeDelta({0, 28});
  fillRt->SetAnchoredPosition({0, 0});
  image(fill, kNeutral)->raycastTarget = false;
  // The component receives the rect, not the image, because progress is shown by changing the
  // width.
  s->progress = fillRt;
  caption(paid, "NextLabel", {420, 42}, {0, -66}, "miner_next", "Next crystal in", 24, kSoftText);
  s->timerField = field(paid, "Timer", {300, 44}, {0, -104}, 34, Color::white());
  s->claimReward = button("BtnClaim", paid, {260, 80}, {0, -170}, kYes, "miner_claim", "Collect");
  GameObject* unpaid = stretched("Unpaid", p);
  caption(unpaid, "Text", {400, 160}, {0, 40}, "miner_inactive", "The miner is not working now.", 28, kSoftText);
  s->unpaidContainer = unpaid;
  closeControl(p, {0, -262});
}

// ---- the offer popups -----------------------------------------------------------------------------

void BuildOfferPopup(GameObject* canvas) {
  auto* s = popup<UIOffer>(canvas, "UIOffer");
  GameObject* p = popupPanel(s, {480, 560});
  s->titleField = field(p, "Title", {440, 60}, {0, 235}, 38, kTitle);
  // The slots stand at x -140, 0 and 140. Being 130 wide, they leave gaps of 10 and end at 205,
  // inside the panel's half width of 240.
  for (int i = 0; i < 3; ++i) {
    std::string name = "Reward" + std::to_string(i + 1);
    GameObject* slot = node(name.c_str(), p, {130, 170}, {-140.0f + 140.0f * static_cast<float>(i), 90});
    plate(slot, "Back", {130, 130}, {0, 20}, kCard);
    // The image and the number are appended in the same pass, so the same index in both lists
    // refers to the same slot. Keep the two calls together.
    s->rewardImages.emplace_back(icon(slot, "Icon", {104, 104}, {0, 20}, ""));
    s->rewardNumbers.emplace_back(field(slot, "Number", {130, 36}, {0, -66}, 28, Color::white()));
  }
  s->priceField = field(p, "Price", {300, 44}, {0, -50}, 34, Color::white());
  s->purchaseBtn = button("BtnPurchase", p, {260, 80}, {0, -135}, kYes, "offer_buy", "Buy");
  closeControl(p, {0, -225});
}

void BuildGeneralOfferPopup(GameObject* canvas) {
  auto* s = popup<UIGeneralOffer>(canvas, "UIGeneralOffer");
  GameObject* p = popupPanel(s, {480, 680});
  s->titleField = field(p, "Title", {440, 60}, {0, 290}, 38, kTitle);
  // Builds one reward slot and fills the three fields passed by reference, including the small
  // info button in its lower right corner. The first slot's button goes to skinInfoBtn, the
  // second's to weaponInfoBtn.
  auto slot = [&](const char* name, float x, eng::Ref<eng::Image>& quality, eng::Ref<eng::Image>& content,
                  eng::Ref<eng::Button>& info) {
    GameObject* g = node(name, p, {160, 160}, {x, 150});
    quality = plate(g, "Quality", {150, 150}, {}, kCard);
    content = icon(g, "Content", {120, 120}, {}, "");
    info = glyphButton("Info", g, {44, 44}, {62, -62}, kNeutral, "i", 28);
  };
  slot("Reward1", -110, s->r1quality, s->r1content, s->skinInfoBtn);
  slot("Reward2", 110, s->r2quality, s->r2content, s->weaponInfoBtn);
  // A single large picture for offers that do not use the pair of slots. Its box, x -75 to 75,
  // overlaps both of them (they end at -30 and begin at 30), so it starts hidden and the slots
  // should be off when it is shown.
  s->equipOfferImage = icon(p, "EquipImage", {150, 150}, {0, 150}, "");
  s->equipOfferImage->gameObject()->SetActive(false);
  GameObject* preview = node("Preview", p, {200, 200}, {0, 150});
  s->skinWeaponOfferImage = preview->AddComponent<eng::RawImage>();
  // The preview shares the centre of the equipment picture and the slots, so it starts hidden for
  // the same reason.
  preview->SetActive(false);
  icon(p, "Gems", {60, 60}, {-50, 10}, kGemIcon);
  s->r3number = field(p, "Number", {120, 50}, {30, 10}, 38, Color::white());
  s->timerField = field(p, "Timer", {400, 36}, {0, -55}, 26, kSoftText);
  s->oldPriceField = field(p, "OldPrice", {300, 30}, {0, -100}, 24, kSoftText);
  s->priceField = field(p, "Price", {300, 44}, {0, -135}, 34, Color::white());
  s->purchaseBtn = button("BtnPurchase", p, {260, 80}, {0, -195}, kYes, "offer_buy", "Buy");
  // Takes the same place as the purchase button with the same caption, so just one of the two may
  // be visible. It starts hidden, which makes the purchase button the default.
  s->newComer = button("BtnNewComer", p, {260, 70}, {0, -195}, kNeutral, "offer_buy", "Buy");
  s->newComer->gameObject()->SetActive(false);
  closeControl(p, {0, -290});
}

// ---- update and consent ---------------------------------------------------------------------------

void BuildUpdateRequiredPopup(GameObject* canvas) {
  auto* s = popup<UIUpdateRequired>(canvas, "UIUpdateRequired");
  GameObject* p = popupPanel(s, {440, 400});
  title(p, 155, "update_title", "Update required");
  caption(p, "Message", {400, 120}, {0, 40}, "update_message", "A new version of the game is available.", 28,
          Color::white());
  s->btnUpdate = button("BtnUpdate", p, {240, 80}, {0, -80}, kYes, "update_button", "Update");
  closeControl(p, {0, -160});
}

// No closeControl is added, unlike in the other popups made through popupPanel here: the panel
// offers the two documents and the accept button.
void BuildConsentPopup(GameObject* canvas) {
  auto* s = popup<UIGDPR>(canvas, "UIGDPR");
  GameObject* p = popupPanel(s, {460, 560});
  title(p, 235, "gdpr_title", "Your privacy");
  caption(p, "Message", {420, 220}, {0, 80}, "gdpr_message",
          "We use your data to run the game and to show ads. Please read our policy and accept it to play.", 26,
          Color::white());
  s->btnPP = button("BtnPrivacy", p, {200, 70}, {-105, -80}, kNeutral, "gdpr_privacy", "Privacy policy");
  // The two document buttons are 200 wide, placed side by side with a gap of 10, so their longer
  // captions get a smaller size.
  setLabelSize(s->btnPP.get(), 20);
  s->btnTU = button("BtnTerms", p, {200, 70}, {105, -80}, kNeutral, "gdpr_terms", "Terms of use");
  setLabelSize(s->btnTU.get(), 20);
  s->btnAccept = button("BtnAccept", p, {260, 80}, {0, -190}, kYes, "gdpr_accept", "Accept");
}

// ---- dormant screens ------------------------------------------------------------------------------

namespace {

void buildGameModes(GameObject* canvas) {
  auto* s = screen<UIGameModes>(canvas, "UIGameModes");
  GameObject* go = darkScreen(s->gameObject(), "modes_title", "Game modes");
  s->btnIO = button("BtnIO", go, {420, 110}, {0, 230}, kNeutral, "mode_io", "Free for all");
  s->btnBattleRoyale = button("BtnBattleRoyale", go, {420, 110}, {0, 95}, kNeutral, "mode_battle_royale",
                              "Battle royale");
  // The lock takes the lower part of the button; the mode's name stays readable above it.
  GameObject* brButton = s->btnBattleRoyale->gameObject();
  // Raises the bottom edge of the label by 34, about the height of the 38-high lock strip, and
  // leaves the upper 76 of the button's 110 for the name. It relies on the button having a child
  // named "Label"; the result of Find is used without a check.
  eng::RectTransform::Of(brButton->transform()->Find("Label")->gameObject())->SetOffsetMin({0, 34});
  GameObject* lock = node("Lock", brButton, {420, 38}, {0, -36});
  // The strip lets taps through, so they still reach the mode button beneath it.
  image(lock, Color(0, 0, 0, 0.55f))->raycastTarget = false;
  icon(lock, "Icon", {30, 30}, {-70, 0}, kLockIcon);
  s->battleRoyaleLockField = field(lock, "Text", {240, 36}, {40, 0}, 22, Color::white());
  // The strip is the parent of the lock icon and its text, so hiding this one object removes the
  // whole lock.
  s->battleRoyaleLockObject = lock;
  s->btnBossFight = button("BtnBossFight", go, {420, 110}, {0, -40}, kNeutral, "mode_boss_fight", "Boss fight");
  s->btnCampaign = button("BtnCampaign", go, {420, 110}, {0, -175}, kYes, "mode_campaign", "Campaign");

  GameObject* row = node("Online", go, {460, 70}, {0, -320});
  s->offlineField = caption(row, "Offline", {180, 50}, {-160, 0}, "mode_offline", "Offline", 24, Color::white());
  GameObject* toggleGo = node("Toggle", row, {110, 56});
  // The track stays a tap target for the toggle, while the knob on it does not take taps.
  image(toggleGo, kCard);
  s->onlineToggle = toggleGo->AddComponent<eng::Toggle>();
  GameObject* knob = node("Knob", toggleGo, {48, 48}, {28, 0});
  image(knob, kTitle)->raycastTarget = false;
  // The knob serves twice: as the toggle's graphic and as onlineOnToggle. It stands at x 28, the
  // side of the track next to the "Online" caption.
  s->onlineToggle->graphic = knob->GetComponent<eng::Image>();
  s->onlineOnToggle = knob;
  s->onlineField = caption(row, "OnlineText", {180, 50}, {160, 0}, "mode_online", "Online", 24, Color::white());
}

void buildBossFightMenu(GameObject* canvas) {
  auto* s = screen<UIBossFightMenu>(canvas, "UIBossFightMenu");
  GameObject* go = darkScreen(s->gameObject(), "boss_fight_title", "Boss fight");
  icon(go, "Boss", {260, 260}, {0, 120}, kBossIcon);
  caption(go, "Text", {460, 100}, {0, -80}, "boss_fight_text", "Defeat the boss with your friends.", 28, kSoftText);
  s->btnPlay = button("BtnPlay", go, {300, 100}, {0, -250}, kYes, "boss_fight_play", "Fight");
}

void buildGameResults(GameObject* canvas) {
  auto* s = screen<UIGameResults>(canvas, "UIGameResults");
  GameObject* go = darkScreen(s->gameObject(), "results_title", "Match results");
  GameObject* head = node("Header", go, {480, 40}, {0, 330});
  // The header columns use the x offsets of the row fields below, 125 for kills and 212 for
  // deaths; move them together.
  caption(head, "Kills", {100, 36}, {125, 0}, "results_kills", "Kills", 16, kSoftText);
  caption(head, "Deaths", {84, 36}, {212, 0}, "results_deaths", "Deaths", 16, kSoftText);
  // Rows start at y 270 and go down by 78, so the eighth is at -276. A height of 70 leaves gaps of
  // 8, and the last row ends at -311, above the Next button, which begins at -355.
  for (int i = 0; i < 8; ++i) {
    std::string name = "Player" + std::to_string(i + 1);
    GameObject* row = node(name.c_str(), go, {480, 70}, {0, 270.0f - 78.0f * static_cast<float>(i)});
    image(row, kCard)->raycastTarget = false;
    // The children of a row are not stored in any component field here, in contrast to the other
    // screens. Their names are the handle this code leaves for finding them, so keep the spelling,
    // spaces and hyphens included.
    plate(row, "Image-mine background", {480, 70}, {}, Color(0.3f, 0.55f, 0.3f, 1));
    GameObject* avatarBtn = node("Button-player", row, {60, 60}, {-205, 0});
    image(avatarBtn, kPanelEdge);
    clickable(avatarBtn);
    GameObject* back = node("Image-back", avatarBtn, {56, 56});
    image(back, kDark)->raycastTarget = false;
    icon(back, "Image-avatar", {52, 52}, {}, "");
    text(node("Text-player name", row, {240, 50}, {-40, 0}), 26, Color::white(), eng::TextAnchor::MiddleLeft);
    field(row, "Text-player kills", {90, 50}, {125, 0}, 28, Color::white());
    field(row, "Text-player deaths", {80, 50}, {212, 0}, 28, Color::white());
    // Added after the row's children so that they exist by the time the component does. The list
    // follows the rows from top to bottom.
    s->playerItems.emplace_back(row->AddComponent<GameResultPlayerItem>());
  }
  s->btnNext = button("BtnNext", go, {260, 90}, {0, -400}, kYes, "results_next", "Next");
}

// The parts both mode reward screens share: money and experience, the ad offer, the buttons.
void rewardRows(UIGameRewardsMode* s, GameObject* go, float top) {
  // The parameter top moves just the two reward blocks: the ad block is centred 175 below the
  // simple one, which leaves 20 between them. The buttons stay at y -390 with their upper edge at
  // -348, and the ad block ends at top - 270, so top must not go below -78.
  GameObject* simple = node("Simple", go, {460, 120}, {0, top});
  icon(simple, "Coin", {50, 50}, {-120, 28}, kCoinIcon);
  s->softRewardField = field(simple, "Soft", {200, 50}, {10, 28}, 36, Color::white());
  icon(simple, "Exp", {50, 50}, {-120, -30}, kExpIcon);
  s->expRewardField = field(simple, "Exp", {200, 50}, {10, -30}, 36, Color::white());
  GameObject* ads = node("Ads", go, {460, 190}, {0, top - 175});
  image(ads, kCard)->raycastTarget = false;
  s->getXField = field(ads, "GetX", {420, 40}, {0, 70}, 30, kTitle);
  icon(ads, "Coin", {40, 40}, {-170, 20}, kCoinIcon);
  s->softRewardAdsField = field(ads, "Soft", {140, 40}, {-90, 20}, 28, Color::white());
  icon(ads, "Exp", {40, 40}, {20, 20}, kExpIcon);
  s->expRewardAdsField = field(ads, "Exp", {140, 40}, {100, 20}, 28, Color::white());
  s->btnWatchAds = button("BtnWatchAds", ads, {320, 70}, {0, -55}, kYes, "mode_rewards_watch", "Watch an ad");
  icon(s->btnWatchAds->gameObject(), "AdIcon", {34, 34}, {-135, 0}, kAdIcon);
  s->btnHome = button("BtnHome", go, {210, 84}, {-115, -390}, kNeutral, "mode_rewards_home", "Home");
  s->btnRestart = button("BtnRestart", go, {210, 84}, {115, -390}, kYes, "mode_rewards_restart", "Play again");
}

void buildGameRewardsBR(GameObject* canvas) {
  auto* s = screen<UIGameRewardsBR>(canvas, "UIGameRewardsBR");
  GameObject* go = darkScreen(s->gameObject(), "mode_rewards_title", "Rewards");
  s->rankField = field(go, "Rank", {300, 90}, {0, 300}, 72, kTitle);
  s->playerNameField = field(go, "Name", {460, 44}, {0, 230}, 30, Color::white());
  caption(go, "KillsTitle", {200, 40}, {-70, 170}, "mode_rewards_kills", "Kills", 26, kSoftText);
  s->killsField = field(go, "Kills", {120, 40}, {90, 170}, 30, Color::white());
  // The simple block then reaches up to 130, leaving 20 under the kills line, which ends at 150.
  rewardRows(s, go, 70);
}

void buildGameRewardsIO(GameObject* canvas) {
  auto* s = screen<UIGameRewardsIO>(canvas, "UIGameRewardsIO");
  GameObject* go = darkScreen(s->gameObject(), "mode_rewards_title", "Rewards");
  // One line of the table. The last two members point at fields of the screen component, so the
  // loop can store the created texts there without a separate block of code for each line.
  struct Row {
    const char* name;
    const char* key;
    const char* fallback;
    eng::Ref<eng::Text>* title;
    eng::Ref<eng::Text>* value;
  };
  const Row rows[] = {
      {"Time", "mode_rewards_time", "Time", &s->timeTitleField, &s->timeValueField},
      {"Kills", "mode_rewards_kills", "Kills", &s->killsTitleField, &s->killsValueField},
      {"WeaponBonus", "mode_rewards_weapon_bonus", "Weapon bonus", &s->weaponBonusTitleField,
       &s->weaponBonusValueField},
      {"Level", "mode_rewards_level", "Level", &s->levelTitleField, &s->levelValueField},
      {"SkinsBonus", "mode_rewards_skins_bonus", "Skins bonus", &s->skinsBonusTitleField, &s->skinsBonusValueField},
  };
  // The five lines stand at 320, 268, 216, 164 and 112, and the last ends at 88, above the reward
  // block that starts at 60. A sixth would cover 36 to 84 and run into that block, so adding one
  // means moving the block too.
  float y = 320;
  for (const Row& r : rows) {
    GameObject* row = node(r.name, go, {460, 48}, {0, y});
    eng::Text* t = label(node("Title", row, {300, 44}, {-75, 0}), r.key, r.fallback, 26, kSoftText);
    // Titles are aligned left and values right, so the pairs form two straight columns. The label
    // call takes no alignment here, hence the separate assignment.
    t->alignment = eng::TextAnchor::MiddleLeft;
    *r.title = t;
    *r.value = text(node("Value", row, {140, 44}, {155, 0}), 28, Color::white(), eng::TextAnchor::MiddleRight);
    y -= 52;
  }
  rewardRows(s, go, 0);
}

// Accepts any screen through UIBase and returns nothing. A caller that wants to add more has to
// keep its own typed pointer, as the disconnected screen does.
void buildMessageScreen(UIBase* s, const char* titleKey, const char* titleFallback, const char* key,
                        const char* fallback) {
  GameObject* go = darkScreen(s->gameObject(), titleKey, titleFallback);
  caption(go, "Message", {460, 120}, {0, 80}, key, fallback, 30, kSoftText);
}

}  // namespace

// The calls also fix the order in which the screens are added under the canvas.
void BuildDormantScreens(GameObject* canvas) {
  buildGameModes(canvas);
  buildBossFightMenu(canvas);
  buildGameResults(canvas);
  buildGameRewardsBR(canvas);
  buildGameRewardsIO(canvas);
  // Kept in a variable, unlike the three message screens after it, because the reconnect button
  // has to be stored in a field of this particular type.
  auto* disconnected = screen<UIDisconnected>(canvas, "UIDisconnected");
  buildMessageScreen(disconnected, "disconnected_title", "Connection lost", "disconnected_message",
                     "Check your connection and try again.");
  disconnected->btnReconnect = button("BtnReconnect", disconnected->gameObject(), {300, 90}, {0, -120}, kYes,
                                      "disconnected_reconnect", "Reconnect");
  buildMessageScreen(screen<UIConnectingToGame>(canvas, "UIConnectingToGame"), "connecting_title", "Connecting",
                     "connecting_message", "Looking for a match...");
  buildMessageScreen(screen<UIArsenal>(canvas, "UIArsenal"), "arsenal_title", "Arsenal", "coming_soon",
                     "Coming soon");
  buildMessageScreen(screen<UIFriends>(canvas, "UIFriends"), "friends_title", "Friends", "coming_soon",
                     "Coming soon");
}

}  // namespace Kelvane
