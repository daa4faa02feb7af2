#pragma once
// The static match context (start-up hook: only what scene loading reads).
#include "data/WorldsData.h"
#include "match/GameMode.h"
#include "platform/engine/Engine.h"

namespace Kelvane {

class GameCore : public eng::Behaviour {
 public:
  static inline GameMode TargetGameMode = GameMode::IO;
  static inline const ArenaData* CurrentArenaData = nullptr;
  static inline eng::Ref<GameCore> Instance;
  // Set when the ad-loading screen starts a "respawn_for_ads" ad; nothing reads it yet.
  static inline bool respawnAdsRequested = false;
  // True while a match scene's GameCore exists.
  static bool IsHere() { return static_cast<bool>(Instance); }
  void Awake() override { Instance = this; }
};

}  // namespace Kelvane
