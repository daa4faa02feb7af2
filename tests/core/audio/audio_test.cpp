// The sound service: rings of interface and match sources, pitches, the sound setting, the lobby
// music's fades, hit sounds, click sounds and the touch that brings the volume back.
#include <gtest/gtest.h>

#include <set>

#include "core/AudioManager.h"
#include "core/Core.h"
#include "core/LocalSettings.h"
#include "data/GameSettings.h"
#include "harness/GameHarness.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Widgets.h"

using namespace Kelvane;
using Sound = AudioManager::UISoundType;

namespace {

// Runs the sound service on a null audio backend that records voices without playing them, with
// clip names made up for the tests. Tests call the service, let the harness advance engine time,
// then compare three views: the sources, the service's turn counters and flags, and the backend's
// voices. The service is reached through the Core registry and reads its clips and the sound
// setting there, so SetUp fills the registry before Init. Fade checks depend on elapsed time, and
// allow a small tolerance where a level is caught half way.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Preferences are opened on the harness's own directory before LocalSettings is created, so
    // the settings belong to this test.
    eng::PlayerPrefs::Open(h.dataDir());
    auto backend = std::make_unique<eng::NullAudioBackend>();
    // The raw pointer is taken before the move, since the audio system owns the backend
    // afterwards. It stays valid until TearDown replaces the backend.
    voices = backend.get();
    eng::AudioSystem::SetBackend(std::move(backend));
    // The listener volume is global and one test mutes it, so it is set to full both before and
    // after each test.
    eng::AudioListener::SetVolume(1);
    Core::LocalSettings = std::make_unique<LocalSettings>();
    Core::GameSettings = std::make_shared<GameSettings>();
    AudioSettings& a = Core::GameSettings->Audio;
    a.LobbyClips = {"lobby_a", "lobby_b"};
    a.MatchClips = {"match_a"};
    a.Clicks = {"click_a", "click_b"};
    a.PopupShow = {"show"};
    a.PopupHide = {"hide"};
    a.Upgrade = "upgrade";
    a.WeaponChoose = "choose";
    a.Death = "death";
    a.Respawn = "respawn";
    a.LevelUp = "levelup";
    a.Reward = "reward";
    a.ClickPlay = "play";
    a.ChestOpen = "chest_open";
    a.ChestShow = "chest_show";
    a.CollectGem = "gem";
    a.AddExp = "exp";
    a.HitSounds = {"hit_1", "hit_2"};
    audio = eng::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    Core::Audio = audio.get();
    audio->Init();
  }
  void TearDown() override {
    // Core::Audio is a plain pointer that owns nothing, so it is cleared before the service goes
    // away with the engine.
    Core::Audio = nullptr;
    Core::GameSettings.reset();
    Core::LocalSettings.reset();
    eng::AudioListener::SetVolume(1);
    eng::AudioSystem::SetBackend(nullptr);
    eng::PlayerPrefs::Close();
  }
  // A missing source and a source without a clip both give an empty name, so a failed comparison
  // prints instead of crashing.
  std::string clipOf(eng::AudioSource* s) const { return s && s->clip() ? s->clip()->name : ""; }
  float themeVolume() const { return audio->themeSource()->volume; }

  // Declared first, so the engine is built before the other members and destroyed after them.
  kvtest::EngineHarness h;
  eng::NullAudioBackend* voices = nullptr;
  eng::Ref<AudioManager> audio;
};

TEST_F(AudioTest, InitBuildsTheSourcesOnceUnderTheService) {
  std::vector<std::string> names;
  for (auto& child : audio->gameObject()->children()) names.push_back(child->name());
  // Thirteen is the two music objects, one object for the interface sounds and ten world sources.
  ASSERT_EQ(names.size(), 13u);
  EXPECT_EQ(names[0], "theme audio");
  EXPECT_EQ(names[1], "match theme audio");
  EXPECT_EQ(names[2], "ui audios");
  for (size_t i = 3; i < names.size(); ++i) EXPECT_EQ(names[i], "world audio source");
  EXPECT_TRUE(audio->themeSource()->loop);
  EXPECT_TRUE(audio->matchThemeSource()->loop);
  for (int i = 0; i < AudioManager::kWorldSources; ++i) {
    eng::AudioSource* s = audio->worldSource(i);
    EXPECT_EQ(s->spatialBlend, 1.0f);
    EXPECT_EQ(s->minDistance, 5.0f);
    EXPECT_EQ(s->maxDistance, 15.0f);
  }
}

