// Whole runs of the game: the last change reaches the save file however the run ends, broken
// content ends in the orderly stop (exit code 3, no signal), scripts click through the real hit
// test and still get the headless answers to the start panels, and what a run with sound sounds
// like.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/sdk/PublisherSdk.h"
#include "app/Run.h"
#include "platform/audio/SoundCheck.h"
#include "platform/audio/SoundTable.h"
#include "platform/resources/Resources.h"
#include "core/Core.h"
#include "harness/GameHarness.h"
#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"
#include "profile/StringCipher.h"
#include "scenes/StartPanels.h"
#include "ui/UICore.h"

namespace fs = std::filesystem;
using namespace Kelvane;

namespace {

// A file that cannot be opened gives an empty string, which savedCoins takes as no save.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A data directory of a second start (the start panels were answered before).
void answeredBefore(const std::string& dataDir) {
  // Opened only for these two writes and closed before a run is given the same directory.
  eng::PlayerPrefs::Open(dataDir);
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
  eng::PlayerPrefs::Close();
}

app::Options headless(const std::string& dataDir) {
  app::Options o;
  o.headless = true;
  o.dataDir = dataDir;
  o.assets = std::string(KV_SOURCE_DIR) + "/assets";
  return o;
}

// The balance of the save file in `dataDir`, if it can be read.
std::optional<PlayerBalanceNew> savedBalance(const std::string& dataDir) {
  const std::string text = readAll(dataDir + "/" + PlayerData::kSaveFileName);
  PlayerData saved;
  if (text.empty() || !PlayerData::ParseSaveText(text, saved)) return std::nullopt;
  return saved.NewBalance();
}

std::optional<int64_t> savedCoins(const std::string& dataDir) {
  auto b = savedBalance(dataDir);
  return b ? std::optional<int64_t>(b->sm) : std::nullopt;
}

class GameRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Device::Reset();
    eng::Log::SetEcho(false);
    answeredBefore(dir.path());
  }
  void TearDown() override {
    eng::Log::SetEcho(true);
    eng::Device::Reset();
  }
  // A bounded run of 600 frames that makes `change` in the lobby two frames before its end (far
  // less than the quarter second of the debounced save); false when the lobby was not reached.
  bool RunChangingJustBeforeTheEnd(const std::function<void()>& change) {
    app::Options o = headless(dir.path());
    o.frames = 600;
    o.autopilot = false;  // stays in the lobby
    app::RunHooks hooks;
    bool changed = false;
    hooks.beforeFrame = [&](int64_t frame) {
      if (frame == 598 && Core::UI && Core::UI->state == UIState::Lobby) {
        change();
        changed = true;
      }
    };
    EXPECT_EQ(app::RunGame(o, hooks), 0);
    return changed;
  }
  kvtest::TempDir dir;
};

TEST_F(GameRunTest, AChangeJustBeforeTheEndOfABoundedRunIsSaved) {
  ASSERT_TRUE(RunChangingJustBeforeTheEnd([] { Core::Player.AddMoney(MoneyType::Soft, 55); }))
      << "start-up had not finished after 10 s";
  EXPECT_EQ(savedCoins(dir.path()), 55);
}

TEST_F(GameRunTest, AChangeJustBeforeQuittingIsSaved) {
  app::Options o = headless(dir.path());
  // Only an upper bound: the hook below quits one frame after the lobby is first seen.
  o.seconds = 60;
  app::RunHooks hooks;
  int64_t changedAt = -1;
  hooks.beforeFrame = [&](int64_t frame) {
    // changedAt is -1 until the money is added, so this branch runs once. If that is frame 200,
    // the other branch quits at frame 201, leaving the debounced save no time to run by itself.
    if (changedAt < 0 && Core::UI && Core::UI->state == UIState::Lobby) {
      Core::Player.AddMoney(MoneyType::Soft, 77);
      changedAt = frame;
    } else if (changedAt >= 0 && frame == changedAt + 1) {
      eng::Device::Quit();  // the quit button, or the window closed
    }
  };
  EXPECT_EQ(app::RunGame(o, hooks), 0);
  ASSERT_GE(changedAt, 0) << "the lobby was not reached";
  EXPECT_EQ(savedCoins(dir.path()), 77);
}

