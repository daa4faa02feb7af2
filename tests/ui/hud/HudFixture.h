#pragma once
// A real match with the real HUD and in-match popups: the match harness boots the whole game
// (its hook recorders emptied first, so the screens fill the hooks as in play), a 540 x 960
// screen, English texts, and helpers to reach the screens by path and to keep the match camera
// over the local player (the camera that follows the player is not part of the HUD).
#include <gtest/gtest.h>

#include <string>

#include "core/Core.h"
#include "core/GlobalEvents.h"
#include "core/InputManager.h"
#include "harness/MatchFixture.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/MatchUI.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiTestTools.h"
#include "ui/UICore.h"
#include "ui/UIGame.h"

namespace hudtests {

inline constexpr const char* kCanvas = "UICore/Canvas/";
inline std::string PathOf(const std::string& screenAndChild) { return kCanvas + screenAndChild; }

class HudMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Input::SetScreenSize(540, 960);
    eng::EventSystem::Reset();
    eng::Device::SetSystemLanguage(eng::SystemLanguage::English);
    Kelvane::MatchUI::Clear();
  }
  void TearDown() override {
    if (follow_) GlobalEvents::onUpdate.Remove(follow_);
    Kelvane::Core::FirstLaunch = false;
    eng::Input::ClearVirtual();
    eng::Device::ClearSystemLanguageOverride();
    eng::EventSystem::Reset();
  }

  // An arena match (World1_Arena0 unless told) in Game, with the start panel closed.
  void StartArena(int arenaId = 101) {
    ASSERT_TRUE(m.StartArena(arenaId));
    closeStartPanel();
  }
  void StartMatch(Kelvane::GameMode mode) {
    ASSERT_TRUE(m.StartMatch(mode));
    closeStartPanel();
  }

  // From now on the camera rig stands over the local player every frame.
  void CameraOnMe() {
    follow_ = GlobalEvents::onUpdate.Add([] {
      eng::GameObject* rig = eng::GameObject::Find("CameraRig");
      if (rig && Kelvane::GameCore::Me) rig->transform()->SetPosition(Kelvane::GameCore::Me->transform()->position());
    });
  }

  Kelvane::UICore* ui() const { return Kelvane::Core::UI.get(); }
  Kelvane::UIGame* hud() const { return ui() ? ui()->battle.get() : nullptr; }
  bool Shown(const std::string& p) { return eng::uitest::IsShown(PathOf(p)); }
  bool Click(const std::string& p) { return eng::uitest::Click(PathOf(p)); }
  std::string TextOf(const std::string& p) { return eng::uitest::TextOf(PathOf(p)); }
  eng::Vector2 CenterOf(const std::string& p) { return eng::uitest::CenterOf(PathOf(p)); }
  // Lets show clips finish.
  void Settle() { ASSERT_TRUE(m.RunSeconds(0.3)); }

  kvtest::MatchHarness m;

 private:
  void closeStartPanel() {
    // The publisher's start panel lies over every screen until its bridge step closes it.
    if (Kelvane::Core::Instance && Kelvane::Core::Instance->UserPanel)
      Kelvane::Core::Instance->UserPanel->SetActive(false);
  }
  eng::HandlerToken follow_;
};

}  // namespace hudtests
