/*
 * Loops from Start through Refresh until the component is gone: each pass waits half a second,
 * gets local ticks from GetNetDateTime and writes them as text with FormatDateTime.
 */
#include "bridge/NetTime.h"

#include <cstdio>

#include "bridge/PelkTimeUtils.h"

int64_t NetTime::GetNetDateTime() {
  const PelkTimeUtils::ServerDate date = PelkTimeUtils::FetchServerDate();
  switch (date.kind) {
    case PelkTimeUtils::ServerDate::Kind::Found:
      // The server's seconds count in UTC, so they become ticks first and are then shifted to
      // local time, to match the device-clock fallback below.
      return PelkTimeUtils::LocalTicksOfUtc(eng::Clock::FromUnixSeconds(date.utcSeconds));
    case PelkTimeUtils::ServerDate::Kind::NoHeader:
      return 0;
    case PelkTimeUtils::ServerDate::Kind::Failed:
      break;
  }
  return eng::Clock::LocalNowTicks();
}

std::string NetTime::FormatDateTime(int64_t localTicks) {
  const eng::Clock::Civil c = eng::Clock::ToCivil(localTicks);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return buf;
}

void NetTime::Start() { StartCoroutine(Refresh(eng::Ref<NetTime>(this))); }

eng::Routine NetTime::Refresh(eng::Ref<NetTime> self) {
  for (;;) {
    co_await eng::WaitSeconds(0.5f);
    if (!self) co_return;
    const std::string text = FormatDateTime(GetNetDateTime());
    if (self && self->textTime) self->textTime->SetText(text);
  }
}
