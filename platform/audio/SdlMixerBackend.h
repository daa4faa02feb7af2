#pragma once
// The audio back end on SDL_mixer: one mixer channel per voice, clips loaded once (WAV/OGG
// files, or the generated tones). SDL_mixer cannot change the playback rate, so a voice's
// pitch is kept but not heard.
#include <memory>

#include "platform/audio/Audio.h"

namespace eng {

class SdlMixerBackend final : public IAudioBackend {
 public:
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
