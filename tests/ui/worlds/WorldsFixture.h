#pragma once
// The game booted to the lobby with the real interface, plus what the world, trophy-road, VIP
// and shop tests share: a loopback time server whose "Date" answer the test chooses, a record
// set up league by league, a hook that keeps the rewarded-ad requests (to answer them by hand),
// and path helpers.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bridge/PelkTimeUtils.h"
#include "core/Core.h"
#include "data/GameData.h"
#include "harness/LoopbackHttpServer.h"
#include "platform/ui/UiTestTools.h"
#include "platform/ui/Widgets.h"
#include "profile/PlayerData.h"
#include "ui/UIAdsLoading.h"
#include "ui/UiRootFixture.h"

namespace worldstests {

using namespace Kelvane;

class WorldsFixture : public uitests::UiRootFixture {
 protected:
  void SetUp() override {
    timeServer = std::make_unique<kvtest::LoopbackHttpServer>([this](const std::string&) {
      // The harness clock starts on 2026-03-02 (UTC) and stays on that day in these tests.
      const char* date = sameDate ? "Date: Mon, 02 Mar 2026 10:00:00 GMT" : "Date: Tue, 03 Mar 2026 10:00:00 GMT";
      return kvtest::HttpReply{kvtest::CannedResponse("HTTP/1.1 200 OK", {date})};
    });
    PelkTimeUtils::SetTimeServer(timeServer->Url());
    UiRootFixture::SetUp();
    UIAdsLoading::ShowReward = [this](const std::string& position, UIAdsLoading::Action onReward) {
      adPositions.push_back(position);
      adActions.push_back(std::move(onReward));
    };
  }
  void TearDown() override {
    UiRootFixture::TearDown();
    PelkTimeUtils::SetTimeServer(PelkTimeUtils::kDefaultTimeUrl);
  }

  PlayerBalanceNew& balance() { return Core::Player.NewBalance(); }
  const WorldsData& worlds() { return Core::GameData->Worlds; }
  const WorldData& world(int league, size_t index) { return worlds().leagues[static_cast<size_t>(league)].worlds[index]; }

  // League `league` with its first `arenas` arenas (campaign order) complete.
  void SetProgress(int league, int arenas) {
    balance().setCurrentLeague(league);
    auto& done = balance().completeAranas();
    done.clear();
    for (const WorldData& w : worlds().leagues[static_cast<size_t>(league)].worlds)
      for (const ArenaData& a : w.arenas)
        if (static_cast<int>(done.size()) < arenas) done.push_back(a.id);
    Core::Player.CallOnChanged(PlayerDataField::Balance);
  }
  // How many matches were started (Core's start routine logs each).
  int MatchStarts() { return h.log().Count("Enter waitAndStartGame isOnline="); }
  // How far (screen pixels) the page of a strip nearest the view's middle stands from it.
  static float OffCentre(const eng::ScrollRect& strip) {
    const float middle = eng::RectTransform::Of(strip.gameObject())->WorldRect().center().x;
    float best = 1e9f;
    for (const auto& page : strip.content->gameObject()->children())
      if (page->activeSelf())
        best = std::min(best, std::abs(eng::RectTransform::Of(page.get())->WorldRect().center().x - middle));
    return best;
  }
  // A swipe over a strip from its middle by `dx` screen pixels, let go, then time to settle.
  void Swipe(const eng::ScrollRect& strip, float dx) {
    const eng::Vector2 from = eng::RectTransform::Of(strip.gameObject())->WorldRect().center();
    eng::uitest::Drag(from, {from.x + dx, from.y}, 10);
    h.RunSeconds(2);
  }

  std::atomic<bool> sameDate{true};
  std::unique_ptr<kvtest::LoopbackHttpServer> timeServer;
  std::vector<std::string> adPositions;
  std::vector<UIAdsLoading::Action> adActions;
};

}  // namespace worldstests
