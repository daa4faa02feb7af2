/*
 * Copies the regular files of a data directory into a temporary one, then reads the save and the
 * preferences from that copy. The constructor does all the loading; the lookups afterwards query
 * the opened store and return the fallback when a key is missing or holds another type.
 */
#include "harness/KilledDevice.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <variant>

namespace kvtest {

namespace fs = std::filesystem;

KilledDevice::KilledDevice(const std::string& dataDir) : record_(std::make_unique<Kelvane::PlayerData>()) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dataDir, ec))
    if (entry.is_regular_file(ec)) fs::copy_file(entry.path(), copy_.File(entry.path().filename().string()), ec);
  record_->SetDefaults();
  std::ifstream in(copy_.File(Kelvane::PlayerData::kSaveFileName), std::ios::binary);
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    // Parsed into a second record, so a failed parse leaves the defaults in record_ untouched and
    // hadSave_ false.
    auto loaded = std::make_unique<Kelvane::PlayerData>();
    std::string error;
    if (Kelvane::PlayerData::ParseSaveText(text.str(), *loaded, &error)) {
      record_ = std::move(loaded);
      hadSave_ = true;
    } else {
      ADD_FAILURE() << "the save file left on the device cannot be read: " << error;
    }
  }
  prefs_ = std::make_unique<eng::PrefsStore>();
  if (!prefs_->Open(copy_.File(eng::PlayerPrefs::kFileName))) ADD_FAILURE() << "the preferences left cannot be opened";
}

// The store closes before copy_ removes the folder that holds its database.
KilledDevice::~KilledDevice() { prefs_.reset(); }

int32_t KilledDevice::prefInt(const std::string& key, int32_t fallback) const {
  const eng::PrefValue* v = prefs_->Find(key);
  const auto* i = v ? std::get_if<int32_t>(v) : nullptr;
  return i ? *i : fallback;
}

std::string KilledDevice::prefString(const std::string& key, const std::string& fallback) const {
  const eng::PrefValue* v = prefs_->Find(key);
  const auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : fallback;
}

}  // namespace kvtest
