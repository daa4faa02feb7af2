/*
 * Sizes the window's inside from what the usable area leaves after the decorations, then centres
 * the whole frame, decorations included.
 */
#include "platform/render/WindowFit.h"

#include <algorithm>

namespace eng {

WindowBox FitWindow(const WindowFitInput& in) {
  // At least 1, because both are divisors below.
  const int aw = std::max(1, in.aspectWidth), ah = std::max(1, in.aspectHeight);
  const int frameW = std::max(0, in.decorationLeft) + std::max(0, in.decorationRight);
  const int frameH = std::max(0, in.decorationTop) + std::max(0, in.decorationBottom);
  const int roomW = std::max(1, in.usable.width - frameW);
  const int roomH = std::max(1, in.usable.height - frameH);

  WindowBox box;
  if (in.rememberedWidth > 0 && in.rememberedHeight > 0 && in.rememberedWidth <= roomW &&
      in.rememberedHeight <= roomH) {
    box.width = in.rememberedWidth;
    box.height = in.rememberedHeight;
  } else {
    // 90 % of the height, then narrowed to the width if the display is narrower than the shape.
    int h = std::max(std::min(in.minHeight, roomH), roomH * 9 / 10);
    // With 960 pixels of room and 9:16, h is 864 and w 486.
    int w = h * aw / ah;
    // Width wins even over minHeight: 400 pixels of room give 400 by 711.
    if (w > roomW) {
      w = roomW;
      h = w * ah / aw;
    }
    box.width = std::max(1, w);
    box.height = std::max(1, h);
  }
  const int outerW = box.width + frameW, outerH = box.height + frameH;
  // Adding the left decoration moves from the frame's corner to the inside's; a frame wider than
  // the area starts at its left edge.
  box.x = in.usable.x + std::max(0, (in.usable.width - outerW) / 2) + std::max(0, in.decorationLeft);
  box.y = in.usable.y + std::max(0, (in.usable.height - outerH) / 2) + std::max(0, in.decorationTop);
  return box;
}

}  // namespace eng
