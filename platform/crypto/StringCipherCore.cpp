/*
 * Turns text into a self-contained Base64 string and back, using a key derived from a pass phrase.
 * Encryption draws a salt and an initialisation vector, derives the key from the salt and stores
 * both in front of the ciphertext, so that decryption needs only the string and the pass phrase.
 * Decryption cuts the decoded bytes at the same fixed offsets and repeats the derivation. Both
 * directions wipe the key right after the cipher call, before they look at its result.
 */
#include "platform/crypto/StringCipherCore.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace eng::crypto {
namespace {

void Fail(std::string* error, std::string_view reason) {
  if (error) {
    *error = std::string(reason);
  } else {
    Log::Error("string cipher: " + std::string(reason));
  }
}

// The key of a pass phrase and salt (PBKDF2, the slow part of both directions).
Bytes DeriveKey(std::string_view passphrase, std::span<const uint8_t> salt) {
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // Fuzzing only: the last key is kept, so the fuzz targets' fixed salt costs one derivation
  // instead of two per input. A build that ships derives every key and wipes it after use.
  thread_local std::string lastPass;
  thread_local Bytes lastSalt, lastKey;
  // The check for an empty key keeps a failed derivation from being reused. Comparing with both
  // end iterators also covers salts of different length.
  if (!lastKey.empty() && lastPass == passphrase && std::equal(salt.begin(), salt.end(), lastSalt.begin(), lastSalt.end()))
    return lastKey;
  Bytes key = Pbkdf2Sha1(passphrase, salt, kStringCipherDerivationIterations, kRijndael256KeyBytes);
  lastPass = std::string(passphrase);
  lastSalt.assign(salt.begin(), salt.end());
  lastKey = key;
  // Returns a copy, so the caller's Wipe leaves the kept key intact.
  return key;
#else
  return Pbkdf2Sha1(passphrase, salt, kStringCipherDerivationIterations, kRijndael256KeyBytes);
#endif
}

}  // namespace

std::string EncryptStringWith(std::string_view plain, std::string_view passphrase,
                              std::span<const uint8_t> salt, std::span<const uint8_t> iv,
                              std::string* error) {
  // The layout stores no lengths, so any other size would shift the offsets at which DecryptString
  // cuts.
  if (salt.size() != kStringCipherSaltBytes || iv.size() != kStringCipherIvBytes) {
    Fail(error, "salt and initialisation vector must be 32 bytes each");
    return {};
  }
  Bytes key = DeriveKey(passphrase, salt);
  // A failed derivation comes back empty, and the size check catches it before the cipher is
  // called.
  if (key.size() != kRijndael256KeyBytes) {
    Fail(error, "key derivation failed");
    return {};
  }
  // Passing a local string keeps the cipher from logging by itself; Fail then reports the reason
  // once, to the caller or the log.
  std::string reason;
  std::optional<Bytes> cipher = EncryptRijndael256Cbc(key, iv, AsBytes(plain), &reason);
  Wipe(key);
  if (!cipher) {
    Fail(error, reason);
    return {};
  }
  Bytes all;
  // For "hello" this is 32 + 32 + 32 = 96 bytes, the 5 bytes being padded to one block, which
  // gives 128 Base64 characters.
  all.reserve(salt.size() + iv.size() + cipher->size());
  all.insert(all.end(), salt.begin(), salt.end());
  all.insert(all.end(), iv.begin(), iv.end());
  all.insert(all.end(), cipher->begin(), cipher->end());
  return Base64Encode(all);
}

std::string EncryptString(std::string_view plain, std::string_view passphrase, std::string* error) {
  const Bytes salt = RandomBytes(kStringCipherSaltBytes);
  const Bytes iv = RandomBytes(kStringCipherIvBytes);
  // A failing random source returns an empty result; checking here reports that cause and not a
  // wrong size.
  if (salt.size() != kStringCipherSaltBytes || iv.size() != kStringCipherIvBytes) {
    Fail(error, "no random bytes for salt and initialisation vector");
    return {};
  }
  return EncryptStringWith(plain, passphrase, salt, iv, error);
}

std::optional<std::string> DecryptString(std::string_view base64, std::string_view passphrase,
                                         std::string* error) {
  std::string reason;
  std::optional<Bytes> all = Base64Decode(base64, &reason);
  if (!all) {
    Fail(error, reason);
    return std::nullopt;
  }
  // Below 96 bytes the cuts further down would run past the end or leave no block. A length of 100
  // passes here and leaves 36 bytes, which the cipher refuses as not being whole blocks.
  if (all->size() < kStringCipherMinDecodedBytes) {
    Fail(error, "enciphered text too short (" + std::to_string(all->size()) + " bytes)");
    return std::nullopt;
  }
  const std::span<const uint8_t> bytes(*all);
  // The three parts are views into the decoded buffer, not copies, so it has to outlive the cipher
  // call.
  const auto salt = bytes.subspan(0, kStringCipherSaltBytes);
  const auto iv = bytes.subspan(kStringCipherSaltBytes, kStringCipherIvBytes);
  const auto cipher = bytes.subspan(kStringCipherSaltBytes + kStringCipherIvBytes);
  Bytes key = DeriveKey(passphrase, salt);
  if (key.size() != kRijndael256KeyBytes) {
    Fail(error, "key derivation failed");
    return std::nullopt;
  }
  std::optional<Bytes> plain = DecryptRijndael256Cbc(key, iv, cipher, &reason);
  Wipe(key);
  if (!plain) {
    Fail(error, reason);
    return std::nullopt;
  }
  // The text is copied out before the buffer is wiped. An enciphered empty text gives an empty
  // string here, which differs from the nullopt of a failure.
  std::string text = ToText(*plain);
  Wipe(*plain);
  return text;
}

}  // namespace eng::crypto
