#pragma once
// The game modes: one component per match on the "GameCore" object, added by GameCore for
// TargetGameMode. IO and BossFight have no end test; Arena and BattleRoyale end when fewer than
// two characters are alive on consecutive checks (every 0.5 s).
#include "match/GameMode.h"
#include "platform/engine/Engine.h"

namespace Kelvane {

class BattleRoyaleRing;
class Character;
class PlayerTeleportPoint;

class GameModeBase : public eng::Behaviour {
 public:
  int Kills = 0;           // Arena: the deaths the mode has seen
  int SpawnedPlayers = 0;  // spawns and respawns of every character
  int MaxPlayers = 0;
  int LeftPlayers = 0;

  virtual Kelvane::GameMode Type() const = 0;
  // Every spawn of a character (the local player's included).
  virtual void AddSpawnedPlayer() {}
  // A revive undoes a death.
  virtual void AddFakePlayerLeft() {}

  // The creation step (runs inside AddComponent): the HUD's reload bar full.
  void Awake() override;
};

class GameModeIO : public GameModeBase {
 public:
  Kelvane::GameMode Type() const override { return Kelvane::GameMode::IO; }
};

class GameModeBossFight : public GameModeBase {
 public:
  Kelvane::GameMode Type() const override { return Kelvane::GameMode::BossFight; }
};

// The end rule shared by Arena and BattleRoyale.
class GameModeWithRing : public GameModeBase {
 public:
  bool inited = false;
  float updateArenaFinishTimer = 0;
  bool gameFinished = false;
  int finishCounter = 0;
  // The rule ended the match while the local player was dead. A revive after that (the offer
  // has no time limit) opens the match again: the living move again and the checks go on, so
  // the match still ends by the rule.
  bool finishedWhileDead = false;

  virtual int AlivePlayersNumber() const = 0;
  // The ring of this mode's matches.
  virtual BattleRoyaleRing* Ring() const = 0;
  // Checks in a row with fewer than two alive that end the match whatever Me's state.
  virtual int ChecksToEndWhileDead() const = 0;
  // A character of the match died (subscribed on the first Game frame).
  virtual void onDead(Character* character) = 0;
  // Runs once the end rule holds.
  virtual void finish() = 0;

  void Update() override;
  // One end check: counts living characters of PlayersInRoom.
  void check();

 protected:
  // The ring of the scene, initialised and hidden; HUD numbers at 0.
  BattleRoyaleRing* setUpRing();
  void updateHud() const;
  static int countAlive();
  static void freezeTheLiving();
  // After a revive that followed the end while dead (see finishedWhileDead).
  void reopenAfterRevive();
};

class GameModeArena : public GameModeWithRing {
 public:
  // The last arena's outcome, kept until the next Arena match starts (the reward screen reads
  // them): the world this win unlocked (0 for none), whether it was a world's last arena.
  static inline int WorldUnlocked = 0;
  static inline bool WorldWin = false;
  static inline int ArenasComplete = 0;  // arenas won in the current world run
  static inline eng::Ref<BattleRoyaleRing> ring;
  eng::Ref<PlayerTeleportPoint> teleportPoint;

  Kelvane::GameMode Type() const override { return Kelvane::GameMode::Arena; }
  // The arena's target minus the deaths seen, never below 0.
  int AlivePlayersNumber() const override;
  BattleRoyaleRing* Ring() const override;
  int ChecksToEndWhileDead() const override { return 12; }
  void onDead(Character* character) override;
  void finish() override;
  void AddSpawnedPlayer() override { ++SpawnedPlayers; }
  void AddFakePlayerLeft() override;
  void Awake() override;
};

class GameModeBattleRoyale : public GameModeWithRing {
 public:
  static inline eng::Ref<BattleRoyaleRing> ring;

  Kelvane::GameMode Type() const override { return Kelvane::GameMode::BattleRoyale; }
  // Characters of the match that are not dead.
  int AlivePlayersNumber() const override { return countAlive(); }
  BattleRoyaleRing* Ring() const override;
  int ChecksToEndWhileDead() const override { return 8; }
  void onDead(Character* character) override;
  void finish() override;
  void Awake() override;
};

}  // namespace Kelvane
