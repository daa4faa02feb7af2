#pragma once
// Checks of recorded sound: how loud it gets (clipping) and how much of its power sits in a few
// pure frequencies (a generated tone, or a beep, puts nearly all of it there; recordings and
// music spread it). Used on what SDL's "disk" audio driver writes: raw interleaved signed 16-bit
// samples in the machine's byte order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct SoundReport {
  size_t frames = 0;
  int channels = 0;
  int sampleRate = 0;
  float peak = 0;          // largest |sample| / 32768
  float rms = 0;           // of all samples / 32768
  size_t clipped = 0;      // samples at full scale (|s| >= 32767)
  float silentShare = 0;   // share of 0.1 s windows with an rms under 1/1000 of full scale
  // Share of the power (of the channels' mean, averaged over windows of kWindow samples) in
  // the kPeaks strongest spectral lines, each with its kPeakBins neighbours on either side.
  float toneShare = 0;
  // The number of spectral bins that together hold 90 % of the power (of kWindow / 2).
  int bins90 = 0;

  static constexpr int kWindow = 4096;
  static constexpr int kPeaks = 4;
  static constexpr int kPeakBins = 3;
};

// The report of `samples` (interleaved); an empty report when there are fewer than kWindow
// frames or `channels` is below 1.
SoundReport AnalyseSound(const std::vector<int16_t>& samples, int channels, int sampleRate);
// The game's sound must stay under full scale (peak at most kMaxPeak, no clipped sample) and be
// more than a few tones (toneShare under kMaxToneShare, at least kMinBins90 bins).
inline constexpr float kMaxPeak = 0.98f;
inline constexpr float kMaxToneShare = 0.9f;
inline constexpr int kMinBins90 = 60;
bool ClipsOrIsATone(const SoundReport& r);
// Reads a raw capture file; false when it cannot be read.
bool ReadRawSound(const std::string& file, std::vector<int16_t>* samples);
// One line for logs and failure messages.
std::string Describe(const SoundReport& r);

}  // namespace eng
