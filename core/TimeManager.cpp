#include "core/TimeManager.h"

#include <string>

namespace Kelvane {

int TimeManager::GetDayId(int64_t dateTicks) {
  auto c = eng::Clock::ToCivil(dateTicks);
  std::string s = std::to_string(c.year) + std::to_string(c.month) + std::to_string(c.dayOfYear);
  long long v = std::stoll(s);
  return static_cast<int>(v);  // at most 9 digits for years below 10000 (fits 32 bits)
}

void TimeManager::GetTime(const std::function<void(bool, int64_t)>& callback) const {
  if (callback) callback(false, eng::Clock::UtcNowTicks());
}

}  // namespace Kelvane
