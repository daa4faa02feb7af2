/*
 * Wraps libmcrypt for the 256-bit-block cipher and OpenSSL for key derivation, random bytes,
 * Base64 and wiping. Encryption and decryption check key and IV sizes, then share one in-place
 * block pass; padding is added before it and verified after it. Two pieces of shared state each
 * have a mutex: libmcrypt's globals and the replaceable random source. Lengths are limited or
 * split into chunks because both libraries take them as int.
 */
#include "platform/crypto/Crypto.h"

#include <mcrypt.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <mutex>

#include "platform/engine/Log.h"

namespace eng::crypto {
namespace {

// Writes the reason to the caller's slot, or to the error log when there is none.
void Fail(std::string* error, std::string_view reason) {
  if (error) {
    *error = std::string(reason);
  } else {
    Log::Error("crypto: " + std::string(reason));
  }
}

// libmcrypt keeps module state in globals that are not safe to touch from two threads at once.
std::mutex& McryptMutex() {
  static std::mutex m;
  return m;
}

// One enciphering or deciphering pass of whole blocks, in place.
bool RunRijndael256Cbc(std::span<const uint8_t> key, std::span<const uint8_t> iv, Bytes& data,
                       bool encrypt, std::string* error) {
  if (data.size() > static_cast<size_t>(INT_MAX)) {
    Fail(error, "data too large for the cipher");
    return false;
  }
  std::lock_guard<std::mutex> lock(McryptMutex());
  // Writable arrays, because libmcrypt's interface takes plain char pointers.
  char algorithm[] = "rijndael-256";
  char mode[] = "cbc";
  MCRYPT td = mcrypt_module_open(algorithm, nullptr, mode, nullptr);
  if (td == MCRYPT_FAILED) {
    Fail(error, "cipher rijndael-256/cbc is not available");
    return false;
  }
  // libmcrypt copies key and IV; it wants writable pointers.
  Bytes keyCopy(key.begin(), key.end());
  Bytes ivCopy(iv.begin(), iv.end());
  bool ok = mcrypt_generic_init(td, keyCopy.data(), static_cast<int>(keyCopy.size()), ivCopy.data()) >= 0;
  // The key copy is wiped right after setup, whether that worked or not, so no exit below leaves
  // it in freed memory.
  Wipe(keyCopy);
  if (!ok) {
    mcrypt_module_close(td);
    Fail(error, "cipher initialisation failed");
    return false;
  }
  // Works in place and expects whole blocks; both callers ensure a multiple of 32 bytes.
  if (!data.empty()) {
    int rc = encrypt ? mcrypt_generic(td, data.data(), static_cast<int>(data.size()))
                     : mdecrypt_generic(td, data.data(), static_cast<int>(data.size()));
    ok = rc == 0;
  }
  mcrypt_generic_deinit(td);
  mcrypt_module_close(td);
  if (!ok) Fail(error, encrypt ? "enciphering failed" : "deciphering failed");
  return ok;
}

// Must run before the cipher is set up: libmcrypt gets the IV as a bare pointer without a length,
// so a short one would be read past its end.
bool CheckKeyIv(std::span<const uint8_t> key, std::span<const uint8_t> iv, std::string* error) {
  if (key.size() != kRijndael256KeyBytes) {
    Fail(error, "key must be 32 bytes, got " + std::to_string(key.size()));
    return false;
  }
  if (iv.size() != kRijndael256BlockBytes) {
    Fail(error, "initialisation vector must be 32 bytes, got " + std::to_string(iv.size()));
    return false;
  }
  return true;
}

std::mutex& RandomMutex() {
  static std::mutex m;
  return m;
}
// Access only while holding RandomMutex. An empty function means the system source is in use.
RandomSource& CustomRandom() {
  static RandomSource source;
  return source;
}

bool SystemRandom(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    // RAND_bytes takes an int length, so larger requests are filled piece by piece.
    size_t chunk = std::min(out.size() - done, static_cast<size_t>(INT_MAX));
    if (RAND_bytes(out.data() + done, static_cast<int>(chunk)) != 1) return false;
    done += chunk;
  }
  return true;
}

// '=' also yields -1, so padding characters in the middle of a text are refused by the decoder's
// check.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<Bytes> EncryptRijndael256Cbc(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                           std::span<const uint8_t> plaintext, std::string* error) {
  if (!CheckKeyIv(key, iv, error)) return std::nullopt;
  // PKCS7: always 1..32 bytes, each holding the pad length; a full block when already aligned.
  const size_t pad = kRijndael256BlockBytes - plaintext.size() % kRijndael256BlockBytes;
  Bytes data;
  // Reserves the padded size at once, so adding the padding does not reallocate. 5 bytes get 27
  // pad bytes (32 in total); 32 bytes get a full block of 32 (64 in total).
  data.reserve(plaintext.size() + pad);
  data.assign(plaintext.begin(), plaintext.end());
  data.insert(data.end(), pad, static_cast<uint8_t>(pad));
  if (!RunRijndael256Cbc(key, iv, data, true, error)) return std::nullopt;
  return data;
}

