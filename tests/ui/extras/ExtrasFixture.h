#pragma once
// The game booted to the lobby with the lobby's side features placed on a test strip above the
// lobby (the lobby and the shop place the same builders in their own trees), the publisher's
// ad SDK answering only what a test sends, and helpers for answers, money and screenshots.
#include <SDL_image.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../UiRootFixture.h"
#include "bridge/NudSDKManager.h"
#include "harness/PictureChecks.h"
#include "core/Localization.h"
#include "platform/sdk/PublisherSdk.h"
#include "platform/ui/TextEngine.h"
#include "profile/PlayerData.h"
#include "scenes/ui/ExtrasScreens.h"
#include "ui/FreeCurrencyButtons.h"
#include "ui/LevelGiftsPanel.h"
#include "ui/OffersContainer.h"
#include "ui/RotaryPanel.h"
#include "ui/SocialButtons.h"

namespace uitests {

inline constexpr const char* kHost = "ExtrasHost/";

class ExtrasFixture : public UiRootFixture {
 protected:
  void CustomizeRoot(eng::GameObject& root) override {
    using namespace Kelvane;
    bool was = root.activeSelf();
    root.SetActive(false);
    eng::GameObject* canvas = root.transform()->Find("Canvas")->gameObject();
    eng::GameObject* host = eng::CreateUiObject("ExtrasHost", canvas);
    eng::RectTransform::Of(host)->Stretch();
    // Over the lobby, under the bars and popups.
    eng::Transform* lobby = canvas->transform()->Find("UILobby");
    host->transform()->SetSiblingIndex(lobby->GetSiblingIndex() + 1);
    hard = BuildFreeHardButton(host, {-180, 340});
    soft = BuildFreeSoftButton(host, {-20, 340}, 1);
    softHard = BuildFreeSoftButton(host, {140, 340}, 2);
    softHard->gameObject()->SetName("FreeSoftHardButton");
    energy = BuildFreeEnergyButton(host, {200, 120});
    carousel = BuildOffersCarousel(host, {0, 60});
    instagram = BuildInstagramButton(host, {-180, -200});
    share = BuildFacebookShareButton(host, {-40, -200});
    giftButton = BuildLevelGiftButton(host, {120, -200});
    root.SetActive(was);
  }

  void SetUp() override {
    UiRootFixture::SetUp();
    eng::sdk::PublisherSdk::SetMode(eng::sdk::AdsMode::Raw);
    eng::sdk::PublisherSdk::ClearCalls();
    // The lobby's start-up: the carousel's set-up, then the lobby's show.
    carousel->Init();
    carousel->gameObject()->SetActive(false);
    carousel->gameObject()->SetActive(true);
    h.RunSeconds(Kelvane::OfferButton::kFillDelay + 0.1);
  }

  // The SDK's answer "onReward" for `position`, between frames as the Java side sends it.
  void AnswerReward(const std::string& position) {
    eng::sdk::PublisherSdk::Send(eng::sdk::PublisherSdk::AnswerText("onReward", position, 2));
    h.RunFrames(1);
  }
  int AdRequests() { return eng::sdk::PublisherSdk::CallCount("showRewardAd"); }
  // Lets the bridge's 2 s lock on rewarded requests run out.
  void PastAdLock() { h.RunSeconds(2.1); }

  Kelvane::PlayerBalanceNew& balance() { return Kelvane::Core::Player.NewBalance(); }
  int64_t Money(Kelvane::MoneyType t) { return Kelvane::Core::Player.GetMoney(t); }

  void SetLanguage(Kelvane::Localization::PseudoLanguage lang) {
    Kelvane::Localization::Current()->SetLanguage(lang);
    h.RunFrames(1);
  }

  // The pictures of this test, in a folder of its own (kvtest::ShotFolder).
  kvtest::ShotFolder& shots() {
    if (!shots_) shots_ = std::make_unique<kvtest::ShotFolder>();
    return *shots_;
  }
  // A screenshot after one frame; empty (and a test failure) when none can be made.
  std::string Shot(const std::string& name) {
    h.RunFrames(1);
    return shots().Take(name);
  }
  // What the object at `screenAndChild` puts on the screen now (kvtest::InkOfObject).
  int ObjectInk(const std::string& screenAndChild) {
    h.RunFrames(1);
    return kvtest::InkOfObject(PathOf(screenAndChild), shots(), nullptr);
  }
  // The pixels of the object's rectangle that differ between two pictures.
  static int Differing(const std::string& a, const std::string& b, const std::string& screenAndChild) {
    return kvtest::DifferingPixels(a, b, kvtest::ScreenRectOf(PathOf(screenAndChild)));
  }
  // The glyphs the text at `screenAndChild` puts on the screen now (kvtest::InkOfText).
  int Ink(const std::string& screenAndChild) {
    h.RunFrames(1);
    return kvtest::InkOfText(PathOf(screenAndChild), shots(), nullptr);
  }

  Kelvane::FreeHardButton* hard = nullptr;
  Kelvane::FreeSoftButton* soft = nullptr;
  Kelvane::FreeSoftButton* softHard = nullptr;
  Kelvane::FreeEnergyButton* energy = nullptr;
  Kelvane::OffersContainer* carousel = nullptr;
  Kelvane::InstagramButton* instagram = nullptr;
  Kelvane::FacebookShareButton* share = nullptr;
  Kelvane::ButtonMiner* giftButton = nullptr;

 private:
  std::unique_ptr<kvtest::ShotFolder> shots_;
};

}  // namespace uitests
