/*
 * Plays clips through SDL_mixer and maps voice ids onto mixer channels or the single music stream.
 * Starting a voice loads its clip on first use, picks the stream or a decoded chunk (resampled for
 * the pitch where possible), plays it and records which voice now owns the channel. Later calls
 * look the id up again, so an id whose sound has ended or whose channel was reused is dropped and
 * ignored. Loaded clips and resampled copies stay cached until the back end is destroyed, which
 * halts playback before freeing them.
 */
#include "platform/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Log.h"

namespace eng {
namespace {

constexpr int kMaxChannels = 256;

// A generated tone as an in-memory WAV, so SDL converts it to the device format.
Mix_Chunk* LoadTone(const AudioClip& clip) {
  // Two bytes per sample after a 44-byte header: 100 samples give 200 data bytes, a RIFF size of
  // 236 and a buffer of 244.
  const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
  std::vector<uint8_t> wav(size_t{44} + dataBytes);
  // WAV fields are little-endian, so the bytes are written low first whatever the host's byte
  // order.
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
  // The 1 makes SDL_mixer close rw. The chunk holds its own converted samples, so the local wav
  // buffer may go when this returns.
  return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
}

// The samples of `base` (decoded, 16-bit, interleaved) resampled by `pitch` (linear
// interpolation); empty when there are too few.
std::vector<int16_t> Resample(const Mix_Chunk& base, int channels, float pitch) {
  const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels);
  const size_t frames = base.alen / frameBytes;
  // A higher pitch gives fewer frames: 300 frames at pitch 1.5 become 200.
  const size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / pitch);
  if (frames < 2 || outFrames < 1) return {};
  std::vector<int16_t> in(frames * static_cast<size_t>(channels));
  std::memcpy(in.data(), base.abuf, in.size() * sizeof(int16_t));
  std::vector<int16_t> out(outFrames * static_cast<size_t>(channels));
  const size_t ch = static_cast<size_t>(channels);
  for (size_t i = 0; i < outFrames; ++i) {
    // Output frame 1 at pitch 1.5 reads position 1.5, halfway between input frames 1 and 2. The
    // clamps below keep both neighbours inside the clip, so the last frame is repeated instead of
    // reading past the end.
    const double at = static_cast<double>(i) * pitch;
    const size_t i0 = std::min(static_cast<size_t>(at), frames - 1);
    const size_t i1 = std::min(i0 + 1, frames - 1);
    const double frac = at - static_cast<double>(i0);
    for (size_t c = 0; c < ch; ++c) {
      const double a = in[i0 * ch + c], b = in[i1 * ch + c];
      out[i * ch + c] = static_cast<int16_t>(std::lround(a + (b - a) * frac));
    }
  }
  return out;
}

// A long Ogg file: streamed rather than decoded whole.
bool ShouldStream(const AudioClip& clip) {
  constexpr uintmax_t kStreamBytes = uintmax_t{1} << 20;
  if (clip.generated()) return false;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(clip.file, ec);
  // A file whose size cannot be read is not streamed; it takes the ordinary load path, which
  // reports the failure.
  if (ec || size <= kStreamBytes) return false;
  std::ifstream in(clip.file, std::ios::binary);
  // The content decides, not the file extension: a large WAV is still decoded whole.
  char magic[4] = {};
  return in.read(magic, 4) && std::memcmp(magic, "OggS", 4) == 0;
}

