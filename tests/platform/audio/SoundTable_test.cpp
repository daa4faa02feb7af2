// The sound table: its lines, how names find installed recordings (takes, volume, pitch), what
// plays without them, and what the log says about missing packages and names.
#include "platform/audio/SoundTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "harness/GameHarness.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/resources/Resources.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Works at three depths: the parser on plain text, clip lookup over temporary folders, and playing
// voices on a NullAudioBackend that records gain and pitch. The table's text decides which files
// AudioClips looks for, and the takes it finds carry the volume and pitch range that an
// AudioSource then plays with. The root, the package folders, the loaded table and the clip cache
// are shared by the whole process, so the fixture sets them for each test, and a changed table or
// package file counts only after both caches are dropped.
TEST(SoundTableParse, KeepsGoodLinesAndNamesEachBadOne) {
  // The fields are tab-separated: clip name, package, file, volume, pitch and licence. The first
  // good line ends in \r\n, and the later check for exactly "GPL-2" fails if the carriage return
  // stays in the licence.
  const std::string text =
      "# comment\n"
      "\n"
      "throw\tpkg-a\tsnd/throw.ogg\t0.8\t0.9-1.1\tGPL-2\r\n"
      "throw\tpkg-a\tsnd/throw2.ogg\t-\t-\tGPL-2\n"
      "music\tpkg-b\twav/music.wav\t1\t1.5\tExpat\n"
      "short\tpkg-a\tsnd/x.ogg\t1\t1\n"                 // 3: five fields
      "loud\tpkg-a\tsnd/x.ogg\t1.5\t1\tGPL-2\n"         // 4: volume above 1
      "back\tpkg-a\tsnd/x.ogg\t1\t1.2-0.8\tGPL-2\n"     // 5: reversed range
      "slow\tpkg-a\tsnd/x.ogg\t1\t0.1\tGPL-2\n"         // 6: pitch out of range
      "up\tpkg-a\t../x.ogg\t1\t1\tGPL-2\n"              // 7: leaves the folder
      "abs\tpkg-a\t/etc/passwd\t1\t1\tGPL-2\n"          // 8: absolute
      "free\tpkg-a\tsnd/x.ogg\t1\t1\t\n"                // 9: no licence
      "a/b\tpkg-a\tsnd/x.ogg\t1\t1\tGPL-2\n"            // 10: not a clip name
      "sp\tpkg a\tsnd/x.ogg\t1\t1\tGPL-2\n";            // 11: not a package name
  std::vector<std::string> errors;
  SoundTable t = SoundTable::Parse(text, &errors);
  // Names come back sorted and once each: "throw" stands first in the table and has two lines, yet
  // it is listed once, after "music".
  EXPECT_EQ(t.Names(), (std::vector<std::string>{"music", "throw"}));
  EXPECT_EQ(t.Packages(), (std::vector<std::string>{"pkg-a", "pkg-b"}));
  ASSERT_NE(t.Find("throw"), nullptr);
  ASSERT_EQ(t.Find("throw")->size(), 2u);
  const SoundTake& first = t.Find("throw")->at(0);
  EXPECT_EQ(first.file, "snd/throw.ogg");
  EXPECT_FLOAT_EQ(first.volume, 0.8f);
  EXPECT_FLOAT_EQ(first.pitchMin, 0.9f);
  EXPECT_FLOAT_EQ(first.pitchMax, 1.1f);
  EXPECT_EQ(first.licence, "GPL-2");
  // A "-" in the volume field means 1.
  EXPECT_FLOAT_EQ(t.Find("throw")->at(1).volume, 1);
  // A single pitch number fills both ends of the range, so playback has nothing to draw from.
  EXPECT_FLOAT_EQ(t.Find("music")->at(0).pitchMin, 1.5f);
  EXPECT_FLOAT_EQ(t.Find("music")->at(0).pitchMax, 1.5f);
  ASSERT_EQ(errors.size(), 9u);
  for (size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i].rfind("line " + std::to_string(i + 6) + ":", 0), 0u) << errors[i];
}