TEST_F(AudioTest, InterfaceSoundsTakeTheFourSourcesInTurnAndTheFifthCutsTheFirst) {
  const Sound kinds[] = {Sound::Upgrade, Sound::WeaponChoose, Sound::Death, Sound::Respawn, Sound::LevelUp};
  for (Sound s : kinds) audio->PlayUI(s);
  // The fifth sound has turn 4, and 4 % 4 is 0, so "levelup" replaces "upgrade" on the first
  // source.
  EXPECT_EQ(clipOf(audio->uiSource(0)), "levelup");
  EXPECT_EQ(clipOf(audio->uiSource(1)), "choose");
  EXPECT_EQ(clipOf(audio->uiSource(2)), "death");
  EXPECT_EQ(clipOf(audio->uiSource(3)), "respawn");
  EXPECT_EQ(voices->startedCount, 5);
  EXPECT_EQ(voices->ActiveVoices().size(), 4u);  // the first voice was cut
  // The counter holds the number of turns taken and does not wrap; the source index is its
  // remainder by the number of sources.
  EXPECT_EQ(audio->lastUiSource, 5);
}

TEST_F(AudioTest, EachKindPlaysItsClipAndOnlyTheVariedKindsChangePitch) {
  struct Case {
    Sound kind;
    std::set<std::string> clips;
    bool varied;
  };
  const Case cases[] = {
      {Sound::Click, {"click_a", "click_b"}, true}, {Sound::PopupShow, {"show"}, true},
      {Sound::PopupHide, {"hide"}, true},            {Sound::Upgrade, {"upgrade"}, true},
      {Sound::WeaponChoose, {"choose"}, true},       {Sound::Death, {"death"}, true},
      {Sound::Respawn, {"respawn"}, true},           {Sound::LevelUp, {"levelup"}, true},
      {Sound::Reward, {"reward"}, false},            {Sound::ClickPlay, {"play"}, false},
      {Sound::ChestOpen, {"chest_open"}, false},     {Sound::ChestShow, {"chest_show"}, false},
      {Sound::CollectGem, {"gem"}, false},           {Sound::AddExp, {"exp"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    std::set<float> pitches;
    for (int i = 0; i < 40; ++i) {
      // The source is looked up before the call, because PlayUI moves the counter on to the next
      // one.
      eng::AudioSource* s = audio->uiSource(audio->lastUiSource % AudioManager::kUiSources);
      audio->PlayUI(c.kind);
      EXPECT_TRUE(c.clips.count(clipOf(s))) << clipOf(s);
      EXPECT_TRUE(s->isPlaying());
      EXPECT_GE(s->pitch, 0.9f);
      EXPECT_LE(s->pitch, 1.1f);
      pitches.insert(s->pitch);
    }
    // Forty plays of a varied kind must give at least two different pitches within 0.9 to 1.1; the
    // other kinds must stay at exactly 1.
    if (c.varied) EXPECT_GT(pitches.size(), 1u);
    else EXPECT_EQ(pitches, std::set<float>{1.0f});
  }
}

TEST_F(AudioTest, AnEmptyClickListPlaysNothingButUsesItsTurn) {
  Core::GameSettings->Audio.Clicks.clear();
  audio->PlayUI(Sound::Click);
  EXPECT_EQ(voices->startedCount, 0);
  // The silent click took turn 0, so this sound lands on source 1.
  audio->PlayUI(Sound::Upgrade);
  EXPECT_EQ(clipOf(audio->uiSource(1)), "upgrade");
  EXPECT_FALSE(audio->uiSource(0)->isPlaying());
}

TEST_F(AudioTest, WithTheSoundOffOnlyTheMusicPlays) {
  audio->PlayUI(Sound::Upgrade);
  ASSERT_TRUE(audio->uiSource(0)->isPlaying());
  Core::LocalSettings->SetSound(false);
  // No frame has run since the setting changed, so the stop happens within SetSound itself.
  EXPECT_FALSE(audio->uiSource(0)->isPlaying());  // what sounded is stopped
  audio->PlayUI(Sound::Reward);
  audio->PlayWorldAudio("throw", eng::Vector3(1, 0, 1));
  audio->PlayLobbyTheme();
  for (int i = 0; i < AudioManager::kUiSources; ++i) EXPECT_FALSE(audio->uiSource(i)->isPlaying());
  for (int i = 0; i < AudioManager::kWorldSources; ++i) EXPECT_FALSE(audio->worldSource(i)->isPlaying());
  EXPECT_TRUE(audio->themeSource()->isPlaying());

  Core::LocalSettings->SetSound(true);
  audio->PlayUI(Sound::Reward);
  // The index comes from the counter, so the check holds whether or not the muted sound used a
  // turn. At most three turns are taken by now, so no remainder is needed.
  EXPECT_TRUE(audio->uiSource(audio->lastUiSource - 1)->isPlaying());
  // Playing alone would also be true of a silent source; the gain shows that the sound can be
  // heard again.
  EXPECT_GT(audio->uiSource(audio->lastUiSource - 1)->EffectiveGain(), 0.0f);
}

TEST_F(AudioTest, MatchSoundsRingOverTenSourcesAtTheirPoints) {
  for (int i = 0; i < 11; ++i) audio->PlayWorldAudio("hit_" + std::to_string(i), eng::Vector3(float(i), 0, 0));
  // The eleventh took the first source over.
  EXPECT_EQ(clipOf(audio->worldSource(0)), "hit_10");
  // The position is taken over along with the clip: the eleventh sound was placed at x = 10.
  EXPECT_EQ(audio->worldSource(0)->position.x, 10.0f);
  EXPECT_EQ(clipOf(audio->worldSource(9)), "hit_9");
  EXPECT_EQ(voices->ActiveVoices().size(), 10u);
  EXPECT_EQ(audio->lastWorldSource, 11);

  // This is turn 11, and 11 % 10 is 1. Source 1 was still playing "hit_1", so an empty name logs
  // an error and also silences the source whose turn it is.
  audio->PlayWorldAudio(std::string(), eng::Vector3());
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "Clip is null"));
  EXPECT_FALSE(audio->worldSource(1)->isPlaying());
}

