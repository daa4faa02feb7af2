#pragma once
// One run of the game from parsed options: the engine, the window or the headless loop, the
// input script, screenshots, and the end of the run. Returns the exit code: 0 after a normal
// run, 2 for a script or first scene that cannot be used, 3 when the game stopped on broken
// content (a fatal line names it), 4 when the last screenshot could not be written, 5 when
// another game runs on the same data folder. However the run ends (quit, the end of a bounded
// run, SIGINT or SIGTERM, a fatal stop), a change of the player record still waiting for its
// save, or one made without a notification, is written first. A run ended by SIGINT or SIGTERM
// ends like any other (exit code 0 when nothing else failed).
#include <cstdint>
#include <functional>

#include "app/Options.h"

namespace app {

struct RunHooks {
  // Called before every frame with the number of frames run so far (tests make their changes
  // here; the game sets none).
  std::function<void(int64_t frame)> beforeFrame;
};

inline constexpr int kExitDataFolderInUse = 5;

int RunGame(Options options, const RunHooks& hooks = {});
// Writes the player record of the data folder to stdout as deciphered JSON: 0, or 2 when there
// is no readable record.
int PrintRecord(const Options& options);

// The frames a headless run of `seconds` at a frame time of `dt` steps: whole frames, so that
// 240 s at 0.02 s is 12,000 frames although 0.02 is not exact as a float (a count within a
// millionth of a whole number is that number; otherwise the last partial frame is run).
int64_t HeadlessFrames(double seconds, float dt);

}  // namespace app
