/*
 * Wraps the engine's string cipher and decides which pass phrase is in use. Encrypt, Decrypt and
 * TryDecrypt turn the core's empty or missing result into a CipherError or a reason text.
 * SavePassPhrase looks at the override first, then the environment, then the built-in value, under
 * one mutex. The cipher calls take the phrase as an argument and do not consult that setting.
 */
#include "profile/StringCipher.h"

#include <cstdlib>
#include <mutex>

#include "platform/crypto/Crypto.h"
#include "platform/crypto/StringCipherCore.h"

namespace Kelvane {

static_assert(StringCipher::Keysize / 8 == static_cast<int>(eng::crypto::kStringCipherSaltBytes));
static_assert(StringCipher::DerivationIterations == eng::crypto::kStringCipherDerivationIterations);

std::string StringCipher::Encrypt(std::string_view plainText, std::string_view passPhrase) {
  std::string reason;
  std::string out = eng::crypto::EncryptString(plainText, passPhrase, &reason);
  // Empty can only mean failure: even an empty text gives 32 bytes of salt, 32 of IV and one
  // 32-byte padding block, which is 96 bytes or 128 Base64 characters.
  if (out.empty()) throw CipherError("cannot encipher the text: " + reason);
  return out;
}

std::string StringCipher::Decrypt(std::string_view cipherText, std::string_view passPhrase) {
  std::string reason;
  auto out = eng::crypto::DecryptString(cipherText, passPhrase, &reason);
  // Tests the optional, not the text, because an empty plain text is a valid result.
  if (!out) throw CipherError("cannot decipher the text: " + reason);
  return std::move(*out);
}

std::optional<std::string> StringCipher::TryDecrypt(std::string_view cipherText, std::string_view passPhrase,
                                                    std::string* error) {
  std::string reason;
  auto out = eng::crypto::DecryptString(cipherText, passPhrase, &reason);
  if (!out && error) *error = "cannot decipher the text: " + reason;
  return out;
}

std::vector<uint8_t> StringCipher::Generate256BitsOfRandomEntropy() {
  auto bytes = eng::crypto::RandomBytes(Keysize / 8);
  if (bytes.size() != static_cast<size_t>(Keysize / 8)) throw CipherError("the random source failed");
  return bytes;
}

namespace {
// The built-in pass phrase of this build (54 ASCII characters).
constexpr char kBuiltInPassPhrase[] = "kv-save-4f1c9e27b83d60a5c7e2f41d98b0a36e5c27d1f4b86a90";
static_assert(sizeof(kBuiltInPassPhrase) - 1 == SavePassPhrase::kLength);

std::mutex& PassMutex() {
  static std::mutex mu;
  return mu;
}
std::string& Override() {
  static std::string s;
  return s;
}
const std::string& FromEnvironment() {
  static const std::string value = [] {
    // getenv gives null for an unset variable; it becomes "", which Get and IsBuiltIn treat as not
    // set.
    const char* v = std::getenv("KV_SAVE_PASSPHRASE");
    return std::string(v ? v : "");
  }();
  return value;
}
}  // namespace

// Returns a copy made under the lock, so a later Set cannot change a phrase already handed out.
std::string SavePassPhrase::Get() {
  std::lock_guard<std::mutex> lock(PassMutex());
  if (!Override().empty()) return Override();
  if (!FromEnvironment().empty()) return FromEnvironment();
  return kBuiltInPassPhrase;
}

void SavePassPhrase::Set(std::string passPhrase) {
  std::lock_guard<std::mutex> lock(PassMutex());
  Override() = std::move(passPhrase);
}

bool SavePassPhrase::IsBuiltIn() {
  std::lock_guard<std::mutex> lock(PassMutex());
  return Override().empty() && FromEnvironment().empty();
}

}  // namespace Kelvane
