#pragma once
// The sound service (Core::Audio): the lobby music and the match music with their fades (one
// fades out while the other fades in), interface sounds by kind on a ring of four sources, and
// positional match sounds on a ring of ten sources. The sound setting switches the interface and
// match sounds; the music plays whatever it says.
//
// Sources are made once in Init and reused in turn: a sound never waits for a free source, and
// a new one cuts the oldest of its ring.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"

namespace Kelvane {

struct AudioSettings;
struct WeaponsData;

class AudioManager : public eng::Behaviour {
 public:
  enum class UISoundType : int {
    Click = 0,
    PopupShow = 1,
    PopupHide = 2,
    Upgrade = 3,
    WeaponChoose = 4,
    Death = 5,
    Respawn = 6,
    Reward = 7,
    ClickPlay = 8,
    LevelUp = 9,
    ChestOpen = 10,
    ChestShow = 11,
    CollectGem = 12,
    AddExp = 13,
  };

  static constexpr int kUiSources = 4;
  static constexpr int kWorldSources = 10;
  // Positional roll-off of the match sounds (linear), in metres.
  static constexpr float kWorldMinDistance = 5.0f;
  static constexpr float kWorldMaxDistance = 15.0f;

  // Children "theme audio" (the looping music), "match theme audio", "ui audios" (four sources)
  // and ten "world audio source" objects; subscribes to the sound setting and applies it once;
  // logs once which clip names of the data have no recording. Called once by start-up.
  void Init();
  // Starts a random lobby clip from its beginning and fades the music up to its full level; the
  // match music fades out meanwhile.
  void PlayLobbyTheme();
  // Lets the music fade out (0.5 per second) and pause.
  void PauseLobbyTheme();
  // The lobby music fades out (as PauseLobbyTheme) while a random match clip, started from its
  // beginning, fades up to the music level (+1 per second); match music already playing goes on.
  // Without match clips: only the fade out.
  void PlayMatchTheme();
  void PlayUI(UISoundType type);
  // A match sound at a point of the arena. An empty clip name logs "Clip is null".
  void PlayWorldAudio(const std::string& clip, eng::Vector3 position);
  void PlayWorldAudio(const eng::ClipPtr& clip, eng::Vector3 position);
  // One of the hit sounds at a point; nothing when the tuning lists none.
  void PlayHitSound(eng::Vector3 position);
  void SetThemeVolume(float vol);
  // Global listener volume 0 (noting the time) and 1.
  void Mute();
  void Unmute();

  // A uniformly random entry of the tuning's hit sounds; "" when there are none.
  static std::string HitSound(const AudioSettings& settings);
  // Every clip name the game plays: the tuning's and the weapons' (each once, sorted).
  static std::vector<std::string> ClipNames(const AudioSettings& settings, const WeaponsData* weapons);
  // The audio part of the tuning asset (an empty one before the static data are loaded).
  static const AudioSettings& Settings();

  // ---- state (read by tests and the settings screen) ----
  eng::AudioSource* themeSource() const { return themeSource_.get(); }
  eng::AudioSource* matchThemeSource() const { return matchThemeSource_.get(); }
  bool matchThemeIsPlaying = false;
  eng::AudioSource* uiSource(int i) const { return uiSources_[static_cast<size_t>(i)].get(); }
  eng::AudioSource* worldSource(int i) const { return worldSources_[static_cast<size_t>(i)].get(); }
  int lastUiSource = 0;
  int lastWorldSource = 0;
  bool themeIsPlaying = false;
  float themeVolume = 1.0f;
  float maxThemeVolume = 0.65f;
  bool adjustThemeVol = true;
  bool inited = false;
  float muteTime = 0;
  // Whether the interface and world sources are switched on (the sound setting).
  bool soundsOn() const { return soundsOn_; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void onSettingsChanged();
  void applySound(bool on);
  void updateTheme(float dt);
  void updateMatchTheme(float dt);
  std::unique_ptr<eng::AudioSource> themeSource_;
  std::unique_ptr<eng::AudioSource> matchThemeSource_;
  std::array<std::unique_ptr<eng::AudioSource>, kUiSources> uiSources_;
  std::array<std::unique_ptr<eng::AudioSource>, kWorldSources> worldSources_;
  std::array<eng::Ref<eng::GameObject>, kWorldSources> worldObjects_;
  bool soundsOn_ = true;
};

// Gives the button on its object the click sound.
class ClickSound : public eng::Behaviour {
 protected:
  void Awake() override;
};

}  // namespace Kelvane
