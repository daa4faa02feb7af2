#pragma once
// The crystal miner under Core (Core::MinerManager). A run starts with the Miner reward; it
// produces one crystal per restore period until it has run minerDurationSec or produced
// totalMinerCrystals; at most maxMinerChest crystals wait to be claimed. State lives in the
// balance record: MinerStart (h), MinerLastClaim (p), MinerTotalCollected (o); times in UTC
// ticks. The claim itself belongs to the miner popup.
#include <cstdint>

#include "platform/engine/Engine.h"

namespace Kelvane {

struct MinerData;

class MinerManager : public eng::Behaviour {
 public:
  // Crystals waiting at `now` for a run with last claim `lastClaim` and `collected` crystals
  // collected: whole periods since the last claim, at most maxMinerChest, never negative,
  // and never more than the run still has. 0 (logged) when the period is not positive.
  static int64_t CrystalsAt(int64_t now, int64_t lastClaim, int64_t collected, const MinerData& data);
  // Whether a run that started at `start` still produces at `now`.
  static bool ActiveAt(int64_t now, int64_t start, int64_t collected, const MinerData& data);

  // Pulls miner times that lie in the future (a clock set back) back to now; no notification.
  void UpdateRestoreByType();
  bool IsActive() const;
  int64_t CrystalsInside() const;
};

}  // namespace Kelvane
