#pragma once
// The game booted to the lobby with the lobby's side features placed on a test strip above the
// lobby (the lobby and the shop place the same builders in their own trees), the publisher's
// ad SDK answering only what a test sends, and helpers for answers, money and screenshots.
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "../UiRootFixture.h"
#include "bridge/NudSDKManager.h"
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

  // A screenshot under the system's temp folder; empty when no fonts are installed.
  std::string Shot(const std::string& name) {
    if (!eng::FontLibrary::Instance().Available()) return {};
    auto dir = std::filesystem::temp_directory_path() / "kv_ui_extras_shots";
    std::filesystem::create_directories(dir);
    std::string file = (dir / (name + ".png")).string();
    h.RunFrames(1);
    if (!eng::uitest::Screenshot(file)) return {};
    return file;
  }

  // Pixels of text colour (white or the title's yellow) inside an object's rectangle.
  static int BrightPixelsIn(const std::string& file, const std::string& path) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    eng::Rect r = eng::RectTransform::Of(eng::uitest::Find(path))->WorldRect();
    int bright = 0;
    for (int y = static_cast<int>(s->h - r.yMax()); y < static_cast<int>(s->h - r.y); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
        if (x < 0 || y < 0 || x >= s->w || y >= s->h) continue;
        auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
        if (p[0] > 190 && p[1] > 170) ++bright;
      }
    SDL_FreeSurface(s);
    return bright;
  }

  Kelvane::FreeHardButton* hard = nullptr;
  Kelvane::FreeSoftButton* soft = nullptr;
  Kelvane::FreeSoftButton* softHard = nullptr;
  Kelvane::FreeEnergyButton* energy = nullptr;
  Kelvane::OffersContainer* carousel = nullptr;
  Kelvane::InstagramButton* instagram = nullptr;
  Kelvane::FacebookShareButton* share = nullptr;
  Kelvane::ButtonMiner* giftButton = nullptr;
};

}  // namespace uitests
