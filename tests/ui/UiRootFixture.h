#pragma once
// The whole game booted headless to the lobby, with the real widget tree under the UI root,
// a 540 x 960 screen and helpers for the back key and the screens by path.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "core/Core.h"
#include "core/ScenesLoader.h"
#include "harness/GameHarness.h"
#include "match/GameCore.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiTestTools.h"
#include "scenes/ui/UIRoot.h"
#include "match/CharSkin.h"
#include "ui/LobbyCharacterManager.h"
#include "ui/UIAdsLoading.h"
#include "ui/UIBase.h"
#include "ui/UICore.h"

namespace uitests {

inline constexpr const char* kCanvas = "UICore/Canvas/";
inline std::string PathOf(const std::string& screenAndChild) { return kCanvas + screenAndChild; }

class UiRootFixture : public ::testing::Test {
 protected:
  // Runs inside the "Preload" build, after the widget tree is made (before anything wakes).
  virtual void CustomizeRoot(eng::GameObject& /*root*/) {}

  void SetUp() override {
    eng::Input::SetScreenSize(540, 960);
    eng::EventSystem::Reset();
    eng::Device::SetSystemLanguage(eng::SystemLanguage::English);
    // A returning player: no start panels, no tutorial match.
    eng::PlayerPrefs::SetInt("fs", 1);
    eng::PlayerPrefs::SetInt("FirstPlay", 1);
    eng::SceneManager::Register(Kelvane::ScenesLoader::Preload, [this](eng::Scene&) {
      eng::GameObject* root = eng::GameObject::Create("UICore");
      root->AddComponent<Kelvane::UICore>();
      Kelvane::BuildUIRoot(*root);
      CustomizeRoot(*root);
    });
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.RunToLobby());
    // The publisher's start panel (over every screen) is closed by the bridge once loading has
    // ended; that step does not exist yet.
    if (Kelvane::Core::Instance && Kelvane::Core::Instance->UserPanel)
      Kelvane::Core::Instance->UserPanel->SetActive(false);
    ui = Kelvane::Core::UI.get();
    ASSERT_NE(ui, nullptr);
    Settle();
  }

  void TearDown() override {
    Kelvane::UICore::ForceDisconnect = nullptr;
    Kelvane::UIAdsLoading::ShowReward = nullptr;
    Kelvane::UIAdsLoading::IsVideoReady = nullptr;
    Kelvane::UIAdsLoading::ShowRewarded = nullptr;
    Kelvane::Core::FirstLaunch = false;
    Kelvane::GameCore::TargetGameMode = Kelvane::GameMode::IO;
    eng::Device::ClearSystemLanguageOverride();
    eng::EventSystem::Reset();
  }

  // Lets the show animations finish.
  void Settle() { h.RunSeconds(0.3); }

  // The back key: down for one frame, then up.
  void PressBack() {
    eng::Input::FeedKey(eng::KeyCode::Escape, true);
    h.RunFrames(1);
    eng::Input::FeedKey(eng::KeyCode::Escape, false);
    h.RunFrames(1);
  }

  // The skin and weapon on the lobby scene's hero ({-1, -1} without one; weapon 0 for an
  // empty hand).
  static std::pair<int, int> LobbyHero() {
    auto* manager = Kelvane::LobbyCharacterManager::instance.get();
    Kelvane::CharSkin* hero = manager && !manager->playerSpawns.empty() ? manager->playerSpawns.front().get() : nullptr;
    if (!hero) return {-1, -1};
    return {hero->SkinId(), hero->weaponViewData ? hero->weaponViewData->id : 0};
  }

  bool Shown(const std::string& screenAndChild) { return eng::uitest::IsShown(PathOf(screenAndChild)); }
  bool Click(const std::string& screenAndChild) { return eng::uitest::Click(PathOf(screenAndChild)); }
  std::string TextOf(const std::string& screenAndChild) { return eng::uitest::TextOf(PathOf(screenAndChild)); }

  kvtest::GameHarness h;
  Kelvane::UICore* ui = nullptr;  // borrowed per test (the root lives for the whole test)
};

}  // namespace uitests
