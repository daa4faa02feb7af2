/*
 * Wraps object creation and component setup into small helpers, each returning the part a caller
 * is likely to adjust next. The larger ones are built from the smaller: button uses node, image,
 * clickable and label, while panel and title use node with image or label. Screens and their clips
 * are tied to panels by an object name, "Panel", which has to match in both places.
 */
#include "scenes/ui/UiKit.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Canvas.h"
#include "core/AudioManager.h"
#include "ui/CloseButton.h"
#include "ui/LocalizedLabel.h"

namespace Kelvane::uikit {

GameObject* node(const char* name, GameObject* parent, Vector2 size, Vector2 pos) {
  GameObject* go = eng::CreateUiObject(name, parent, size);
  eng::RectTransform::Of(go)->SetAnchoredPosition(pos);
  return go;
}

GameObject* stretched(const char* name, GameObject* parent) {
  GameObject* go = eng::CreateUiObject(name, parent);
  eng::RectTransform::Of(go)->Stretch();
  return go;
}

eng::Image* image(GameObject* go, Color c, std::string sprite) {
  auto* img = go->AddComponent<eng::Image>();
  img->color = c;
  img->sprite = std::move(sprite);
  return img;
}

eng::Text* text(GameObject* go, int size, Color c, eng::TextAnchor align) {
  auto* t = go->AddComponent<eng::Text>();
  t->fontSize = size;
  t->color = c;
  t->alignment = align;
  t->raycastTarget = false;
  return t;
}

eng::Text* label(GameObject* go, const char* key, const char* fallback, int size, Color c) {
  eng::Text* t = text(go, size, c);
  // The fallback is shown at once, so the text is not blank before LocalizedLabel has run.
  t->SetText(fallback);
  auto* l = go->AddComponent<LocalizedLabel>();
  l->key = key;
  l->fallback = fallback;
  return t;
}

eng::Button* clickable(GameObject* go) {
  auto* b = go->AddComponent<eng::Button>();
  go->AddComponent<ClickSound>();
  return b;
}

eng::Button* button(const char* name, GameObject* parent, Vector2 size, Vector2 pos, Color c, const char* key,
                    const char* fallback) {
  GameObject* go = node(name, parent, size, pos);
  image(go, c);
  auto* b = clickable(go);
  GameObject* l = stretched("Label", go);
  label(l, key, fallback, 30, Color::white());
  return b;
}

void addShowClips(GameObject* go, const std::string& zoomPath) {
  auto* anim = go->AddComponent<eng::ClipAnimation>();
  // Both clips are added whatever the screen's animation type, and neither starts by itself; they
  // are meant to be played by name.
  anim->playAutomatically = false;
  eng::UiClip simple;
  simple.name = UIBase::kSimpleShowClip;
  simple.length = kShowSeconds;
  simple.Track(eng::ClipProperty::Alpha, {{0, 0}, {kShowSeconds, 1}});
  anim->AddClip(std::move(simple));
  eng::UiClip popup;
  popup.name = UIBase::kPopupShowClip;
  popup.length = kShowSeconds;
  popup.Track(eng::ClipProperty::Alpha, {{0, 0}, {kShowSeconds, 1}})
      .Track(eng::ClipProperty::Scale, {{0, 0.85f, 0.85f, 1}, {kShowSeconds, 1, 1, 1}}, zoomPath);
  anim->AddClip(std::move(popup));
}

GameObject* screenObject(GameObject* canvas, const char* name, ScreenLook look) {
  GameObject* go = stretched(name, canvas);
  go->AddComponent<eng::CanvasGroup>();
  if (look.anim == UIBase::AnimationType::CanvasEnable) go->AddComponent<eng::Canvas>();
  // Must equal the name that panel() gives its outer node, or the popup zoom finds no target.
  addShowClips(go, "Panel");
  return go;
}

GameObject* backdrop(GameObject* screenObj) {
  GameObject* bg = stretched("Background", screenObj);
  image(bg, kDim);
  return bg;
}

GameObject* panel(GameObject* screenObj, Vector2 size) {
  // The edge is 8 larger than asked and the body is inset by 4 on each side, so the body gets
  // exactly the requested size: 440 x 320 gives an edge of 448 x 328. Callers add their widgets to
  // the edge after the body, so these are drawn over it and zoom along with it.
  GameObject* edge = node("Panel", screenObj, size + Vector2{8, 8});
  image(edge, kPanelEdge);
  GameObject* inner = stretched("Body", edge);
  eng::RectTransform::Of(inner)->SetOffsetMin({4, 4});
  eng::RectTransform::Of(inner)->SetOffsetMax({-4, -4});
  image(inner, kPanel);
  return edge;
}

void title(GameObject* panelObj, float y, const char* key, const char* fallback) {
  label(node("Title", panelObj, {420, 60}, {0, y}), key, fallback, 38, kTitle);
}

void closeControl(GameObject* p, Vector2 pos) {
  eng::Button* b = button("BtnClose", p, {200, 80}, pos, kNeutral, "close", "Close");
  // Closing is handled by this component, so the button is not returned and needs no field in the
  // screen.
  b->gameObject()->AddComponent<CloseButton>();
}

}  // namespace Kelvane::uikit
