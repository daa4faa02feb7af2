#pragma once
// The game's account on its backend: the login with this install's credential, the download
// and version merge of the cloud copy of the player record, the upload of its changed parts (at
// most once every 48 hours), the display name, and the removal of legacy keys that start-up
// asks for.
//
// Every backend answer arrives later on the main thread; matches never wait for one. The
// save's local write never waits for an upload: SavePlayerData ends Core's save at once, and
// one upload at a time runs beside later local saves. Each login attempt raises
// OnAuthComplete exactly once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/BackendClient.h"
#include "platform/engine/Engine.h"

namespace Kelvane {

class AuthManager : public eng::Behaviour {
 public:
  // The preference with the UTC ticks (decimal) of the last upload of the record.
  static constexpr const char* kUploadStampKey = "weutbev7tvbe33333333";
  static constexpr int64_t kUploadGateTicks = 1'728'000'000'000LL;  // 48 hours
  static constexpr int64_t kHourTicks = 36'000'000'000LL;
  // Display names are at most this many UTF-16 units.
  static constexpr size_t kMaxNameUnits = 24;
  // A stored value longer than this (bytes) is not read.
  static constexpr size_t kMaxStoredValueBytes = 64 * 1024;

  // Raised once per login attempt with its result.
  eng::Event<bool> OnAuthComplete;
  // The backend's player id of the last successful login; empty before.
  std::string PlayFabUserId;
  // Set by the merge when the cloud copy holds legacy keys; nothing clears it.
  bool NeedMigrationUpdate = false;

  // The running service (set when it wakes).
  static inline eng::Ref<AuthManager> Instance;
  // Makes the backend client when the service wakes; empty: the configured back end for the
  // data directory (tests put a client with switches here).
  static inline std::function<std::shared_ptr<eng::BackendClient>()> MakeClient;
  // Every key the record uses on the backend (current and legacy).
  static const std::vector<std::string>& RecordKeys();
  // The keys the legacy clean-up removes, in order.
  static const std::vector<std::string>& LegacyKeys();

  static bool IsClientLoggedIn();
  // The reset mark of the data directory (see eng::Backend::kResetPendingFileName).
  static bool ResetPending();
  static bool SetResetPending(bool pending, std::string* error = nullptr);
  eng::BackendClient* Client() const { return client_.get(); }

  void Authenticate();
  // Saves the record locally and, when logged in, merged, not uploading already, past the
  // 48-hour gate and with changed parts listed, uploads them.
  void SavePlayerData();
  // Normalises Player.PlayerName and, when logged in, publishes it.
  void UpdatePlayerName();
  // Start-up's legacy-key clean-up: one write of the current records that removes the legacy
  // keys ("Old fields removed" / "Old fields cannot be removed because of <message>").
  void RemoveLegacyFields();
  // The version merge of a downloaded copy (false: no data; the record is left untouched).
  bool processUserData(const eng::UserDataResult* result);

  int64_t lastSaveDataOnServer();
  void setLastSaveDataOnServer(int64_t ticks);
  bool savedOnServer();
  void setSavedOnServer(bool saved);
  void ResetSaveDate() { setLastSaveDataOnServer(0); }
  std::string GetDeviceId();
  void gameCenterAuth() {}
  void onGameCenterAuth(bool success, const std::string& gameServicePlayerId = {});

  bool UploadInFlight() const { return uploadInFlight_; }
  // True once this run's login has read and merged the cloud copy.
  bool CloudCopyMerged() const { return merged_; }

  // Name rules: length in UTF-16 units, and a cut that never splits a character.
  static size_t Utf16Length(std::string_view utf8);
  static std::string CutToUtf16Units(std::string_view utf8, size_t units);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void loginWith(const std::string& credential);
  void readAndMerge(const std::string& playerId);
  // Empties every key of the record on the backend; `done(true)` when they are gone.
  void removeRecord(std::function<void(bool removed)> done);
  void onLoginError(const eng::BackendError* error);
  void completeAuth(bool success);
  void raiseLater(bool success);

  std::shared_ptr<eng::BackendClient> client_;
  bool authPending_ = false;
  bool merged_ = false;
  bool uploadInFlight_ = false;
};

}  // namespace Kelvane
