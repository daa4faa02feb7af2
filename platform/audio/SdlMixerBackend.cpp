/*
 * Plays clips through SDL_mixer and hands out voice ids that are separate from the mixer's
 * reusable channels. Start loads or reuses a clip's chunk, takes a free channel and records the
 * new id both by voice and by channel. Stop, SetPaused, SetGain and IsActive go through Live,
 * which checks those two records against the mixer, so an id whose sound has ended cannot touch
 * the sound that now uses its channel.
 */
#include "platform/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Log.h"

namespace eng {
namespace {

constexpr int kMaxChannels = 256;

// A generated tone as an in-memory WAV, so SDL converts it to the device format.
Mix_Chunk* LoadTone(const AudioClip& clip) {
  // Two bytes a sample: 100 samples give 200 data bytes after the 44-byte header, and the RIFF
  // size field then holds 236, the whole length less its first 8 bytes.
  const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
  std::vector<uint8_t> wav(size_t{44} + dataBytes);
  // WAV numbers are little-endian whatever the host: 44100 (0xAC44) is stored as 44 AC 00 00.
  auto put32 = [&](size_t o, uint32_t v) {
    for (int i = 0; i < 4; ++i) wav[o + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto put16 = [&](size_t o, uint16_t v) {
    wav[o] = static_cast<uint8_t>(v);
    wav[o + 1] = static_cast<uint8_t>(v >> 8);
  };
  std::memcpy(&wav[0], "RIFF", 4);
  put32(4, 36 + dataBytes);
  std::memcpy(&wav[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, 1);  // mono
  put32(24, static_cast<uint32_t>(clip.sampleRate));
  put32(28, static_cast<uint32_t>(clip.sampleRate) * 2);
  put16(32, 2);
  put16(34, 16);
  std::memcpy(&wav[36], "data", 4);
  put32(40, dataBytes);
  for (size_t i = 0; i < clip.samples.size(); ++i) put16(44 + 2 * i, static_cast<uint16_t>(clip.samples[i]));
  SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  // The 1 makes the loader close rw. It has read the bytes by the time it returns, so wav may go
  // out of scope.
  return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
}

}  // namespace

struct SdlMixerBackend::Impl {
  bool open = false;
  int channels = 32;
  int next = 1;
  struct Voice {
    int channel;
    Mix_Chunk* chunk;
  };
  std::unordered_map<int, Voice> voices;
  // 0 marks a channel no voice has used, which is why ids start at 1 and Start can return 0 for
  // failure.
  std::vector<int> owner;  // channel -> voice id
  std::unordered_map<const AudioClip*, std::pair<ClipPtr, Mix_Chunk*>> chunks;

  Mix_Chunk* Chunk(const ClipPtr& clip) {
    auto it = chunks.find(clip.get());
    if (it != chunks.end()) return it->second.second;
    Mix_Chunk* c = clip->generated() ? LoadTone(*clip) : Mix_LoadWAV(clip->file.c_str());
    if (!c) Log::Warning("audio: cannot load clip " + clip->name + ": " + Mix_GetError());
    // A failed load is stored as null too, so it is warned about once and not tried again.
    chunks[clip.get()] = {clip, c};
    return c;
  }

  // Finds a voice that still sounds, or drops its record and returns null. If voice 5 ended on
  // channel 3 and voice 9 started there, owner[3] is 9 and voice 5 is gone. A paused channel still
  // counts as playing. The pointer is good only until the voice is erased.
  const Voice* Live(int voice) {
    auto it = voices.find(voice);
    if (it == voices.end()) return nullptr;
    int ch = it->second.channel;
    if (ch < 0 || ch >= static_cast<int>(owner.size()) || owner[ch] != voice || !Mix_Playing(ch) ||
        Mix_GetChunk(ch) != it->second.chunk) {
      voices.erase(it);
      return nullptr;
    }
    return &it->second;
  }
};

SdlMixerBackend::SdlMixerBackend() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Create() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("audio: no audio device: ") + SDL_GetError());
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::Warning(std::string("audio: cannot open the mixer: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlMixerBackend> b(new SdlMixerBackend());
  b->impl_->open = true;
  b->impl_->channels = Mix_AllocateChannels(32);
  b->impl_->owner.assign(b->impl_->channels, 0);
  return b;
}

SdlMixerBackend::~SdlMixerBackend() {
  if (!impl_->open) return;
  // Channels stop before their chunks are freed, and chunks are freed while the mixer is still
  // open.
  Mix_HaltChannel(-1);
  for (auto& [k, v] : impl_->chunks)
    if (v.second) Mix_FreeChunk(v.second);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlMixerBackend::Start(const ClipPtr& clip, bool loop, float gain, float /*pitch*/) {
  Impl& m = *impl_;
  if (!m.open || !clip) return 0;
  Mix_Chunk* chunk = m.Chunk(clip);
  if (!chunk) return 0;
  int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  // With every channel busy the pool doubles, 32 to 64 and on up to 256, and the start is tried
  // once more.
  if (ch < 0 && m.channels < kMaxChannels) {
    m.channels = Mix_AllocateChannels(std::min(kMaxChannels, m.channels * 2));
    m.owner.resize(m.channels, 0);
    ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  }
  if (ch < 0) return 0;
  if (ch >= static_cast<int>(m.owner.size())) m.owner.resize(ch + 1, 0);
  int id = m.next++;
  m.owner[ch] = id;
  m.voices[id] = {ch, chunk};
  // A reused channel keeps its last volume, so each start sets it. Gain 0.7 gives 89.6 + 0.5, cut
  // to 90 of 128.
  Mix_Volume(ch, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
  return id;
}

void SdlMixerBackend::Stop(int voice) {
  if (const Impl::Voice* v = impl_->Live(voice)) Mix_HaltChannel(v->channel);
  impl_->voices.erase(voice);
}

void SdlMixerBackend::SetPaused(int voice, bool paused) {
  if (const Impl::Voice* v = impl_->Live(voice)) {
    if (paused) Mix_Pause(v->channel);
    else Mix_Resume(v->channel);
  }
}

void SdlMixerBackend::SetGain(int voice, float gain) {
  if (const Impl::Voice* v = impl_->Live(voice))
    Mix_Volume(v->channel, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
}

void SdlMixerBackend::SetPitch(int, float) {}

bool SdlMixerBackend::IsActive(int voice) { return impl_->Live(voice) != nullptr; }

void SdlMixerBackend::Update(float) {}

}  // namespace eng
