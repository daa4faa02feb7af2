/*
 * Works out how many crystals wait in the miner and whether its run is still on. CrystalsAt and
 * ActiveAt calculate from passed values; CrystalsInside and IsActive supply them with the current
 * time, balance record and settings. The waiting count is not stored but derived again at each
 * call, and UpdateRestoreByType only corrects times that lie in the future.
 */
#include "profile/MinerManager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/Core.h"
#include "core/Utils.h"
#include "data/GameSettings.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "profile/PlayerData.h"

namespace Kelvane {

namespace {

const MinerData& settings() {
  // Static, so the returned reference stays valid when no settings are loaded.
  static const MinerData kNone;
  return Core::GameSettings ? Core::GameSettings->Miner : kNone;
}

}  // namespace

int64_t MinerManager::CrystalsAt(int64_t now, int64_t lastClaim, int64_t collected, const MinerData& data) {
  const int64_t period = static_cast<int64_t>(data.restorePeriodSec) * eng::Clock::TicksPerSecond;
  if (period <= 0) {
    eng::Log::Error("the miner's restore period is " + std::to_string(data.restorePeriodSec) +
                    " s; no crystals are produced");
    return 0;
  }
  // Whole periods only: with a period of 60 s, 150 s since the last claim give 2.
  int64_t k = Utils::SaturatingSub(now, lastClaim) / period;
  k = std::min<int64_t>(k, data.maxMinerChest);
  if (k < 0) k = 0;
  // What the run still has; a record that counts more collected than the run yields (a
  // smaller total in newer settings) has nothing left, never a debt.
  const int64_t left = std::max<int64_t>(0, static_cast<int64_t>(data.totalMinerCrystals) - std::max<int64_t>(0, collected));
  // With a total of 100, 95 collected and 8 waiting by time, 5 are left and 5 is returned.
  return std::min(k, left);
}

bool MinerManager::ActiveAt(int64_t now, int64_t start, int64_t collected, const MinerData& data) {
  // Tested by division before multiplying, so a huge duration becomes the largest value instead of
  // overflowing.
  const int64_t duration = data.minerDurationSec > std::numeric_limits<int64_t>::max() / eng::Clock::TicksPerSecond
                               ? std::numeric_limits<int64_t>::max()
                               : data.minerDurationSec * eng::Clock::TicksPerSecond;
  // Strictly later: at exactly start plus duration the run still counts as active.
  if (now > Utils::SaturatingAdd(start, duration)) return false;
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