TEST(HeadlessFrames, ABoundedRunStepsWholeFrames) {
  struct Case {
    double seconds;
    float dt;
    int64_t frames;
  } cases[] = {{240, 0.02f, 12000}, {2, 0.02f, 100}, {1, 1.0f / 60, 60}, {600, 1.0f / 60, 36000},
               {1, 0.3f, 4}, {0, 0.02f, 0}, {0.01, 0.02f, 1}, {1e9, 0.5f, 2'000'000'000}};
  for (const Case& c : cases)
    EXPECT_EQ(app::HeadlessFrames(c.seconds, c.dt), c.frames) << c.seconds << " s at " << c.dt;
}

TEST_F(GameRunTest, SecondsAtAFrameTimeThatIsNotExactRunWholeFrames) {
  app::Options o = headless(dir.path());
  o.seconds = 2;
  o.dt = 0.02f;
  app::RunHooks hooks;
  int64_t frames = 0;
  hooks.beforeFrame = [&](int64_t) { ++frames; };
  EXPECT_EQ(app::RunGame(o, hooks), 0);
  EXPECT_EQ(frames, 100);
}

// Some counters change without a notification (matches joined); the end of the run writes the
// record because it differs from the file.
TEST_F(GameRunTest, ACounterChangedWithoutANotificationIsSavedAtTheEndOfTheRun) {
  int64_t games = -1;
  ASSERT_TRUE(RunChangingJustBeforeTheEnd([&] {
    auto& stats = Core::Player.NewBalance().s;
    if (!stats) stats.emplace();
    games = stats->g += 9;
  })) << "start-up had not finished after 10 s";
  auto saved = savedBalance(dir.path());
  ASSERT_TRUE(saved && saved->s);
  EXPECT_EQ(saved->s->g, games);
}

// Two runs share one directory path, emptied before each, which also removes the answers SetUp
// stored; without that the panels would count as answered.
TEST_F(GameRunTest, ScriptClicksGoThroughTheHitTestAndThePanelsAreStillAnswered) {
  // A first start whose script only presses a key: the headless answers pass the panels.
  fs::remove_all(dir.path());
  fs::create_directories(dir.path());
  const std::string script = dir.File("keys.txt");
  std::ofstream(script) << "0.5 key Space down\n0.6 key Space up\n";
  app::Options o = headless(dir.path());
  o.script = script;
  o.seconds = 4;
  eng::LogCapture log;
  EXPECT_EQ(app::RunGame(o), 0);
  EXPECT_TRUE(log.Contains("Headless: accepted the privacy panel")) << log.Text();

  // With the answers left to the script, its clicks press the real buttons.
  fs::remove_all(dir.path());
  fs::create_directories(dir.path());
  // The same path is rewritten, so o.script still names it. Both clicks fall well inside the 4 s
  // of the run.
  std::ofstream(script) << "1.5 click " << kAcceptButtonPath << "\n2 click " << kPermissionsButtonPath << "\n";
  o.autoAnswers = false;
  // The first run logged an accepted panel; left in the capture, that line would fail the check
  // for its absence below.
  log.Clear();
  EXPECT_EQ(app::RunGame(o), 0);
  EXPECT_FALSE(log.Contains("could not click")) << log.Text();
  EXPECT_FALSE(log.Contains("Headless: accepted"));
  EXPECT_EQ(eng::sdk::PublisherSdk::CallCount("Permissions"), 1) << "the permissions button was pressed";
}

// ---- the real executable -------------------------------------------------------------------------

struct Exit {
  // At most one of the two tells the ending: a process stopped by a signal keeps code -1, which no
  // real exit code (0 to 255) can equal.
  bool signaled = false;
  int code = -1;
  std::string output;
};

// Starts the game executable with `args` (stdout and stderr together into `outFile`) and `env`
// added to the environment.
pid_t startGame(const std::vector<std::string>& args, const std::string& outFile,
                const std::vector<std::pair<std::string, std::string>>& env = {}) {
  pid_t pid = ::fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> argv{const_cast<char*>(KV_GAME_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KV_GAME_EXE, argv.data());
    ::_exit(127);
  }
  return pid;
}

// Waits for the game started as `pid`, killed after `limit`.
Exit waitGame(pid_t pid, const std::string& outFile, double limit = 60) {
  Exit result;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.signaled = WIFSIGNALED(status);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.output = readAll(outFile);
  return result;
}

// Runs the game executable with `args` and `env` added to the environment, killed after `limit`.
Exit runGame(const std::vector<std::string>& args, const std::string& outFile, double limit = 60,
             const std::vector<std::pair<std::string, std::string>>& env = {}) {
  return waitGame(startGame(args, outFile, env), outFile, limit);
}

// The autopilot's taps in a run's output, in order.
std::vector<std::string> autopilotTaps(const std::string& output) {
  std::vector<std::string> taps;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Autopilot: ", 0) == 0) taps.push_back(line);
  return taps;
}

int countOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

TEST(GameExecutable, AnUnattendedFirstStartGoesOnPlayingThroughTheLobbyTheSameWayForOneSeed) {
  kvtest::TempDir tmp;
  std::vector<std::string> taps[2];
  for (int run = 0; run < 2; ++run) {
    const std::string data = tmp.File("data" + std::to_string(run));
    // Five minutes of game time: a few seconds here, longer under the sanitizers.
    Exit e = runGame({"--headless", "--seconds", "300", "--seed", "3", "--data-dir", data}, tmp.File("out.txt"), 600);
    ASSERT_EQ(e.code, 0) << e.output;
    EXPECT_EQ(e.output.find("[error]"), std::string::npos) << e.output;
    taps[run] = autopilotTaps(e.output);
  }
  // Past the first reward popups, the chest and equipment tutorial, match after match from the
  // lobby; the same taps in the same order for the same seed.
  EXPECT_GE(countOf(taps[0], "Autopilot: pressed Play"), 5);
  EXPECT_GE(countOf(taps[0], "Autopilot: chose world 1"), 5);
  EXPECT_GE(countOf(taps[0], "Autopilot: opened the chest"), 1);
  EXPECT_GE(countOf(taps[0], "Autopilot: equipped a better item"), 1);
  EXPECT_EQ(taps[0], taps[1]);

  // Both runs saved the same record, and the executable prints it deciphered (the wall-clock
  // times of its free pickups aside).
  Exit r0 = runGame({"--print-record", "--data-dir", tmp.File("data0")}, tmp.File("r0.txt"));
  Exit r1 = runGame({"--print-record", "--data-dir", tmp.File("data1")}, tmp.File("r1.txt"));
  EXPECT_EQ(r0.code, 0) << r0.output;
  EXPECT_NE(r0.output.find("\"BalanceSave\""), std::string::npos) << r0.output;
  const std::regex ticks("[0-9]{15,}");
  EXPECT_EQ(std::regex_replace(r0.output, ticks, "(time)"), std::regex_replace(r1.output, ticks, "(time)"));
  Exit none = runGame({"--print-record", "--data-dir", tmp.File("empty")}, tmp.File("none.txt"));
  EXPECT_EQ(none.code, 2) << none.output;
}

// A started game that is killed when the test leaves early (a failed assertion).
struct Running {
  pid_t pid;
  ~Running() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  // The game's end, waited for (the guard has nothing left to do).
  Exit Wait(const std::string& outFile, double limit) {
    const pid_t p = pid;
    pid = 0;
    return waitGame(p, outFile, limit);
  }
};

// Waits until the output of a running game shows `text` (at most `limit` seconds).
bool waitForOutput(const std::string& outFile, const std::string& text, double limit = 30) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  while (std::chrono::steady_clock::now() < deadline) {
    if (readAll(outFile).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// SIGINT (Ctrl+C) and SIGTERM end a headless run in order: the end of the run, its save written.
TEST(GameExecutable, SigintAndSigtermEndARunInOrderWithTheSaveWritten) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    kvtest::TempDir tmp;
    Running game{startGame({"--headless", "--seconds", "1000000", "--data-dir", tmp.File("data")}, tmp.File("out.txt"))};
    // Signalled once the record is loaded and the first match is starting.
    ASSERT_TRUE(waitForOutput(tmp.File("out.txt"), "Enter waitAndStartGame")) << readAll(tmp.File("out.txt"));
    ASSERT_EQ(::kill(game.pid, signal), 0);
    Exit e = game.Wait(tmp.File("out.txt"), 20);
    EXPECT_FALSE(e.signaled) << e.output;
    EXPECT_EQ(e.code, 0) << e.output;
    EXPECT_NE(e.output.find("received; the run ends"), std::string::npos) << e.output;
    EXPECT_NE(e.output.find("game: run ended after"), std::string::npos) << e.output;
    EXPECT_TRUE(savedBalance(tmp.File("data"))) << "the record was written at the end";
  }
}

// One game per data folder: a second start on it says so and stops; on another folder it runs.
TEST(GameExecutable, ASecondGameOnTheSameDataFolderStopsWithItsOwnExitCode) {
  kvtest::TempDir tmp;
  Running first{startGame({"--headless", "--seconds", "1000000", "--data-dir", tmp.File("data")}, tmp.File("first.txt"))};
  ASSERT_TRUE(waitForOutput(tmp.File("first.txt"), "Headless: accepted the privacy panel"));
  Exit second = runGame({"--headless", "--frames", "5", "--data-dir", tmp.File("data")}, tmp.File("second.txt"), 20);
  EXPECT_EQ(second.code, app::kExitDataFolderInUse) << second.output;
  EXPECT_NE(second.output.find("another game is running on the data folder"), std::string::npos) << second.output;
  Exit elsewhere = runGame({"--headless", "--frames", "5", "--data-dir", tmp.File("other")}, tmp.File("other.txt"), 20);
  EXPECT_EQ(elsewhere.code, 0) << elsewhere.output;
  ::kill(first.pid, SIGTERM);
  EXPECT_EQ(first.Wait(tmp.File("first.txt"), 20).code, 0);
  // Once the first has ended, the folder is free again.
  EXPECT_EQ(runGame({"--headless", "--frames", "5", "--data-dir", tmp.File("data")}, tmp.File("again.txt"), 20).code, 0);
}

// Each case damages its own copy of the assets and expects exit code 3, a FATAL line and the text
// in `line`, which shows that the stop came from the intended fault.
TEST(GameExecutable, BrokenStaticDataStopsInOrderWithExitCode3) {
  kvtest::TempDir tmp;
  struct Case {
    const char* what;
    std::function<void(const std::string& assets)> breakIt;
    const char* line;
  } cases[] = {
      {"no GameData", [](const std::string& a) { fs::remove(a + "/Data/GameData.json"); }, "Data/GameData"},
      {"broken WeaponsData", [](const std::string& a) { std::ofstream(a + "/Data/WeaponsData.json") << "{\"x\":"; },
       "Data/WeaponsData"},
      {"no GameSettings", [](const std::string& a) { fs::remove(a + "/Data/GameSettings.json"); }, "Data/GameSettings"},
      {"EquipmentData of the wrong type", [](const std::string& a) { std::ofstream(a + "/Data/EquipmentData.json") << "[1]"; },
       "Data/EquipmentData"},
      {"Levels nested 75,000 deep", [](const std::string& a) {
         // The brackets balance, so only the depth is wrong. A parser recursing that far could
         // exhaust its stack and die by a signal, which the signaled check would catch.
         std::ofstream(a + "/Data/Levels.json") << "{\"zz\":" << std::string(75000, '[') << std::string(75000, ']')
                                                << ",\"expForLevel\":[1]}";
       }, "nested deeper"},
      {"no text table", [](const std::string& a) { fs::remove_all(a + "/Localizations"); }, "text table"},
      {"no assets folder", [](const std::string& a) { fs::remove_all(a); }, "assets folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string assets = tmp.File("assets");
    // Started afresh for each case, because breakIt deletes or overwrites files and the damage
    // would otherwise add up.
    fs::remove_all(assets);
    fs::copy(std::string(KV_SOURCE_DIR) + "/assets", assets, fs::copy_options::recursive);
    c.breakIt(assets);
    answeredBefore(tmp.File("data"));
    Exit e = runGame({"--headless", "--seconds", "20", "--data-dir", tmp.File("data"), "--assets", assets},
                     tmp.File("out.txt"));
    EXPECT_FALSE(e.signaled) << e.output;
    EXPECT_EQ(e.code, 3) << e.output;
    EXPECT_NE(e.output.find("FATAL"), std::string::npos) << e.output;
    EXPECT_NE(e.output.find(c.line), std::string::npos) << e.output;
  }
}

TEST(GameExecutable, TheBuiltInPassPhraseIsMentionedOnceAndNeverShown) {
  // The child inherits this environment, so with the variable set it would not use the built-in
  // phrase.
  if (std::getenv("KV_SAVE_PASSPHRASE")) GTEST_SKIP() << "a pass phrase of its own is set";
  kvtest::TempDir tmp;
  Exit e = runGame({"--headless", "--frames", "5", "--data-dir", tmp.File("data")}, tmp.File("out.txt"));
  EXPECT_EQ(e.code, 0) << e.output;
  const std::string warning = "enciphered with the built-in pass phrase";
  const size_t at = e.output.find(warning);
  EXPECT_NE(at, std::string::npos) << e.output;
  // Searching from one past the first hit finds only a second mention. If there was no first, npos
  // + 1 wraps to 0 and the search covers the whole text.
  EXPECT_EQ(e.output.find(warning, at + 1), std::string::npos);
  EXPECT_EQ(e.output.find(SavePassPhrase::Get()), std::string::npos);
}

TEST(GameExecutable, ScriptsThatAreNotRegularFilesAreRefusedAtOnce) {
  kvtest::TempDir tmp;
  const std::string fifo = tmp.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading waits for a writer, and none exists here; the second path is a
  // folder.
  for (const std::string& script : {fifo, tmp.path()}) {
    // The shorter limit of 20 s turns a blocked open into a kill, seen as signaled, while a
    // refusal ends with code 2.
    Exit e = runGame({"--headless", "--frames", "5", "--data-dir", tmp.File("data"), "--script", script},
                     tmp.File("out.txt"), 20);
    EXPECT_FALSE(e.signaled) << "blocked on " << script;
    EXPECT_EQ(e.code, 2) << e.output;
  }
}

// What SDL's disk audio driver writes of a first start (into the first match) and of a second
// start (the lobby): recordings and music, not a tone, and below clipping.
TEST(GameExecutable, AHeadlessRunWithSoundPlaysRecordingsBelowClipping) {
  eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets");
  eng::ForgetSoundTable();
  std::shared_ptr<const eng::SoundTable> table = eng::CurrentSoundTable();
  std::string absent;
  for (const std::string& n : table->Names())
    for (const eng::SoundTake& t : *table->Find(n))
      if (!eng::Resources::FindPackageFile(t.file) && absent.find(t.package) == std::string::npos) absent += " " + t.package;
  eng::Resources::SetRoot("");
  eng::ForgetSoundTable();
  if (!absent.empty()) GTEST_SKIP() << "sound packages not installed (scripts/setup installs them):" << absent;

  kvtest::TempDir tmp;
  struct Run {
    const char* what;
    double seconds;
  } runs[] = {{"match", 10}, {"lobby", 8}};
  for (const Run& r : runs) {
    SCOPED_TRACE(r.what);
    const std::string capture = tmp.File(std::string(r.what) + ".raw");
    Exit e = runGame({"--headless", "--audio", "--seconds", std::to_string(r.seconds), "--data-dir", tmp.File("data")},
                     tmp.File("out.txt"), 120, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", capture}});
    ASSERT_EQ(e.code, 0) << e.output;
    EXPECT_EQ(e.output.find("no recording"), std::string::npos) << e.output;
    EXPECT_EQ(e.output.find("cannot"), std::string::npos) << e.output;
    std::vector<int16_t> samples;
    ASSERT_TRUE(eng::ReadRawSound(capture, &samples)) << e.output;
    const eng::SoundReport report = eng::AnalyseSound(samples, 2, 44100);
    EXPECT_GT(static_cast<double>(report.frames), 0.8 * r.seconds * 44100) << eng::Describe(report);
    EXPECT_FALSE(eng::ClipsOrIsATone(report)) << eng::Describe(report);
    EXPECT_LT(report.silentShare, 0.6f) << "only the start-up is silent: " << eng::Describe(report);
  }
}

}  // namespace
