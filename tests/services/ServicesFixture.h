#pragma once
// Starting the game against a chosen back end, with a local save of a chosen record.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/Core.h"
#include "harness/BackendTestSupport.h"
#include "platform/backend/Backend.h"
#include "platform/device/AtomicFile.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"
#include "services/AuthManager.h"

namespace kvtest {

enum class BackEnd { Embedded, Http };

// Uses the server at `url` while it lives ("" keeps the embedded back end).
struct ServerUrlScope {
  explicit ServerUrlScope(const std::string& url) { eng::Backend::SetServerUrl(url); }
  ~ServerUrlScope() { eng::Backend::SetServerUrl(""); }
};

// Writes the save file of `dir` with a fresh record changed by `edit`.
inline void WriteLocalSave(const std::string& dir, const std::function<void(Kelvane::PlayerData&)>& edit) {
  Kelvane::PlayerData p;
  p.SetDefaults();
  p.Init();
  edit(p);
  ASSERT_TRUE(eng::WriteFileAtomic(dir + "/" + Kelvane::PlayerData::kSaveFileName, p.ToSaveText()));
}

// One device: its data directory, the back end it talks to, and the game started on it.
class Device {
 public:
  explicit Device(BackEnd backEnd = BackEnd::Embedded) {
    if (backEnd == BackEnd::Http) server_ = std::make_unique<LoopbackServer>();
    url_ = std::make_unique<ServerUrlScope>(server_ ? server_->url() : "");
  }
  const std::string& dir() const { return dir_.path(); }

  // Starts the game (a second start: no panels) with `setup` on its backend client, and runs to
  // the lobby.
  ::testing::AssertionResult Start(std::function<void(eng::BackendClient&)> setup = {}) {
    harness_.reset();
    switches_.reset();
    switches_ = std::make_unique<ClientSwitches>(std::move(setup));
    HarnessOptions opt;
    opt.dataDir = dir();
    harness_ = std::make_unique<GameHarness>(opt);
    eng::PlayerPrefs::SetInt("fs", 1);
    eng::PlayerPrefs::SetInt("FirstPlay", 1);
    if (!harness_->Start()) return ::testing::AssertionFailure() << "no first frame";
    return harness_->RunToLobby();
  }
  GameHarness& h() { return *harness_; }
  eng::BackendClient& client() { return *switches_->client(); }
  // Runs until the debounced save and every backend answer have come.
  ::testing::AssertionResult Settle(double limit = 12) {
    return harness_->RunUntil(
        [this] {
          auto* core = Kelvane::Core::Instance.get();
          return core && !core->savePlayerDataRequest && !core->savePlayerDataInProgress &&
                 client().PendingCount() == 0;
        },
        limit, "the save and the backend answers");
  }
  std::vector<eng::BackendRequestRecord> Requests(eng::BackendOp op) { return client().RequestsOf(op); }

 private:
  TempDir dir_;
  std::unique_ptr<LoopbackServer> server_;
  std::unique_ptr<ServerUrlScope> url_;
  std::unique_ptr<ClientSwitches> switches_;
  std::unique_ptr<GameHarness> harness_;
};

}  // namespace kvtest
