/*
 * Runs the interface inside the engine's frame: hooks lay out widgets, turn touches into pointer
 * events and draw the collected items through a borrowed renderer. The engine, hook ids, renderer
 * and frame settings sit in one static state that the methods share. Drawing does no layout of its
 * own, so layout must have run since the last change for the picture to be current.
 */
#include "platform/ui/UiSystem.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiRegistry.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/Widgets.h"

namespace eng {
namespace {

struct State {
  Engine* engine = nullptr;
  std::vector<int> hooks;
  IRenderer* renderer = nullptr;
  bool ownsFrame = true;
  Color clear{0.12f, 0.13f, 0.16f, 1};
  std::vector<UiItem> items;  // the draw list (kept storage)
};
State& S() {
  static State s;
  return s;
}

bool SameRect(const std::optional<Rect>& a, const std::optional<Rect>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || *a == *b;
}

}  // namespace

void UiSystem::Install() {
  State& s = S();
  Engine* e = Engine::Current();
  if (!e) return;
  // A repeated call for the same engine must not add the hooks twice. For another engine the old
  // ids are dropped, as they mean nothing to the new one.
  if (s.engine == e && !s.hooks.empty()) return;
  s.hooks.clear();
  s.engine = e;
  s.hooks.push_back(e->AddHook(EnginePhase::Input, [] {
    SyncScreenSize();
    LayoutAll();
    EventSystem::ProcessInput();
  }));
  // Layout runs again because widgets may have changed since the input phase; roots left clean are
  // skipped.
  s.hooks.push_back(e->AddHook(EnginePhase::PreRender, [] {
    SyncScreenSize();
    LayoutAll();
    if (S().renderer && S().ownsFrame) S().renderer->BeginFrame(S().clear);
  }));
  s.hooks.push_back(e->AddHook(EnginePhase::Render, [] {
    if (S().renderer) Draw(*S().renderer);
  }));
  s.hooks.push_back(e->AddHook(EnginePhase::PostRender, [] {
    if (S().renderer && S().ownsFrame) S().renderer->EndFrame();
  }));
  // The engine goes away: forget it (a later engine may even get the same address), and the
  // pointer and focus state of its objects, and the borrowed renderer.
  s.hooks.push_back(e->AddHook(EnginePhase::Shutdown, [] {
    S().hooks.clear();
    S().engine = nullptr;
    S().renderer = nullptr;  // borrowed: it may not outlive the engine
    EventSystem::Reset();
    UiRegistry::Clear();
  }));
}

void UiSystem::Uninstall() {
  State& s = S();
  // Ids belong to the engine that gave them, so a stored engine that is no longer current is
  // compared but not dereferenced.
  if (s.engine && Engine::Current() == s.engine)
    for (int id : s.hooks) s.engine->RemoveHook(id);
  s.hooks.clear();
  s.engine = nullptr;
}

bool UiSystem::installed() { return S().engine && S().engine == Engine::Current() && !S().hooks.empty(); }

void UiSystem::SetRenderer(IRenderer* r) {
  S().renderer = r;
  SyncScreenSize();
}

IRenderer* UiSystem::renderer() { return S().renderer; }
void UiSystem::SetOwnsFrame(bool on) { S().ownsFrame = on; }
void UiSystem::SetClearColor(Color c) { S().clear = c; }
Color UiSystem::clearColor() { return S().clear; }

// The renderer's size leads and input follows; without a renderer the input size leads.
void UiSystem::SyncScreenSize() {
  if (IRenderer* r = S().renderer) {
    Vector2 size{static_cast<float>(r->Width()), static_cast<float>(r->Height())};
    UiScreen::SetSize(size);
    // Touches are in the same pixels as the picture.
    if (Input::screenSize() != size) Input::SetScreenSize(r->Width(), r->Height());
  } else {
    UiScreen::SetSize(Input::screenSize());
  }
}

void UiSystem::LayoutAll() {
  RectTransform::BeginPass();
  UiRegistry::LayoutDirtyRoots(&RunLayout);
  RectTransform::EndPass();
}

int UiSystem::Draw(IRenderer& r) {
  UiRegistry::ForEachSelectable([](Selectable* s) { s->UpdateLook(); });
  RectTransform::BeginPass();
  std::vector<UiItem>& items = S().items;
  CollectUiItems(items);
  // Widget y grows upwards and renderer y downwards, so rectangles are flipped by their top edge:
  // with H 600, y 100 and height 50, the result starts at 600 - 150 = 450.
  const float H = static_cast<float>(r.Height());
  std::optional<Rect> current;
  bool clipped = false;
  int drawn = 0;
  for (const UiItem& it : items) {
    if (!it.draw || it.alpha <= 0) continue;
    Graphic* g = it.graphic;
    const RectTransform* rt = g->rectTransform();
    if (!rt) continue;
    // At most one clip is pushed at a time: a new one replaces the last, and neighbours with equal
    // clips share it.
    if (!SameRect(current, it.clip)) {
      if (clipped) r.PopClip();
      clipped = false;
      current = it.clip;
      if (current) {
        r.PushClip({current->x, H - current->yMax(), current->width, current->height});
        clipped = true;
      }
    }
    Rect w = rt->WorldRect();
    if (w.width <= 0 || w.height <= 0) continue;
    Rect px{w.x, H - w.yMax(), w.width, w.height};
    float scale = std::fabs(rt->WorldScale().x);
    if (const Outline* o = g->GetComponent<Outline>(); o && o->enabled()) {
      Color oc = o->effectColor;
      float a = it.alpha * (o->useGraphicAlpha ? g->color.a : 1.0f);
      // With distance (1, -1) and scale 2, dx and dy are both 2, so the copies sit 2 off on each
      // diagonal. They are drawn before the graphic, which then covers them.
      float dx = o->effectDistance.x * scale, dy = -o->effectDistance.y * scale;
      const Vector2 offs[4] = {{dx, dy}, {dx, -dy}, {-dx, dy}, {-dx, -dy}};
      for (const Vector2& d : offs) g->DrawContent(r, {px.x + d.x, px.y + d.y, px.width, px.height}, scale, &oc, a);
    }
    g->DrawContent(r, px, scale, nullptr, it.alpha);
    ++drawn;
  }
  if (clipped) r.PopClip();
  RectTransform::EndPass();
  return drawn;
}

}  // namespace eng