// Maps a gain to SDL_mixer's 0..128 scale with rounding: gain 1 gives 0.55 x 128 = 70.4, so 70,
// and gain 0.5 gives 35.
int ToMixVolume(float gain) {
  return static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * SdlMixerBackend::kHeadroom * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

struct SdlMixerBackend::Impl {
  static constexpr float kMaxPitchedSeconds = 8;
  static constexpr size_t kMaxPitchedCopies = 32;  // per clip

  bool open = false;
  int channels = 32;
  int deviceRate = 44100, deviceChannels = 2;
  bool pitchable = false;  // the device takes 16-bit samples, which Resample writes
  int next = 1;
  struct Voice {
    int channel;  // -1 for the music stream
    Mix_Chunk* chunk;
  };
  std::unordered_map<int, Voice> voices;
  // 0 marks a channel no voice has used. Voice ids start at 1, so it never matches one.
  std::vector<int> owner;  // channel -> voice id
  int streamVoice = 0;     // the voice on the music stream, 0 when none
  struct Loaded {
    ClipPtr clip;
    Mix_Chunk* chunk = nullptr;         // decoded at its own rate
    struct Copy {
      std::vector<int16_t> samples;  // owned here: SDL_mixer only points at them
      Mix_Chunk* chunk = nullptr;
    };
    std::map<int, Copy> pitched;        // by pitch step
    Mix_Music* music = nullptr;         // streamed instead
  };
  std::unordered_map<const AudioClip*, Loaded> loaded;

  // Returns the cache entry of the clip, loading it on the first call. A failed load is cached
  // too, with neither chunk nor music, so the warning appears once per clip and later starts just
  // return 0. References stay valid as the map grows, since unordered_map does not move its
  // elements.
  Loaded& Load(const ClipPtr& clip) {
    auto it = loaded.find(clip.get());
    if (it != loaded.end()) return it->second;
    Loaded& l = loaded[clip.get()];
    // The map is keyed by address. Holding the clip keeps that address from being freed and reused
    // by a different clip.
    l.clip = clip;
    if (ShouldStream(*clip)) l.music = Mix_LoadMUS(clip->file.c_str());
    // Also the fallback when a file meant for streaming could not be opened as music.
    if (!l.music) l.chunk = clip->generated() ? LoadTone(*clip) : Mix_LoadWAV(clip->file.c_str());
    if (!l.music && !l.chunk) Log::Warning("audio: cannot load clip " + clip->name + ": " + Mix_GetError());
    return l;
  }

  // The chunk that plays `l` at `pitch`: its own when the pitch rounds to 1 or cannot be made.
  Mix_Chunk* Pitched(Loaded& l, float pitch) {
    if (!l.chunk || !pitchable || !(pitch > 0)) return l.chunk;
    // Pitches share one copy per step: 1.1 becomes step 55, while 1.004 rounds to step 50, which
    // is the unpitched chunk. The clamp bounds the size of a copy to about four times the
    // original.
    const int step = static_cast<int>(std::lround(std::clamp(pitch, 0.25f, 4.0f) / kPitchStep));
    if (step == static_cast<int>(std::lround(1.0f / kPitchStep))) return l.chunk;
    auto it = l.pitched.find(step);
    // An entry without a chunk records an attempt that failed; it is not tried again.
    if (it != l.pitched.end()) return it->second.chunk ? it->second.chunk : l.chunk;
    // Length from the decoded bytes, at 2 bytes per sample: in 44100 Hz stereo, 8 s is 1,411,200
    // bytes.
    const double seconds = static_cast<double>(l.chunk->alen) / (2.0 * deviceChannels * deviceRate);
    if (seconds > kMaxPitchedSeconds || l.pitched.size() >= kMaxPitchedCopies) return l.chunk;
    Loaded::Copy& copy = l.pitched[step];
    // Resampled at the step's exact pitch, not the requested one, because later requests that
    // round to this step reuse the copy. The samples must stay in place afterwards, as the chunk
    // points into them.
    copy.samples = Resample(*l.chunk, deviceChannels, static_cast<float>(step) * kPitchStep);
    if (!copy.samples.empty())
      copy.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(copy.samples.data()),
                                     static_cast<Uint32>(copy.samples.size() * sizeof(int16_t)));
    return copy.chunk ? copy.chunk : l.chunk;
  }

  // Finds a voice that is still sounding or paused; otherwise forgets it and returns null. A
  // channel voice must still own its channel, since a later Start may have taken the channel over.
  // The pointer is valid only until the voice is erased.
  const Voice* Live(int voice) {
    auto it = voices.find(voice);
    if (it == voices.end()) return nullptr;
    int ch = it->second.channel;
    const bool live = ch < 0 ? (streamVoice == voice && Mix_PlayingMusic())
                             : (ch < static_cast<int>(owner.size()) && owner[ch] == voice && Mix_Playing(ch) &&
                                Mix_GetChunk(ch) == it->second.chunk);
    if (!live) {
      voices.erase(it);
      return nullptr;
    }
    return &it->second;
  }

  int StartStream(Mix_Music* music, bool loop, float gain) {
    // The old stream voice is dropped first, so a failed start below leaves no id pointing at the
    // stream.
    if (streamVoice) voices.erase(streamVoice);
    streamVoice = 0;
    Mix_VolumeMusic(ToMixVolume(gain));
    // Mix_PlayMusic counts plays, so 1 means once; Mix_PlayChannel in Start counts repeats, so
    // there 0 means once. -1 loops forever in both.
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
      Log::Warning(std::string("audio: cannot stream music: ") + Mix_GetError());
      return 0;
    }
    int id = next++;
    streamVoice = id;
    voices[id] = {-1, nullptr};
    return id;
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
    // Undoes the successful SDL_InitSubSystem above, since no object exists yet whose destructor
    // would do it.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // The constructor is private, so std::make_unique cannot be used here.
  std::unique_ptr<SdlMixerBackend> b(new SdlMixerBackend());
  b->impl_->open = true;
  int rate = 0, channels = 0;
  Uint16 format = 0;
  // The device may have opened with other settings than requested. Resampling relies on the real
  // rate and channel count, and stays off unless the format is native 16-bit.
  if (Mix_QuerySpec(&rate, &format, &channels) == 1 && rate > 0 && channels > 0) {
    b->impl_->deviceRate = rate;
    b->impl_->deviceChannels = channels;
    b->impl_->pitchable = format == AUDIO_S16SYS;
  }
  b->impl_->channels = Mix_AllocateChannels(32);
  b->impl_->owner.assign(b->impl_->channels, 0);
  return b;
}

