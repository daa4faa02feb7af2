#pragma once
// A process death simulated in-process: what the next start of the game would find on the device
// if the process were killed at this moment. The save file and the preferences database (with
// its write-ahead log) are copied as they are on disk now; a save still waiting in memory or in
// the debounce is lost, as a kill loses it. The record is read the way the start-up load reads
// it (a missing or unreadable file gives a fresh record), the preferences through a store of
// their own on the copy, so the running game is not disturbed.
#include <cstdint>
#include <memory>
#include <string>

#include "harness/GameHarness.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"

namespace kvtest {

class KilledDevice {
 public:
  // Copies the device at `dataDir` now.
  explicit KilledDevice(const std::string& dataDir);
  ~KilledDevice();
  KilledDevice(const KilledDevice&) = delete;
  KilledDevice& operator=(const KilledDevice&) = delete;

  // The record the next start would load.
  Kelvane::PlayerData& record() { return *record_; }
  bool hadSaveFile() const { return hadSave_; }
  int64_t money(Kelvane::MoneyType type) { return record_->GetMoney(type); }

  int32_t prefInt(const std::string& key, int32_t fallback = 0) const;
  std::string prefString(const std::string& key, const std::string& fallback = "") const;

  // The copied folder: a second run of the game may start on it (HarnessOptions::dataDir).
  const std::string& path() const { return copy_.path(); }

 private:
  TempDir copy_;
  std::unique_ptr<Kelvane::PlayerData> record_;
  std::unique_ptr<eng::PrefsStore> prefs_;
  bool hadSave_ = false;
};

}  // namespace kvtest
