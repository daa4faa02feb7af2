/*
 * Turns elapsed time into energy and charges energy for a match. ComputeRefill is plain arithmetic
 * on the values passed in; UpdateRestoreByType feeds it the balance record and stores the result.
 * SpendEnergy pays through the player's money path and restarts the refill clock when the payment
 * takes energy from full to below the maximum. Both do nothing to the record while settings are
 * missing or energy is switched off.
 */
#include "profile/EnergyManager.h"

#include <algorithm>
#include <string>

#include "core/Core.h"
#include "data/GameSettings.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "profile/PlayerData.h"

namespace Kelvane {

namespace {

const EnergyData* settings() { return Core::GameSettings ? &Core::GameSettings->Energy : nullptr; }

}  // namespace

EnergyRefill EnergyManager::ComputeRefill(int64_t energy, int64_t restoreTime, int64_t now, const EnergyData& data) {
  EnergyRefill out;
  out.energy = energy;
  out.restoreTime = restoreTime;
  const int64_t maxEnergy = data.maxEnergy;
  if (out.restoreTime == 0) {
    out.restoreTime = now;
    out.energy = maxEnergy;
    out.firstUse = true;
  }
  if (out.restoreTime > now) {
    out.restoreTime = now;
    out.clockPulledBack = true;
  }
  // Energy above the maximum is left as it is. The restore time does not advance while full, which
  // is why SpendEnergy has to restart it.
  if (out.energy >= maxEnergy) return out;
  const int64_t period = static_cast<int64_t>(data.restorePeriodSec) * eng::Clock::TicksPerSecond;
  const int64_t step = data.restoreEnergyByPeriod;
  if (period <= 0 || step <= 0) {
    out.refused = true;
    return out;
  }
  // Steps while T + P < now: the whole periods that fit strictly before now.
  const int64_t elapsed = now - out.restoreTime;
  // The minus one keeps the comparison strict: with a period of 10 ticks, 10 elapsed give 0 steps,
  // 11 give 1 and 21 give 2.
  const int64_t available = elapsed > 0 ? (elapsed - 1) / period : 0;
  // Steps until the maximum is reached (the last one may overshoot and is cut back).
  const int64_t needed = (maxEnergy - out.energy + step - 1) / step;
  out.periods = std::min(available, needed);
  out.energy = std::min(maxEnergy, out.energy + out.periods * step);
  // Advances by whole periods, not to now, so the part of a period already waited counts towards
  // the next step.
  out.restoreTime += out.periods * period;
  return out;
}

void EnergyManager::UpdateRestoreByType() {
  const EnergyData* data = settings();
  if (!data || !data->EnableEnergy) return;
  PlayerData& player = Core::Player;
  PlayerBalanceNew& b = player.NewBalance();
  const EnergyRefill r = ComputeRefill(b.Energy(), b.LastEnergyRestoreTime(), eng::Clock::UtcNowTicks(), *data);
  if (r.refused) {
    eng::Log::Error("energy cannot refill: restore period " + std::to_string(data->restorePeriodSec) + " s, step " +
                    std::to_string(data->restoreEnergyByPeriod));
  }
  // A clock pulled back must still be stored, but without a notification, as the energy itself is
  // unchanged.
  if (!r.firstUse && !r.clockPulledBack && r.periods == 0) return;
  b.SetEnergy(r.energy);
  b.SetLastEnergyRestoreTime(r.restoreTime);
  if (r.firstUse || r.periods > 0) player.CallOnChanged(PlayerDataField::Balance);
}

bool EnergyManager::SpendEnergy() {
  const EnergyData* data = settings();
  if (!data || !data->EnableEnergy) return true;
  PlayerData& player = Core::Player;
  PlayerBalanceNew& b = player.NewBalance();
  const int64_t before = b.Energy();
  if (!player.SpendMoney(MoneyType::Energy, data->energyPerGame, "PlayGame", "PlayGame")) {
    if (ShowNoEnergy) ShowNoEnergy();
    return false;
  }
  if (before < data->maxEnergy) return true;  // the refill clock already runs
  if (b.Energy() >= data->maxEnergy) return true;
  b.SetLastEnergyRestoreTime(eng::Clock::UtcNowTicks());
  player.CallOnChanged(PlayerDataField::Balance);
  return true;
}

}  // namespace Kelvane
