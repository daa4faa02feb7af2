#pragma once
// Building blocks of the interface's widget trees: the shared palette, plain nodes, images,
// texts, localized labels, buttons, screens and popups with their show clips, backdrops and
// panels. Every screen's tree is written with these so that all screens look alike.
#include <string>

#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace eng {
class GameObject;
}

namespace Kelvane::uikit {

using eng::Color;
using eng::GameObject;
using eng::Vector2;

// The palette of the interface.
inline constexpr Color kDim{0, 0, 0, 0.6f};
inline constexpr Color kPanel{0.13f, 0.17f, 0.27f, 1};
inline constexpr Color kPanelEdge{0.36f, 0.47f, 0.7f, 1};
inline constexpr Color kYes{0.25f, 0.68f, 0.3f, 1};
inline constexpr Color kNo{0.78f, 0.27f, 0.25f, 1};
inline constexpr Color kNeutral{0.26f, 0.46f, 0.82f, 1};
inline constexpr Color kTitle{1, 0.85f, 0.3f, 1};
// Length of the show clips, seconds.
inline constexpr float kShowSeconds = 0.2f;

// A UI object of `size` at `pos` (anchored to the parent's centre).
GameObject* node(const char* name, GameObject* parent, Vector2 size, Vector2 pos = {});
// A UI object that fills its parent.
GameObject* stretched(const char* name, GameObject* parent);
eng::Image* image(GameObject* go, Color c, std::string sprite = {});
// A text that takes no taps.
eng::Text* text(GameObject* go, int size, Color c, eng::TextAnchor align = eng::TextAnchor::MiddleCenter);
// A fixed label: the text of `key`, or the English `fallback` while the table lacks the key.
eng::Text* label(GameObject* go, const char* key, const char* fallback, int size, Color c);
// A button on `go` that clicks audibly.
eng::Button* clickable(GameObject* go);
// A coloured button with a localized label.
eng::Button* button(const char* name, GameObject* parent, Vector2 size, Vector2 pos, Color c, const char* key,
                    const char* fallback);
// The two show clips: a fade for screens, a fade with a small zoom of `zoomPath` for popups.
void addShowClips(GameObject* go, const std::string& zoomPath);

struct ScreenLook {
  UIBase::AnimationType anim = UIBase::AnimationType::Simple;
  bool hideOnStart = true;
  bool instaShow = false;
};

// The screen object named after its class, filling the canvas, with its canvas group and clips.
GameObject* screenObject(GameObject* canvas, const char* name, ScreenLook look);

template <typename T>
T* screen(GameObject* canvas, const char* name, ScreenLook look = {}) {
  GameObject* go = screenObject(canvas, name, look);
  T* s = go->AddComponent<T>();
  s->animType = look.anim;
  s->hideOnStart = look.hideOnStart;
  s->instaShow = look.instaShow;
  return s;
}

template <typename T>
T* popup(GameObject* canvas, const char* name) {
  return screen<T>(canvas, name, {UIBase::AnimationType::Popup, true, false});
}

// The dimmed full-screen backdrop of a popup (it also keeps taps off what lies below).
GameObject* backdrop(GameObject* screenObj);
// A framed panel of `size` in the middle of a popup; children go under the returned object.
GameObject* panel(GameObject* screenObj, Vector2 size);
// The panel's title line at height `y`.
void title(GameObject* panelObj, float y, const char* key, const char* fallback);
// A button that closes its popup.
void closeControl(GameObject* p, Vector2 pos);

}  // namespace Kelvane::uikit