TEST_F(AudioTest, HitSoundsComeFromTheListAndAnEmptyListPlaysNothing) {
  std::set<std::string> seen;
  // If both clips are equally likely, thirty draws miss one of them about once in 500 million
  // runs.
  for (int i = 0; i < 30; ++i) seen.insert(AudioManager::HitSound(Core::GameSettings->Audio));
  EXPECT_EQ(seen, (std::set<std::string>{"hit_1", "hit_2"}));

  Core::GameSettings->Audio.HitSounds.clear();
  EXPECT_EQ(AudioManager::HitSound(Core::GameSettings->Audio), "");
  audio->PlayHitSound(eng::Vector3(2, 0, 2));
  EXPECT_EQ(voices->startedCount, 0);
  // Unlike an empty click list, an empty hit list uses no turn, and it never gets as far as the
  // null clip error.
  EXPECT_EQ(audio->lastWorldSource, 0);
  EXPECT_FALSE(h.log().Contains(eng::LogLevel::Error, "Clip is null"));
}

// ---- the lobby music ----------------------------------------------------------------------------

TEST_F(AudioTest, TheMusicFadesUpToItsLevelAndPausesAboutOnePointThreeSecondsAfterPause) {
  audio->PlayLobbyTheme();
  std::string clip = clipOf(audio->themeSource());
  EXPECT_TRUE(clip == "lobby_a" || clip == "lobby_b");
  // A new source starts at full volume; the music never plays above its level of 0.65.
  h.RunFrames(1);
  EXPECT_FLOAT_EQ(themeVolume(), 0.65f);
  h.RunSeconds(0.5);
  EXPECT_FLOAT_EQ(themeVolume(), 0.65f);
  // The flag drops once the level is reached, so no fade is left running.
  EXPECT_FALSE(audio->adjustThemeVol);

  audio->PauseLobbyTheme();
  // The fade out loses 0.5 per second, so 0.65 lasts 1.3 seconds. After 1.25 seconds about 0.025
  // is left, and the source is paused only when the level reaches zero.
  h.RunSeconds(1.25);
  EXPECT_GT(themeVolume(), 0.0f);
  EXPECT_FALSE(audio->themeSource()->isPaused());
  h.RunSeconds(0.07);
  EXPECT_EQ(themeVolume(), 0.0f);
  EXPECT_TRUE(audio->themeSource()->isPaused());
}

TEST_F(AudioTest, PlayingAgainDuringTheFadeRestartsFromThePresentLevel) {
  audio->PlayLobbyTheme();
  h.RunSeconds(1.0);
  audio->PauseLobbyTheme();
  h.RunSeconds(0.6);  // 0.65 - 0.3
  float before = themeVolume();
  EXPECT_NEAR(before, 0.35f, 0.02f);
  // The level reaches the playing voice as it moves.
  std::vector<int> playing = voices->ActiveVoices();
  ASSERT_EQ(playing.size(), 1u);
  // The backend's gain is compared too, because a volume changed only on the source would not be
  // heard.
  EXPECT_FLOAT_EQ(voices->Find(playing[0])->gain, before);
  int started = voices->startedCount;
  audio->PlayLobbyTheme();
  EXPECT_EQ(voices->startedCount, started + 1);  // a new clip from its start
  // The clip restarts but the level does not jump, so a quick pause and play makes no sudden
  // change in loudness.
  EXPECT_FLOAT_EQ(themeVolume(), before);
  h.RunSeconds(0.1);
  EXPECT_GT(themeVolume(), before);
  // Rising at 1 per second from 0.35 takes 0.3 seconds, so half a second in all is enough to reach
  // 0.65.
  h.RunSeconds(0.4);
  EXPECT_FLOAT_EQ(themeVolume(), 0.65f);
  EXPECT_TRUE(audio->themeSource()->isPlaying());
}

