/*
 * Forwards toasts to the device layer and turns local clock ticks into milliseconds, 10,000 ticks
 * each.
 */
#include "bridge/GameTools.h"

#include "platform/device/Device.h"
#include "platform/engine/Time.h"

namespace Mox {

void GameTools::AndroidToast(const std::string& text) { eng::Device::ShowToast(text); }

int64_t GameTools::timeInMillis() {
  return (eng::Clock::LocalNowTicks() - eng::Clock::UnixEpochTicks) / 10'000;
}

}  // namespace Mox
