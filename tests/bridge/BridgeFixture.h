#pragma once
// A bridge object on its own, over the simulated publisher SDK: the game's systems installed,
// preferences in a temporary directory, no start-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bridge/NudSDKManager.h"
#include "harness/GameHarness.h"
#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/sdk/PublisherSdk.h"

namespace bridgetest {

using eng::sdk::AdsMode;
using eng::sdk::PublisherSdk;

class BridgeFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    eng::Time::SetTimeScale(1);
    h.reset();
  }

  // A fresh game harness (frame time `dt`) and, in it, the bridge over the SDK in `mode`.
  // `dataDir` and `startUtcTicks`: a later start on the same device.
  void Boot(AdsMode mode = AdsMode::Raw, float dt = 1.0f / 60.0f, const std::string& dataDir = {},
            int64_t startUtcTicks = 0) {
    h.reset();
    kvtest::HarnessOptions opt;
    opt.dt = dt;
    opt.dataDir = dataDir;
    opt.startUtcTicks = startUtcTicks;
    h = std::make_unique<kvtest::GameHarness>(opt);
    PublisherSdk::SetMode(mode);
    bridge = eng::GameObject::Create("NudSDKManager")->AddComponent<NudSDKManager>();
    h->RunFrames(1);
  }

  // An answer of the SDK, delivered in the next frame.
  void Answer(const std::string& function, const std::string& method = PublisherSdk::kAnswerMethod) {
    PublisherSdk::Send(PublisherSdk::AnswerText(function, "", 2), method);
    h->RunFrames(1);
  }

  int Calls(const char* method) const { return PublisherSdk::CallCount(method); }

  std::unique_ptr<kvtest::GameHarness> h;
  eng::Ref<NudSDKManager> bridge;
};

}  // namespace bridgetest
