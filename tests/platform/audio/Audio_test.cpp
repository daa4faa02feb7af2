/*
 * Exercises sources and components against a backend that only records voices, clip lookup and
 * rolloff on their own, and real playback through the SDL mixer. With the recording backend a
 * source turns into voices, time passes when AudioSystem::Update runs, and the tests read gain and
 * pause state back from the voice. The backend and the listener's settings are shared by the whole
 * process, so tests that use them set them first and remove the backend at the end. Mixer tests
 * skip when no device can be opened.
 */
#include "platform/audio/Audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "harness/GameHarness.h"
#include "platform/audio/SdlMixerBackend.h"
#include "platform/audio/SoundCheck.h"

namespace eng {
namespace {

class NullAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<NullAudioBackend>();
    // Ownership moves to AudioSystem on the next line, so the raw pointer is taken first; it must
    // not be used once TearDown has replaced the backend.
    backend_ = b.get();
    AudioSystem::SetBackend(std::move(b));
    // Listener state outlives a test: the positional test ends with volume 0.5 and the listener at
    // x = 7, which would skew later gains in the same process.
    AudioListener::SetVolume(1);
    AudioListener::SetPosition({});
    AudioListener::SetPaused(false);
  }
  // Runs after the test body, so the sources declared there are destroyed while the backend is
  // still installed.
  void TearDown() override { AudioSystem::SetBackend(nullptr); }
  NullAudioBackend* backend_ = nullptr;
};

TEST_F(NullAudio, PlayStopAndClipEnd) {
  AudioSource src;
  src.SetClip("ui_click");
  ASSERT_TRUE(src.clip()->generated());
  float len = src.clip()->length;
  EXPECT_FALSE(src.isPlaying());
  src.Play();
  EXPECT_TRUE(src.isPlaying());
  AudioSystem::Update(len * 0.5f);
  EXPECT_TRUE(src.isPlaying());
  // Both updates add up to 1.5 lengths, past the end however long the generated clip is.
  AudioSystem::Update(len);
  EXPECT_FALSE(src.isPlaying());  // ended on its own
  src.Play();
  src.Stop();
  EXPECT_FALSE(src.isPlaying());
  EXPECT_TRUE(backend_->ActiveVoices().empty());
}

TEST_F(NullAudio, LoopKeepsPlayingAndPauseHolds) {
  AudioSource src;
  src.SetClip("music_lobby");
  src.loop = true;
  src.Play();
  for (int i = 0; i < 50; ++i) AudioSystem::Update(0.1f);
  EXPECT_TRUE(src.isPlaying());
  src.Pause();
  EXPECT_FALSE(src.isPlaying());
  // A paused source reports that it is not playing but keeps its voice; that is what tells a pause
  // from a stop.
  ASSERT_EQ(backend_->ActiveVoices().size(), 1u);
  EXPECT_TRUE(backend_->Find(backend_->ActiveVoices()[0])->paused);
  src.UnPause();
  EXPECT_TRUE(src.isPlaying());
  // Play again restarts: still one voice.
  src.Play();
  EXPECT_EQ(backend_->ActiveVoices().size(), 1u);
}

TEST_F(NullAudio, OneShotsOverlapAndStopWithTheSource) {
  AudioSource src;
  src.PlayOneShot("hit", 0.5f);
  src.PlayOneShot("hit", 0.5f);
  // No clip was set on the source, so the one-shots alone make it count as playing.
  EXPECT_TRUE(src.isPlaying());
  EXPECT_EQ(backend_->ActiveVoices().size(), 2u);
  EXPECT_FLOAT_EQ(backend_->Find(backend_->ActiveVoices()[0])->gain, 0.5f);
  src.Stop();
  EXPECT_TRUE(backend_->ActiveVoices().empty());
}

