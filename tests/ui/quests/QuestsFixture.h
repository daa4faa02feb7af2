#pragma once
// The game booted to the lobby with the real widget tree, for the quests, daily-bonus,
// leaderboard, settings and rate-us screens: the network-date check answered by a stand-in
// transport (never the network), the backend client kept for fault injection, and helpers for
// the player record.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/PelkTimeUtils.h"
#include "core/Core.h"
#include "data/GameData.h"
#include "harness/BackendTestSupport.h"
#include "platform/backend/Backend.h"
#include "platform/net/HttpClient.h"
#include "core/Localization.h"
#include "data/GameSettings.h"
#include "platform/ui/Graphic.h"
#include "profile/PlayerData.h"
#include "ui/UIRewardPopup.h"
#include "ui/UiRootFixture.h"

namespace questtests {

// A "Date" header value for a UTC moment, as web servers write it.
inline std::string HttpDateOf(int64_t utcTicks) {
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const eng::Clock::Civil c = eng::Clock::ToCivil(utcTicks);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[c.dayOfWeek], c.day, months[c.month - 1],
                c.year, c.hour, c.minute, c.second);
  return buf;
}

using uitests::PathOf;

// Another player on the embedded store of `dataDir`: player `n` (its own credential) from
// `country`, named `name`, with these statistics, last logged in `hoursAgo` hours ago.
inline void SeedPlayer(const std::string& dataDir, int n, const std::string& name, const std::string& country,
                       const std::vector<eng::StatisticValue>& statistics, double hoursAgo = 0) {
  std::shared_ptr<eng::BackendClient> c = eng::Backend::MakeClient(dataDir);
  c->SetWaitForAnswers(true);
  const int64_t at = eng::Clock::UtcNowTicks() - static_cast<int64_t>(hoursAgo * 3600) * eng::Clock::TicksPerSecond;
  c->SetUtcClock([at] { return at; });
  std::string credential(64, 'p');
  credential.replace(0, std::to_string(n).size(), std::to_string(n));
  std::string failure;
  auto err = [&failure](const eng::BackendError& e) { failure = e.report; };
  auto settle = [&c] {
    for (int i = 0; i < 100 && c->PendingCount() > 0; ++i) c->Pump();
  };
  c->LoginWithDevice(credential, true, country, [](const std::string&) {}, err);
  settle();
  c->UpdateDisplayName(name, [](const std::string&) {}, err);
  c->UpdatePlayerStatistics(statistics, [] {}, err);
  settle();
  if (!failure.empty()) throw std::runtime_error("seeding player " + std::to_string(n) + ": " + failure);
}

class QuestsFixture : public uitests::UiRootFixture {
 protected:
  // How the time server answers: with the device's own date (the check passes), a day off,
  // or not at all.
  enum class TimeServer { SameDate, OtherDate, Down };

  void SetUp() override {
    SetTimeServer(TimeServer::SameDate);
    uitests::UiRootFixture::SetUp();
  }
  void TearDown() override {
    eng::HttpClient::ResetTransport();
    uitests::UiRootFixture::TearDown();
  }

  void SetTimeServer(TimeServer mode) {
    eng::HttpClient::SetTransport([this, mode](const std::string& url, int) {
      timeRequests.push_back(url);
      eng::HttpResponse r;
      if (mode == TimeServer::Down) {
        r.error = "connection refused";
        return r;
      }
      const int64_t now = eng::Clock::UtcNowTicks();
      r.status = 200;
      r.headers = {{"Date", HttpDateOf(mode == TimeServer::SameDate ? now : now + eng::Clock::TicksPerDay)}};
      return r;
    });
  }

  Kelvane::PlayerBalanceNew& balance() { return Kelvane::Core::Player.NewBalance(); }
  int64_t coins() { return balance().SoftMoney(); }

  // Closes every reward popup that opened.
  void DismissRewards() {
    for (int i = 0; i < 20 && ui->rewardPopup && ui->rewardPopup->Active(); ++i) ui->rewardPopup->Hide();
    h.RunFrames(1);
  }

  kvtest::ClientSwitches switches;  // made before the game starts: the game's client is kept
  std::vector<std::string> timeRequests;
};

}  // namespace questtests
