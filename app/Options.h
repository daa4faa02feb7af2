#pragma once
// Command-line options of the game executable, and the checks of the input script file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/PublisherSdk.h"

namespace eng {
class InputScript;
}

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
  std::string backendCa;   // PEM file of the authorities trusted for the game's server
  bool autoAnswers = true;  // headless runs answer the start panels (also with a script)
  // A headless run plays its sound through SDL's audio driver (SDL_AUDIODRIVER, e.g. "disk"),
  // its frames paced to the wall clock so the sound keeps time. A window always plays sound.
  bool audio = false;
  // The autopilot plays the local player: unset means on for a headless run without an input
  // script, off otherwise.
  std::optional<bool> autopilot;
  bool printRecord = false;  // print the data folder's player record, deciphered, and exit
  bool help = false;
};

// Whether the autopilot plays the local player in this run.
bool AutopilotOn(const Options& o);

// Bounds of the numeric options, checked in the type each value is used in.
inline constexpr float kMinDt = 1e-4f;              // seconds per frame
inline constexpr float kMaxDt = 1.0f;
inline constexpr double kMaxSeconds = 1e9;          // game seconds of a bounded run
inline constexpr double kMinScreenshotEvery = 1e-3;  // seconds between numbered screenshots
inline constexpr double kMaxScreenshotEvery = 1e9;

// Bounds of an input script: its size, its events, and the distinct button and axis names it
// may use (each name is looked at every frame).
inline constexpr size_t kMaxScriptBytes = 16u << 20;
inline constexpr size_t kMaxScriptEvents = 1'000'000;
inline constexpr size_t kMaxScriptInputNames = 256;

// Parses argv; on error returns nullopt and sets `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);
std::string Usage();

// Reads and parses the script at `path` into `script`: refuses anything but a regular file
// (a folder, a FIFO or a device is refused at once, without blocking), a file above
// kMaxScriptBytes, and a script with more events or input names than allowed. False with the
// reason in `error` (the path written log-safe).
bool LoadScript(const std::string& path, eng::InputScript& script, std::string* error);

}  // namespace app
