/*
 * Moves a source to its object before starting it on enable; without a current engine, installing
 * the audio hook does nothing.
 */
#include "platform/audio/AudioComponents.h"

#include "platform/engine/Engine.h"

namespace eng {

void AudioSourceComponent::Sync() { source_.position = transform()->position(); }

void AudioSourceComponent::OnEnable() {
  Sync();
  if (source_.playOnAwake && source_.clip()) source_.Play();
}

void InstallAudioSystem() {
  if (Engine* e = Engine::Current()) e->AddHook(EnginePhase::PostRender, [] { AudioSystem::Update(Time::unscaledDeltaTime()); });
}

}  // namespace eng