// An assets root with a table and a package folder with some of its files.
class SoundFiles : public ::testing::Test {
 protected:
  // Refresh comes last, so that a table or clip loaded under an earlier root is not used with the
  // new one.
  void SetUp() override {
    root_ = dir_.File("assets");
    packages_ = dir_.File("share");
    fs::create_directories(root_ + "/Audio");
    Resources::SetRoot(root_);
    Resources::SetPackageFolders({packages_});
    Refresh();
  }
  // Undoes the process-wide settings and drops what was loaded under them, so the next test does
  // not find clips of this one.
  void TearDown() override {
    Resources::SetPackageFolders({});
    Resources::SetRoot("");
    Refresh();
  }
  // Both have to go: with only the table forgotten, a clip already cached under a name would still
  // give the old answer.
  static void Refresh() {
    ForgetSoundTable();
    AudioClips::ClearCache();
  }
  // Replaces the whole table. The stream is a temporary that closes at the end of its statement,
  // so the text is on disk before Refresh.
  void Table(const std::string& text) {
    std::ofstream(root_ + "/Audio/clips.tsv") << text;
    Refresh();
  }
  // Creates the parent folders first, because ofstream does not. The four bytes are no playable
  // recording; they are enough here because these tests look at which file is chosen, not at its
  // sound.
  void Package(const std::string& rel) {
    fs::create_directories(fs::path(packages_ + "/" + rel).parent_path());
    std::ofstream(packages_ + "/" + rel) << "OggS";
  }
  kvtest::TempDir dir_;
  std::string root_, packages_;
};

TEST_F(SoundFiles, NamesPlayTheirInstalledTakesAndTheRestPlayTones) {
  Package("games/a/snd/throw1.ogg");
  Package("games/a/snd/throw2.ogg");
  Package("games/a/snd/hit.ogg");
  fs::create_directories(root_ + "/Audio");
  std::ofstream(root_ + "/Audio/own.ogg") << "OggS";
  Table("throw\tpkg-a\tgames/a/snd/throw1.ogg\t0.5\t0.9-1.1\tGPL-2\n"
        "throw\tpkg-a\tgames/a/snd/throw2.ogg\t0.7\t-\tGPL-2\n"
        "throw\tpkg-a\tgames/a/snd/throw3.ogg\t1\t-\tGPL-2\n"  // not installed: not a take
        "hit\tpkg-a\tgames/a/snd/hit.ogg\t0.6\t-\tGPL-2\n"
        "own\tpkg-a\tgames/a/snd/hit.ogg\t1\t-\tGPL-2\n"
        "gone\tpkg-a\tgames/a/snd/none.ogg\t1\t-\tGPL-2\n");

  ClipPtr hit = AudioClips::Get("hit");
  EXPECT_EQ(hit->file, packages_ + "/games/a/snd/hit.ogg");
  EXPECT_FLOAT_EQ(hit->volume, 0.6f);
  // A name with one installed take carries file and volume itself; the list of takes is filled
  // when there are several, as for "throw" below.
  EXPECT_TRUE(hit->takes.empty());
  EXPECT_EQ(AudioClips::Get("own")->file, root_ + "/Audio/own.ogg") << "a file of the assets comes first";
  EXPECT_TRUE(AudioClips::Get("gone")->generated());
  EXPECT_TRUE(AudioClips::Get("absent")->generated());

  ClipPtr thr = AudioClips::Get("throw");
  ASSERT_EQ(thr->takes.size(), 2u);
  Rng rng(7);
  std::set<std::string> files;
  std::set<int> pitches;  // in hundredths
  // One draw could show neither the choice of take nor the spread of pitch, so 60 are collected
  // and judged together after the loop.
  for (int i = 0; i < 60; ++i) {
    ClipPtr take = AudioClips::Take(thr, rng);
    files.insert(take->file);
    const float p = AudioClips::DrawPitch(*take, rng);
    if (take->file.find("throw1") != std::string::npos) {
      EXPECT_GE(p, 0.9f);
      EXPECT_LE(p, 1.1f);
      // Cuts to hundredths, so 0.934 counts as 93. The range 0.9 to 1.1 has about twenty such
      // steps, of which five must turn up.
      pitches.insert(static_cast<int>(p * 100));
    } else {
      EXPECT_EQ(p, 1.0f);
    }
  }
  EXPECT_EQ(files.size(), 2u) << "both takes are heard";
  EXPECT_GE(pitches.size(), 5u) << "repeated plays differ in pitch";
  // The answer is sorted and free of repeats: "gone" is passed twice and listed once, after
  // "absent".
  EXPECT_EQ(AudioClips::WithoutRecording({"hit", "throw", "gone", "absent", "gone"}),
            (std::vector<std::string>{"absent", "gone"}));
}

