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
  // Use this data directory instead of a fresh temporary one (a second run on one device).
  std::string dataDir;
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
  const std::string& dataDir() const { return opt_.dataDir.empty() ? dataDir_->path() : opt_.dataDir; }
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

namespace kvtest {

// Boots the whole game headless: temp data dir with its own preferences store, the shipped
// assets, every scene registered, device calls recorded instead of made. Start() loads "First".
class GameHarness : public EngineHarness {
 public:
  explicit GameHarness(HarnessOptions opt = {});
  ~GameHarness() override;
  // Loads the first scene (or `scene`) and steps one frame.
  bool Start(const std::string& scene = "First");
  // Answers the start panels like a first-time player (headless runs do the same).
  bool AnswerStartPanels();
  // Runs until the lobby is reached (UI state Lobby) or `limit` seconds pass.
  ::testing::AssertionResult RunToLobby(double limit = 20);
  std::string ActiveScene() const;
};

}  // namespace kvtest
