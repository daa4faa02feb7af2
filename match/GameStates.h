#pragma once
// The match clock: None until 0.5 s after its first frame, then Waiting for one frame (the UI
// shows the match, the local player spawns, the bots are created), then Game.
#include <cstdint>
#include <string>

#include "match/GameMode.h"
#include "platform/engine/Engine.h"

namespace Kelvane {

class GameStates : public eng::Behaviour {
 public:
  bool initialized = false;  // 0.5 s after the first frame
  GameState state = GameState::None;
  float Timer = 0;        // seconds; set to the match time when the match leaves None
  float waitingTime = 0;  // seconds left in Waiting (nothing sets it: Waiting lasts one frame)
  bool battleRoyaleCountdownInited = false;
  int16_t lastSyncedTime = 0;
  float timeFromLastBotSpawn = 0;

  // "m:ss"-style text of Timer: whole minutes and seconds, each below 10 with a leading zero.
  std::string TimeString() const;
  // How many bots a match of `mode` starts with (first launch: the tutorial count).
  static int BotsToSpawn(Kelvane::GameMode mode, bool firstLaunch);

  void setState(GameState newState, bool spawn);

  void Start() override;
  void Update() override;

 private:
  eng::Routine waitInit();
};

}  // namespace Kelvane