TEST_F(SoundFiles, AMissingPackageIsNamedOnceAndSoAreTheNamesWithoutRecording) {
  Package("games/a/snd/hit.ogg");
  std::ofstream(root_ + "/Audio/clips.tsv") << "hit\tpkg-a\tgames/a/snd/hit.ogg\t1\t-\tGPL-2\n"
                                               "miss\tpkg-a\tgames/a/snd/miss.ogg\t1\t-\tGPL-2\n"
                                               "music\tpkg-b\twav/music.wav\t1\t-\tExpat\n"
                                               "boom\tpkg-b\twav/boom.wav\t1\t-\tExpat\n";
  Refresh();
  LogCapture log;
  // Repeats the lookups, and the report below is repeated too, so a message that is not held back
  // after its first time would push the counts above 1.
  for (int i = 0; i < 3; ++i)
    for (const char* n : {"hit", "miss", "music", "boom"}) AudioClips::Get(n);
  AudioClips::ReportMissing({"hit", "miss", "music", "boom", "untabled"});
  AudioClips::ReportMissing({"hit", "miss", "music", "boom", "untabled"});
  EXPECT_EQ(log.Count("pkg-b is not installed"), 1) << log.Text();
  // One installed file is enough for pkg-a to count as installed, so its missing file is named by
  // path instead.
  EXPECT_EQ(log.Count("pkg-a is not installed"), 0);
  EXPECT_EQ(log.Count("games/a/snd/miss.ogg (clip miss) is not in the package folders"), 1);
  EXPECT_EQ(log.Count("no recording for 4 clip names (generated tones play instead): boom, miss, music, untabled"), 1)
      << log.Text();
  EXPECT_FALSE(log.Contains("silence")) << "a tone plays, not silence";
  // A name first asked for after the report is named on its own, once.
  AudioClips::Get("late");
  AudioClips::Get("late");
  AudioClips::Get("untabled");
  EXPECT_EQ(log.Count("no recording for the clip late"), 1);
  // "untabled" was already in the report, so asking for it afterwards adds no message of its own.
  EXPECT_EQ(log.Count("the clip untabled"), 0);
}

TEST_F(SoundFiles, SourcesPlayATakeAtItsVolumeAndPitchAndKeepTheDistanceRule) {
  Package("games/a/snd/hit.ogg");
  Table("hit\tpkg-a\tgames/a/snd/hit.ogg\t0.5\t1.2-1.3\tGPL-2\n");
  auto b = std::make_unique<NullAudioBackend>();
  // Kept because b gives up ownership below, while the test still has to inspect the voices.
  NullAudioBackend* backend = b.get();
  AudioSystem::SetBackend(std::move(b));
  AudioListener::SetVolume(1);
  // With the listener at the origin and its volume at 1, the gains below come from take, one-shot
  // volume and distance alone.
  AudioListener::SetPosition({});
  {
    AudioSource src;
    src.SetClip("hit");
    src.loop = true;
    src.pitch = 0.5f;
    src.spatialBlend = 1;
    src.minDistance = 5;
    src.maxDistance = 15;
    src.position = {10, 0, 0};
    src.Play();
    const int voice = backend->ActiveVoices().at(0);
    AudioSystem::Update(0.01f);
    const NullAudioBackend::Voice* v = backend->Find(voice);
    // At distance 10 the roll-off from 5 to 15 gives (15 - 10) / (15 - 5) = 0.5; times the take's
    // 0.5 that is 0.25.
    EXPECT_NEAR(v->gain, 0.5f * 0.5f, 1e-5f) << "take volume x half way through the roll-off";
    // The source's own pitch multiplies the drawn one: 0.5 times 1.2 to 1.3 lies between 0.6 and
    // 0.65.
    EXPECT_GE(v->pitch, 0.5f * 1.2f - 1e-5f);
    EXPECT_LE(v->pitch, 0.5f * 1.3f + 1e-5f);
    src.position = {20, 0, 0};
    AudioSystem::Update(0.01f);
    // Distance 20 is past maxDistance, so the voice is silent, but it stays alive and can be heard
    // again when the source returns.
    EXPECT_EQ(backend->Find(voice)->gain, 0);
    src.PlayOneShot("hit", 0.8f);
    src.position = {0, 0, 0};
    AudioSystem::Update(0.01f);
    const std::vector<int> voices = backend->ActiveVoices();
    ASSERT_EQ(voices.size(), 2u);
    // The one-shot began while the source was out of range and follows it to the listener, where
    // only 0.8 x 0.5 = 0.4 is left.
    EXPECT_NEAR(backend->Find(voices[1])->gain, 0.8f * 0.5f, 1e-5f);
  }
  AudioSystem::SetBackend(nullptr);
}

}  // namespace
}  // namespace eng
