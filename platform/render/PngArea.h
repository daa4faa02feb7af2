#pragma once
// Pictures of what a renderer has drawn, whole or in part (the content makers' screenshot tool).
#include <string>

#include "platform/math/Color.h"
#include "platform/render/IRenderer.h"

namespace eng {

// Writes the area of the renderer's last frame as PNG: `area` in output pixels with the origin
// at the bottom-left (as screen points are), cut to the output. With `alpha` the picture keeps
// its alpha channel (RGBA); without, it has none (RGB). False, with an error line, when the
// renderer cannot read its pixels back (only the SDL back end can), the area lies outside the
// output or the file cannot be written.
bool SavePngArea(IRenderer& renderer, const std::string& path, const Rect& area, bool alpha);

}  // namespace eng
