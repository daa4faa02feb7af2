#pragma once
// Drawable interface components: Image, RawImage and Text, plus the Outline effect and Mask.
//
// A graphic draws its object's rectangle. Its colour is multiplied by the tint of a selectable
// that uses it as target (button states) and by the canvas groups' alpha. Graphics with
// raycastTarget take pointer events over their rectangle (also when fully transparent, so a
// clear image works as a full-screen blocker).
#include <string>
#include <tuple>

#include "platform/render/IRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiRegistry.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/TextEngine.h"

namespace eng {

// Minimum, preferred and flexible size along one axis, for layout groups.
struct LayoutProps {
  float min = 0, preferred = 0, flexible = 0;
};

// A component that tells layout groups how big it wants to be. Higher priority wins per value;
// values below 0 mean "no opinion".
class ILayoutSource {
 public:
  virtual ~ILayoutSource() = default;
  virtual void CalcLayout(int axis, LayoutProps& out) = 0;
  virtual int layoutPriority() const { return 0; }
};

class Graphic : public Component, public ILayoutSource {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  RectTransform* rectTransform() const { return RectTransform::Of(gameObject()); }
  // Set by a selectable's colour transition; multiplies `color` when drawn.
  Color tint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }
  // True when a pointer at `screen` (pixels, y up) hits this graphic.
  virtual bool Raycast(Vector2 screen) const;

  // Draws the content into `px` (output pixels, y down). `scale` is output pixels per
  // interface unit; `overrideColor`, when given, replaces every colour (outline passes).
  virtual void DrawContent(IRenderer& r, const Rect& px, float scale, const Color* overrideColor, float alpha) = 0;
  void CalcLayout(int, LayoutProps&) override {}

 private:
  Color tint_ = Color::white();
};

class Image : public Graphic, public ILayoutInput {
 public:
  std::string sprite;  // sprite name; empty draws a plain rectangle in `color`
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  float pixelsPerUnitMultiplier = 1;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v) { fillAmount_ = Mathf::Clamp01(std::isfinite(v) ? v : 0.0f); }
  void SetSprite(std::string name) { sprite = std::move(name); }
  // The sprite's pixel size (placeholders: their generated size); zero without a sprite.
  Vector2 spriteSize() const;
  // Sets the rectangle to the sprite's pixel size.
  void SetNativeSize();

  void DrawContent(IRenderer& r, const Rect& px, float scale, const Color* overrideColor, float alpha) override;
  void CalcLayout(int axis, LayoutProps& out) override;
  bool LayoutInputsChanged() override;

 protected:
  void OnEnabledStateChanged(bool on) override { UiRegistry::SetLayoutInputEnabled(this, this, on); }

 private:
  float fillAmount_ = 1;
  mutable std::string cachedName_;
  mutable SpriteInfo cachedInfo_;
  std::string seenSprite_;  // the layout values last seen
  ImageType seenType_ = ImageType::Simple;
  SpriteDraw draw_;         // kept between draws (the sprite name is copied only when it changes)
};

class RawImage : public Graphic {
 public:
  std::string texture;  // looked up like a sprite
  void DrawContent(IRenderer& r, const Rect& px, float scale, const Color* overrideColor, float alpha) override;
};

class Text : public Graphic, public ILayoutInput {
 public:
  Text() { color = Color(0.196f, 0.196f, 0.196f, 1); }
  const std::string& text() const { return text_; }
  void SetText(std::string_view t);
  // The font family the text asks for, by name. Every family is drawn with the interface's
  // faces for now (FontLibrary); the name lets content tools find and swap fonts.
  static constexpr const char* kDefaultFont = "Sans";
  std::string font = kDefaultFont;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;            // wrap to the rectangle's width (else lines overflow)
  bool markup = false;         // colour markup <color=#RRGGBB>...</color>
  float lineSpacing = 1;

  TextStyle style(float scale = 1) const;
  // Without wrapping, and wrapped to the current width.
  float preferredWidth() const;
  float preferredHeight() const;

  void DrawContent(IRenderer& r, const Rect& px, float scale, const Color* overrideColor, float alpha) override;
  void CalcLayout(int axis, LayoutProps& out) override;
  bool LayoutInputsChanged() override;

 protected:
  void OnEnabledStateChanged(bool on) override { UiRegistry::SetLayoutInputEnabled(this, this, on); }

 private:
  std::tuple<int, bool, bool, float> seen_{};  // font size, wrap, markup, line spacing
  TextLayout faded_;  // kept storage for drawing with an alpha or an outline colour
  std::string text_;
  // The last layout drawn, kept while text, size and width stay the same.
  std::string cacheText_;
  float cacheSize_ = -1, cacheWidth_ = -1;
  bool cacheWrap_ = false, cacheMarkup_ = false;
  Color cacheColor_;
  float cacheSpacing_ = 1;
  TextLayout cache_;
};

// Draws its graphic again, offset in four directions, in the effect colour, behind it.
class Outline : public Component {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};
  bool useGraphicAlpha = true;
};

// Clips its children (drawing and pointer hits) to its rectangle.
class Mask : public Component {
 public:
  bool showMaskGraphic = true;
};

}  // namespace eng
