// Cost of laying out interface texts: a short label measured unwrapped (what layout passes ask
// for), and a sentence wrapped into a box, in English, Japanese and Thai; shaping results and
// the break iterators are warm, as they are after the first frames.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/Log.h"
#include "platform/ui/TextEngine.h"

using namespace eng;

namespace {

struct Sample {
  const char* locale;
  const char* label;
  const char* sentence;
};

const Sample kSamples[] = {
    {"en", "Daily quests", "Defeat an enemy in the first 20 seconds to earn the second reward of the arena"},
    {"ja", "デイリークエスト", "トロフィーロードの各アリーナで2つ目の報酬を獲得。最初の1回は無料。"},
    {"th", "ภารกิจประจำวัน", "เราใช้ข้อมูลของคุณเพื่อให้เกมทำงานและแสดงโฆษณา โปรดอ่านนโยบายและยอมรับก่อนเล่น"},
};

void BM_LabelPreferredSize(benchmark::State& st) {
  Log::SetEcho(false);
  const Sample& s = kSamples[st.range(0)];
  SetTextLanguage(s.locale);
  TextStyle style;
  style.fontSize = 24;
  for (auto _ : st) benchmark::DoNotOptimize(PreferredTextSize(s.label, style));
  st.SetLabel(s.locale);
  SetTextLanguage("");
}
BENCHMARK(BM_LabelPreferredSize)->DenseRange(0, 2);

void BM_SentenceWrapped(benchmark::State& st) {
  Log::SetEcho(false);
  const Sample& s = kSamples[st.range(0)];
  SetTextLanguage(s.locale);
  TextStyle style;
  style.fontSize = 20;
  for (auto _ : st) benchmark::DoNotOptimize(LayoutText(s.sentence, style, 200));
  st.SetLabel(s.locale);
  SetTextLanguage("");
}
BENCHMARK(BM_SentenceWrapped)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
