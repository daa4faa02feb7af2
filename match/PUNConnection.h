#pragma once
// The offline room: every match is local. JoinRoom runs once the match scene has loaded (Core's
// completion step, before the match clock leaves None): it creates the local player and counts
// the game in the player record.
#include "platform/engine/Engine.h"

namespace Kelvane {

class PUNConnection : public eng::Behaviour {
 public:
  static inline bool ONLINE_MODE = false;
  // Set when the match is over: no bot is spawned again and the ring poison stops.
  static inline bool GameEnded = false;
  // Set by the back key while a match is being joined: the join step does nothing.
  static inline bool ForceDisconnect = false;
  bool Connected() const { return true; }

  void JoinRoom();
  void LeftRoom();

  void Awake() override;
  void OnDestroy() override;

 private:
  void joinStep();
};

// Shows its own object on every second tick while the offline room exists.
class OfflineModeMarker : public eng::Behaviour {
 public:
  void Awake() override;
  void OnEnable() override { refresh(); }
  void OnDestroy() override;

 private:
  void refresh();
};

}  // namespace Kelvane
