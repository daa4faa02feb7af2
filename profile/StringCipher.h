#pragma once
// The cipher of the local save file: Base64 of salt (32 bytes), initialisation vector (32 bytes)
// and the Rijndael-256/CBC/PKCS7 ciphertext of the text's UTF-8 bytes, keyed by
// PBKDF2-HMAC-SHA1(pass phrase, salt, 1000 iterations). Salt and IV are fresh for every call, so
// two encryptions of one text never give the same result.
//
// The pass phrase is a setting of the build: a default compiled in, replaced by the environment
// variable KV_SAVE_PASSPHRASE (read once, on first use) or by SetPassPhrase. It is never logged
// and never part of an error text. Files written under one pass phrase only read under the same.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvane {

// A text that could not be enciphered or deciphered (the reason never holds key material).
struct CipherError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class StringCipher {
 public:
  static constexpr int Keysize = 256;  // bits; salt and IV are Keysize / 8 bytes each
  static constexpr int DerivationIterations = 1000;

  // Base64 text of salt + IV + ciphertext. Throws CipherError when the random source or the
  // cipher fails.
  static std::string Encrypt(std::string_view plainText, std::string_view passPhrase);
  // The plain text. Throws CipherError on bad Base64, a text too short, a ciphertext that is not
  // whole blocks or bad padding (a wrong pass phrase nearly always gives bad padding).
  static std::string Decrypt(std::string_view cipherText, std::string_view passPhrase);
  // The same without throwing: nullopt, with the reason in `error` when given.
  static std::optional<std::string> TryDecrypt(std::string_view cipherText, std::string_view passPhrase,
                                               std::string* error = nullptr);
  // 32 bytes from the cryptographic random source; throws CipherError when it fails.
  static std::vector<uint8_t> Generate256BitsOfRandomEntropy();
};

// The save's pass phrase setting.
class SavePassPhrase {
 public:
  static constexpr size_t kLength = 54;  // ASCII characters of the built-in value
  // The pass phrase in use: the override, else KV_SAVE_PASSPHRASE when set and not empty, else
  // the built-in value.
  static std::string Get();
  // Replaces the pass phrase for the rest of the run (empty: back to environment/built-in).
  static void Set(std::string passPhrase);
  // Whether the built-in value is in use (for a start-up warning that names no value).
  static bool IsBuiltIn();
};

}  // namespace Kelvane
