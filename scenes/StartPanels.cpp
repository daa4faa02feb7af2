/*
 * Builds the start canvas in code and connects it to Core. Small helpers create the nodes, and
 * BuildStartPanels composes the start, privacy and permissions panels from them, all hidden at
 * first. It then binds the buttons to Core's methods and stores the panels in Core's fields,
 * through which they are shown later. While the start panel is active, its progress bar polls the
 * start-up flag each frame and hides the panel once loading is over.
 */
#include "scenes/StartPanels.h"

#include "bridge/NudSDKManager.h"
#include "core/Core.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace Kelvane {
namespace {
using eng::GameObject;
using eng::RectTransform;
using eng::Vector2;

// With the default size of zero the node covers exactly the area between its anchors; where both
// anchors agree on an axis, the size gives the extent on that axis.
GameObject* node(const char* name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 size = {},
                 Vector2 pos = {}) {
  GameObject* go = GameObject::Create(name, parent ? parent->transform() : nullptr);
  auto* rt = go->AddComponent<RectTransform>();
  rt->SetAnchors(anchorMin, anchorMax);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return go;
}

GameObject* fullScreen(const char* name, GameObject* parent, eng::Color color) {
  GameObject* go = node(name, parent, {0, 0}, {1, 1});
  auto* img = go->AddComponent<eng::Image>();
  img->color = color;  // also blocks taps on what lies below
  return go;
}

eng::Text* label(GameObject* parent, const char* name, const std::string& text, int size, Vector2 anchorMin,
                 Vector2 anchorMax, eng::Color color = eng::Color::white()) {
  GameObject* go = node(name, parent, anchorMin, anchorMax);
  auto* t = go->AddComponent<eng::Text>();
  t->SetText(text);
  t->fontSize = size;
  t->color = color;
  t->alignment = eng::TextAnchor::MiddleCenter;
  // The caption does not take pointer hits itself, so a tap on a button's text reaches the
  // button's image behind it.
  t->raycastTarget = false;
  return t;
}

// Anchored to the middle of the parent's bottom edge, so pos.y counts upwards from there. Buttons
// are 64 high; the privacy window puts them at 200, 120 and 40, which leaves gaps of 16.
eng::Button* button(GameObject* parent, const char* name, const std::string& text, Vector2 pos, eng::Color color) {
  GameObject* go = node(name, parent, {0.5f, 0}, {0.5f, 0}, {300, 64}, pos);
  auto* img = go->AddComponent<eng::Image>();
  img->color = color;
  auto* b = go->AddComponent<eng::Button>();
  b->SetTargetGraphic(img);
  label(go, "Text", text, 26, {0, 0}, {1, 1});
  return b;
}

// Fills the start panel's bar while start-up loads.
class StartProgressBar : public eng::Behaviour {
 public:
  eng::Ref<eng::Image> bar;
  void Update() override {
    if (!bar) return;
    if (!Mox::UserInfo::StartLoad) {
      // Start-up has loaded: the start panel goes away so the screens below take the taps.
      bar->SetFillAmount(1);
      // This component sits on the start panel itself, so hiding the panel also ends these
      // updates.
      gameObject()->SetActive(false);
      return;
    }
    // Approaches the end without reaching it until start-up is done.
    float f = bar->fillAmount();
    // Each frame covers a share of the distance left to 0.95. From 0 with a frame of 0.5 s the
    // share is 0.4 and the bar goes to 0.38, then to 0.608. The cap of 1 matters for frames longer
    // than 1.25 s, which would otherwise carry the bar past 0.95.
    bar->SetFillAmount(f + (0.95f - f) * std::min(1.0f, eng::Time::deltaTime() * 0.8f));
  }
};
}  // namespace

