/*
 * Steps the engine by a fixed opt_.dt under a manually set clock, so that a test's waits are
 * counted in frames. The constructor prepares the log capture, clock and input before it creates
 * the engine, and the destructor takes the engine down before it resets them. RunSeconds goes
 * through RunFrames, while RunUntil steps the engine itself.
 */
#include "harness/GameHarness.h"

#include <cstdlib>
#include <filesystem>

#include "platform/input/Input.h"

namespace kvtest {

TempDir::TempDir() {
  // mkdtemp writes the final name over the X's, so it needs this writable buffer.
  std::string tmpl = (std::filesystem::temp_directory_path() / "kvtest-XXXXXX").string();
  char* p = mkdtemp(tmpl.data());
  path_ = p ? std::string(p) : tmpl;
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal without throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

int64_t DefaultStartTicks() { return eng::Clock::FromCivil(2026, 3, 2, 10, 0, 0); }

EngineHarness::EngineHarness(HarnessOptions opt) : opt_(opt) {
  dataDir_ = std::make_unique<TempDir>();
  log_ = std::make_unique<eng::LogCapture>(!opt.echoLog);
  eng::Clock::SetManualUtc(opt.startUtcTicks ? opt.startUtcTicks : DefaultStartTicks(), true);
  eng::Clock::SetLocalOffsetMinutes(opt.localOffsetMinutes);
  eng::Input::Reset();
  eng::EngineConfig cfg;
  cfg.seed = opt.seed;
  engine_ = std::make_unique<eng::Engine>(cfg);
  eng::InstallInputSystem();
}

EngineHarness::~EngineHarness() {
  engine_.reset();
  eng::Input::Reset();
  eng::Clock::UseSystemClock();
  log_.reset();
}

bool EngineHarness::RunFrames(int n) {
  for (int i = 0; i < n; ++i) {
    if (!engine_->Step(opt_.dt)) {
      ADD_FAILURE() << "engine stopped: " << engine_->fatalMessage();
      return false;
    }
  }
  return true;
}

bool EngineHarness::RunSeconds(double seconds) {
  // Rounds to the nearest frame, at least one: with a dt of 0.02, 0.055 s gives 3 frames and 0.005
  // s gives 1.
  int frames = static_cast<int>(seconds / opt_.dt + 0.5);
  return RunFrames(frames < 1 ? 1 : frames);
}

::testing::AssertionResult EngineHarness::RunUntil(const std::function<bool()>& pred, double limitSeconds,
                                                   const std::string& what) {
  double waited = 0;
  // The condition is tested before the first step and again after the last: a limit of 1 s at a dt
  // of 0.5 allows two steps and three tests.
  while (!pred()) {
    if (waited >= limitSeconds) {
      auto lines = log_->Lines();
      std::string tail;
      // Starts at 0 for 15 lines or fewer, as the unsigned subtraction would wrap.
      for (size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i) tail += "\n  " + lines[i].text;
      return ::testing::AssertionFailure() << "timed out after " << limitSeconds << " s waiting for " << what
                                           << "; last log lines:" << tail;
    }
    if (!engine_->Step(opt_.dt))
      return ::testing::AssertionFailure() << "engine stopped while waiting for " << what << ": "
                                           << engine_->fatalMessage();
    waited += opt_.dt;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace kvtest
