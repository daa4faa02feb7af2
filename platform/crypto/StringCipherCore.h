#pragma once
// The text cipher of the save file, as primitives for the game's cipher class.
//
// Layout of an enciphered text: Base64 (standard alphabet, padding, no line breaks) of
//   bytes  0..31  salt (fresh random bytes for every encryption)
//   bytes 32..63  initialisation vector (fresh random bytes for every encryption)
//   bytes 64..    Rijndael-256/CBC/PKCS7 ciphertext of the text's UTF-8 bytes
// under key = PBKDF2-HMAC-SHA1(pass phrase, salt, 1000 iterations, 32 bytes).
// The pass phrase is never logged.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/crypto/Crypto.h"

namespace eng::crypto {

inline constexpr int kStringCipherKeySize = 256;  // bits
inline constexpr size_t kStringCipherSaltBytes = kStringCipherKeySize / 8;
inline constexpr size_t kStringCipherIvBytes = kStringCipherKeySize / 8;
inline constexpr int kStringCipherDerivationIterations = 1000;

// The smallest valid enciphered text: salt, IV and one block (an empty text pads to one block).
inline constexpr size_t kStringCipherMinDecodedBytes =
    kStringCipherSaltBytes + kStringCipherIvBytes + kRijndael256BlockBytes;

// Enciphers `plain` with a fresh salt and IV. An empty result means failure (random source or
// cipher); a valid result is never empty. The reason goes to `error` or, without it, the log.
std::string EncryptString(std::string_view plain, std::string_view passphrase,
                          std::string* error = nullptr);

// The same with the given salt and IV (32 bytes each): deterministic, for tests and tools.
std::string EncryptStringWith(std::string_view plain, std::string_view passphrase,
                              std::span<const uint8_t> salt, std::span<const uint8_t> iv,
                              std::string* error = nullptr);

// Deciphers a text made by EncryptString. nullopt on bad Base64, a text too short to hold salt,
// IV and one block, a ciphertext that is not whole blocks, or bad padding (which is what a
// wrong pass phrase nearly always gives).
std::optional<std::string> DecryptString(std::string_view base64, std::string_view passphrase,
                                         std::string* error = nullptr);

}  // namespace eng::crypto
