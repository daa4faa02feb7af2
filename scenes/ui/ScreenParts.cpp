/*
 * Builds the composite pieces that full screens share out of the basic nodes, images and texts of
 * uikit. The helpers stack: iconButton places an iconLabel, which is an iconText with a
 * localization component added. Each one attaches its objects to the given parent and returns the
 * part a caller is likely to change later.
 */
#include "scenes/ui/ScreenParts.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "scenes/ui/UiKit.h"
#include "ui/LocalizedLabel.h"

namespace Kelvane::screenparts {
eng::Text* line(eng::GameObject* parent, const char* name, eng::Vector2 size, eng::Vector2 pos, int fontSize,
                eng::Color c, eng::TextAnchor align) {
  eng::Text* t = uikit::text(uikit::node(name, parent, size, pos), fontSize, c, align);
  t->wrap = false;
  return t;
}
// Relies on the button having a direct child named "Label"; its absence is not checked. The result
// is null when that child has no Text.
eng::Text* labelOf(eng::Button* b) {
  return b->gameObject()->transform()->Find("Label")->gameObject()->GetComponent<eng::Text>();
}

using namespace uikit;

eng::Text* iconText(GameObject* parent, const char* name, Vector2 size, Vector2 pos, const std::string& sprite,
                    float iconSize, int fontSize, Color color) {
  constexpr float gap = 8;
  const float textWidth = size.x - iconSize - gap;
  // The text is shifted right by half of the icon and gap so that the pair stays centred on `pos`.
  // With size 200, icon 32 and pos 0, the text is 160 wide and covers -60 to 100; the icon's local
  // x of -104 puts it at -100 to -68.
  GameObject* t = node(name, parent, {textWidth, size.y}, {pos.x + (iconSize + gap) * 0.5f, pos.y});
  eng::Text* text = uikit::text(t, fontSize, color, eng::TextAnchor::MiddleLeft);
  text->wrap = false;
  GameObject* icon = node("Icon", t, {iconSize, iconSize}, {-(textWidth * 0.5f + gap + iconSize * 0.5f), 0});
  image(icon, Color::white(), sprite)->raycastTarget = false;
  return text;
}

eng::Text* iconLabel(GameObject* parent, const char* name, Vector2 size, Vector2 pos, const std::string& sprite,
                     float iconSize, int fontSize, const char* key, const char* fallback, Color color) {
  eng::Text* t = iconText(parent, name, size, pos, sprite, iconSize, fontSize, color);
  // The component owns the wording from here on, so callers should change its key rather than set
  // the text directly.
  auto* l = t->gameObject()->AddComponent<LocalizedLabel>();
  l->key = key;
  l->fallback = fallback;
  return t;
}

eng::Button* iconButton(GameObject* parent, const char* name, Vector2 size, Vector2 pos, Color color, Vector2 label,
                        const std::string& sprite, float iconSize, int fontSize, const char* key, const char* fallback) {
  GameObject* go = node(name, parent, size, pos);
  image(go, color);
  eng::Button* b = clickable(go);
  iconLabel(go, "Row", label, {0, 0}, sprite, iconSize, fontSize, key, fallback);
  return b;
}

eng::Text* heading(GameObject* parent, float y, const char* key, const char* fallback) {
  return label(node("Title", parent, {420, 76}, {0, y}), key, fallback, 38, kTitle);
}

// The dot hangs on the top-right corner and moves with it when `go` is resized. A dot of 20 has
// its centre 6 inside both edges, so it overhangs the corner by 4.
GameObject* attentionDot(GameObject* go, float size) {
  GameObject* dot = node("Attention", go, {size, size});
  eng::RectTransform* rt = eng::RectTransform::Of(dot);
  rt->SetAnchors({1, 1}, {1, 1});
  rt->SetAnchoredPosition({-size * 0.3f, -size * 0.3f});
  image(dot, Color(0.92f, 0.2f, 0.2f, 1), "attention_dot")->raycastTarget = false;
  dot->SetActive(false);
  return dot;
}

// `contentOut` is written unconditionally and must not be null. Callers add their items to that
// content object, not to the returned scroll's own object.
eng::ScrollRect* horizontalStrip(GameObject* parent, Vector2 size, Vector2 pos, float gap, float sidePadding,
                                 GameObject** contentOut) {
  GameObject* view = node("Scroll", parent, size, pos);
  // Fully transparent, yet needed: it gives the mask its shape and the strip a surface that
  // catches drags between the items.
  image(view, Color(1, 1, 1, 0));
  view->AddComponent<eng::Mask>()->showMaskGraphic = false;
  auto* scroll = view->AddComponent<eng::ScrollRect>();
  scroll->vertical = false;
  scroll->movementType = eng::ScrollRect::MovementType::Clamped;
  GameObject* content = eng::CreateUiObject("Content", view, {size.x, size.y});
  eng::RectTransform* crt = eng::RectTransform::Of(content);
  // Anchored at the view's middle with its left edge as pivot: a child's x plus the content's x
  // is the child's distance from the middle of the view.
  crt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  // In a view 400 wide the content starts at x -200, so a child at 260 inside it is 60 to the
  // right of the middle. The left pivot also makes the content grow to the right only.
  crt->SetPivot({0, 0.5f});
  crt->SetAnchoredPosition({-size.x * 0.5f, 0});
  auto* row = content->AddComponent<eng::HorizontalLayoutGroup>();
  row->spacing = gap;
  row->padding.left = row->padding.right = sidePadding;
  row->childAlignment = eng::TextAnchor::MiddleLeft;
  // The row sets each child's width from its layout size, so an item has to state a preferred
  // width; its height is left as the item made it.
  row->childControlWidth = true;
  row->childControlHeight = false;
  row->childForceExpandWidth = false;
  row->childForceExpandHeight = false;
  content->AddComponent<eng::ContentSizeFitter>()->horizontalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = crt;
  *contentOut = content;
  return scroll;
}


}  // namespace Kelvane::screenparts