TEST_F(NullAudio, PositionalVolumeFallsLinearlyWithDistance) {
  AudioSource src;
  src.SetClip("explosion");
  // Looping keeps the one voice alive through all the updates below, so its handle stays valid.
  src.loop = true;
  src.spatialBlend = 1;
  src.minDistance = 2;
  src.maxDistance = 12;
  src.volume = 0.8f;
  src.Play();
  // Full volume up to minDistance, zero from maxDistance on. At 7: (12 - 7) / (12 - 2) = 0.5,
  // times the volume 0.8 gives 0.4.
  struct Case {
    float distance, gain;
  } cases[] = {{0, 0.8f}, {2, 0.8f}, {7, 0.4f}, {12, 0}, {30, 0}};
  int voice = backend_->ActiveVoices().at(0);
  for (const Case& c : cases) {
    src.position = {c.distance, 0, 0};
    // Setting the position changes only the source; the update carries the new gain to the voice.
    AudioSystem::Update(0.01f);
    EXPECT_NEAR(backend_->Find(voice)->gain, c.gain, 1e-5f) << c.distance;
  }
  // The listener's volume scales everything; moving the listener counts as distance.
  src.position = {7, 0, 0};
  AudioListener::SetVolume(0.5f);
  AudioSystem::Update(0.01f);
  // Half the listener volume on the 0.4 heard at distance 7.
  EXPECT_NEAR(backend_->Find(voice)->gain, 0.2f, 1e-5f);
  AudioListener::SetPosition({7, 0, 0});
  AudioSystem::Update(0.01f);
  // The distance is now 0, so only the volumes count: 0.8 * 0.5.
  EXPECT_NEAR(backend_->Find(voice)->gain, 0.4f, 1e-5f);
  // A 2D source ignores distance.
  src.spatialBlend = 0;
  src.position = {1000, 0, 0};
  AudioSystem::Update(0.01f);
  EXPECT_NEAR(backend_->Find(voice)->gain, 0.4f, 1e-5f);
}

TEST_F(NullAudio, ListenerPauseHoldsEveryVoice) {
  AudioSource a;
  a.SetClip("a");
  a.Play();
  AudioListener::SetPaused(true);
  // Time passes during the pause, but the voice must not advance: a clip shorter than 10 s would
  // otherwise have ended and at(0) would throw.
  AudioSystem::Update(10);
  EXPECT_TRUE(backend_->Find(backend_->ActiveVoices().at(0))->paused);
  AudioListener::SetPaused(false);
  EXPECT_TRUE(a.isPlaying());
}

TEST(AudioClips, TonesDifferPerNameAndUnsafeNamesNeverReachFiles) {
  ClipPtr a = AudioClips::Get("coin_pickup");
  ClipPtr b = AudioClips::Get("level_up");
  // Compares pointers: a second lookup returns the same clip object.
  EXPECT_EQ(a, AudioClips::Get("coin_pickup"));
  EXPECT_TRUE(a->toneHz != b->toneHz || a->length != b->length);
  EXPECT_FALSE(a->samples.empty());
  EXPECT_TRUE(AudioClips::Get("../../etc/passwd")->generated());
  EXPECT_TRUE(AudioClips::Get("/etc/passwd")->generated());
}

TEST(LinearRolloff, Edges) {
  EXPECT_EQ(LinearRolloff(0, 1, 5), 1);
  EXPECT_EQ(LinearRolloff(5, 1, 5), 0);
  EXPECT_FLOAT_EQ(LinearRolloff(3, 1, 5), 0.5f);
  EXPECT_EQ(LinearRolloff(6, 5, 5), 0);  // degenerate range: silent past min
  // At distance 5 the plain formula would be 0 / 0; the minimum distance has to win and give full
  // volume.
  EXPECT_EQ(LinearRolloff(5, 5, 5), 1);
}

TEST(SdlMixer, PlaysOnTheDummyDriver) {
  auto mixer = SdlMixerBackend::Create();
  if (!mixer) GTEST_SKIP() << "no audio device";
  ClipPtr c = AudioClips::Get("mixer_probe");
  int v = mixer->Start(c, true, 0.5f, 1);
  ASSERT_NE(v, 0);
  EXPECT_TRUE(mixer->IsActive(v));
  mixer->Stop(v);
  EXPECT_FALSE(mixer->IsActive(v));
}

}  // namespace
}  // namespace eng

#include "harness/GameHarness.h"
#include "platform/audio/AudioComponents.h"

