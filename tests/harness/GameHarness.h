#pragma once
// Headless test harness: boots an engine with a fixed frame time, a seeded random source, a
// manual wall clock and a temporary data directory, and captures the log.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace kvtest {

struct HarnessOptions {
  float dt = 1.0f / 60.0f;
  uint32_t seed = 1;
  // Manual UTC clock start (2026-03-02 10:00:00 UTC); it follows the frames.
  int64_t startUtcTicks = 0;
  int localOffsetMinutes = 0;
  bool echoLog = false;
};

// A temporary directory removed (with its contents) when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class EngineHarness {
 public:
  explicit EngineHarness(HarnessOptions opt = {});
  virtual ~EngineHarness();

  eng::Engine& engine() { return *engine_; }
  eng::LogCapture& log() { return *log_; }
  const std::string& dataDir() const { return dataDir_->path(); }
  float dt() const { return opt_.dt; }

  // Steps the engine; false (and a test failure) when the engine stopped on a fatal error.
  bool RunFrames(int n);
  bool RunSeconds(double seconds);
  // Steps until `pred` holds, at most `limitSeconds` of game time; on failure the result names
  // `what` and the last log lines.
  ::testing::AssertionResult RunUntil(const std::function<bool()>& pred, double limitSeconds,
                                      const std::string& what = "condition");

 protected:
  HarnessOptions opt_;
  std::unique_ptr<TempDir> dataDir_;
  std::unique_ptr<eng::LogCapture> log_;
  std::unique_ptr<eng::Engine> engine_;
};

// Default start time of the manual clock.
int64_t DefaultStartTicks();

}  // namespace kvtest
