#pragma once
// Pieces shared by the widget trees of the full screens (lists, rows, strips), beside the
// basic building blocks of UiKit.h.
#include <string>

#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"

namespace eng {
class GameObject;
class Button;
class ScrollRect;
class Text;
}  // namespace eng

namespace Kelvane::screenparts {

// The background of the full screens.
inline constexpr eng::Color kScreenBg{0.08f, 0.11f, 0.19f, 1};

inline constexpr eng::Color kRowAlt{1, 1, 1, 0.06f};  // the alternate-row background
inline constexpr eng::Color kSoftText{0.78f, 0.82f, 0.9f, 1};
inline constexpr eng::Color kError{1, 0.45f, 0.4f, 1};

// A one-line text of `size` at `pos` (no wrapping).
eng::Text* line(eng::GameObject* parent, const char* name, eng::Vector2 size, eng::Vector2 pos, int fontSize,
                eng::Color c, eng::TextAnchor align = eng::TextAnchor::MiddleLeft);
// The label of a button made by uikit::button.
eng::Text* labelOf(eng::Button* b);



// A one-line text whose pair with an icon on its left fills `size` at `pos` under `parent`. The
// icon is a child of the text's object, so showing or hiding the text does the same to it.
eng::Text* iconText(eng::GameObject* parent, const char* name, eng::Vector2 size, eng::Vector2 pos,
                    const std::string& sprite, float iconSize, int fontSize, eng::Color color = eng::Color::white());
// iconText with a localized text: the text of `key`, or `fallback` while the table lacks it.
eng::Text* iconLabel(eng::GameObject* parent, const char* name, eng::Vector2 size, eng::Vector2 pos,
                     const std::string& sprite, float iconSize, int fontSize, const char* key, const char* fallback,
                     eng::Color color = eng::Color::white());
// A button of `color` with an icon and a localized label (`label` is the pair's size).
eng::Button* iconButton(eng::GameObject* parent, const char* name, eng::Vector2 size, eng::Vector2 pos,
                        eng::Color color, eng::Vector2 label, const std::string& sprite, float iconSize, int fontSize,
                        const char* key, const char* fallback);
// A screen's or panel's title line at height `y` (tall enough for the scripts with high marks).
eng::Text* heading(eng::GameObject* parent, float y, const char* key, const char* fallback);
// A red dot in the top-right corner of `go`, hidden.
eng::GameObject* attentionDot(eng::GameObject* go, float size);
// A horizontal strip of `size` at `pos`: a masked view whose content (returned through
// `contentOut`) lays its children out in a row, `gap` apart with `sidePadding` at both ends, and
// grows to fit them; a child's x plus the content's x is the child's distance from the view's
// middle. Clamped at both ends.
eng::ScrollRect* horizontalStrip(eng::GameObject* parent, eng::Vector2 size, eng::Vector2 pos, float gap,
                                 float sidePadding, eng::GameObject** contentOut);

}  // namespace Kelvane::screenparts
