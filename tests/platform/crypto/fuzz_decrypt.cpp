// libFuzzer target for the save-text decipher: arbitrary text must give nullopt or a value,
// never a crash, an out-of-bounds read or a hang. Inputs starting with '#' are also taken as
// plaintext for a round trip, which must give the plaintext back exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/crypto/StringCipherCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string kPass = "fuzz-pass-phrase-of-fifty-four-ascii-characters-000000";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  (void)eng::crypto::DecryptString(text, kPass, &error);
  if (!text.empty() && text.front() == '#') {
    const std::string enc = eng::crypto::EncryptString(text, kPass, &error);
    if (enc.empty()) std::abort();
    const auto back = eng::crypto::DecryptString(enc, kPass, &error);
    if (!back || *back != text) std::abort();
  }
  return 0;
}
