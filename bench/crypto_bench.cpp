// Save-file cipher cost: enciphering and deciphering a 64 KiB JSON-like player record,
// including the 1000-round key derivation each way.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/crypto/StringCipherCore.h"

namespace {

const std::string kPass = "bench-pass-phrase-of-fifty-four-ascii-characters-00000";

// Returns exactly the requested number of bytes, which must be at least 2 because the subtraction
// is unsigned. For 65536 the text is cut at 65534 and closed with two braces; the cut may split an
// entry or a multi-byte character, so the result need not parse.
std::string JsonLikeText(size_t bytes) {
  std::string text = "{\"PlayerName\":\"Player\",\"Stats\":{";
  for (int i = 0; text.size() < bytes - 2; ++i) {
    text += "\"key" + std::to_string(i) + "\":{\"value\":" + std::to_string(i * 7919) +
            ",\"label\":\"ünïcödé ✓\"},";
  }
  text.resize(bytes - 2);
  text += "}}";
  return text;
}

void BM_EncryptDecrypt64KiB(benchmark::State& state) {
  const std::string text = JsonLikeText(64 * 1024);
  for (auto _ : state) {
    std::string enc = eng::crypto::EncryptString(text, kPass);
    auto dec = eng::crypto::DecryptString(enc, kPass);
    benchmark::DoNotOptimize(dec);
    // Only success and length are compared, not the content.
    if (!dec || dec->size() != text.size()) state.SkipWithError("round trip failed");
  }
  // Doubled because each iteration handles the text twice, once each way.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()) * 2);
}
BENCHMARK(BM_EncryptDecrypt64KiB)->Unit(benchmark::kMillisecond);

// Times the derivation by itself, to show how much of the round trip above it can account for.
void BM_KeyDerivation1000(benchmark::State& state) {
  const eng::crypto::Bytes salt(32, 0x42);
  for (auto _ : state) {
    auto key = eng::crypto::Pbkdf2Sha1(kPass, salt, 1000, 32);
    benchmark::DoNotOptimize(key);
  }
}
BENCHMARK(BM_KeyDerivation1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
