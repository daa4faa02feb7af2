#pragma once
// The energy service under Core (Core::EnergyManager). Energy and its restore clock are stored
// in the balance record ("en", "et"). Everything here is switched by the settings'
// EnableEnergy and does nothing while it is off (as in the shipped content); while it is on, a
// refill raises a change only when it changes the stored values.
#include <cstdint>
#include <functional>

#include "platform/engine/Engine.h"

namespace Kelvane {

struct EnergyData;

// One refill step worked out on values: how many whole restore periods have passed since the
// last restore and what energy and restore time they lead to.
struct EnergyRefill {
  int64_t energy = 0;       // energy after the refill (at most the maximum)
  int64_t restoreTime = 0;  // the last restore time after the refill, UTC ticks
  int64_t periods = 0;      // restore periods applied (0 when nothing changed)
  bool firstUse = false;    // the restore time was 0: energy set to the maximum, clock started
  bool clockPulledBack = false;  // the restore time lay in the future and was set to now
  bool refused = false;     // the settings cannot refill (period or step not positive); logged
};

class EnergyManager : public eng::Behaviour {
 public:
  // The no-energy popup, opened when a match cannot be paid; set by the interface.
  static inline std::function<void()> ShowNoEnergy;

  // The refill from energy E and last restore time T at `now` (UTC ticks). A period P =
  // restorePeriodSec seconds adds restoreEnergyByPeriod while E is below the maximum and
  // T + P lies before now. The number of steps is bounded by the whole periods that have
  // passed, so it always ends; a period or step of 0 or less refills nothing.
  static EnergyRefill ComputeRefill(int64_t energy, int64_t restoreTime, int64_t now, const EnergyData& data);

  // Refills energy by elapsed time (money bar, about once a second). Nothing while switched off.
  void UpdateRestoreByType();
  // Pays the energy of one match. False (and the no-energy popup) when it cannot be paid;
  // true while energy is switched off.
  bool SpendEnergy();
};

}  // namespace Kelvane
