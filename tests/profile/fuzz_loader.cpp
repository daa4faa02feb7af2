// libFuzzer target for the save-file loader: arbitrary file content goes through Base64,
// decipher and parse and must be refused or accepted, never crash or hang. The same bytes are
// also enciphered as if they were the record's JSON, to reach the parser with fuzzed JSON; a
// record that parses must write JSON that parses back to the same record.
//
// That encipherment uses one fixed salt and IV, so its key is derived once for all inputs (the
// fuzz build keeps the last derived key); a fresh salt per input cost two key derivations each.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/StringCipherCore.h"
#include "platform/engine/Json.h"
#include "platform/engine/Log.h"
#include "profile/PlayerData.h"
#include "profile/StringCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    eng::Log::SetEcho(false);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    Kelvane::PlayerData record;
    std::string error;
    (void)Kelvane::PlayerData::ParseSaveText(text, record, &error);
  }
  static const std::string passPhrase = Kelvane::SavePassPhrase::Get();
  static const std::vector<uint8_t> salt(eng::crypto::kStringCipherSaltBytes, 0x5a);
  static const std::vector<uint8_t> iv(eng::crypto::kStringCipherIvBytes, 0xa5);
  const std::string file = eng::crypto::EncryptStringWith(text, passPhrase, salt, iv);
  if (file.empty()) std::abort();
  Kelvane::PlayerData record;
  std::string error;
  if (Kelvane::PlayerData::ParseSaveText(file, record, &error)) {
    const std::string json = eng::ToJsonText(record);
    Kelvane::PlayerData again;
    if (!eng::JsonTryReadText(json, again) || eng::ToJsonText(again) != json) std::abort();
  }
  return 0;
}
