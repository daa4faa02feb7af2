#pragma once
// Command-line options of the game executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/PublisherSdk.h"

namespace app {

struct Options {
  bool headless = false;
  std::optional<double> seconds;
  std::optional<int64_t> frames;
  float dt = 1.0f / 60.0f;
  uint32_t seed = 12345;
  std::string dataDir;
  std::string assets;
  std::string script;
  std::string screenshot;
  double screenshotEvery = 0;
  std::string screenshotDir;
  std::string scene;  // start in this scene instead of the first one (developer use)
  std::string timeUrl;  // the time server of the network-date check (empty: the built-in one)
  std::string timeCa;   // PEM file of the authorities trusted for the time server
  bool timeCheck = false;  // run the network-date check once at start and log its answers (developer use)
  eng::sdk::AdsMode ads = eng::sdk::AdsMode::AutoReward;  // how the simulated publisher SDK answers
  std::string backendUrl;  // the game's server; empty: the embedded back end
  bool help = false;
};

// Parses argv; on error returns nullopt and sets `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);
std::string Usage();

}  // namespace app
