#include "scenes/ui/LobbyScreens.h"

#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldEffects.h"
#include "match/CharSkin.h"
#include "platform/render/WorldView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Particles.h"
#include "scenes/ui/ExtrasScreens.h"
#include "scenes/ui/UiKit.h"
#include "ui/FreeCurrencyButtons.h"
#include "ui/LevelGiftsPanel.h"
#include "ui/LobbyCharacterManager.h"
#include "ui/LobbyComponents.h"
#include "ui/OffersContainer.h"
#include "ui/RotaryPanel.h"
#include "ui/SocialButtons.h"
#include "ui/UILobby.h"
#include "ui/UIMoneyButtons.h"
#include "ui/UIPlayerLevel.h"

namespace Kelvane {
namespace {
using namespace uikit;

constexpr Color kTile{0.18f, 0.24f, 0.38f, 0.92f};
constexpr Color kPlay{0.98f, 0.62f, 0.12f, 1};
constexpr Color kAlert{0.92f, 0.18f, 0.2f, 1};
constexpr Color kWheel{0.55f, 0.3f, 0.75f, 1};
// The bottom row's parts, built at their own sizes, are scaled down to share the row.
constexpr float kCarouselScale = 0.6f;
constexpr float kFreeButtonScale = 0.7f;

// A lobby tile: a square button with its picture above a label of up to two lines.
eng::Button* tile(GameObject* parent, const char* name, Vector2 pos, const char* sprite, const char* key,
                  const char* fallback) {
  // The picture and the label share the tile's height without overlapping: half of 116 is 58, the
  // picture spans y -4 to 52 and the label -55 to -5. A new tile size needs new offsets here and
  // in mark().
  GameObject* go = node(name, parent, {136, 116}, pos);
  image(go, kTile);
  eng::Button* b = clickable(go);
  // The picture takes no taps, so that a tap on it reaches the button underneath.
  image(node("Icon", go, {56, 56}, {0, 24}), Color::white(), sprite)->raycastTarget = false;
  GameObject* l = node("Label", go, {132, 50}, {0, -30});
  eng::Text* t = label(l, key, fallback, 19, Color::white());
  t->wrap = true;
  t->lineSpacing = 0.9f;
  return b;
}

// A red mark at a tile's top right corner.
GameObject* mark(GameObject* tileObj, const char* name) {
  // Flush with the corner of a 136 by 116 tile: 56 + 12 = 68 is half the width and 46 + 12 = 58
  // half the height.
  GameObject* m = node(name, tileObj, {24, 24}, {56, 46});
  image(m, kAlert)->raycastTarget = false;
  return m;
}

// A pointing hand beside a tile (hidden until the lobby shows it).
GameObject* hand(GameObject* tileObj, const char* name, Vector2 offset) {
  GameObject* h = node(name, tileObj, {64, 64}, offset);
  image(h, Color::white(), "tutorial_hand")->raycastTarget = false;
  // The looping pulse is set to play by itself, so showing the hand takes no more than activating
  // its object.
  AddPulse(h, "Bob", 0.8f, 1.15f, true);
  h->SetActive(false);
  return h;
}

// An anchored node at the top of its parent (pivot at its top edge).
GameObject* topNode(const char* name, GameObject* parent, Vector2 size, float y) {
  GameObject* go = node(name, parent, size);
  auto* rt = eng::RectTransform::Of(go);
  // Both anchors meet at the parent's top centre, so the node keeps its own size whatever the
  // parent's. The position is set last because anchors and pivot decide what it means: y is the
  // offset of this node's top edge from the parent's, so 0 is flush and -66 lies 66 units lower.
  rt->SetAnchors({0.5f, 1}, {0.5f, 1});
  rt->SetPivot({0.5f, 1});
  rt->SetAnchoredPosition({0, y});
  return go;
}

}  // namespace

// Every call adds a new ClipAnimation component, so a second call on the same object gives it a
// second component and not a second clip. A caller that passes loop = false needs the returned
// component, or the clip's name, to start it.
eng::ClipAnimation* AddPulse(GameObject* go, const char* clipName, float length, float peak, bool loop) {
  auto* anim = go->AddComponent<eng::ClipAnimation>();
  eng::UiClip clip;
  clip.name = clipName;
  clip.length = length;
  clip.wrap = loop ? eng::UiClip::Wrap::Loop : eng::UiClip::Wrap::Once;
  // The swell is quicker than the return, because the peak comes at 40% of the length. With length
  // 0.3 and peak 1.12 the object is largest at 0.12 s and back to size 1 at 0.3 s. Equal first and
  // last keys let a loop repeat without a jump.
  clip.Track(eng::ClipProperty::Scale, {{0, 1, 1, 1}, {length * 0.4f, peak, peak, 1}, {length, 1, 1, 1}});
  anim->AddClip(std::move(clip));
  anim->defaultClip = clipName;
  anim->playAutomatically = loop;
  return anim;
}

// The caller keeps both results: the returned fill for the progress and `field` for the text.
// Neither gets a value here. The text is created after the fill so that it draws on top.
eng::Image* BuildExpBar(GameObject* parent, Vector2 size, Vector2 pos, eng::Text*& field, int fontSize) {
  GameObject* bar = node("ExpBar", parent, size, pos);
  image(bar, kBarBack)->raycastTarget = false;
  eng::Image* fill = image(stretched("Fill", bar), kExpFill);
  fill->raycastTarget = false;
  // A filled image shows a share of its full rectangle, so progress can change without resizing
  // the widget.
  fill->type = eng::ImageType::Filled;
  fill->fillMethod = eng::FillMethod::Horizontal;
  fill->fillOrigin = 0;
  field = text(stretched("Exp", bar), fontSize, Color::white());
  field->wrap = false;
  return fill;
}

UILobby* BuildLobby(GameObject* canvas) {
  auto* s = screen<UILobby>(canvas, "UILobby");
  GameObject* go = s->gameObject();

  // The darkening of the tutorial: first, so that every button lies above it until the
  // tutorial sorts it to the top.
  GameObject* overlay = stretched("TutorialOverlay", go);
  image(overlay, {0, 0, 0, 0.72f});
  overlay->SetActive(false);
  s->tutorialOverlay = overlay;

  // Above the hero: the level-gift button (its mark is the lobby's gift mark) and the lucky
  // wheel's button; built before the columns, so that the tutorial hands of the column buttons
  // beside them are drawn over them.
  ButtonMiner* gifts = BuildLevelGiftButton(go, {-64, 226});
  s->minerBtn = gifts->gameObject();
  s->LevelIcon = gifts->giftMark;
  s->levelNum.assign(kLevelGiftThresholds.begin(), kLevelGiftThresholds.end());
  BuildFeatureButton(go, "BtnWheel", {64, 226}, kWheel, "lucky_wheel", "wheel_title", "Lucky wheel")
      ->onClick.Add([] { RotaryPanel::Open(); });

  // Left column.
  s->btnQuests = tile(go, "BtnQuests", {-196, 250}, "icon_quests", "lobby_quests", "Quests");
  s->attentionQuests = eng::Ref<eng::Image>(mark(s->btnQuests->gameObject(), "Attention")->GetComponent<eng::Image>());
  s->missionsTutorialHand = hand(s->btnQuests->gameObject(), "MissionsHand", {70, -30});
  s->btnLeaderboards = tile(go, "BtnLeaderboards", {-196, 126}, "icon_leaderboards", "lobby_leaderboards", "Leaders");
  s->dailyReward = tile(go, "BtnDaily", {-196, 2}, "icon_daily", "lobby_daily", "Daily");
  s->dailyAttention = mark(s->dailyReward->gameObject(), "Attention");
  s->btnTrophy = tile(go, "BtnTrophy", {-196, -122}, "icon_trophy", "lobby_trophy", "Trophies");
  s->trophyAttention = mark(s->btnTrophy->gameObject(), "Attention");
  s->newComer = tile(go, "BtnNewComer", {-196, -246}, "icon_starter_pack", "lobby_starter", "Starter pack");

  // Right column.
  s->btnShop = tile(go, "BtnShop", {196, 250}, "icon_shop", "lobby_shop", "Shop");
  s->shopAlert = mark(s->btnShop->gameObject(), "Alert");
  s->shopTutorialHand = hand(s->btnShop->gameObject(), "ShopHand", {-70, -30});
  s->equipBtn = tile(go, "BtnEquip", {196, 126}, "icon_equip", "lobby_equip", "Gear");
  s->equipTutorialHand = hand(s->equipBtn->gameObject(), "EquipHand", {-70, -30});
  s->btnChangeHero = tile(go, "BtnHeroes", {196, 2}, "icon_heroes", "lobby_heroes", "Heroes");
  s->offerwallBtn = tile(go, "BtnOfferwall", {196, -122}, "icon_free_gems", "lobby_offerwall", "Free gems");
  s->oppo = tile(go, "BtnGameCenter", {196, -246}, "icon_game_center", "lobby_game_center", "More games");

  // Along the bottom: the offer carousel between the free-coin and free-gem buttons (shown from
  // the second lobby on), each scaled down to fit the row.
  OffersContainer* offers = BuildOffersCarousel(go, {0, -400});
  offers->transform()->SetLocalScale({kCarouselScale, kCarouselScale, 1});
  s->offersContainer = offers;
  GameObject* freeMoney = node("FreeMoneyAds", go, {540, 150}, {0, -400});
  s->freeMoneyAds = freeMoney;
  for (GameObject* b : {BuildFreeSoftButton(freeMoney, {-205, 0}, 1)->gameObject(),
                        BuildFreeHardButton(freeMoney, {205, 0})->gameObject()})
    b->transform()->SetLocalScale({kFreeButtonScale, kFreeButtonScale, 1});
  // The share buttons: built, and hidden (the lobby hides them on every show too).
  s->facebookShareSkin = BuildFacebookShareButton(go, {0, -400})->gameObject();
  s->instagramBtn = BuildInstagramButton(go, {0, -400})->gameObject();
  s->facebookShareSkin->SetActive(false);
  s->instagramBtn->SetActive(false);

  GameObject* achs = node("AchievementsProgress", go, {120, 30}, {0, -300});
  s->achsProgressField = text(achs, 20, Color::white());
  achs->SetActive(false);

  // The play button under the hero.
  GameObject* play = node("BtnPlay", go, {240, 100}, {0, -230});
  image(play, kPlay);
  s->btnPlay = clickable(play);
  label(stretched("Label", play), "lobby_play", "Play", 44, Color::white());
  return s;
}

void BuildPlayerLevel(GameObject* canvas) {
  auto* s = screen<UIPlayerLevel>(canvas, "UIPlayerLevel");
  GameObject* go = s->gameObject();
  // Laid out for 1050 units and scaled with the screen like the money bar, just under it.
  GameObject* c = topNode("Container", go, {UIMoneyButtons::kDesignWidth, 140}, -66);
  s->container = eng::RectTransform::Of(c);

  // The badge spans x -505 to -315. The nickname and the experience bar share a centre of -60 and
  // a width of 460, so they line up from -290 to 170 beside it.
  GameObject* badge = node("LevelBadge", c, {190, 130}, {-410, 0});
  image(badge, kPanelEdge)->raycastTarget = false;
  s->levelField = text(stretched("Level", badge), 34, Color::white());
  s->levelField->wrap = false;

  GameObject* name = node("NickName", c, {460, 66}, {-60, 30});
  image(name, kBarBack);
  auto* field = name->AddComponent<eng::InputField>();
  field->characterLimit = 24;
  GameObject* nameText = stretched("Text", name);
  eng::RectTransform::Of(nameText)->SetOffsetMin({14, 0});
  eng::RectTransform::Of(nameText)->SetOffsetMax({-14, 0});
  field->textComponent = text(nameText, 40, Color::white(), eng::TextAnchor::MiddleLeft);
  field->textComponent->wrap = false;
  // The hint gets the same 14-unit insets, font size and left alignment as the typed text, so that
  // both start at the same point when one replaces the other.
  GameObject* hint = stretched("Placeholder", name);
  eng::RectTransform::Of(hint)->SetOffsetMin({14, 0});
  eng::RectTransform::Of(hint)->SetOffsetMax({-14, 0});
  eng::Text* hintText = label(hint, "nickname_placeholder", "Your name", 40, Color::gray());
  hintText->alignment = eng::TextAnchor::MiddleLeft;
  field->placeholder = hintText;
  s->nickNameField = field;

  // BuildExpBar returns the text through a reference to a raw pointer, so a local receives it
  // before it goes into the screen's field.
  eng::Text* exp = nullptr;
  s->levelImage = BuildExpBar(c, {460, 44}, {-60, -36}, exp, 30);
  s->expField = exp;
}

void BuildMoneyButtons(GameObject* canvas) {
  auto* s = screen<UIMoneyButtons>(canvas, "UIMoneyButtons");
  GameObject* go = s->gameObject();
  GameObject* c = topNode("Container", go, {UIMoneyButtons::kDesignWidth, 120}, 0);
  image(c, kBarBack)->raycastTarget = false;
  s->container = eng::RectTransform::Of(c);

  // A counter: a pill with the currency's picture, its amount and a plus.
  auto counter = [&](const char* name, float x, float width, const char* sprite, eng::Ref<eng::Text>& field) {
    // Offsets follow the width so that one lambda serves counters of different sizes. At width 330
    // the picture's centre is -165 + 48 = -117, the amount is 180 wide and the plus sits at 135;
    // at 220 these become -62, 70 and 80.
    GameObject* b = node(name, c, {width, 92}, {x, 0});
    image(b, kTile);
    eng::Button* btn = clickable(b);
    image(node("Icon", b, {76, 76}, {-width / 2 + 48, 0}), Color::white(), sprite)->raycastTarget = false;
    GameObject* amount = node("Amount", b, {width - 150, 80}, {10, 0});
    field = text(amount, 44, Color::white());
    field->wrap = false;
    text(node("Plus", b, {44, 60}, {width / 2 - 30, 0}), 48, kTitle)->SetText("+");
    return btn;
  };
  s->btnBankSoft = counter("BtnSoft", -330, 330, "coin_small", s->softField);
  s->btnBankHard = counter("BtnHard", 30, 300, "gem_small", s->hardField);
  s->btnEnergy = counter("BtnEnergy", 320, 220, "energy", s->energyField);

  // The coin burst and the bump of the soft counter on a soft change.
  GameObject* burst = node("SoftParticles", s->btnBankSoft->gameObject(), {10, 10}, {-117, 0});
  // The burst node's x of -117 is the centre of the coin picture, -330 / 2 + 48. It is written as
  // a number, so it must be changed by hand if the soft counter's width changes.
  auto* particles = burst->AddComponent<eng::UiParticles>();
  particles->color = {1, 0.85f, 0.25f, 1};
  particles->size = 16;
  s->softMoneyParticles = particles;
  // The clip sits on the button's own object, so picture, amount and plus swell together. It does
  // not loop and therefore waits for a Play by this clip name.
  eng::ClipAnimation* bump = AddPulse(s->btnBankSoft->gameObject(), UIMoneyButtons::kMoneyChangedClip, 0.3f, 1.12f, false);
  s->softMoneyAnimation = bump;

  // Hangs directly below the energy counter: the button's lower edge is at -46 and the timer spans
  // -86 to -46. As a child of the button it moves and hides with it.
  GameObject* timer = node("Timer", s->btnEnergy->gameObject(), {160, 40}, {0, -66});
  image(timer, kBarBack)->raycastTarget = false;
  s->timerField = text(stretched("Text", timer), 30, Color::white());
  s->timerContainer = timer;
  timer->SetActive(false);

  GameObject* settings = node("BtnSettings", c, {96, 96}, {470, 0});
  image(settings, kTile);
  s->btnSettings = clickable(settings);
  image(node("Icon", settings, {70, 70}), Color::white(), "icon_settings")->raycastTarget = false;
}

void BuildLobbyWorld() {
  // The stand and the hero at the origin; the camera in front, a little above, looking at it.
  GameObject* stand = GameObject::Create("HeroStand");
  auto* disc = stand->AddComponent<eng::WorldSprite>();
  disc->shape = eng::WorldSprite::Shape::Disc;
  disc->radius = 0.9f;
  disc->color = {0.28f, 0.36f, 0.55f, 1};
  disc->order = eng::WorldSprite::kOrderGround;

  GameObject* heroObj = GameObject::Create("Hero");
  // The character's own skin component, without a fighter: the skin and weapon models in the
  // lobby pose.
  auto* hero = heroObj->AddComponent<CharSkin>();
  hero->Init(nullptr);

  GameObject* clouds = GameObject::Create("CloudsSkins");
  auto* skinClouds = clouds->AddComponent<eng::ParticleSystem>();
  skinClouds->startColor = {1, 1, 1, 0.8f};
  skinClouds->startSize = 0.45f;
  skinClouds->shapeRadius = 0.4f;
  skinClouds->upwardSpeed = 0.8f;
  GameObject* weaponCloudsObj = GameObject::Create("CloudsWeapon");
  weaponCloudsObj->transform()->SetPosition({0.5f, 0.1f, 0.2f});
  auto* weaponClouds = weaponCloudsObj->AddComponent<eng::ParticleSystem>();
  weaponClouds->startColor = {1, 0.95f, 0.7f, 0.8f};
  weaponClouds->startSize = 0.25f;

  GameObject* camObj = GameObject::Create("LobbyCamera");
  camObj->SetTag(eng::Camera::kMainCameraTag);
  camObj->transform()->SetPosition({0, 11, -4});
  auto* cam = camObj->AddComponent<eng::Camera>();
  cam->fieldOfView = 30;
  cam->backgroundColor = {0.14f, 0.2f, 0.33f, 1};
  auto* look = camObj->AddComponent<LobbyCamera>();
  look->target = heroObj;
  camObj->transform()->LookAt({0, 0, 0});

  GameObject* managerObj = GameObject::Create("LobbyCharacterManager");
  auto* manager = managerObj->AddComponent<LobbyCharacterManager>();
  manager->playerSpawns.emplace_back(hero);
  manager->cloudsSkins = skinClouds;
  manager->cloudsWeapon = weaponClouds;
  // The hero screens look at the hero through the lobby's own camera.
  manager->skinsCamera = camObj;
}

}  // namespace Kelvane
