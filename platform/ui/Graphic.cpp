/*
 * Turns image and text state into renderer calls and tells the layout how large that content would
 * like to be. Each draw builds its colour from the component's own colour, the tint and the alpha
 * passed in, unless an override colour takes over. Sprite sizes and text layouts are cached
 * against the values they came from. Size-relevant changes reach the layout in two ways: fields
 * are compared when LayoutInputsChanged is asked, while new text marks the layout dirty at once.
 */
#include "platform/ui/Graphic.h"

#include <cmath>

namespace eng {

bool Graphic::Raycast(Vector2 screen) const {
  const RectTransform* rt = rectTransform();
  if (!raycastTarget || !rt) return false;
  return rt->WorldRect().Contains(screen);
}

// ---- Image ---------------------------------------------------------------------------------

Vector2 Image::spriteSize() const {
  if (sprite.empty()) return {0, 0};
  if (cachedName_ != sprite) {
    cachedInfo_ = FindSprite(sprite);
    cachedName_ = sprite;
  }
  return {static_cast<float>(cachedInfo_.width), static_cast<float>(cachedInfo_.height)};
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  Vector2 s = spriteSize();
  if (!rt || s.x <= 0 || s.y <= 0) return;
  // A multiplier of zero or less counts as 1. A sprite 200 pixels wide with multiplier 2 becomes
  // 100 units wide.
  float k = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1;
  rt->SetSizeWithCurrentAnchors(0, s.x / k);
  rt->SetSizeWithCurrentAnchors(1, s.y / k);
}

bool Image::LayoutInputsChanged() {
  if (seenSprite_ == sprite && seenType_ == type) return false;
  seenSprite_ = sprite;
  seenType_ = type;
  return true;
}

void Image::DrawContent(IRenderer& r, const Rect& px, float scale, const Color* overrideColor, float alpha) {
  SpriteDraw& d = draw_;
  if (d.sprite != sprite) d.sprite = sprite;
  // The override replaces both colour and tint, but the alpha below still applies to it.
  Color c = overrideColor ? *overrideColor : color * tint();
  c.a *= alpha;
  d.color = c;
  d.type = type;
  d.fillMethod = fillMethod;
  d.fillOrigin = fillOrigin;
  d.fillAmount = fillAmount_;
  d.fillClockwise = fillClockwise;
  d.preserveAspect = preserveAspect;
  d.pixelScale = scale * (pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1);
  r.DrawSprite(px, d);
}

void Image::CalcLayout(int axis, LayoutProps& out) {
  // Returning without writing keeps the caller's value, so from GetLayoutProps the -1 stays and
  // this image has no say in the size.
  if (sprite.empty() || type == ImageType::Sliced || type == ImageType::Tiled) return;
  Vector2 s = spriteSize();
  out.preferred = axis == 0 ? s.x : s.y;
}

void RawImage::DrawContent(IRenderer& r, const Rect& px, float, const Color* overrideColor, float alpha) {
  SpriteDraw d;
  d.sprite = texture;
  Color c = overrideColor ? *overrideColor : color * tint();
  c.a *= alpha;
  d.color = c;
  r.DrawSprite(px, d);
}

// ---- Text ----------------------------------------------------------------------------------

TextStyle Text::style(float scale) const {
  TextStyle s;
  s.fontSize = static_cast<float>(std::max(0, fontSize)) * scale;
  s.color = color * tint();
  s.alignment = alignment;
  s.wrap = wrap;
  s.markup = markup;
  s.lineSpacing = lineSpacing;
  return s;
}

float Text::preferredWidth() const { return PreferredTextSize(text_, style()).x; }

float Text::preferredHeight() const {
  const RectTransform* rt = rectTransform();
  float w = rt ? rt->rect().width : 0;
  TextStyle s = style();
  // With no width yet there is nothing to wrap to, so the height is that of the unwrapped text.
  if (!wrap || w <= 0) return PreferredTextSize(text_, s).y;
  return PreferredTextHeight(text_, s, w);
}

void Text::SetText(std::string_view t) {
  if (t == text_) return;
  text_.assign(t.data(), t.size());
  UiRegistry::MarkLayoutDirty(gameObject());
}

bool Text::LayoutInputsChanged() {
  // The text itself is absent here because SetText reports its own changes.
  auto now = std::make_tuple(fontSize, wrap, markup, lineSpacing);
  if (now == seen_) return false;
  seen_ = now;
  return true;
}

void Text::CalcLayout(int axis, LayoutProps& out) {
  out.preferred = axis == 0 ? preferredWidth() : preferredHeight();
}

void Text::DrawContent(IRenderer& r, const Rect& px, float scale, const Color* overrideColor, float alpha) {
  if (text_.empty()) return;
  TextStyle s = style(scale);
  float width = wrap ? px.width : 0;
  // The size compared is already scaled, so a new output scale forces a new layout. Without
  // wrapping the width is held at 0, so resizing the rectangle does not.
  if (cacheText_ != text_ || cacheSize_ != s.fontSize || cacheWidth_ != width || cacheWrap_ != wrap ||
      cacheMarkup_ != markup || cacheColor_ != s.color || cacheSpacing_ != lineSpacing) {
    cache_ = LayoutText(text_, s, width);
    cacheText_ = text_;
    cacheSize_ = s.fontSize;
    cacheWidth_ = width;
    cacheWrap_ = wrap;
    cacheMarkup_ = markup;
    cacheColor_ = s.color;
    cacheSpacing_ = lineSpacing;
  }
  if (!overrideColor && alpha >= 1) {
    r.DrawText(px, cache_, alignment);
    return;
  }
  TextLayout& l = faded_;
  // Recolouring works on a copy, because fading the cached runs in place would darken them further
  // with each draw. A run alpha of 0.8 at alpha 0.5 is drawn at 0.4.
  l = cache_;
  for (TextLine& line : l.lines)
    for (GlyphRun& run : line.runs) {
      if (overrideColor) run.color = *overrideColor;
      run.color.a *= alpha;
    }
  r.DrawText(px, l, alignment);
}

}  // namespace eng
