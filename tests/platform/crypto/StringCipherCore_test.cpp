/*
 * Checks the text cipher that turns a string and a pass phrase into Base64 of salt, IV and
 * ciphertext, and back. One test rebuilds that layout from the reference cipher and the key
 * derivation; the others go through EncryptString and DecryptString for round trips, wrong pass
 * phrases, damaged texts and reporting. Encryption signals failure by an empty string, decryption
 * by no value. Results vary from run to run unless a test supplies the salt and IV or replaces the
 * shared random source, which the fixture restores.
 */
#include "platform/crypto/StringCipherCore.h"

#include <gtest/gtest.h>

#include "ReferenceRijndael.h"
#include "platform/engine/Log.h"

namespace eng::crypto {
namespace {

// 54 ASCII characters, like the build's pass phrase.
const std::string kPass = "test-pass-phrase-0123456789-abcdefghijklmnopqrstuvwxyz";

// Two of the tests install their own random source, and it would otherwise stay in place for the
// tests that follow.
class StringCipherTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetRandomSource(); }
};

TEST_F(StringCipherTest, TestPassPhraseHasTheBuildLength) { EXPECT_EQ(kPass.size(), 54u); }

// The whole layout, computed independently: Base64(salt | iv | reference cipher of the padded
// UTF-8 bytes under the RFC-checked key derivation).
TEST_F(StringCipherTest, LayoutIsSaltThenIvThenCiphertext) {
  Bytes salt(32), iv(32);
  for (size_t i = 0; i < 32; ++i) {
    // Salt bytes climb from 1 to 218 and IV bytes fall from 255 to 162, each without repeats, so
    // swapping the two or shifting a byte changes the expected text.
    salt[i] = static_cast<uint8_t>(i * 7 + 1);
    iv[i] = static_cast<uint8_t>(255 - i * 3);
  }
  const std::string plain = "{\"PlayerName\":\"Zoë 玩家\",\"Balance\":[1,2,3]}";
  // The 1000 iterations and 32-byte key belong to the format: another choice in the library gives
  // a different key, and texts already written could no longer be read.
  const Bytes key = Pbkdf2Sha1(kPass, salt, 1000, 32);
  reference::Rijndael r(key, 32);
  Bytes expected = salt;
  expected.insert(expected.end(), iv.begin(), iv.end());
  const Bytes cipher = r.EncryptCbc(iv, reference::Pkcs7Pad(AsBytes(plain), 32));
  expected.insert(expected.end(), cipher.begin(), cipher.end());

  EXPECT_EQ(EncryptStringWith(plain, kPass, salt, iv), Base64Encode(expected));

  // The random path draws the salt first, then the IV.
  int call = 0;
  // Both sources hold 32 bytes, so the library may ask for at most 32 at a time. A third draw
  // would receive the IV again.
  SetRandomSource([&](std::span<uint8_t> out) {
    const Bytes& src = call++ == 0 ? salt : iv;
    std::copy(src.begin(), src.begin() + static_cast<long>(out.size()), out.begin());
    return true;
  });
  EXPECT_EQ(EncryptString(plain, kPass), Base64Encode(expected));
}

TEST_F(StringCipherTest, RoundTripsTextsOfManyLengths) {
  for (size_t len = 0; len <= 100; ++len) {
    std::string plain;
    // Gives codes 33 to 122, all printable ASCII.
    for (size_t i = 0; i < len; ++i) plain += static_cast<char>('!' + (i * 13) % 90);
    const std::string enc = EncryptString(plain, kPass);
    ASSERT_FALSE(enc.empty());
    auto decoded = Base64Decode(enc);
    ASSERT_TRUE(decoded);
    // 64 bytes of salt and IV, then the padded text: length 0 gives 96 bytes and length 32 gives
    // 128.
    EXPECT_EQ(decoded->size(), 64 + (len / 32 + 1) * 32);
    auto back = DecryptString(enc, kPass);
    ASSERT_TRUE(back) << len;
    EXPECT_EQ(*back, plain);
  }
}

TEST_F(StringCipherTest, RoundTripsUtf8AndEmbeddedNulAndLargeText) {
  std::string large;
  while (large.size() < 70000) large += "{\"k\":\"värde ✓\",\"n\":1234567890123456789},";
  const std::vector<std::string> texts = {"", "ñandú 🐉 龍", std::string("a\0b", 3), large};
  for (const auto& plain : texts) {
    auto back = DecryptString(EncryptString(plain, kPass), kPass);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, plain);
  }
}

