#pragma once
// A deliberately plain Rijndael written from the algorithm's definition (any block of 4, 6 or 8
// words, any key of 4, 6 or 8 words), used only to check the library cipher against an
// independent computation. Slow and simple on purpose: no tables except the S-box, which is
// computed from the field inverse and the affine map.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace reference {

using Bytes = std::vector<uint8_t>;

inline uint8_t XTime(uint8_t a) { return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0)); }

inline uint8_t Mul(uint8_t a, uint8_t b) {
  uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return r;
}

inline uint8_t SBox(uint8_t x) {
  // Multiplicative inverse in GF(2^8): x^254 (0 maps to 0).
  uint8_t inv = 1;
  for (int i = 0; i < 254; ++i) inv = Mul(inv, x);
  if (x == 0) inv = 0;
  auto rotl = [](uint8_t v, int n) { return static_cast<uint8_t>((v << n) | (v >> (8 - n))); };
  return static_cast<uint8_t>(inv ^ rotl(inv, 1) ^ rotl(inv, 2) ^ rotl(inv, 3) ^ rotl(inv, 4) ^ 0x63);
}

class Rijndael {
 public:
  // key: 16, 24 or 32 bytes; blockBytes: 16, 24 or 32.
  Rijndael(std::span<const uint8_t> key, size_t blockBytes) : nb_(blockBytes / 4), nk_(key.size() / 4) {
    for (int i = 0; i < 256; ++i) sbox_[i] = SBox(static_cast<uint8_t>(i));
    nr_ = std::max(nb_, nk_) + 6;
    words_.resize(nb_ * (nr_ + 1));
    for (size_t i = 0; i < nk_; ++i)
      for (size_t j = 0; j < 4; ++j) words_[i][j] = key[4 * i + j];
    uint8_t rcon = 1;
    for (size_t i = nk_; i < words_.size(); ++i) {
      std::array<uint8_t, 4> t = words_[i - 1];
      if (i % nk_ == 0) {
        t = {sbox_[t[1]], sbox_[t[2]], sbox_[t[3]], sbox_[t[0]]};
        t[0] ^= rcon;
        rcon = XTime(rcon);
      } else if (nk_ > 6 && i % nk_ == 4) {
        for (auto& b : t) b = sbox_[b];
      }
      for (size_t j = 0; j < 4; ++j) words_[i][j] = words_[i - nk_][j] ^ t[j];
    }
  }

  size_t BlockBytes() const { return nb_ * 4; }

  Bytes EncryptBlock(std::span<const uint8_t> in) const {
    // state[r][c] = in[r + 4c]
    std::vector<std::array<uint8_t, 4>> s(nb_);
    for (size_t c = 0; c < nb_; ++c)
      for (size_t r = 0; r < 4; ++r) s[c][r] = in[r + 4 * c];
    AddRoundKey(s, 0);
    for (size_t round = 1; round <= nr_; ++round) {
      for (auto& col : s)
        for (auto& b : col) b = sbox_[b];
      ShiftRows(s);
      if (round != nr_) MixColumns(s);
      AddRoundKey(s, round);
    }
    Bytes out(nb_ * 4);
    for (size_t c = 0; c < nb_; ++c)
      for (size_t r = 0; r < 4; ++r) out[r + 4 * c] = s[c][r];
    return out;
  }

  // CBC over whole blocks, no padding.
  Bytes EncryptCbc(std::span<const uint8_t> iv, std::span<const uint8_t> data) const {
    Bytes out;
    Bytes chain(iv.begin(), iv.end());
    for (size_t pos = 0; pos < data.size(); pos += BlockBytes()) {
      Bytes block(BlockBytes());
      for (size_t i = 0; i < BlockBytes(); ++i) block[i] = data[pos + i] ^ chain[i];
      chain = EncryptBlock(block);
      out.insert(out.end(), chain.begin(), chain.end());
    }
    return out;
  }

 private:
  void AddRoundKey(std::vector<std::array<uint8_t, 4>>& s, size_t round) const {
    for (size_t c = 0; c < nb_; ++c)
      for (size_t r = 0; r < 4; ++r) s[c][r] ^= words_[round * nb_ + c][r];
  }
  void ShiftRows(std::vector<std::array<uint8_t, 4>>& s) const {
    // Row r moves left by its offset: 0,1,2,3 for 4 and 6 columns; 0,1,3,4 for 8 columns.
    const size_t offsets[4] = {0, 1, nb_ == 8 ? 3u : 2u, nb_ == 8 ? 4u : 3u};
    const auto old = s;
    for (size_t r = 1; r < 4; ++r)
      for (size_t c = 0; c < nb_; ++c) s[c][r] = old[(c + offsets[r]) % nb_][r];
  }
  static void MixColumns(std::vector<std::array<uint8_t, 4>>& s) {
    for (auto& a : s) {
      const auto o = a;
      a[0] = Mul(o[0], 2) ^ Mul(o[1], 3) ^ o[2] ^ o[3];
      a[1] = o[0] ^ Mul(o[1], 2) ^ Mul(o[2], 3) ^ o[3];
      a[2] = o[0] ^ o[1] ^ Mul(o[2], 2) ^ Mul(o[3], 3);
      a[3] = Mul(o[0], 3) ^ o[1] ^ o[2] ^ Mul(o[3], 2);
    }
  }

  size_t nb_, nk_, nr_ = 0;
  std::array<uint8_t, 256> sbox_{};
  std::vector<std::array<uint8_t, 4>> words_;
};

inline Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

inline std::string ToHex(std::span<const uint8_t> bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// PKCS7 padding to whole blocks of `block` bytes.
inline Bytes Pkcs7Pad(std::span<const uint8_t> data, size_t block) {
  Bytes out(data.begin(), data.end());
  const size_t pad = block - data.size() % block;
  out.insert(out.end(), pad, static_cast<uint8_t>(pad));
  return out;
}

}  // namespace reference
