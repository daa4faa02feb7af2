#pragma once
// Sound on scene objects: a source component that follows its object's position, a listener
// component that moves the one listener, and the per-frame audio hook.
#include "platform/audio/Audio.h"
#include "platform/engine/GameObject.h"

namespace eng {

// An AudioSource at its object's position. With playOnAwake it starts when enabled; it stops
// when disabled or destroyed.
class AudioSourceComponent : public Behaviour {
 public:
  AudioSource& source() { return source_; }
  const AudioSource& source() const { return source_; }
  void Play() { Sync(); source_.Play(); }
  void Stop() { source_.Stop(); }
  bool isPlaying() const { return source_.isPlaying(); }

  void OnEnable() override;
  void OnDisable() override { source_.Stop(); }
  void LateUpdate() override { Sync(); }

 private:
  void Sync();
  AudioSource source_;
};

// Puts the listener at its object's position every frame.
class AudioListenerComponent : public Behaviour {
 public:
  void OnEnable() override { AudioListener::SetPosition(transform()->position()); }
  void LateUpdate() override { AudioListener::SetPosition(transform()->position()); }
};

// Adds AudioSystem::Update (with the unscaled frame time) to the current engine's
// post-render phase.
void InstallAudioSystem();

}  // namespace eng
