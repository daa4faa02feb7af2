/*
 * Checks the library's 256-bit-block CBC cipher, PBKDF2, random bytes and Base64 against published
 * vectors and an independent reference cipher. The reference is first held to the published
 * vectors, then used to predict the library's ciphertext and to build blocks with chosen padding
 * that the library's own encryption would not produce. Failures are checked by their channel:
 * cipher and Base64 calls return no value and fill an error slot, while key derivation and random
 * bytes return an empty result and log. Tests that replace the random source share global state,
 * which their fixture resets.
 */
#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <random>

#include "ReferenceRijndael.h"
#include "platform/engine/Log.h"

namespace eng::crypto {
namespace {

using reference::FromHex;
using reference::ToHex;

// 64 hex digits are 32 bytes. The vectors below take the first 32 or 48 digits for 16 or 24 bytes,
// so one key and one plaintext serve all three sizes.
const std::string kGladmanKey = "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe";
const std::string kGladmanPlain = "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8";

// Sizes are carried by the string lengths, two digits a byte: a plainHex of 48 digits means a
// 24-byte block.
struct BlockVector {
  const char* name;
  std::string keyHex;
  std::string plainHex;
  std::string cipherHex;
};

// Published single-block vectors for several block and key sizes.
std::vector<BlockVector> PublishedVectors() {
  // 64 zero digits make 32 zero bytes. The last vector replaces the first two with "80", so the
  // key keeps its length and has just its top bit set.
  const std::string zero32(64, '0');
  return {
      {"fips_aes128_appendix_b", kGladmanKey.substr(0, 32), kGladmanPlain.substr(0, 32),
       "3925841d02dc09fbdc118597196a0b32"},
      {"fips_aes128_c1", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"fips_aes256_c3", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
      {"gladman_k128_b192", kGladmanKey.substr(0, 32), kGladmanPlain.substr(0, 48),
       "b24d275489e82bb8f7375e0d5fcdb1f481757c538b65148a"},
      {"gladman_k192_b192", kGladmanKey.substr(0, 48), kGladmanPlain.substr(0, 48),
       "725ae43b5f3161de806a7c93e0bca93c967ec1ae1b71e1cf"},
      {"gladman_k256_b192", kGladmanKey, kGladmanPlain.substr(0, 48),
       "0ebacf199e3315c2e34b24fcc7c46ef4388aa475d66c194c"},
      {"gladman_k128_b256", kGladmanKey.substr(0, 32), kGladmanPlain,
       "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19"},
      {"gladman_k192_b256", kGladmanKey.substr(0, 48), kGladmanPlain,
       "5d7101727bb25781bf6715b0e6955282b9610e23a43c2eb062699f0ebf5887b2"},
      {"gladman_k256_b256", kGladmanKey, kGladmanPlain,
       "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
      {"first_key_bit_k256_b256", "80" + zero32.substr(2), zero32,
       "e62abce069837b65309be4eda2c0e149fe56c07b7082d3287f592c4a4927a277"},
  };
}

// The test's own cipher must reproduce the published vectors before it can vouch for the library.
TEST(ReferenceRijndael, ReproducesPublishedVectors) {
  for (const auto& v : PublishedVectors()) {
    SCOPED_TRACE(v.name);
    const auto key = FromHex(v.keyHex);
    const auto plain = FromHex(v.plainHex);
    // The block size follows the plaintext, so the same loop runs 16, 24 and 32-byte blocks.
    reference::Rijndael r(key, plain.size());
    EXPECT_EQ(ToHex(r.EncryptBlock(plain)), v.cipherHex);
  }
}

// With a zero IV the first CBC block is the bare block cipher, so the 256/256 vectors pin the
// library directly; the padding block that follows is checked against the reference.
TEST(Rijndael256Cbc, MatchesPublishedVectorsWithZeroIv) {
  const Bytes iv(32, 0);
  for (const auto& v : PublishedVectors()) {
    // The library takes only 32-byte keys and blocks, which leaves two vectors: gladman_k256_b256
    // and first_key_bit_k256_b256.
    if (v.keyHex.size() != 64 || v.plainHex.size() != 64) continue;
    SCOPED_TRACE(v.name);
    const auto key = FromHex(v.keyHex);
    const auto plain = FromHex(v.plainHex);
    auto cipher = EncryptRijndael256Cbc(key, iv, plain);
    ASSERT_TRUE(cipher);
    ASSERT_EQ(cipher->size(), 64u);  // a whole block of padding follows aligned input
    EXPECT_EQ(ToHex(std::span(*cipher).first(32)), v.cipherHex);
    reference::Rijndael r(key, 32);
    EXPECT_EQ(*cipher, r.EncryptCbc(iv, reference::Pkcs7Pad(plain, 32)));
    auto back = DecryptRijndael256Cbc(key, iv, *cipher);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, plain);
  }
}

// Every length from empty to a few blocks, random keys and IVs: the library agrees with the
// reference (cipher + padding) and deciphers back to the input.
TEST(Rijndael256Cbc, AgreesWithReferenceForAllLengths) {
  // The fixed seed gives the same bytes on each run, so a failure at some length can be repeated.
  std::mt19937 rng(20240611);
  auto randomBytes = [&rng](size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
  };
  for (size_t len = 0; len <= 100; ++len) {
    SCOPED_TRACE(len);
    // Declarators are evaluated left to right, so key, IV and text always take their bytes from
    // the generator in this order. Reordering them changes the data of every later length.
    const Bytes key = randomBytes(32), iv = randomBytes(32), plain = randomBytes(len);
    auto cipher = EncryptRijndael256Cbc(key, iv, plain);
    ASSERT_TRUE(cipher);
    // Padding adds 1 to 32 bytes, never none: lengths 0 and 31 give 32 bytes, 32 gives 64 and 100
    // gives 128.
    EXPECT_EQ(cipher->size(), (len / 32 + 1) * 32);
    reference::Rijndael r(key, 32);
    EXPECT_EQ(*cipher, r.EncryptCbc(iv, reference::Pkcs7Pad(plain, 32)));
    auto back = DecryptRijndael256Cbc(key, iv, *cipher);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, plain);
  }
}

TEST(Rijndael256Cbc, RefusesWrongSizes) {
  const Bytes k32(32, 1), iv32(32, 2), block(32, 3);
  // Each case spoils one of three otherwise valid inputs, and `decrypt` picks the direction that
  // must refuse it. A 16-byte key is legal Rijndael but not for this fixed-size cipher. Empty
  // ciphertext is refused because even empty text enciphers to one whole block.
  struct Case {
    const char* name;
    Bytes key, iv, data;
    bool decrypt;
  };
  const std::vector<Case> cases = {
      {"key_31", Bytes(31, 1), iv32, block, false},
      {"key_33", Bytes(33, 1), iv32, block, false},
      {"key_16", Bytes(16, 1), iv32, block, true},
      {"key_empty", Bytes{}, iv32, block, true},
      {"iv_16", k32, Bytes(16, 2), block, false},
      {"iv_33", k32, Bytes(33, 2), block, true},
      {"cipher_empty", k32, iv32, Bytes{}, true},
      {"cipher_31", k32, iv32, Bytes(31, 3), true},
      {"cipher_33", k32, iv32, Bytes(33, 3), true},
      {"cipher_48", k32, iv32, Bytes(48, 3), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so a message left by an earlier one cannot satisfy the check below.
    std::string error;
    auto out = c.decrypt ? DecryptRijndael256Cbc(c.key, c.iv, c.data, &error)
                         : EncryptRijndael256Cbc(c.key, c.iv, c.data, &error);
    EXPECT_FALSE(out);
    EXPECT_FALSE(error.empty());
  }
}

// Ciphertexts whose deciphered last block ends in a chosen pattern, built with the reference
// cipher so the library's padding check is exercised directly.
TEST(Rijndael256Cbc, ChecksEveryPadByte) {
  const Bytes key = FromHex(kGladmanKey), iv(32, 0x5a);
  reference::Rijndael r(key, 32);
  // keptLength counts from the start of the 64-byte plaintext, so a one-byte pad keeps 32 + 31 =
  // 63 bytes.
  struct Case {
    const char* name;
    Bytes lastBlock;
    std::optional<size_t> keptLength;  // nullopt: must be refused
  };
  // Fills a block with one value, then overrides single positions. Index 31 is the byte that
  // states the pad length, so block(0x41, {{30, 2}, {31, 2}}) ends in a valid two-byte pad.
  auto block = [](uint8_t fill, std::vector<std::pair<size_t, uint8_t>> sets) {
    Bytes b(32, fill);
    for (auto [i, v] : sets) b[i] = v;
    return b;
  };
  // Lengths 0, 33 and 255 lie outside 1 to 32. The other refused cases have a legal length but a
  // byte that disagrees: in pad_16_with_pad_17_bytes the last byte claims 17, while the 16 bytes
  // before it hold 16.
  const std::vector<Case> cases = {
      {"pad_1", block(0x41, {{31, 1}}), 32 + 31},
      {"pad_2", block(0x41, {{30, 2}, {31, 2}}), 32 + 30},
      {"pad_32_full_block", block(32, {}), 32},
      {"pad_0", block(0x41, {{31, 0}}), std::nullopt},
      {"pad_33", block(33, {}), std::nullopt},
      {"pad_255", block(0xff, {}), std::nullopt},
      {"pad_2_other_byte_differs", block(0x41, {{31, 2}}), std::nullopt},
      {"pad_4_one_inner_byte_differs", block(4, {{29, 5}}), std::nullopt},
      {"pad_32_first_byte_differs", block(32, {{0, 31}}), std::nullopt},
      {"pad_16_with_pad_17_bytes", block(16, {{31, 17}}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes plain(64, 0x33);  // one ordinary block before the tested one
    std::copy(c.lastBlock.begin(), c.lastBlock.end(), plain.begin() + 32);
    // The reference adds no padding of its own, so the library deciphers exactly the last block
    // chosen above.
    const Bytes cipher = r.EncryptCbc(iv, plain);
    std::string error;
    auto out = DecryptRijndael256Cbc(key, iv, cipher, &error);
    if (c.keptLength) {
      ASSERT_TRUE(out) << error;
      EXPECT_EQ(*out, Bytes(plain.begin(), plain.begin() + static_cast<long>(*c.keptLength)));
    } else {
      EXPECT_FALSE(out);
      // An illegal length and a mismatched byte give the same message, so the text does not tell
      // which check failed.
      EXPECT_EQ(error, "bad padding");
    }
  }
}

// A one-byte pad behind text bytes that are no pad values: any change to the pad byte (made by
// flipping the IV, which CBC passes straight into the first block) must be refused.
TEST(Rijndael256Cbc, RefusesEveryAlteredPadByte) {
  const Bytes key(32, 7);
  Bytes iv(32, 9);
  // 31 bytes leave room for exactly one pad byte of value 1, at index 31 of the only block.
  const Bytes plain(31, 'a');
  auto cipher = EncryptRijndael256Cbc(key, iv, plain);
  ASSERT_TRUE(cipher);
  // The calls below pass no error slot, so their refusals go to the log.
  LogCapture quiet;
  for (int flip = 1; flip < 256; ++flip) {
    Bytes tamperedIv = iv;
    // The pad byte becomes 1 ^ flip, which is never 1 again. A flip of 3 makes it 2, but the byte
    // before it is 'a', not 2; a flip of 0x60 makes it 0x61, far above 32.
    tamperedIv[31] ^= static_cast<uint8_t>(flip);
    EXPECT_FALSE(DecryptRijndael256Cbc(key, tamperedIv, *cipher)) << flip;
  }
}

TEST(Rijndael256Cbc, LogsReasonOnlyWithoutErrorSlot) {
  const Bytes key(32, 1), iv(32, 2);
  LogCapture log;
  std::string error;
  EXPECT_FALSE(DecryptRijndael256Cbc(key, iv, Bytes(31, 0), &error));
  // Must be checked before the next call, which has no slot and therefore logs. A caller that
  // passes a slot takes over the reporting.
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_FALSE(DecryptRijndael256Cbc(key, iv, Bytes(31, 0)));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "not a positive multiple of 32"));
}

TEST(Pbkdf2Sha1, MatchesRfc6070Vectors) {
  struct Case {
    std::string pass, salt;
    int iterations;
    size_t length;
    const char* hex;
  };
  // SHA-1 yields 20 bytes a block, so length 25 needs a second block cut to 5 bytes and length 16
  // cuts the first. The last case gives explicit string lengths, since a plain literal would end
  // at its embedded NUL.
  const std::vector<Case> cases = {
      {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(ToHex(Pbkdf2Sha1(c.pass, AsBytes(c.salt), c.iterations, c.length)), c.hex);
  }
}

TEST(Pbkdf2Sha1, RefusesMeaninglessParameters) {
  LogCapture log;
  // There is no optional or error slot here: an empty result is the failure signal, and the reason
  // goes to the log.
  EXPECT_TRUE(Pbkdf2Sha1("p", AsBytes("salt"), 0, 32).empty());
  EXPECT_TRUE(Pbkdf2Sha1("p", AsBytes("salt"), -5, 32).empty());
  EXPECT_TRUE(Pbkdf2Sha1("p", AsBytes("salt"), 1, 0).empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "key derivation"));
  EXPECT_EQ(Pbkdf2Sha1("p", {}, 1, 32).size(), 32u);  // an empty salt is legal
}

// A replaced random source outlives the test body. TearDown also runs after a failed ASSERT has
// left the test early, so later tests get the system source back.
class RandomSourceTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetRandomSource(); }
};

TEST_F(RandomSourceTest, SystemSourceGivesFreshBytes) {
  const Bytes a = RandomBytes(32), b = RandomBytes(32);
  ASSERT_EQ(a.size(), 32u);
  ASSERT_EQ(b.size(), 32u);
  EXPECT_NE(a, b);
  // Zero bytes is also what a failing source gives, so the result shows a failure only when more
  // than zero were asked for.
  EXPECT_TRUE(RandomBytes(0).empty());
  EXPECT_EQ(RandomBytes(100000).size(), 100000u);
}

TEST_F(RandomSourceTest, FailingSourceGivesEmptyResultAndLogs) {
  SetRandomSource([](std::span<uint8_t>) { return false; });
  LogCapture log;
  EXPECT_TRUE(RandomBytes(32).empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "random source failed"));
  // Reset inside the body, ahead of TearDown, to show that the system source works again after a
  // failure.
  ResetRandomSource();
  EXPECT_EQ(RandomBytes(32).size(), 32u);
}