namespace eng {
namespace {

TEST(SdlMixer, PitchedVoicesPlayAndASecondStreamCutsTheFirst) {
  auto mixer = SdlMixerBackend::Create();
  if (!mixer) GTEST_SKIP() << "no audio device";
  ClipPtr c = AudioClips::Get("mixer_pitch_probe");
  for (float pitch : {0.7f, 1.0f, 1.13f, 3.9f}) {
    int v = mixer->Start(c, false, 0.5f, pitch);
    ASSERT_NE(v, 0) << pitch;
    EXPECT_TRUE(mixer->IsActive(v)) << pitch;
    mixer->Stop(v);
    EXPECT_FALSE(mixer->IsActive(v));
  }
  // The long music tracks are streamed; there is one stream.
  const std::string track = "/usr/share/games/frozen-bubble/snd/introzik.ogg";
  // The skip comes after the pitch checks, so those count even without the track.
  if (!std::ifstream(track)) GTEST_SKIP() << "frozen-bubble-data is not installed: no long track to stream";
  auto a = std::make_shared<AudioClip>();
  a->name = "stream_a";
  a->file = track;
  // A copy gives a second clip object on the same file, so the two starts differ only in clip
  // identity and name.
  auto b = std::make_shared<AudioClip>(*a);
  b->name = "stream_b";
  int va = mixer->Start(a, true, 0.5f, 1);
  ASSERT_NE(va, 0);
  EXPECT_TRUE(mixer->IsActive(va));
  mixer->SetPaused(va, true);
  EXPECT_TRUE(mixer->IsActive(va)) << "a paused stream is still active";
  mixer->SetPaused(va, false);
  int vb = mixer->Start(b, true, 0.5f, 1);
  ASSERT_NE(vb, 0);
  EXPECT_FALSE(mixer->IsActive(va));
  EXPECT_TRUE(mixer->IsActive(vb));
  mixer->Stop(vb);
  EXPECT_FALSE(mixer->IsActive(vb));
}

// A looping clip heard through SDL's disk driver: the loop joins without a gap of silence.
TEST(SdlMixer, ALoopJoinsWithoutAGap) {
  kvtest::TempDir tmp;
  const std::string capture = tmp.File("loop.raw");
  // Copied into a string because the setenv calls below may invalidate the pointer getenv
  // returned.
  const std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
  auto mixer = SdlMixerBackend::Create();
  // Restored before the skip below, so no exit from the test leaves later ones on the disk driver.
  if (driver.empty()) ::unsetenv("SDL_AUDIODRIVER");
  else ::setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  if (!mixer) GTEST_SKIP() << "no disk audio driver";
  // 0.1 s holding 40 whole cycles of 400 Hz, at the device's rate: its end meets its start.
  auto clip = std::make_shared<AudioClip>();
  clip->name = "loop_probe";
  clip->sampleRate = 44100;
  clip->length = 0.1f;
  for (int i = 0; i < 4410; ++i)
    clip->samples.push_back(static_cast<int16_t>(std::lround(16000 * std::sin(2 * M_PI * 400 * i / 44100.0))));
  const int v = mixer->Start(clip, true, 1, 1);
  ASSERT_NE(v, 0);
  // Playback runs in real time: 0.9 s leaves a margin over the half second examined.
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  EXPECT_TRUE(mixer->IsActive(v));
  mixer->Stop(v);
  mixer.reset();  // closes the capture
  std::vector<int16_t> samples;
  ASSERT_TRUE(ReadRawSound(capture, &samples));
  size_t first = 0;
  while (first < samples.size() && std::abs(samples[first]) < 200) ++first;
  const size_t span = 2 * 44100 / 2;  // half a second of stereo: five loops
  ASSERT_GT(samples.size(), first + span) << "the capture holds " << samples.size() / 2 << " frames";
  // A 400 Hz sine is near zero for a sample or two at each crossing; a gap would be far longer.
  size_t run = 0, longest = 0;
  // Samples are interleaved left and right; a step of 2 stays on one channel.
  for (size_t i = first; i < first + span; i += 2) {
    run = std::abs(samples[i]) < 200 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  // Near a crossing the wave moves about 900 per sample (16000 * 2 * pi * 400 / 44100), so hardly
  // more than one sample lies within 200 of zero, while a gap of 1 ms would give 44.
  EXPECT_LE(longest, 3u);
}

TEST(AudioComponents, SourceFollowsItsObjectAndStopsWhenDisabled) {
  kvtest::EngineHarness h;
  auto b = std::make_unique<NullAudioBackend>();
  NullAudioBackend* backend = b.get();
  AudioSystem::SetBackend(std::move(b));
  AudioListener::SetVolume(1);
  AudioListener::SetPosition({});
  InstallAudioSystem();
  GameObject* go = GameObject::Create("Speaker");
  // Inactive while the component is added and configured, so that waking it starts the right clip
  // with its settings in place.
  go->SetActive(false);
  auto* sc = go->AddComponent<AudioSourceComponent>();
  sc->source().SetClip("ambience");
  sc->source().loop = true;
  sc->source().spatialBlend = 1;
  sc->source().minDistance = 0;
  sc->source().maxDistance = 10;
  go->SetActive(true);  // plays on awake
  EXPECT_TRUE(sc->isPlaying());
  go->transform()->SetPosition({5, 0, 0});
  // Update is not called directly here: running frames must carry the object's position to the
  // voice. At 5 of 10 the gain is 0.5.
  h.RunFrames(2);
  int voice = backend->ActiveVoices().at(0);
  EXPECT_NEAR(backend->Find(voice)->gain, 0.5f, 1e-4f);
  go->SetActive(false);
  // Disabling removes the voice; a merely paused one would still be listed.
  EXPECT_TRUE(backend->ActiveVoices().empty());
  AudioSystem::SetBackend(nullptr);
}

}  // namespace
}  // namespace eng