std::optional<Bytes> DecryptRijndael256Cbc(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                           std::span<const uint8_t> ciphertext, std::string* error) {
  if (!CheckKeyIv(key, iv, error)) return std::nullopt;
  // Also guarantees at least one block, which the read of the last byte further down relies on.
  if (ciphertext.empty() || ciphertext.size() % kRijndael256BlockBytes != 0) {
    Fail(error, "ciphertext length " + std::to_string(ciphertext.size()) +
                    " is not a positive multiple of 32");
    return std::nullopt;
  }
  Bytes data(ciphertext.begin(), ciphertext.end());
  if (!RunRijndael256Cbc(key, iv, data, false, error)) return std::nullopt;
  const size_t pad = data.back();
  // The upper bound keeps the loop's start index from going below zero, since the data holds at
  // least 32 bytes.
  bool padOk = pad >= 1 && pad <= kRijndael256BlockBytes;
  if (padOk) {
    for (size_t i = data.size() - pad; i < data.size(); ++i) padOk = padOk && data[i] == pad;
  }
  if (!padOk) {
    // Bad padding can still leave real plaintext in the buffer, so it is cleared before being
    // freed.
    Wipe(data);
    Fail(error, "bad padding");
    return std::nullopt;
  }
  // A single block made up entirely of padding (32 bytes of value 32) gives an empty but
  // successful result.
  data.resize(data.size() - pad);
  return data;
}

Bytes Pbkdf2Sha1(std::string_view passphrase, std::span<const uint8_t> salt, int iterations,
                 size_t length) {
  // Limits are checked before the casts to int below, where a larger size would turn into a wrong
  // length.
  if (iterations < 1 || length == 0 || length > static_cast<size_t>(INT_MAX) ||
      passphrase.size() > static_cast<size_t>(INT_MAX) || salt.size() > static_cast<size_t>(INT_MAX)) {
    Log::Error("crypto: bad key derivation parameters");
    return {};
  }
  Bytes out(length);
  // OpenSSL reads `salt` only; an empty salt still needs a valid pointer.
  static const unsigned char kNoSalt = 0;
  const unsigned char* saltPtr = salt.empty() ? &kNoSalt : salt.data();
  if (PKCS5_PBKDF2_HMAC_SHA1(passphrase.data(), static_cast<int>(passphrase.size()), saltPtr,
                             static_cast<int>(salt.size()), iterations, static_cast<int>(length),
                             out.data()) != 1) {
    Log::Error("crypto: key derivation failed");
    return {};
  }
  return out;
}

Bytes RandomBytes(size_t n) {
  Bytes out(n);
  // Zero bytes is a success with an empty result and does not touch the source, so an empty result
  // means failure only for a positive `n`.
  if (n == 0) return out;
  RandomSource custom;
  {
    std::lock_guard<std::mutex> lock(RandomMutex());
    // The function is copied under the lock and called outside it, so a custom source may take its
    // time or replace itself without a deadlock. Such a source can be called from several threads
    // at once.
    custom = CustomRandom();
  }
  const bool ok = custom ? custom(std::span<uint8_t>(out)) : SystemRandom(out);
  if (!ok) {
    Log::Error("crypto: the random source failed");
    return {};
  }
  return out;
}

void SetRandomSource(RandomSource source) {
  std::lock_guard<std::mutex> lock(RandomMutex());
  CustomRandom() = std::move(source);
}

// Null becomes an empty function, which makes RandomBytes fall back to the system source.
void ResetRandomSource() { SetRandomSource(nullptr); }

std::string Base64Encode(std::span<const uint8_t> data) {
  if (data.empty()) return {};
  std::string out;
  // EVP_EncodeBlock takes an int length; encode in chunks of whole 3-byte groups.
  constexpr size_t kChunk = 3u * 1024u * 1024u;
  // Sized for the largest chunk plus the terminating NUL that EVP_EncodeBlock writes: 5 bytes need
  // 4 * ((5 + 2) / 3) + 1 = 9.
  std::string buf(4 * ((std::min(data.size(), kChunk) + 2) / 3) + 1, '\0');
  // Each chunk but the last is a multiple of 3 bytes long, so '=' can appear only at the very end
  // of the joined text.
  for (size_t pos = 0; pos < data.size(); pos += kChunk) {
    const size_t n = std::min(kChunk, data.size() - pos);
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(buf.data()), data.data() + pos,
                                        static_cast<int>(n));
    // The returned count leaves out the NUL, so none ends up in the output.
    out.append(buf.data(), static_cast<size_t>(written));
  }
  return out;
}

std::optional<Bytes> Base64Decode(std::string_view text, std::string* error) {
  if (text.size() % 4 != 0) {
    Fail(error, "Base64 length " + std::to_string(text.size()) + " is not a multiple of 4");
    return std::nullopt;
  }
  if (text.size() > static_cast<size_t>(INT_MAX)) {
    Fail(error, "Base64 text too large");
    return std::nullopt;
  }
  size_t padding = 0;
  // Reading the second-last character is valid because a non-empty text has at least 4 by now.
  if (!text.empty() && text.back() == '=') padding = (text[text.size() - 2] == '=') ? 2 : 1;
  // Needed although OpenSSL decodes strictly in other respects: EVP_DecodeBlock strips surrounding
  // whitespace itself, which must be refused here.
  for (size_t i = 0; i < text.size() - padding; ++i) {
    if (Base64Value(text[i]) < 0) {
      Fail(error, "invalid Base64 character at " + std::to_string(i));
      return std::nullopt;
    }
  }
  if (text.empty()) return Bytes{};
  // EVP_DecodeBlock also decodes the '=' positions as zero bytes: drop them afterwards.
  Bytes out(text.size() / 4 * 3);
  // "QQ==" fills 3 bytes and returns 3; dropping the 2 padding positions below leaves the single
  // byte 65.
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0 || static_cast<size_t>(n) != out.size()) {
    Fail(error, "invalid Base64 text");
    return std::nullopt;
  }
  out.resize(out.size() - padding);
  return out;
}

void Wipe(Bytes& bytes) {
  // OPENSSL_cleanse is used because a plain memset before release may be optimised away. The size
  // stays the same; only the contents are overwritten.
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

}  // namespace eng::crypto