TEST(Base64, MatchesRfc4648Vectors) {
  // The lengths 0 to 6 meet each remainder modulo 3: one byte over gives two '=' signs, two bytes
  // over give one, none gives none.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},       {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(Base64Encode(AsBytes(plain)), encoded);
    auto decoded = Base64Decode(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(ToText(*decoded), plain);  // the padding bytes are not part of the result
  }
}

TEST(Base64, RoundTripsEveryByteValueAndLength) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  for (size_t len = 0; len <= 256; ++len) {
    const std::span<const uint8_t> part(all.data(), len);
    const std::string text = Base64Encode(part);
    // Each started group of three bytes takes four characters: 1 byte gives 4, 4 bytes give 8 and
    // 256 bytes give 344.
    EXPECT_EQ(text.size(), (len + 2) / 3 * 4);
    // At up to 344 characters, an encoder that wraps its lines would be caught here.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    auto back = Base64Decode(text);
    ASSERT_TRUE(back) << len;
    EXPECT_EQ(*back, Bytes(part.begin(), part.end())) << len;
  }
}

TEST(Base64, RefusesMalformedText) {
  // Covers lengths that are no multiple of four, '=' too early or followed by more text,
  // whitespace at either end or inside, the URL-safe '-' and '_', a byte above ASCII and a NUL
  // kept by its explicit length. The decoder skips nothing, not even a final line break.
  const std::vector<std::string> cases = {
      "Zg",         "Zg=",        "Zm9vY",     "Z===",      "====",      "=Zm9",      "Zg==Zg==",
      "Zm=v",       "Zm9v\n",     "Zm 9v",     " Zm9v",     "Zm9v ",     "Zm9v!A==",  "Zm-_",
      "Zm9\x80",    std::string("Zm\0v", 4),  "Zm9vYmFy\r\n", "Zg=A",
  };
  LogCapture quiet;
  for (const auto& text : cases) {
    // PrintToString escapes control characters and NUL, so the failing case stays readable in the
    // trace.
    SCOPED_TRACE(testing::PrintToString(text));
    std::string error;
    EXPECT_FALSE(Base64Decode(text, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace eng::crypto
