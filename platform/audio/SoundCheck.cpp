/*
 * Measures 16-bit PCM and judges whether it clips or is little more than a tone. AnalyseSound
 * takes levels from the raw samples, then silence and a mean spectrum from a mono mix, and
 * condenses the spectrum into two measures of how concentrated the power is. ClipsOrIsATone
 * compares the resulting report with fixed limits, and Describe turns it into one line of text.
 * ReadRawSound supplies samples from a headerless file.
 */
#include "platform/audio/SoundCheck.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <numeric>

namespace eng {
namespace {

// In-place radix-2 FFT; a.size() is a power of two.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Reorders the input by bit-reversed index, as the in-place passes below need: for n = 8, entry
  // 1 (001) trades places with entry 4 (100). The i < j test swaps each pair once, not back again.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Merges transforms of half the length into longer ones, doubling len until it covers the array.
  // The result is not scaled by n.
  for (size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2 * M_PI / static_cast<double>(len);
    const std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

}  // namespace

SoundReport AnalyseSound(const std::vector<int16_t>& samples, int channels, int sampleRate) {
  SoundReport r;
  constexpr int W = SoundReport::kWindow;
  // Input shorter than one analysis window returns the report as constructed.
  if (channels < 1 || samples.size() / static_cast<size_t>(channels) < static_cast<size_t>(W)) return r;
  r.channels = channels;
  r.sampleRate = sampleRate;
  r.frames = samples.size() / static_cast<size_t>(channels);
  double sum2 = 0;
  int peak = 0;
  for (int16_t s : samples) {
    // Widened to int first, because 32768, the magnitude of the lowest sample, does not fit in
    // int16_t.
    const int a = std::abs(static_cast<int>(s));
    peak = std::max(peak, a);
    if (a >= 32767) ++r.clipped;
    sum2 += static_cast<double>(s) * s;
  }
  r.peak = static_cast<float>(peak) / 32768.0f;
  r.rms = static_cast<float>(std::sqrt(sum2 / static_cast<double>(samples.size())) / 32768.0);

  // The channels' mean, one value per frame.
  std::vector<double> mono(r.frames);
  for (size_t f = 0; f < r.frames; ++f) {
    double v = 0;
    for (int c = 0; c < channels; ++c) v += samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)];
    // Opposite signals in two channels cancel here, so they count as silence below although peak
    // and rms see them.
    mono[f] = v / channels / 32768.0;
  }
  // A tenth of a second in frames: 4410 at 44100 Hz. A shorter remainder at the end is not judged.
  const size_t tenth = std::max<size_t>(1, static_cast<size_t>(sampleRate / 10));
  size_t windows = 0, silent = 0;
  for (size_t at = 0; at + tenth <= r.frames; at += tenth, ++windows) {
    double e = 0;
    for (size_t i = at; i < at + tenth; ++i) e += mono[i] * mono[i];
    if (std::sqrt(e / static_cast<double>(tenth)) < 1e-3) ++silent;
  }
  r.silentShare = windows ? static_cast<float>(silent) / static_cast<float>(windows) : 0.0f;

  // Mean power spectrum over half-overlapping Hann windows.
  std::vector<double> power(W / 2, 0.0);
  std::vector<std::complex<double>> buf(W);
  for (size_t at = 0; at + W <= r.frames; at += W / 2) {
    for (int i = 0; i < W; ++i) {
      const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / (W - 1));
      buf[static_cast<size_t>(i)] = mono[at + static_cast<size_t>(i)] * hann;
    }
    Fft(buf);
    // Bin 0, the constant offset, is left out, and so is the upper half, which mirrors the lower
    // for real input.
    for (int k = 1; k < W / 2; ++k) power[static_cast<size_t>(k)] += std::norm(buf[static_cast<size_t>(k)]);
  }
  const double total = std::accumulate(power.begin(), power.end(), 0.0);
  // All-zero sound has no spectrum to share out; returning here avoids dividing by zero.
  if (!(total > 0)) return r;
  // The strongest lines, each taken with its neighbours (so one line is not counted twice).
  std::vector<double> left = power;
  double inPeaks = 0;
  for (int p = 0; p < SoundReport::kPeaks; ++p) {
    const auto top = std::max_element(left.begin(), left.end());
    const int k = static_cast<int>(top - left.begin());
    for (int j = std::max(0, k - SoundReport::kPeakBins); j <= std::min(W / 2 - 1, k + SoundReport::kPeakBins); ++j) {
      inPeaks += left[static_cast<size_t>(j)];
      // Clearing the counted bins lets the next pass find a different line.
      left[static_cast<size_t>(j)] = 0;
    }
  }
  r.toneShare = static_cast<float>(inPeaks / total);
  // Counts how few bins, strongest first, hold 90% of the power: powers 50, 30, 15 and 5 reach 95
  // of 100 after three. A small count means a tonal sound, a large one a noisy or rich one.
  std::vector<double> sorted = power;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  double acc = 0;
  for (double v : sorted) {
    acc += v;
    ++r.bins90;
    if (acc >= 0.9 * total) break;
  }
  return r;
}

// One failed limit is enough, even a single clipped sample.
bool ClipsOrIsATone(const SoundReport& r) {
  return r.clipped > 0 || r.peak > kMaxPeak || r.toneShare >= kMaxToneShare || r.bins90 < kMinBins90;
}

// Reads the file as 16-bit samples in the host's byte order. An odd last byte is dropped, so 5
// bytes give 2 samples; an empty file succeeds with none. If the file cannot be opened, *samples
// is left as it was.
bool ReadRawSound(const std::string& file, std::vector<int16_t>* samples) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  samples->assign(static_cast<size_t>(size) / sizeof(int16_t), 0);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(samples->data()),
                                   static_cast<std::streamsize>(samples->size() * sizeof(int16_t))));
}

std::string Describe(const SoundReport& r) {
  // snprintf cuts the text to this size rather than overrunning it, and a zero sample rate prints
  // as 0.00 s instead of dividing by it.
  char line[256];
  std::snprintf(line, sizeof line,
                "%.2f s, peak %.3f, rms %.4f, %zu clipped samples, %.0f%% silent, %.0f%% of the power in %d lines, "
                "90%% of it in %d bins",
                r.sampleRate ? static_cast<double>(r.frames) / r.sampleRate : 0.0, r.peak, r.rms, r.clipped,
                100.0 * r.silentShare, 100.0 * r.toneShare, SoundReport::kPeaks, r.bins90);
  return line;
}

}  // namespace eng
