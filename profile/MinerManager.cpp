#include "profile/MinerManager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/Core.h"
#include "data/GameSettings.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "profile/PlayerData.h"

namespace Kelvane {

namespace {

const MinerData& settings() {
  static const MinerData kNone;
  return Core::GameSettings ? Core::GameSettings->Miner : kNone;
}

int64_t saturatingAdd(int64_t a, int64_t b) {
  if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
  if (b < 0 && a < std::numeric_limits<int64_t>::min() - b) return std::numeric_limits<int64_t>::min();
  return a + b;
}

}  // namespace

int64_t MinerManager::CrystalsAt(int64_t now, int64_t lastClaim, int64_t collected, const MinerData& data) {
  const int64_t period = static_cast<int64_t>(data.restorePeriodSec) * eng::Clock::TicksPerSecond;
  if (period <= 0) {
    eng::Log::Error("the miner's restore period is " + std::to_string(data.restorePeriodSec) +
                    " s; no crystals are produced");
    return 0;
  }
  int64_t k = (now - lastClaim) / period;
  k = std::min<int64_t>(k, data.maxMinerChest);
  if (k < 0) k = 0;
  if (k + collected > data.totalMinerCrystals) return data.totalMinerCrystals - collected;
  return k;
}

bool MinerManager::ActiveAt(int64_t now, int64_t start, int64_t collected, const MinerData& data) {
  const int64_t duration = data.minerDurationSec > std::numeric_limits<int64_t>::max() / eng::Clock::TicksPerSecond
                               ? std::numeric_limits<int64_t>::max()
                               : data.minerDurationSec * eng::Clock::TicksPerSecond;
  if (now > saturatingAdd(start, duration)) return false;
  return collected < data.totalMinerCrystals;
}

void MinerManager::UpdateRestoreByType() {
  PlayerBalanceNew& b = Core::Player.NewBalance();
  const int64_t now = eng::Clock::UtcNowTicks();
  if (b.MinerStart() > now) b.SetMinerStart(now);
  if (b.MinerLastClaim() > now) b.SetMinerLastClaim(now);
}

bool MinerManager::IsActive() const {
  PlayerBalanceNew& b = Core::Player.NewBalance();
  return ActiveAt(eng::Clock::UtcNowTicks(), b.MinerStart(), b.MinerTotalCollected(), settings());
}

int64_t MinerManager::CrystalsInside() const {
  PlayerBalanceNew& b = Core::Player.NewBalance();
  return CrystalsAt(eng::Clock::UtcNowTicks(), b.MinerLastClaim(), b.MinerTotalCollected(), settings());
}

}  // namespace Kelvane
