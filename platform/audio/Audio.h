#pragma once
// Sound: clips by name, sources that play them (2D or positional), one listener, and the
// back end that makes the noise. The null back end (the default) only keeps state, so
// headless runs and tests see what would play; SdlMixerBackend.h plays through SDL_mixer.
//
// A clip name is played by, in this order: a file of the assets ("<assets root>/Audio/<name>.wav"
// or ".ogg"); the recordings the sound table names for it (SoundTable.h: files of installed
// packages, with their volume, pitch and several takes); else a short generated tone whose
// pitch and length depend on the name, so every sound is audible and distinguishable.
// Nothing is logged per name: AudioClips::ReportMissing says once which names have no recording.
//
// Volumes are 0..1. A positional source (spatialBlend 1) is at full volume up to
// minDistance from the listener, silent from maxDistance on, and linear in between.
// Call AudioSystem::Update once a frame: it ages voices and applies distance and listener
// volume changes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/Vector.h"

namespace eng {

class Rng;

struct AudioClip {
  std::string name;
  std::string file;          // empty for a generated tone
  float length = 0;          // seconds; 0 when unknown (compressed file)
  int sampleRate = 22050;
  std::vector<int16_t> samples;  // mono PCM of a generated tone
  float toneHz = 0;              // frequency of a generated tone
  float volume = 1;                  // gain of the recording, 0..1
  float pitchMin = 1, pitchMax = 1;  // playback-rate factor drawn at each play
  // The recordings of a name with several takes (each a clip of its own); empty otherwise.
  std::vector<std::shared_ptr<const AudioClip>> takes;
  bool generated() const { return file.empty(); }
};
using ClipPtr = std::shared_ptr<const AudioClip>;

class AudioClips {
 public:
  // The clip of that name (cached); never null. Unsafe names (absolute, "..") get a tone.
  static ClipPtr Get(std::string_view name);
  // What one play of `clip` sounds: one of its takes at random (itself when it has none).
  static ClipPtr Take(const ClipPtr& clip, Rng& rng);
  // A playback-rate factor for one play of `take`, drawn within its pitch range.
  static float DrawPitch(const AudioClip& take, Rng& rng);
  // The names of `names` that have no recording (they play generated tones), sorted, each once.
  static std::vector<std::string> WithoutRecording(const std::vector<std::string>& names);
  // Logs once (per list of names) which of `names` have no recording, or nothing when all have
  // one. A name first asked for after a report, and not in it, is then named on its own.
  static void ReportMissing(const std::vector<std::string>& names);
  static void ClearCache();
};

// What the sources drive. Voices are numbered from 1; 0 means "could not start".
class IAudioBackend {
 public:
  virtual ~IAudioBackend() = default;
  virtual int Start(const ClipPtr& clip, bool loop, float gain, float pitch) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetPaused(int voice, bool paused) = 0;
  virtual void SetGain(int voice, float gain) = 0;
  virtual void SetPitch(int voice, float pitch) = 0;
  // Started and neither stopped nor finished (a paused voice is still active).
  virtual bool IsActive(int voice) = 0;
  virtual void Update(float dt) = 0;
};

// Keeps voices as state: a voice that does not loop ends after its clip's length (1 s when
// unknown) divided by its pitch, counted in Update time while not paused.
class NullAudioBackend final : public IAudioBackend {
 public:
  struct Voice {
    ClipPtr clip;
    bool loop = false;
    float gain = 1, pitch = 1;
    bool paused = false;
    float time = 0;  // seconds played
  };
  int Start(const ClipPtr& clip, bool loop, float gain, float pitch) override;
  void Stop(int voice) override;
  void SetPaused(int voice, bool paused) override;
  void SetGain(int voice, float gain) override;
  void SetPitch(int voice, float pitch) override;
  bool IsActive(int voice) override;
  void Update(float dt) override;

  const Voice* Find(int voice) const;
  std::vector<int> ActiveVoices() const;
  int startedCount = 0;  // voices started since creation

 private:
  using Voices = std::unordered_map<int, Voice>;
  // Ends a voice; its node is kept for the next one (a steady game starts voices without
  // allocating).
  Voices::iterator endVoice(Voices::iterator it);
  int next_ = 1;
  Voices voices_;
  std::vector<Voices::node_type> spare_;
};

// The one listener: position for positional sources, and the global volume.
class AudioListener {
 public:
  static float volume();
  static void SetVolume(float v);  // clamped to 0..1
  static Vector3 position();
  static void SetPosition(Vector3 p);
  // Pauses every voice (the application went to the background).
  static bool paused();
  static void SetPaused(bool p);
};

class AudioSource;

class AudioSystem {
 public:
  // The current back end (a NullAudioBackend until another is set). Setting one stops every
  // voice of the old one; null restores a null back end.
  static IAudioBackend& Backend();
  static void SetBackend(std::unique_ptr<IAudioBackend> backend);
  // Ages voices and pushes volumes (distance, listener) to the back end.
  static void Update(float dt);
  static size_t SourceCount();

 private:
  friend class AudioSource;
  static void Register(AudioSource* s);
  static void Unregister(AudioSource* s);
};

class AudioSource {
 public:
  AudioSource();
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  ClipPtr clip() const { return clip_; }
  void SetClip(ClipPtr c) { clip_ = std::move(c); }
  void SetClip(std::string_view name) { clip_ = AudioClips::Get(name); }

  bool loop = false;
  float volume = 1;
  float pitch = 1;
  bool mute = false;
  float spatialBlend = 0;  // 0 = 2D, 1 = positional
  float minDistance = 1;
  float maxDistance = 500;
  bool playOnAwake = true;  // for the component that owns the source
  Vector3 position;         // world position (kept by the owner)

  // Plays the clip from its start (restarting it when playing): one of its takes, at the
  // source's pitch times the take's drawn pitch, at the take's volume.
  void Play();
  void Stop();       // also stops one-shots
  void Pause();
  void UnPause();
  // Plays `c` once over whatever plays, at volume x volumeScale; not affected by loop. Takes,
  // pitch and volume of the clip as in Play.
  void PlayOneShot(const ClipPtr& c, float volumeScale = 1);
  void PlayOneShot(std::string_view clipName, float volumeScale = 1) { PlayOneShot(AudioClips::Get(clipName), volumeScale); }
  // The clip or a one-shot is sounding (not paused).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // The gain sent to the back end: volume, mute, distance roll-off and listener volume.
  float EffectiveGain(float volumeScale = 1) const;
  // Volume factor of the distance alone (1 for a 2D source).
  float DistanceFactor() const;

  // Re-applies gains and pitch, drops finished one-shots (AudioSystem::Update calls it).
  void Refresh();

 private:
  ClipPtr clip_;
  int voice_ = 0;
  float voiceGain_ = 1;   // the playing take's volume
  float voicePitch_ = 1;  // the playing take's drawn pitch
  bool paused_ = false;
  struct OneShot {
    int voice;
    float scale;  // volumeScale x the take's volume
  };
  std::vector<OneShot> oneShots_;
};

// Volume factor of linear roll-off: 1 up to minDistance, 0 from maxDistance on.
float LinearRolloff(float distance, float minDistance, float maxDistance);

}  // namespace eng