void BuildStartPanels(GameObject& coreObject, Core& core) {
  // The object names from here down to the buttons make up the k...Path constants in the header,
  // and scripted runs click through those paths. Rename or re-parent a node only together with its
  // constant.
  GameObject* canvasObj = node("StartCanvas", &coreObject, {0, 0}, {1, 1});
  auto* canvas = canvasObj->AddComponent<eng::Canvas>();
  canvas->sortingOrder = 100;  // above every screen
  canvasObj->AddComponent<eng::CanvasScaler>();
  canvasObj->AddComponent<eng::GraphicRaycaster>();

  const eng::Color panelBlue{0.09f, 0.13f, 0.25f, 1};
  const eng::Color window{0.16f, 0.22f, 0.38f, 1};
  const eng::Color green{0.22f, 0.66f, 0.32f, 1};
  const eng::Color grey{0.42f, 0.45f, 0.52f, 1};

  GameObject* user = fullScreen("UserPanel", canvasObj, panelBlue);
  label(user, "Title", "Kelvane", 64, {0, 0.55f}, {1, 0.75f});
  // Both anchors lie at 0.2 of the height, so the bar spans 15% to 85% of the width and takes its
  // height of 24 from the size.
  GameObject* barBack = node("ProgressBack", user, {0.15f, 0.2f}, {0.85f, 0.2f}, {0, 24});
  barBack->AddComponent<eng::Image>()->color = eng::Color(0, 0, 0, 0.5f);
  GameObject* barFill = node("ProgressFill", barBack, {0, 0}, {1, 1});
  auto* fill = barFill->AddComponent<eng::Image>();
  fill->color = green;
  // The fill covers the whole back bar; only the filled mode makes SetFillAmount show a part of
  // it.
  fill->type = eng::ImageType::Filled;
  fill->fillMethod = eng::FillMethod::Horizontal;
  fill->SetFillAmount(0);
  user->AddComponent<StartProgressBar>()->bar = fill;
  user->SetActive(false);

  GameObject* privacy = fullScreen("PrivacyPanel", canvasObj, eng::Color(0, 0, 0, 0.6f));
  GameObject* pw = node("Window", privacy, {0.5f, 0.5f}, {0.5f, 0.5f}, {460, 560});
  pw->AddComponent<eng::Image>()->color = window;
  label(pw, "Title", "Privacy", 40, {0, 0.82f}, {1, 0.97f});
  auto* body = label(pw, "Body",
                     "We keep your progress on this device and, when you are online, in your game account. "
                     "Read the privacy policy to see what is kept and why.",
                     22, {0.06f, 0.45f}, {0.94f, 0.82f});
  body->wrap = true;
  auto* accept = button(pw, "AcceptButton", "Accept", {0, 200}, green);
  auto* link = button(pw, "PrivacyLinkButton", "Privacy policy", {0, 120}, grey);
  auto* quit = button(pw, "QuitButton", "Quit", {0, 40}, grey);
  privacy->SetActive(false);

  GameObject* perms = fullScreen("PermissionsPanel", canvasObj, eng::Color(0, 0, 0, 0.6f));
  GameObject* mw = node("Window", perms, {0.5f, 0.5f}, {0.5f, 0.5f}, {460, 420});
  mw->AddComponent<eng::Image>()->color = window;
  label(mw, "Title", "Permissions", 40, {0, 0.78f}, {1, 0.96f});
  auto* pbody = label(mw, "Body", "The game asks for the permissions it needs to run and to show rewarded videos.", 22,
                      {0.06f, 0.4f}, {0.94f, 0.78f});
  pbody->wrap = true;
  auto* permButton = button(mw, "PermissionsButton", "Continue", {0, 70}, green);
  perms->SetActive(false);

  // The handlers hold a Ref and test it at each click, so a click with no Core behind it does
  // nothing.
  eng::Ref<Core> c = &core;
  accept->onClick.Add([c] { if (c) c->UserAccect(); }, &core);
  link->onClick.Add([c] { if (c) c->OpenUrl(); }, &core);
  quit->onClick.Add([c] { if (c) c->Quit(); }, &core);
  permButton->onClick.Add([c] { if (c) c->PermissionsButton(); }, &core);

  // Core must have these before it wakes; that works because the scene wakes only after it is
  // fully built. AutoAnswerStartPanels also reads the privacy and permissions fields to see which
  // panel is open.
  core.UserPanel = user;
  core.privacyPanel = privacy;
  core.Permissions = perms;
}

}  // namespace Kelvane
