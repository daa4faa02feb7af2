#pragma once
// The audio back end on SDL_mixer: one mixer channel per voice, clips loaded once (WAV/OGG
// files, or the generated tones) and looped sample-exactly, so music loops have no gap.
// - Pitch: a voice's pitch is heard as its playback rate, fixed when it starts (SDL_mixer cannot
//   change a playing channel's rate): the decoded clip is resampled once per pitch step of
//   0.02 (clips up to 8 s; longer ones play at their own rate).
// - Long compressed files (over 1 MB, i.e. the long music tracks) are streamed as SDL_mixer's one
//   music stream instead of decoded whole; a second stream started cuts the first.
// - Every gain is scaled by kHeadroom, so that music and a few loud effects at once stay below
//   clipping.
#include <memory>

#include "platform/audio/Audio.h"

namespace eng {

class SdlMixerBackend final : public IAudioBackend {
 public:
  static constexpr float kHeadroom = 0.55f;
  static constexpr float kPitchStep = 0.02f;
  // Opens the audio device; null (warning logged) when there is none.
  static std::unique_ptr<SdlMixerBackend> Create();
  ~SdlMixerBackend() override;

  int Start(const ClipPtr& clip, bool loop, float gain, float pitch) override;
  void Stop(int voice) override;
  void SetPaused(int voice, bool paused) override;
  void SetGain(int voice, float gain) override;
  void SetPitch(int voice, float pitch) override;
  bool IsActive(int voice) override;
  void Update(float dt) override;

  struct Impl;

 private:
  SdlMixerBackend();
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