SdlMixerBackend::~SdlMixerBackend() {
  if (!impl_->open) return;
  // Playback stops before anything is freed, because the mixer reads the chunks while they play.
  // Freeing also has to precede Mix_CloseAudio.
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  for (auto& [k, l] : impl_->loaded) {
    for (auto& [step, copy] : l.pitched)
      if (copy.chunk) Mix_FreeChunk(copy.chunk);
    if (l.chunk) Mix_FreeChunk(l.chunk);
    if (l.music) Mix_FreeMusic(l.music);
  }
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Returns the new voice id, or 0 when the clip did not load or no channel is free. A streamed clip
// ignores the pitch.
int SdlMixerBackend::Start(const ClipPtr& clip, bool loop, float gain, float pitch) {
  Impl& m = *impl_;
  if (!m.open || !clip) return 0;
  Impl::Loaded& l = m.Load(clip);
  if (l.music) return m.StartStream(l.music, loop, gain);
  Mix_Chunk* chunk = m.Pitched(l, pitch);
  if (!chunk) return 0;
  int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  // With every channel busy the pool doubles, 32, 64, 128 up to 256, and the start is tried once
  // more. At the limit the new sound is refused and no playing one is cut.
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
  // A channel keeps the volume of its previous voice, so it is set on each start.
  Mix_Volume(ch, ToMixVolume(gain));
  return id;
}

void SdlMixerBackend::Stop(int voice) {
  if (const Impl::Voice* v = impl_->Live(voice)) {
    if (v->channel < 0) {
      Mix_HaltMusic();
      impl_->streamVoice = 0;
    } else {
      Mix_HaltChannel(v->channel);
    }
  }
  // Live has already erased a finished voice; erasing an absent id does nothing.
  impl_->voices.erase(voice);
}

void SdlMixerBackend::SetPaused(int voice, bool paused) {
  if (const Impl::Voice* v = impl_->Live(voice)) {
    if (v->channel < 0) {
      if (paused) Mix_PauseMusic();
      else Mix_ResumeMusic();
    } else if (paused) {
      Mix_Pause(v->channel);
    } else {
      Mix_Resume(v->channel);
    }
  }
}

void SdlMixerBackend::SetGain(int voice, float gain) {
  if (const Impl::Voice* v = impl_->Live(voice)) {
    if (v->channel < 0) Mix_VolumeMusic(ToMixVolume(gain));
    else Mix_Volume(v->channel, ToMixVolume(gain));
  }
}

// The rate is fixed when a voice starts.
void SdlMixerBackend::SetPitch(int, float) {}

bool SdlMixerBackend::IsActive(int voice) { return impl_->Live(voice) != nullptr; }

// SDL_mixer advances playback by itself, and ended voices are noticed when Live next looks them
// up.
void SdlMixerBackend::Update(float) {}

}  // namespace eng
