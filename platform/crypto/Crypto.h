#pragma once
// Cryptographic primitives of the engine: Rijndael with a 256-bit block and a 256-bit key in
// CBC mode with PKCS7 padding, PBKDF2-HMAC-SHA1, cryptographic random bytes and Base64.
//
// Error reporting: the functions that can fail on bad input take an optional `error`. When the
// caller passes one, the reason is written there and nothing is logged (the caller decides what
// to log); without it the reason is written to the error log. Reasons never contain key
// material, pass phrases or plaintext.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::crypto {

using Bytes = std::vector<uint8_t>;

// Rijndael-256: the block, the key and the initialisation vector are all 32 bytes.
inline constexpr size_t kRijndael256BlockBytes = 32;
inline constexpr size_t kRijndael256KeyBytes = 32;

// Enciphers `plaintext` (any length, also empty) with PKCS7 padding of 1 to 32 bytes, so the
// result is a positive multiple of 32 bytes long. nullopt when the key or IV is not 32 bytes
// or the cipher cannot be set up.
std::optional<Bytes> EncryptRijndael256Cbc(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                           std::span<const uint8_t> plaintext,
                                           std::string* error = nullptr);

// Deciphers and removes the padding, checking it fully: the length must be a positive multiple
// of 32, the last byte a pad length of 1 to 32 and every pad byte equal to it. Anything else is
// an error (nullopt), never a silent truncation.
std::optional<Bytes> DecryptRijndael256Cbc(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                           std::span<const uint8_t> ciphertext,
                                           std::string* error = nullptr);

// PBKDF2 with HMAC-SHA1 over the pass phrase's bytes (embedded NULs allowed) and the salt.
// Returns `length` bytes, or an empty result (logged) when iterations < 1, length is 0 or the
// library fails.
Bytes Pbkdf2Sha1(std::string_view passphrase, std::span<const uint8_t> salt, int iterations,
                 size_t length);

// `n` bytes from the cryptographic random source. When the source fails the result is empty
// and an error is logged; callers must treat a short result as a failed operation.
Bytes RandomBytes(size_t n);

// Replaces the random source (tests: fixed salts, a failing source). The function fills the
// whole span and returns false on failure. ResetRandomSource restores the system source.
using RandomSource = std::function<bool(std::span<uint8_t> out)>;
void SetRandomSource(RandomSource source);
void ResetRandomSource();

// Standard alphabet, with '=' padding, no line breaks.
std::string Base64Encode(std::span<const uint8_t> data);

// Strict decode: the length must be a multiple of 4, only alphabet characters, and '=' only as
// the last one or two characters. No whitespace is accepted. nullopt otherwise.
std::optional<Bytes> Base64Decode(std::string_view text, std::string* error = nullptr);

// Bytes of a text and back (no conversion: the text's bytes as they are).
inline std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string ToText(std::span<const uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Overwrites a buffer that held key material before it is released.
void Wipe(Bytes& bytes);

}  // namespace eng::crypto
