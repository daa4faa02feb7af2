// The checks of recorded sound: a tone or a few tones are told from a broad sound, clipping is
// counted, and a capture too short to judge gives an empty report.
#include "platform/audio/SoundCheck.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Time.h"

namespace eng {
namespace {

constexpr int kRate = 44100;

// Two seconds of stereo from a mono signal f(t) in -1..1, scaled by `gain`.
template <class F>
std::vector<int16_t> Stereo(F f, float gain) {
  std::vector<int16_t> s;
  for (int i = 0; i < 2 * kRate; ++i) {
    const double v = std::clamp(f(static_cast<double>(i) / kRate) * gain, -1.0, 32767.0 / 32768.0);
    const auto x = static_cast<int16_t>(std::lround(v * 32768.0));
    s.push_back(x);
    s.push_back(x);
  }
  return s;
}

TEST(SoundCheck, TonesAreToldFromBroadSoundAndClippingIsCounted) {
  Rng rng(3);
  auto tone = [](double t) { return std::sin(2 * M_PI * 659 * t); };
  // The old stand-in music: one tone pulsing every 0.75 s, and a few beeps of other pitches.
  auto pulse = [&](double t) { return std::fmod(t, 0.75) < 0.3 ? tone(t) : 0.0; };
  auto beeps = [](double t) {
    const double hz[] = {220, 330, 494};
    return std::sin(2 * M_PI * hz[static_cast<int>(t * 3) % 3] * t);
  };
  auto noisy = [&](double t) { return 0.3 * tone(t) + 0.5 * (rng.value() * 2 - 1); };
  struct Case {
    const char* what;
    std::vector<int16_t> samples;
    bool fails;
    bool clips;
  } cases[] = {
      {"a pure tone", Stereo(tone, 0.5f), true, false},
      {"a pulsing tone", Stereo(pulse, 0.5f), true, false},
      {"beeps of three pitches", Stereo(beeps, 0.5f), true, false},
      {"noise over a tone", Stereo(noisy, 0.5f), false, false},
      {"noise over a tone, too loud", Stereo(noisy, 3.0f), true, true},
  };
  for (const Case& c : cases) {
    const SoundReport r = AnalyseSound(c.samples, 2, kRate);
    EXPECT_EQ(ClipsOrIsATone(r), c.fails) << c.what << ": " << Describe(r);
    EXPECT_EQ(r.clipped > 0, c.clips) << c.what << ": " << Describe(r);
    EXPECT_NEAR(static_cast<double>(r.frames) / kRate, 2.0, 1e-6) << c.what;
  }
  const SoundReport pulsed = AnalyseSound(cases[1].samples, 2, kRate);
  EXPECT_NEAR(pulsed.silentShare, 0.5f, 0.1f);  // whole tenths of a second between pulses
  EXPECT_GT(pulsed.toneShare, 0.9f);
}

TEST(SoundCheck, TooShortOrChannellessInputGivesAnEmptyReport) {
  EXPECT_EQ(AnalyseSound(std::vector<int16_t>(2 * 1000, 100), 2, kRate).frames, 0u);
  EXPECT_EQ(AnalyseSound(std::vector<int16_t>(100000, 100), 0, kRate).frames, 0u);
}

}  // namespace
}  // namespace eng