TEST_F(StringCipherTest, TwoEncryptionsDifferAndBothDecrypt) {
  const std::string plain = "{\"Stats\":{\"Kills\":12}}";
  const std::string a = EncryptString(plain, kPass), b = EncryptString(plain, kPass);
  EXPECT_NE(a, b);
  auto da = Base64Decode(a), db = Base64Decode(b);
  ASSERT_TRUE(da && db);
  // Fresh salt and fresh IV each time.
  EXPECT_FALSE(std::equal(da->begin(), da->begin() + 32, db->begin()));
  // Bytes 32 to 63 are the IV, compared apart from the salt so that a fixed IV cannot hide behind
  // a fresh salt.
  EXPECT_FALSE(std::equal(da->begin() + 32, da->begin() + 64, db->begin() + 32));
  EXPECT_EQ(DecryptString(a, kPass), plain);
  EXPECT_EQ(DecryptString(b, kPass), plain);
}

TEST_F(StringCipherTest, WrongPassPhraseNeverYieldsThePlaintext) {
  const std::string plain = "{\"PlayerName\":\"someone\"}";
  const std::string enc = EncryptString(plain, kPass);
  LogCapture quiet;
  int refused = 0;
  // Includes the near misses, one character short and one too many, which must count as different
  // pass phrases.
  const std::vector<std::string> wrong = {"", "x", kPass.substr(0, 53), kPass + "!", "TEST-PASS-PHRASE"};
  for (const auto& pass : wrong) {
    auto out = DecryptString(enc, pass);
    if (!out) {
      ++refused;
    } else {
      EXPECT_NE(*out, plain);
    }
  }
  // A wrong key passes the padding check about once in 256 tries; five all passing is a bug.
  EXPECT_GE(refused, 1);
}

TEST_F(StringCipherTest, RefusesDamagedTexts) {
  const std::string enc = EncryptString(std::string(40, 'q'), kPass);  // 64 + 64 bytes = 172 chars
  ASSERT_EQ(enc.size(), 172u);
  std::string flippedLast = enc;
  // Index 167 is the last character before the final quad with its '='. It carries the low six
  // bits of byte 125, inside the last cipher block (bytes 96 to 127), so the text stays valid
  // Base64 of the right length.
  flippedLast[enc.size() - 5] = flippedLast[enc.size() - 5] == 'A' ? 'B' : 'A';
  // The smallest legal text holds 96 bytes: salt, IV and one block. Hence 64 bytes with no
  // ciphertext and 95 bytes are both refused.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"not_base64", "%%%%"},
      {"cut_mid_quad", enc.substr(0, enc.size() - 1)},
      {"cut_to_partial_block", enc.substr(0, 168)},  // 126 bytes: not whole blocks
      {"salt_and_iv_only", Base64Encode(Bytes(64, 1))},
      {"one_byte_short_of_a_block", Base64Encode(Bytes(95, 1))},
      {"line_break", enc.substr(0, 76) + "\n" + enc.substr(76)},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(DecryptString(text, kPass, &error));
    EXPECT_FALSE(error.empty());
  }
  // A changed last block deciphers to noise: refused, or at least never the text.
  LogCapture quiet;
  auto out = DecryptString(flippedLast, kPass, nullptr);
  if (out) {
    EXPECT_NE(*out, std::string(40, 'q'));
  }
}

TEST_F(StringCipherTest, FailuresAreLoggedWithoutThePassPhrase) {
  LogCapture log;
  EXPECT_FALSE(DecryptString("Zm9v", kPass));
  // 96 bytes satisfy the length rule, so this text gets past the "too short" check that stops the
  // three bytes of "Zm9v".
  EXPECT_FALSE(DecryptString(Base64Encode(Bytes(96, 3)), kPass));
  SetRandomSource([](std::span<uint8_t>) { return false; });
  // An empty string cannot be mistaken for a result, since even empty text encrypts to 96 bytes,
  // or 128 characters.
  EXPECT_EQ(EncryptString("text", kPass), "");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "too short"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "random"));
  EXPECT_GE(log.Lines().size(), 3u);
  EXPECT_EQ(log.Text().find(kPass), std::string::npos);
}

TEST_F(StringCipherTest, RefusesSaltOrIvOfWrongSize) {
  std::string error;
  EXPECT_EQ(EncryptStringWith("x", kPass, Bytes(31, 0), Bytes(32, 0), &error), "");
  EXPECT_FALSE(error.empty());
  // Cleared so that the message from the bad salt cannot pass for one about the bad IV.
  error.clear();
  EXPECT_EQ(EncryptStringWith("x", kPass, Bytes(32, 0), Bytes(16, 0), &error), "");
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace eng::crypto
