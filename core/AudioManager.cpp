/*
 * Plays music, interface sounds and match sounds from sources that Init creates and the manager
 * owns. The music methods set flags, clips and a level; Update then moves the volumes a little
 * each frame, which is what makes the fades. Interface and match sounds start at once on the next
 * source of their ring, chosen by a running counter. The sound setting arrives through a
 * subscription made in Init and dropped in OnDestroy.
 */
#include "core/AudioManager.h"

#include <algorithm>
#include <set>

#include "core/Core.h"
#include "core/LocalSettings.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "platform/input/Input.h"
#include "platform/ui/Widgets.h"

namespace Kelvane {

namespace {

// Cosmetic draws (which clip, which pitch) use their own stream so that sounds never change a
// match.
const std::string& randomOf(const std::vector<std::string>& list) {
  // The result is a reference, so the empty answer needs a string that outlives the call.
  static const std::string none;
  if (list.empty()) return none;
  return list[static_cast<size_t>(eng::Random::Cosmetic().Range(0, static_cast<int>(list.size())))];
}

}  // namespace

const AudioSettings& AudioManager::Settings() {
  static const AudioSettings empty;
  return Core::GameSettings ? Core::GameSettings->Audio : empty;
}

std::string AudioManager::HitSound(const AudioSettings& settings) { return randomOf(settings.HitSounds); }

std::vector<std::string> AudioManager::ClipNames(const AudioSettings& a, const WeaponsData* weapons) {
  std::set<std::string> names;
  for (const auto* list : {&a.LobbyClips, &a.MatchClips, &a.Clicks, &a.PopupShow, &a.PopupHide, &a.Punches, &a.HitSounds})
    names.insert(list->begin(), list->end());
  for (const std::string* one : {&a.WeaponChoose, &a.Upgrade, &a.Reward, &a.ClickPlay, &a.LevelUp, &a.PoisonHit,
                                 &a.CandyPoisonHit, &a.ChestOpen, &a.ChestShow, &a.CollectGem, &a.AddExp, &a.Death,
                                 &a.Respawn})
    names.insert(*one);
  if (weapons)
    for (const WeaponView& v : weapons->Views) names.insert({v.shotAudio, v.hitBodyAudio, v.hitGroundAudio});
  // Unset names fall together as one empty entry in the set, so a single erase removes them before
  // the recordings are checked.
  names.erase("");
  return {names.begin(), names.end()};
}

void AudioManager::Init() {
  eng::GameObject::Create("theme audio", transform());
  themeSource_ = std::make_unique<eng::AudioSource>();
  themeSource_->loop = true;
  themeSource_->playOnAwake = false;
  eng::GameObject::Create("match theme audio", transform());
  matchThemeSource_ = std::make_unique<eng::AudioSource>();
  matchThemeSource_->loop = true;
  matchThemeSource_->playOnAwake = false;
  matchThemeSource_->volume = 0;

  eng::GameObject::Create("ui audios", transform());
  for (auto& s : uiSources_) {
    s = std::make_unique<eng::AudioSource>();
    s->playOnAwake = false;
  }

  for (int i = 0; i < kWorldSources; ++i) {
    eng::GameObject* go = eng::GameObject::Create("world audio source", transform());
    worldObjects_[static_cast<size_t>(i)] = go;
    auto s = std::make_unique<eng::AudioSource>();
    s->playOnAwake = false;
    s->spatialBlend = 1;
    s->minDistance = kWorldMinDistance;
    s->maxDistance = kWorldMaxDistance;
    worldSources_[static_cast<size_t>(i)] = std::move(s);
  }

  if (Core::LocalSettings) Core::LocalSettings->onSettingsChanged.Add(this, &AudioManager::onSettingsChanged);
  inited = true;
  // Runs after all the sources exist, since it walks both rings to mute or unmute them.
  onSettingsChanged();
  eng::AudioClips::ReportMissing(ClipNames(Settings(), Core::WeaponsData.get()));
}

void AudioManager::OnDestroy() {
  if (Core::LocalSettings) Core::LocalSettings->onSettingsChanged.Remove(this, &AudioManager::onSettingsChanged);
}

void AudioManager::onSettingsChanged() { applySound(Core::LocalSettings ? Core::LocalSettings->Sound() : true); }

void AudioManager::applySound(bool on) {
  soundsOn_ = on;
  auto apply = [on](eng::AudioSource* s) {
    if (!s) return;
    s->mute = !on;
    // Muting alone would let a running sound go on unheard and come back midway when the setting
    // returns.
    if (!on) s->Stop();
  };
  for (auto& s : uiSources_) apply(s.get());
  for (auto& s : worldSources_) apply(s.get());
}

// ---- music -------------------------------------------------------------------------------------

void AudioManager::PlayLobbyTheme() {
  const auto& clips = Settings().LobbyClips;
  if (clips.empty() || !themeSource_) return;
  adjustThemeVol = true;
  // Drops any level set earlier by SetThemeVolume; the target is the full maxThemeVolume again.
  themeVolume = 1;
  themeSource_->SetClip(randomOf(clips));
  themeSource_->Play();
  themeIsPlaying = true;
  matchThemeIsPlaying = false;
}

void AudioManager::PauseLobbyTheme() { themeIsPlaying = false; }

void AudioManager::PlayMatchTheme() {
  PauseLobbyTheme();
  const auto& clips = Settings().MatchClips;
  if (clips.empty() || !matchThemeSource_) return;
  // Both tests matter: PlayLobbyTheme clears the flag while the match clip is still fading out,
  // and a match started then gets a newly drawn clip.
  if (matchThemeIsPlaying && matchThemeSource_->isPlaying()) return;  // from one arena to the next
  matchThemeSource_->SetClip(randomOf(clips));
  matchThemeSource_->Play();
  matchThemeIsPlaying = true;
}

void AudioManager::SetThemeVolume(float vol) {
  themeVolume = vol;
  // updateTheme clears this flag once the level is reached, so a new level has to raise it again;
  // the match music follows the level without it.
  adjustThemeVol = true;
}

void AudioManager::Update() {
  float dt = eng::Time::deltaTime();
  if (inited) {
    updateTheme(dt);
    updateMatchTheme(dt);
  }
  // A touch brings the sound back only when more than a second has passed since Mute, so a touch
  // within that second does not undo it.
  if (eng::Input::touchCount() > 0 && eng::Time::time() - muteTime > 1.0f) eng::AudioListener::SetVolume(1);
}

void AudioManager::updateTheme(float dt) {
  if (!themeSource_) return;
  float& vol = themeSource_->volume;
  const float target = maxThemeVolume * themeVolume;
  if (themeIsPlaying && adjustThemeVol) {
    // The rise may overshoot, and the fall corrects it on the next frame. With a target of 0.325,
    // a volume of 0.32 and dt 0.016, it goes to 0.336; the next step would give 0.304, so it is
    // set to 0.325 and the adjusting ends.
    if (vol < target) {
      vol += dt;
    } else if (vol > target) {
      vol -= 2 * dt;
      if (vol < target) {
        vol = target;
        adjustThemeVol = false;
      }
    } else {
      adjustThemeVol = false;
    }
  }
  if (themeIsPlaying) {
    vol = std::clamp(vol, 0.0f, maxThemeVolume);
  } else {
    if (vol > 0) vol = std::max(0.0f, vol - 0.5f * dt);
    if (vol <= 0 && themeSource_->isPlaying()) themeSource_->Pause();
  }
  themeSource_->Refresh();  // the new level reaches the voice this frame
}

// The same rates as the lobby music: up at +1 per second to the music level, down at 0.5.
void AudioManager::updateMatchTheme(float dt) {
  if (!matchThemeSource_) return;
  float& vol = matchThemeSource_->volume;
  const float target = maxThemeVolume * themeVolume;
  if (matchThemeIsPlaying) {
    // min and max stop each step exactly at the target, so no flag is needed to end the adjusting.
    vol = vol < target ? std::min(target, vol + dt) : std::max(target, vol - 2 * dt);
  } else {
    if (vol > 0) vol = std::max(0.0f, vol - 0.5f * dt);
    if (vol <= 0 && matchThemeSource_->isPlaying()) matchThemeSource_->Stop();
  }
  matchThemeSource_->Refresh();
}

// ---- interface and match sounds ----------------------------------------------------------------

void AudioManager::PlayUI(UISoundType type) {
  if (!inited) return;
  // The remainder of the running count picks the source: a count of 5 uses source 1, cutting off
  // what it played.
  eng::AudioSource* source = uiSources_[static_cast<size_t>(lastUiSource % kUiSources)].get();
  ++lastUiSource;
  source->Stop();
  // Set anew on each use, so a varied pitch never carries over; the kinds that play at a fixed
  // pitch put it back to 1 below.
  source->pitch = eng::Random::Cosmetic().Range(0.9f, 1.1f);
  const AudioSettings& a = Settings();
  std::string clip;
  switch (type) {
    case UISoundType::Click: clip = randomOf(a.Clicks); break;
    case UISoundType::PopupShow: clip = randomOf(a.PopupShow); break;
    case UISoundType::PopupHide: clip = randomOf(a.PopupHide); break;
    case UISoundType::Upgrade: clip = a.Upgrade; break;
    case UISoundType::WeaponChoose: clip = a.WeaponChoose; break;
    case UISoundType::Death: clip = a.Death; break;
    case UISoundType::Respawn: clip = a.Respawn; break;
    case UISoundType::LevelUp: clip = a.LevelUp; break;
    case UISoundType::Reward: clip = a.Reward; source->pitch = 1; break;
    case UISoundType::ClickPlay: clip = a.ClickPlay; source->pitch = 1; break;
    case UISoundType::ChestOpen: clip = a.ChestOpen; source->pitch = 1; break;
    case UISoundType::ChestShow: clip = a.ChestShow; source->pitch = 1; break;
    case UISoundType::CollectGem: clip = a.CollectGem; source->pitch = 1; break;
    case UISoundType::AddExp: clip = a.AddExp; source->pitch = 1; break;
  }
  // No clip (an empty list or an unset name): the turn is used, nothing sounds.
  if (clip.empty() || !soundsOn_) return;
  source->SetClip(clip);
  source->Play();
}

void AudioManager::PlayWorldAudio(const std::string& clip, eng::Vector3 position) {
  PlayWorldAudio(clip.empty() ? eng::ClipPtr() : eng::AudioClips::Get(clip), position);
}

void AudioManager::PlayWorldAudio(const eng::ClipPtr& clip, eng::Vector3 position) {
  // A null clip is logged but not refused: once Init has run, it still takes its turn in the ring
  // and replaces the clip of the source it lands on.
  if (!clip) eng::Log::Error("Clip is null");
  if (!inited) return;
  size_t i = static_cast<size_t>(lastWorldSource % kWorldSources);
  eng::AudioSource* source = worldSources_[i].get();
  source->position = position;
  if (worldObjects_[i]) worldObjects_[i]->transform()->SetPosition(position);
  ++lastWorldSource;
  source->SetClip(clip);
  if (!soundsOn_) return;
  if (clip) source->Play();
  else source->Stop();
}

void AudioManager::PlayHitSound(eng::Vector3 position) {
  std::string clip = HitSound(Settings());
  if (!clip.empty()) PlayWorldAudio(clip, position);
}

void AudioManager::Mute() {
  // The listener's volume covers the music too, which the sound setting does not touch.
  eng::AudioListener::SetVolume(0);
  muteTime = eng::Time::time();
}

void AudioManager::Unmute() { eng::AudioListener::SetVolume(1); }

// ---- button click sound ------------------------------------------------------------------------

void ClickSound::Awake() {
  auto* button = GetComponent<eng::Button>();
  if (!button) {
    eng::Log::Error("No button component");
    return;
  }
  button->onClick.Add([] {
    // Core::Audio is read at the click, not when the button wakes, so a button may wake before the
    // sound service exists.
    if (Core::Audio) Core::Audio->PlayUI(AudioManager::UISoundType::Click);
  }, this);
}

}  // namespace Kelvane
