/*
 * Gives each UI test a freshly installed UI system and short builders for the objects it acts on.
 * The constructor resets the event state and installs the system, and the destructor removes it,
 * because both are global. A test makes a root with Canvas and hangs objects from the other
 * builders below it.
 */
#pragma once
// A headless engine with the UI system installed and a 540 x 960 screen.
#include "harness/GameHarness.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTestTools.h"
#include "platform/ui/Widgets.h"

namespace uitests {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    eng::Input::SetScreenSize(540, 960);
    eng::EventSystem::Reset();
    eng::UiSystem::SetRenderer(nullptr);
    eng::UiSystem::Install();
  }
  ~UiFixture() override {
    eng::UiSystem::Uninstall();
    eng::EventSystem::Reset();
  }

  // A root canvas covering the screen (scale 1 unless a reference size is given).
  eng::GameObject* Canvas(const char* name, int sortingOrder = 0, eng::Vector2 reference = {}) {
    eng::GameObject* go = eng::CreateUiObject(name, nullptr);
    auto* c = go->AddComponent<eng::Canvas>();
    c->sortingOrder = sortingOrder;
    // The default reference is zero and adds no scaler; only x is looked at.
    if (reference.x > 0) {
      auto* s = go->AddComponent<eng::CanvasScaler>();
      s->referenceResolution = reference;
    }
    return go;
  }
  // A child rectangle anchored at its parent's centre.
  eng::GameObject* Box(const char* name, eng::GameObject* parent, eng::Vector2 size, eng::Vector2 pos = {}) {
    eng::GameObject* go = eng::CreateUiObject(name, parent, size);
    eng::RectTransform::Of(go)->SetAnchoredPosition(pos);
    return go;
  }
  eng::Button* ButtonAt(const char* name, eng::GameObject* parent, eng::Vector2 size, eng::Vector2 pos, int* clicks) {
    eng::GameObject* go = Box(name, parent, size, pos);
    go->AddComponent<eng::Image>();
    auto* b = go->AddComponent<eng::Button>();
    // The handler keeps the raw pointer, so the counter must outlive the button. Null means clicks
    // are not counted.
    if (clicks) b->onClick.Add([clicks] { ++*clicks; });
    return b;
  }
  eng::Image* FullScreenBlocker(const char* name, eng::GameObject* parent) {
    eng::GameObject* go = eng::CreateUiObject(name, parent);
    eng::RectTransform::Of(go)->Stretch();
    auto* img = go->AddComponent<eng::Image>();
    // Stretched over its parent but fully transparent, so it can affect input without showing.
    img->color = eng::Color::clear();
    return img;
  }

  // As a member it is built before the constructor body and destroyed after the destructor body,
  // so the UI system is installed and removed while the engine exists.
  kvtest::EngineHarness h;
};

}  // namespace uitests
