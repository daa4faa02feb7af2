// What a headless run sounds like: reads captures of SDL's "disk" audio driver (raw signed
// 16-bit stereo at 44.1 kHz) and prints, for each, its length, peak, clipped samples and how
// much of its power sits in a few pure frequencies. Exit status 1 when a capture clips or is
// (nearly) a pure tone, by the thresholds of the game's own capture test.
//
//   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/lobby.raw build/game --headless --audio --seconds 12
//   build/bench/sound_capture_bench /tmp/lobby.raw
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/SoundCheck.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CAPTURE.raw...\n", argv[0]);
    return 2;
  }
  int rc = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<int16_t> samples;
    if (!eng::ReadRawSound(argv[i], &samples)) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
      rc = 2;
      continue;
    }
    const eng::SoundReport r = eng::AnalyseSound(samples, 2, 44100);
    const bool ok = r.frames > 0 && !eng::ClipsOrIsATone(r);
    std::printf("%s: %s%s\n", argv[i], eng::Describe(r).c_str(), ok ? "" : "  << clipping or a pure tone");
    if (!ok && rc == 0) rc = 1;
  }
  return rc;
}
