#pragma once
// The progress reset: the component of the scene "Reset". On the scene's first frame it sets the
// backend's reset mark beside the credential and, when logged in, empties every key of the
// record on the backend (a confirmed removal clears the mark; otherwise the next login removes
// the cloud copy before reading it), deletes every preference and the save
// file, sets the player record to its defaults, destroys every other object (the persistent
// ones included) and, one second later, loads "First" so that start-up begins again.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace Kelvane {

class ResetProcess : public eng::Behaviour {
 public:
  // Removes the named keys from the backend's per-player record; `done` runs on the main thread
  // on the answer, with true when the keys are gone. Set by the backend service; while it is
  // empty the backend step is skipped (the reset mark stays for the next login).
  using RemoveBackendKeysFn =
      std::function<void(const std::vector<std::string>& keys, std::function<void(bool removed)> done)>;
  static inline RemoveBackendKeysFn RemoveBackendKeys;
  // Longest wait for the backend's answer, seconds of real time; the reset goes on after it.
  static constexpr double kBackendWaitLimit = 10.0;
  static constexpr float kFirstSceneDelay = 1.0f;

  // The state of the running reset (for the screens and tests).
  enum class Stage { Idle, Requesting, WaitingForBackend, Restoring, Restarting, Done };
  Stage stage() const { return stage_; }

 protected:
  void Start() override;

 private:
  eng::Routine ResetRoutine();
  Stage stage_ = Stage::Idle;
};

}  // namespace Kelvane
