#pragma once
// The clock service (Core.Time): the device's local time and the day id of the daily bonus.
#include <cstdint>
#include <functional>

#include "platform/engine/Engine.h"

namespace Kelvane {

class TimeManager : public eng::Behaviour {
 public:
  bool Initialized = false;
  int64_t serverResponseTime = 0;  // nothing reads or writes it
  float secondsFromRequest = 0;

  void Init() { Initialized = true; }
  // The device's current local date and time, as ticks (no server is asked).
  int64_t serverTime() const { return eng::Clock::LocalNowTicks(); }
  int DayUniqId() const { return GetDayId(serverTime()); }
  // Year, month and day of the year joined as decimal text and read as a number; only tells
  // whether two dates fall on the same day (it does not order days).
  static int GetDayId(int64_t dateTicks);
  // Calls back at once with (false, current UTC ticks).
  void GetTime(const std::function<void(bool, int64_t)>& callback) const;
};

}  // namespace Kelvane