TEST_F(AudioTest, TheMatchMusicFadesInAsTheLobbyMusicFadesOutAndBack) {
  eng::AudioSource* lobby = audio->themeSource();
  eng::AudioSource* match = audio->matchThemeSource();
  audio->PlayLobbyTheme();
  h.RunSeconds(1.0);
  audio->PlayMatchTheme();
  EXPECT_EQ(clipOf(match), "match_a");
  // The flag tells which music is wanted, not what sounds: it drops at once while the lobby source
  // keeps playing through its fade.
  EXPECT_FALSE(audio->themeIsPlaying);
  h.RunSeconds(0.5);
  // Both are heard half way: the lobby's at 0.65 - 0.25, the match's at +1 per second.
  EXPECT_NEAR(lobby->volume, 0.40f, 0.02f);
  EXPECT_NEAR(match->volume, 0.50f, 0.02f);
  EXPECT_TRUE(lobby->isPlaying());
  EXPECT_TRUE(match->isPlaying());
  // After 1.5 seconds the lobby music has passed its 1.3 second fade, and the match music has been
  // held at 0.65 since about 0.65 seconds.
  h.RunSeconds(1.0);
  EXPECT_TRUE(lobby->isPaused());
  EXPECT_FLOAT_EQ(match->volume, 0.65f);
  h.RunSeconds(30);  // the loop goes on
  EXPECT_TRUE(match->isPlaying());
  int started = voices->startedCount;
  // A repeated call for the match music starts no new voice, whereas PlayLobbyTheme starts a new
  // clip even while the lobby music is heard.
  audio->PlayMatchTheme();  // the next arena: the music goes on
  EXPECT_EQ(voices->startedCount, started);

  // Back in the lobby: the lobby music starts again from its beginning and the match music fades out.
  audio->PlayLobbyTheme();
  EXPECT_FALSE(audio->matchThemeIsPlaying);
  h.RunSeconds(0.5);
  // The lobby source was paused at zero, so half a second at 1 per second brings it to 0.5 while
  // the match music falls from 0.65 to 0.40.
  EXPECT_NEAR(lobby->volume, 0.50f, 0.02f);
  EXPECT_NEAR(match->volume, 0.40f, 0.02f);
  h.RunSeconds(1.0);
  EXPECT_FALSE(match->isPlaying());
  EXPECT_FLOAT_EQ(lobby->volume, 0.65f);
  EXPECT_EQ(voices->ActiveVoices().size(), 1u) << "the match music's voice is stopped";

  // Without match clips the lobby music only fades out.
  Core::GameSettings->Audio.MatchClips.clear();
  started = voices->startedCount;
  audio->PlayMatchTheme();
  h.RunSeconds(1.5);
  // The call still ends the lobby music although there is nothing to start in its place.
  EXPECT_EQ(voices->startedCount, started);
  EXPECT_TRUE(lobby->isPaused());
}

TEST_F(AudioTest, WithoutLobbyClipsTheMusicStaysSilent) {
  Core::GameSettings->Audio.LobbyClips.clear();
  audio->PlayLobbyTheme();
  // With no clip to play the flag stays down, so the service does not claim music that nobody
  // hears.
  EXPECT_FALSE(audio->themeIsPlaying);
  EXPECT_EQ(voices->startedCount, 0);
}

// ---- listener, buttons ----------------------------------------------------------------------------

TEST_F(AudioTest, ATouchMoreThanOneSecondAfterMuteBringsTheVolumeBack) {
  h.RunFrames(1);
  audio->Mute();
  EXPECT_EQ(eng::AudioListener::volume(), 0.0f);
  // The pointer is pressed once and not released. Half a second after the mute it is ignored; at
  // 1.1 seconds the same held touch restores the volume.
  eng::Input::FeedPointer(0, eng::Vector2(10, 10), true);
  h.RunSeconds(0.5);
  EXPECT_EQ(eng::AudioListener::volume(), 0.0f);
  h.RunSeconds(0.6);
  EXPECT_EQ(eng::AudioListener::volume(), 1.0f);
}

TEST_F(AudioTest, ClickSoundPlaysTheClickOnItsButton) {
  auto* go = eng::GameObject::Create("Button");
  auto* button = go->AddComponent<eng::Button>();
  go->AddComponent<ClickSound>();
  // No frame runs between adding ClickSound and the press, so it must attach to the button as soon
  // as it is added. The button therefore has to be on the object first.
  ASSERT_TRUE(button->Press());
  EXPECT_EQ(audio->lastUiSource, 1);
  EXPECT_TRUE(audio->uiSource(0)->isPlaying());

  // Without a button the component logs an error and the test goes on; nothing is thrown.
  eng::GameObject::Create("NoButton")->AddComponent<ClickSound>();
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "No button component"));
}

}  // namespace
