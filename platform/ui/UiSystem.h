#pragma once
// The interface's frame work inside the engine:
// - input phase: layout, then this frame's touches become pointer events (install after the
//   input layer, so its hook has already read the frame's events);
// - pre-render: layout of the canvases that changed, and (when the UI system owns the frame) the renderer's
//   BeginFrame;
// - render: every canvas drawn in order over whatever the world view drew;
// - post-render: EndFrame.
// Headless (no renderer) only layout and pointer events run.
#include "platform/math/Color.h"
#include "platform/render/IRenderer.h"

namespace eng {

class UiSystem {
 public:
  // Adds the hooks to the current engine (once per engine; again after a new engine).
  static void Install();
  static void Uninstall();
  static bool installed();

  // The renderer to draw with (borrowed; null for headless). Its size becomes the screen size.
  static void SetRenderer(IRenderer* r);
  static IRenderer* renderer();
  // Whether the UI system begins and ends the renderer's frame (default on). Turn it off when
  // another part (the world view) begins the frame before the UI draws.
  static void SetOwnsFrame(bool on);
  static void SetClearColor(Color c);
  static Color clearColor();

  // Keeps the screen size in step with the renderer (or the input layer when headless).
  static void SyncScreenSize();
  // Layout of every shown root canvas under which something changed since its last layout.
  static void LayoutAll();
  // Draws every canvas into `r` (no BeginFrame/EndFrame). Returns the graphics drawn.
  static int Draw(IRenderer& r);
};

}  // namespace eng
