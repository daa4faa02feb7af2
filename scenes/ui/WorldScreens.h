#pragma once
// Widget trees of the world list, the trophy road and the VIP screens. Every builder runs while
// the UI root is inactive, so the screens wake with their fields set; the world cards and the
// trophy road's columns are made from the factories set here when the screens initialise (the
// static data decide how many).
#include <string>

#include "platform/math/Color.h"
#include "platform/math/Vector.h"

namespace eng {
class GameObject;
class Button;
class ScrollRect;
class Text;
}  // namespace eng

namespace Kelvane {

void BuildGameWorlds(eng::GameObject* canvas);
void BuildTrophyRoad(eng::GameObject* canvas);
void BuildVip(eng::GameObject* canvas);
void BuildUnlockVip(eng::GameObject* canvas);

// Pieces shared by the world and shop trees.
namespace screenparts {
// The background of these full screens and the shade over locked or taken things.
inline constexpr eng::Color kScreenBg{0.08f, 0.11f, 0.19f, 1};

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
}  // namespace screenparts

}  // namespace Kelvane
