// The executable's option checks (in the type each value is used in) and its script file checks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/Options.h"
#include "harness/GameHarness.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"

namespace {

std::optional<app::Options> parse(std::vector<std::string> args, std::string* error) {
  error->clear();
  return app::ParseOptions(args, error);
}

TEST(Options, NumbersAreCheckedInTheTypeTheyAreUsedIn) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  } cases[] = {
      {{"--dt", "1e-50"}, false},  // a positive double, but 0 as the float a frame uses: no end
      {{"--dt", "0"}, false},
      {{"--dt", "0.00001"}, false},
      {{"--dt", "0.0001"}, true},
      {{"--dt", "1"}, true},
      {{"--dt", "1.5"}, false},
      {{"--dt", "nan"}, false},
      {{"--screenshot-every", "1e-300", "/tmp/x"}, false},  // looped for ever in the first frame
      {{"--screenshot-every", "0.5", "/tmp/x"}, true},
      {{"--seconds", "1e300"}, false},
      {{"--seconds", "inf"}, false},
      {{"--seconds", "20"}, true},
      {{"--frames", "-1"}, false},
      {{"--frames", "160"}, true},
      {{"--seed", "4294967296"}, false},
      {{"--data-dir", ""}, false},
      {{"--script"}, false},
      {{"--backend-ca", "/tmp/ca.pem"}, true},
      {{"--backend-ca", ""}, false},
      {{"--backend-ca"}, false},
  };
  for (const Case& c : cases) {
    std::string error;
    auto o = parse(c.args, &error);
    EXPECT_EQ(o.has_value(), c.ok) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "") << ": " << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
    }
  }
  std::string error;
  auto o = parse({"--dt", "0.0001"}, &error);
  ASSERT_TRUE(o);
  EXPECT_GT(o->dt, 0.0f);
  EXPECT_EQ(parse({"--backend-ca", "/tmp/ca.pem"}, &error)->backendCa, "/tmp/ca.pem");
  EXPECT_TRUE(parse({}, &error)->autoAnswers);
  EXPECT_FALSE(parse({"--no-auto-answers"}, &error)->autoAnswers);
  EXPECT_FALSE(parse({}, &error)->audio);
  EXPECT_TRUE(parse({"--headless", "--audio"}, &error)->audio);
  // An unknown option is named log-safe: no raw escape codes reach the terminal.
  EXPECT_FALSE(parse({"--\x1b[2Jx"}, &error));
  EXPECT_EQ(error.find('\x1b'), std::string::npos);
}

class ScriptFileTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir.File(name);
    std::ofstream(path) << text;
    return path;
  }
  kvtest::TempDir dir;
  eng::InputScript script;
  std::string error;
};

TEST_F(ScriptFileTest, OnlyRegularFilesAreRead) {
  EXPECT_TRUE(app::LoadScript(write("ok.txt", "0.5 key Space down\n1 click Canvas/Button\n"), script, &error)) << error;
  EXPECT_EQ(script.events().size(), 2u);
  EXPECT_FALSE(app::LoadScript(dir.path(), script, &error)) << "a folder";
  EXPECT_NE(error.find("not a regular file"), std::string::npos);
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(app::LoadScript(fifo, script, &error)) << "a FIFO without a writer: refused, not waited for";
  EXPECT_FALSE(app::LoadScript(dir.File("missing"), script, &error));
  // A path with a line break and an escape code is logged as one harmless line.
  EXPECT_FALSE(app::LoadScript(dir.File("a\nb\x1b[31m"), script, &error));
  EXPECT_EQ(error.find('\n'), std::string::npos);
  EXPECT_EQ(error.find('\x1b'), std::string::npos);
}

// A script of gigabytes is refused by its size, without reading it (it once took 3 GB of memory
// before the size was looked at).
TEST_F(ScriptFileTest, AScriptLargerThanTheBoundIsRefusedUnread) {
  const std::string huge = dir.File("huge.txt");
  std::filesystem::resize_file(write("huge.txt", "0 key Space down\n"), uintmax_t{3} << 30);
  EXPECT_FALSE(app::LoadScript(huge, script, &error));
  EXPECT_NE(error.find("at most " + std::to_string(app::kMaxScriptBytes)), std::string::npos) << error;
}

// A bad line is quoted in the error (and so in the log) only up to a bound.
TEST_F(ScriptFileTest, AHugeBadLineIsQuotedCutShort) {
  const std::string line = "0 tap " + std::string(10u << 20, 'x');
  EXPECT_FALSE(app::LoadScript(write("wide.txt", line + "\n"), script, &error));
  EXPECT_LT(error.size(), 2 * eng::kLogQuoteBytes);
  EXPECT_NE(error.find("0 tap xxx"), std::string::npos) << error.substr(0, 200);
  EXPECT_NE(error.find(" bytes)"), std::string::npos);
}

TEST_F(ScriptFileTest, AScriptMayNameOnlyAFewButtonsAndAxes) {
  // Every name is looked at every frame: 100,000 of them made a 20 s run take 66 s.
  std::string many;
  for (size_t i = 0; i <= app::kMaxScriptInputNames; ++i) many += "0 button B" + std::to_string(i) + " down\n";
  EXPECT_FALSE(app::LoadScript(write("many.txt", many), script, &error));
  EXPECT_NE(error.find("different buttons"), std::string::npos) << error;
  // The same few names any number of times are fine.
  std::string repeated;
  for (int i = 0; i < 5000; ++i) repeated += std::to_string(i * 0.01) + " button Fire1 " + (i % 2 ? "up\n" : "down\n");
  EXPECT_TRUE(app::LoadScript(write("repeated.txt", repeated), script, &error)) << error;
}

}  // namespace
