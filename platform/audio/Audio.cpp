/*
 * Resolves clip names to clips, plays them as numbered voices of a replaceable back end, and keeps
 * those voices in step with their source and the listener. A name resolves to an installed
 * recording, then to the sound table's takes, then to a generated tone, and the result is cached.
 * A source picks a take when it starts a sound and keeps only the voice id the back end returned,
 * with 0 meaning no voice. The per-frame update advances the back end first and refreshes the
 * sources after, so voices that just ended are forgotten in the same frame. The clip cache, the
 * listener and the system state are function-local statics, built on first use.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>

#include "platform/audio/SoundTable.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/resources/Resources.h"

namespace eng {
namespace {

struct ClipCache {
  std::unordered_map<std::string, ClipPtr> clips;
  bool reportDone = false;           // ReportMissing has run
  std::set<std::string> reported;  // names it (or a later line) has named
};
ClipCache& Cache() {
  static ClipCache c;
  return c;
}

// Length of a PCM WAV file from its header; 0 when it cannot tell.
float WavLength(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  char hdr[12];
  if (!in.read(hdr, 12) || std::memcmp(hdr, "RIFF", 4) != 0 || std::memcmp(hdr + 8, "WAVE", 4) != 0) return 0;
  uint32_t byteRate = 0;
  // Walks the RIFF chunks until the data chunk; the limit of 64 ends the walk on a file that is
  // nothing but other chunks.
  for (int guard = 0; guard < 64; ++guard) {
    char id[4];
    unsigned char sz[4];
    if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(sz), 4)) return 0;
    // Chunk sizes are little-endian. The top byte is widened to unsigned before its shift, because
    // shifting it as an int could reach the sign bit.
    uint32_t size = sz[0] | (sz[1] << 8) | (sz[2] << 16) | (static_cast<uint32_t>(sz[3]) << 24);
    if (std::memcmp(id, "fmt ", 4) == 0 && size >= 16) {
      unsigned char fmt[16];
      if (!in.read(reinterpret_cast<char*>(fmt), 16)) return 0;
      byteRate = fmt[8] | (fmt[9] << 8) | (fmt[10] << 16) | (static_cast<uint32_t>(fmt[11]) << 24);
      // Skips what is left of the format chunk; RIFF pads chunks of odd size with one byte, hence
      // size & 1.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(id, "data", 4) == 0) {
      // The format chunk must have come first, otherwise byteRate is still 0 and so is the result.
      // With 176400 data bytes at 88200 bytes per second the length is 2 seconds.
      return byteRate > 0 ? static_cast<float>(size) / static_cast<float>(byteRate) : 0.0f;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return 0;
}

ClipPtr MakeTone(std::string name) {
  auto clip = std::make_shared<AudioClip>();
  // The pitch and length come from the name's hash, so a name gets the same tone each time. It is
  // hashed here because the name is moved into the clip below.
  uint32_t h = AssetNameHash(name);
  // Three octaves of semitones from A3, and eight lengths: names rarely share both.
  clip->toneHz = 220.0f * std::pow(2.0f, static_cast<float>(h % 36u) / 12.0f);
  // Gives 0.12 to 0.40 seconds in steps of 0.04, using other bits of the hash than the lowest
  // eight.
  clip->length = 0.12f + 0.04f * static_cast<float>((h >> 8) % 8u);
  clip->name = std::move(name);
  int n = static_cast<int>(clip->length * static_cast<float>(clip->sampleRate));
  clip->samples.resize(n);
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(clip->sampleRate);
    // Short attack and a decay, so tones do not click.
    float env = std::min(1.0f, t / 0.005f) * (1.0f - static_cast<float>(i) / static_cast<float>(n));
    float v = std::sin(2.0f * 3.14159265f * clip->toneHz * t) * env * 0.35f;
    clip->samples[i] = static_cast<int16_t>(v * 32767.0f);
  }
  return clip;
}

ClipPtr FileClip(const std::string& name, const std::string& file, float volume, float pitchMin, float pitchMax) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->file = file;
  clip->length = WavLength(file);
  clip->volume = volume;
  clip->pitchMin = pitchMin;
  clip->pitchMax = pitchMax;
  return clip;
}

// The recordings the sound table names for `name` that are installed: null when none is.
ClipPtr TableClip(const std::string& name) {
  // The local shared pointer keeps the table alive while takes is being read.
  std::shared_ptr<const SoundTable> table = CurrentSoundTable();
  const std::vector<SoundTake>* takes = table->Find(name);
  if (!takes) return nullptr;
  std::vector<ClipPtr> found;
  for (const SoundTake& t : *takes)
    if (std::optional<std::string> file = Resources::FindPackageFile(t.file))
      found.push_back(FileClip(name, *file, t.volume, t.pitchMin, t.pitchMax));
  // A single installed take is returned as it is, with an empty takes list, so AudioClips::Take
  // hands back the clip itself.
  if (found.size() <= 1) return found.empty() ? nullptr : found.front();
  // With several takes the result is a copy of the first that also carries the whole list, the
  // first included. The copy has to be made before found is moved from.
  auto clip = std::make_shared<AudioClip>(*found.front());
  clip->takes = std::move(found);
  return clip;
}

}  // namespace

ClipPtr AudioClips::Get(std::string_view name) {
  ClipCache& c = Cache();
  std::string key(name);
  auto it = c.clips.find(key);
  // Generated tones are cached too, so a recording that becomes available later is picked up only
  // after ClearCache.
  if (it != c.clips.end()) return it->second;
  ClipPtr clip;
  // A name that fails this check reaches neither the resources nor the sound table and goes
  // straight to a tone.
  if (IsSafeAssetName(name)) {
    const AudioClipAsset& asset = Resources::GetAudioClip(name);
    if (!asset.placeholder && !asset.file.empty()) clip = FileClip(key, asset.file, 1, 1, 1);
    else clip = TableClip(key);
  }
  if (!clip) {
    clip = MakeTone(key);
    // Until ReportMissing has run, a missing name stays quiet here so that it can go into the one
    // summary line; afterwards a new name is warned about once.
    if (c.reportDone && c.reported.insert(key).second)
      Log::Warning("audio: no recording for the clip " + PrintableForLog(key) + " (a generated tone plays instead)");
  }
  c.clips[key] = clip;
  return clip;
}

ClipPtr AudioClips::Take(const ClipPtr& clip, Rng& rng) {
  if (!clip || clip->takes.empty()) return clip;
  return clip->takes[static_cast<size_t>(rng.Range(0, static_cast<int>(clip->takes.size())))];
}

float AudioClips::DrawPitch(const AudioClip& take, Rng& rng) {
  // An empty or reversed range, or one with a NaN end, gives pitchMin without using up a random
  // number.
  if (!(take.pitchMax > take.pitchMin)) return take.pitchMin;
  return rng.Range(take.pitchMin, take.pitchMax);
}

std::vector<std::string> AudioClips::WithoutRecording(const std::vector<std::string>& names) {
  // The set drops repeated names and returns the rest sorted.
  std::set<std::string> missing;
  for (const std::string& n : names)
    if (Get(n)->generated()) missing.insert(n);
  return {missing.begin(), missing.end()};
}

void AudioClips::ReportMissing(const std::vector<std::string>& names) {
  ClipCache& c = Cache();
  std::vector<std::string> fresh;
  for (const std::string& n : WithoutRecording(names))
    if (c.reported.insert(n).second) fresh.push_back(n);
  // Set after the lookups above, so that on the first run Get does not warn name by name ahead of
  // the summary.
  c.reportDone = true;
  if (fresh.empty()) return;
  std::string list;
  for (const std::string& n : fresh) list += (list.empty() ? "" : ", ") + PrintableForLog(n);
  Log::Warning("audio: no recording for " + std::to_string(fresh.size()) + " clip name" + (fresh.size() == 1 ? "" : "s") +
               " (generated tones play instead): " + list);
}

void AudioClips::ClearCache() {
  ClipCache& c = Cache();
  // Sources that share a clip keep it alive; only later lookups build a new one.
  c.clips.clear();
  c.reportDone = false;
  c.reported.clear();
}

// ---------------------------------------------------------------------------------------------

int NullAudioBackend::Start(const ClipPtr& clip, bool loop, float gain, float pitch) {
  if (!clip) return 0;
  int id = next_++;
  if (spare_.empty()) {
    voices_[id] = Voice{clip, loop, gain, pitch, false, 0};
  } else {
    // Reuses the map node of an ended voice under a new id, which spares an allocation per sound.
    Voices::node_type node = std::move(spare_.back());
    spare_.pop_back();
    node.key() = id;
    node.mapped() = Voice{clip, loop, gain, pitch, false, 0};
    voices_.insert(std::move(node));
  }
  ++startedCount;
  return id;
}

NullAudioBackend::Voices::iterator NullAudioBackend::endVoice(Voices::iterator it) {
  constexpr size_t kMaxSpare = 64;
  // The successor is taken before the extraction, since the extracted iterator can no longer be
  // advanced. Update relies on this to end voices while it loops.
  auto next = std::next(it);
  Voices::node_type node = voices_.extract(it);
  node.mapped().clip.reset();  // the clip is not held by an ended voice
  if (spare_.size() < kMaxSpare) spare_.push_back(std::move(node));
  return next;
}

void NullAudioBackend::Stop(int voice) {
  if (auto it = voices_.find(voice); it != voices_.end()) endVoice(it);
}

void NullAudioBackend::SetPaused(int voice, bool paused) {
  auto it = voices_.find(voice);
  if (it != voices_.end()) it->second.paused = paused;
}

void NullAudioBackend::SetGain(int voice, float gain) {
  auto it = voices_.find(voice);
  if (it != voices_.end()) it->second.gain = gain;
}

void NullAudioBackend::SetPitch(int voice, float pitch) {
  auto it = voices_.find(voice);
  if (it != voices_.end()) it->second.pitch = pitch;
}

bool NullAudioBackend::IsActive(int voice) { return voices_.count(voice) != 0; }

void NullAudioBackend::Update(float dt) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    // Time runs at the size of the pitch, so a frame of 0.1 s at pitch 2 or -2 moves the voice on
    // by 0.2 s.
    if (!v.paused) v.time += dt * std::max(0.0f, std::fabs(v.pitch));
    // A clip of unknown length, such as a file whose header WavLength could not read, counts as
    // one second long, so its voice still ends.
    float len = v.clip->length > 0 ? v.clip->length : 1.0f;
    if (!v.loop && v.time >= len) it = endVoice(it);
    else ++it;
  }
}

const NullAudioBackend::Voice* NullAudioBackend::Find(int voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? nullptr : &it->second;
}

std::vector<int> NullAudioBackend::ActiveVoices() const {
  std::vector<int> ids;
  for (auto& [id, v] : voices_) ids.push_back(id);
  // Ids come out in ascending order whatever the map's own order; paused voices are included.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// ---------------------------------------------------------------------------------------------

namespace {
struct ListenerState {
  float volume = 1;
  Vector3 position;
  bool paused = false;
};
ListenerState& Listener() {
  static ListenerState l;
  return l;
}

struct SystemState {
  // Starts with the null back end, so Backend() has an object to return before SetBackend is
  // called.
  std::unique_ptr<IAudioBackend> backend = std::make_unique<NullAudioBackend>();
  // Not owned: a source adds itself in its constructor and removes itself in its destructor.
  std::vector<AudioSource*> sources;
};
SystemState& System() {
  static SystemState s;
  return s;
}
}  // namespace

float AudioListener::volume() { return Listener().volume; }
// Clamping would let a NaN through, so a value that is not finite becomes silence instead.
void AudioListener::SetVolume(float v) { Listener().volume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
Vector3 AudioListener::position() { return Listener().position; }
void AudioListener::SetPosition(Vector3 p) { Listener().position = p; }
bool AudioListener::paused() { return Listener().paused; }
void AudioListener::SetPaused(bool p) {
  if (Listener().paused == p) return;
  Listener().paused = p;
  // Refreshing here holds or releases the voices at once rather than at the next Update.
  for (AudioSource* s : System().sources) s->Refresh();
}

IAudioBackend& AudioSystem::Backend() { return *System().backend; }

void AudioSystem::SetBackend(std::unique_ptr<IAudioBackend> backend) {
  SystemState& s = System();
  // Sources forget their voices: those belonged to the old back end.
  for (AudioSource* src : s.sources) src->Stop();
  // Replaced only after the loop, because Stop reaches the old back end through Backend(). Passing
  // null installs the null back end.
  s.backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

void AudioSystem::Update(float dt) {
  SystemState& s = System();
  // Voice time stands still while the listener is paused, but the sources are still refreshed, so
  // gain and pitch changes reach their voices.
  if (!Listener().paused) s.backend->Update(dt);
  for (AudioSource* src : s.sources) src->Refresh();
}

size_t AudioSystem::SourceCount() { return System().sources.size(); }

void AudioSystem::Register(AudioSource* src) { System().sources.push_back(src); }

void AudioSystem::Unregister(AudioSource* src) {
  auto& v = System().sources;
  v.erase(std::remove(v.begin(), v.end(), src), v.end());
}

// ---------------------------------------------------------------------------------------------

float LinearRolloff(float distance, float minDistance, float maxDistance) {
  if (!(distance > minDistance)) return 1.0f;
  // A maximum at or below the minimum gives a hard cut-off, which also keeps the division below
  // away from zero. With a range of 2 to 10, a distance of 4 gives 1 - 2/8 = 0.75.
  if (!(maxDistance > minDistance) || distance >= maxDistance) return 0.0f;
  return 1.0f - (distance - minDistance) / (maxDistance - minDistance);
}

AudioSource::AudioSource() { AudioSystem::Register(this); }

AudioSource::~AudioSource() {
  // Without this the back end would keep playing voices that no source could stop, loops among
  // them.
  Stop();
  AudioSystem::Unregister(this);
}

float AudioSource::DistanceFactor() const {
  float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  if (blend <= 0) return 1.0f;
  float d = Vector3::Distance(position, AudioListener::position());
  float f3 = LinearRolloff(d, std::max(0.0f, minDistance), maxDistance);
  // Mixes the flat and the distance-based level: a blend of 0.5 with a rolloff of 0.4 gives 0.5 +
  // 0.2 = 0.7.
  return (1.0f - blend) + blend * f3;
}

float AudioSource::EffectiveGain(float volumeScale) const {
  if (mute) return 0.0f;
  float v = std::clamp(volume, 0.0f, 1.0f) * std::max(0.0f, volumeScale);
  // Only the final product is capped at 1, so a scale above 1 can make up for distance: volume
  // 0.5, scale 4 and distance factor 0.25 give 0.5 at full listener volume.
  return std::clamp(v * DistanceFactor() * AudioListener::volume(), 0.0f, 1.0f);
}

void AudioSource::Play() {
  IAudioBackend& b = AudioSystem::Backend();
  // Restarts the main voice only; one-shots keep running. Without a clip, Play just ends the main
  // voice.
  if (voice_) b.Stop(voice_);
  voice_ = 0;
  paused_ = false;
  if (!clip_) return;
  ClipPtr take = AudioClips::Take(clip_, Random::Cosmetic());
  // The take's volume and the drawn pitch are kept so that Refresh can apply later changes of
  // volume, pitch or distance on top of the same draw.
  voiceGain_ = take->volume;
  voicePitch_ = AudioClips::DrawPitch(*take, Random::Cosmetic());
  voice_ = b.Start(take, loop, EffectiveGain(voiceGain_), pitch * voicePitch_);
  // A sound started while the listener is paused is held right away and begins when the listener
  // resumes.
  if (voice_ && AudioListener::paused()) b.SetPaused(voice_, true);
}

void AudioSource::Stop() {
  IAudioBackend& b = AudioSystem::Backend();
  if (voice_) b.Stop(voice_);
  voice_ = 0;
  for (const OneShot& o : oneShots_) b.Stop(o.voice);
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  if (paused_) return;
  paused_ = true;
  IAudioBackend& b = AudioSystem::Backend();
  if (voice_) b.SetPaused(voice_, true);
  for (const OneShot& o : oneShots_) b.SetPaused(o.voice, true);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  // The source's own pause is lifted, but the voices stay held until
  // AudioListener::SetPaused(false) refreshes them.
  if (AudioListener::paused()) return;
  IAudioBackend& b = AudioSystem::Backend();
  if (voice_) b.SetPaused(voice_, false);
  for (const OneShot& o : oneShots_) b.SetPaused(o.voice, false);
}

void AudioSource::PlayOneShot(const ClipPtr& c, float volumeScale) {
  if (!c) return;
  IAudioBackend& b = AudioSystem::Backend();
  ClipPtr take = AudioClips::Take(c, Random::Cosmetic());
  const float scale = volumeScale * take->volume;
  // The drawn pitch is not stored for a one-shot, so it keeps its starting pitch; Refresh updates
  // only its gain and pause.
  int v = b.Start(take, false, EffectiveGain(scale), pitch * AudioClips::DrawPitch(*take, Random::Cosmetic()));
  if (!v) return;
  if (paused_ || AudioListener::paused()) b.SetPaused(v, true);
  oneShots_.push_back({v, scale});
}

bool AudioSource::isPlaying() const {
  // Only the source's own pause counts here; under a paused listener, voices the back end still
  // holds count as playing.
  if (paused_) return false;
  IAudioBackend& b = AudioSystem::Backend();
  if (voice_ && b.IsActive(voice_)) return true;
  for (const OneShot& o : oneShots_)
    if (b.IsActive(o.voice)) return true;
  return false;
}

void AudioSource::Refresh() {
  IAudioBackend& b = AudioSystem::Backend();
  bool hold = paused_ || AudioListener::paused();
  if (voice_) {
    // An ended voice is forgotten before its gain, pitch or pause would be set.
    if (!b.IsActive(voice_)) {
      voice_ = 0;
    } else {
      b.SetGain(voice_, EffectiveGain(voiceGain_));
      b.SetPitch(voice_, pitch * voicePitch_);
      b.SetPaused(voice_, hold);
    }
  }
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                 [&](const OneShot& o) { return !b.IsActive(o.voice); }),
                  oneShots_.end());
  for (const OneShot& o : oneShots_) {
    b.SetGain(o.voice, EffectiveGain(o.scale));
    b.SetPaused(o.voice, hold);
  }
}

}  // namespace eng
