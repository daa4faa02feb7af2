/*
 * Keeps the process-wide frame time and wall clock, and supplies calendar conversion and
 * repeatable random numbers. The Time getters only read one shared state, which is filled in
 * through MutableTimeState. Clock readings come from the system clock until SetManualUtc switches
 * to a stored tick count, which then moves by AdvanceTicks or, if it follows frames, by OnFrame.
 * The two Random streams share the Rng code but not their state, so draws from one leave the other
 * where it was.
 */
#include "platform/engine/Time.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace eng {
namespace {
TimeState gTime;
int gTargetFrameRate = -1;

struct ClockState {
  bool manual = false;
  bool followFrames = true;
  int64_t utcTicks = 0;
  double fraction = 0;  // sub-tick remainder of followed frame time
  int localOffsetMinutes = 0;
} gClock;

int64_t systemUtcTicks() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  int64_t ticks100ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
  return Clock::UnixEpochTicks + ticks100ns;
}
}  // namespace

TimeState& MutableTimeState() { return gTime; }

float Time::deltaTime() { return gTime.inFixedStep ? gTime.fixedDeltaTime : gTime.deltaTime; }
float Time::unscaledDeltaTime() { return gTime.unscaledDeltaTime; }
// Narrowing to float loses precision as the total grows; timeAsDouble keeps the full value for
// long sessions.
float Time::time() { return static_cast<float>(gTime.time); }
double Time::timeAsDouble() { return gTime.time; }
float Time::unscaledTime() { return static_cast<float>(gTime.unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(gTime.realtime); }
double Time::realtimeAsDouble() { return gTime.realtime; }
float Time::fixedDeltaTime() { return gTime.fixedDeltaTime; }
void Time::SetFixedDeltaTime(float s) {
  // Zero, negative and NaN steps fail this test and leave the old step in place.
  if (s > 0) gTime.fixedDeltaTime = s;
}
float Time::fixedTime() { return static_cast<float>(gTime.fixedTime); }
int64_t Time::frameCount() { return gTime.frameCount; }
float Time::timeScale() { return gTime.timeScale; }
void Time::SetTimeScale(float s) { gTime.timeScale = s < 0 ? 0 : s; }
bool Time::inFixedTimeStep() { return gTime.inFixedStep; }
float Time::maximumDeltaTime() { return gTime.maximumDeltaTime; }

int Application::targetFrameRate() { return gTargetFrameRate; }
void Application::SetTargetFrameRate(int fps) { gTargetFrameRate = fps; }
bool Application::isPlaying() { return true; }

// ---- Clock -------------------------------------------------------------------------------

int64_t Clock::UtcNowTicks() { return gClock.manual ? gClock.utcTicks : systemUtcTicks(); }

// A manual clock adds its configured offset. The system clock asks for the zone's offset at that
// very instant, so daylight saving is included.
int64_t Clock::LocalNowTicks() {
  if (gClock.manual) return gClock.utcTicks + static_cast<int64_t>(gClock.localOffsetMinutes) * 60 * TicksPerSecond;
  int64_t utc = systemUtcTicks();
  std::time_t t = static_cast<std::time_t>(ToUnixSeconds(utc));
  std::tm lt{};
  localtime_r(&t, &lt);
  return utc + static_cast<int64_t>(lt.tm_gmtoff) * TicksPerSecond;
}

int64_t Clock::UnixSecondsNow() { return ToUnixSeconds(UtcNowTicks()); }

void Clock::SetManualUtc(int64_t utcTicks, bool followFrames) {
  gClock.manual = true;
  gClock.followFrames = followFrames;
  gClock.utcTicks = utcTicks;
  // A remainder left from earlier frames would otherwise leak into the newly set time.
  gClock.fraction = 0;
}
void Clock::AdvanceTicks(int64_t ticks) {
  if (gClock.manual) gClock.utcTicks += ticks;
}
void Clock::SetLocalOffsetMinutes(int minutes) { gClock.localOffsetMinutes = minutes; }
// Also drops the local offset and turns frame following back on, since the whole state returns to
// its defaults.
void Clock::UseSystemClock() { gClock = ClockState{}; }
bool Clock::IsManual() { return gClock.manual; }

void Clock::OnFrame(double unscaledDt) {
  if (!gClock.manual || !gClock.followFrames || unscaledDt <= 0) return;
  // Carries the part of a tick that does not fit. At 1/60 s a frame is 166666.67 ticks: the first
  // frame adds 166666 and keeps 0.67, the next adds 166667, so the clock does not fall behind.
  double t = unscaledDt * TicksPerSecond + gClock.fraction;
  double whole = std::floor(t);
  gClock.fraction = t - whole;
  gClock.utcTicks += static_cast<int64_t>(whole);
}

namespace {
// Days since 1970-01-01 from a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last. For 1970-01-01, y becomes 1969,
  // era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365, so the last day of a leap year does not spill
  // into the next one.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}
}  // namespace

Clock::Civil Clock::ToCivil(int64_t ticks) {
  int64_t unixTicks = ticks - UnixEpochTicks;
  // Rounds down rather than toward zero, so rem is never negative. One tick before the epoch gives
  // day -1 and a rem of TicksPerDay - 1, which is 23:59:59.999 on 1969-12-31.
  int64_t days = unixTicks >= 0 ? unixTicks / TicksPerDay : -((-unixTicks + TicksPerDay - 1) / TicksPerDay);
  int64_t rem = unixTicks - days * TicksPerDay;
  Civil c{};
  civilFromDays(days, c.year, c.month, c.day);
  int64_t secs = rem / TicksPerSecond;
  c.hour = static_cast<int>(secs / 3600);
  c.minute = static_cast<int>((secs / 60) % 60);
  c.second = static_cast<int>(secs % 60);
  c.millisecond = static_cast<int>((rem % TicksPerSecond) / 10000);
  int64_t wd = (days + 4) % 7;  // 1970-01-01 was a Thursday
  c.dayOfWeek = static_cast<int>(wd < 0 ? wd + 7 : wd);
  c.dayOfYear = static_cast<int>(days - daysFromCivil(c.year, 1, 1) + 1);
  return c;
}

int64_t Clock::FromCivil(int year, int month, int day, int hour, int minute, int second) {
  int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return UnixEpochTicks + days * TicksPerDay +
         (static_cast<int64_t>(hour) * 3600 + minute * 60 + second) * TicksPerSecond;
}

// ---- Random ------------------------------------------------------------------------------

namespace {
// k must be 1 to 31, because a shift by 32 is undefined.
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
uint32_t splitmix(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}
}  // namespace

void Rng::Seed(uint32_t seed) {
  uint64_t s = seed;
  for (auto& v : s_) v = splitmix(s);
  // An all-zero state would stay zero and return 0 for ever.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Rng::NextU32() {
  uint32_t result = rotl(s_[1] * 5, 7) * 9;
  // Must be taken before s_[1] is changed below; the order of these steps defines the sequence.
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

int Rng::Range(int min, int max) {
  // Returns without drawing, so an empty range does not move the stream.
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejection sampling: unbiased.
  uint64_t limit = (0x100000000ull / span) * span;
  uint64_t r;
  // With a span of 10 the limit is 4294967290, so the top six values are drawn again; otherwise 0
  // to 5 would come up slightly more often.
  do r = NextU32();
  while (r >= limit);
  return static_cast<int>(min + static_cast<int64_t>(r % span));
}

// Divides by the largest draw, not by 2^32, so that exactly 1 can be reached.
float Rng::value() { return static_cast<float>(static_cast<double>(NextU32()) / 4294967295.0); }

float Rng::Range(float min, float max) {
  double t = static_cast<double>(NextU32()) / 4294967295.0;
  return static_cast<float>(min + (static_cast<double>(max) - min) * t);
}

Vector2 Rng::insideUnitCircle() {
  for (;;) {
    // Braced initialisers run left to right, so x takes the first draw. Points in the corners of
    // the square are drawn again, so the number of draws varies.
    Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (v.sqrMagnitude() <= 1.0f) return v;
  }
}
Vector3 Rng::insideUnitSphere() {
  for (;;) {
    Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (v.sqrMagnitude() <= 1.0f) return v;
  }
}
Vector3 Rng::onUnitSphere() {
  for (;;) {
    Vector3 v = insideUnitSphere();
    // A vector this close to zero has no dependable direction to normalise.
    if (v.sqrMagnitude() > 1e-6f) return v.normalized();
  }
}

Rng& Random::Main() {
  static Rng r(12345);
  return r;
}
Rng& Random::Cosmetic() {
  static Rng r(54321);
  return r;
}
void Random::InitState(uint32_t seed) {
  Main().Seed(seed);
  // The XOR gives the second stream a different seed, so the two do not run in step.
  Cosmetic().Seed(seed ^ 0xC0FFEEu);
}

}  // namespace eng
