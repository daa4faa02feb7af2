#pragma once
// Frame time, clocks and random sources.
#include <cstdint>
#include <string>

#include "platform/math/Vector.h"

namespace eng {

// Frame time. Values are those of the current frame; inside a fixed step deltaTime() reads the
// fixed step. Game time (time) is scaled by timeScale; realtime is not.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();           // game time since start, seconds
  static double timeAsDouble();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static double realtimeAsDouble();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float s);
  static float fixedTime();
  static int64_t frameCount();
  static float timeScale();
  static void SetTimeScale(float s);
  static bool inFixedTimeStep();
  // Longest frame time the simulation accepts (longer frames are clamped).
  static float maximumDeltaTime();
};

// The frame clock's state (written by the engine only).
struct TimeState {
  double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
  float deltaTime = 0, unscaledDeltaTime = 0;
  float fixedDeltaTime = 1.0f / 64.0f;
  float maximumDeltaTime = 1.0f / 3.0f;
  float timeScale = 1.0f;
  int64_t frameCount = 0;
  bool inFixedStep = false;
};
TimeState& MutableTimeState();

// Application-level switches read by the app loop and the device layer.
class Application {
 public:
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);  // -1: platform default (60)
  static bool isPlaying();
};

// Wall clocks as .NET-style ticks: 100 ns units since 0001-01-01 00:00:00.
// By default they follow the system clock. Tests (and headless runs) can set a manual clock;
// a manual clock advances with the engine's unscaled frame time when `followFrames` is on.
class Clock {
 public:
  static constexpr int64_t TicksPerSecond = 10'000'000;
  static constexpr int64_t TicksPerDay = 864'000'000'000;
  static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

  static int64_t UtcNowTicks();
  static int64_t LocalNowTicks();
  static int64_t UnixSecondsNow();

  static void SetManualUtc(int64_t utcTicks, bool followFrames = true);
  static void AdvanceTicks(int64_t ticks);
  static void AdvanceSeconds(double s) { AdvanceTicks(static_cast<int64_t>(s * TicksPerSecond)); }
  // Local time = UTC + offset (manual clocks; the system clock uses the system zone).
  static void SetLocalOffsetMinutes(int minutes);
  static void UseSystemClock();
  static bool IsManual();
  // Called by the engine each frame with the unscaled frame time.
  static void OnFrame(double unscaledDt);

  // Calendar helpers on ticks (proleptic Gregorian).
  struct Civil {
    int year, month, day, hour, minute, second;
    int millisecond;
    int dayOfWeek;  // 0 = Sunday
    int dayOfYear;  // 1..366
  };
  static Civil ToCivil(int64_t ticks);
  static int64_t FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  static int64_t FromUnixSeconds(int64_t s) { return UnixEpochTicks + s * TicksPerSecond; }
  static int64_t ToUnixSeconds(int64_t ticks) { return (ticks - UnixEpochTicks) / TicksPerSecond; }
};

// A seedable uniform generator (xoshiro128**): the same seed gives the same sequence on every
// machine. Integer ranges exclude the upper bound; float ranges include both ends.
class Rng {
 public:
  explicit Rng(uint32_t seed = 1) { Seed(seed); }
  void Seed(uint32_t seed);
  uint32_t NextU32();
  // [min, max) ; min when max <= min.
  int Range(int min, int max);
  // [min, max] both ends included.
  float Range(float min, float max);
  float value();  // [0, 1]
  Vector2 insideUnitCircle();
  Vector3 insideUnitSphere();
  Vector3 onUnitSphere();
  struct State { uint32_t s[4]; };
  State state() const { return {{s_[0], s_[1], s_[2], s_[3]}}; }
  void SetState(State st) { for (int i = 0; i < 4; ++i) s_[i] = st.s[i]; }

 private:
  uint32_t s_[4];
};

// The game's one uniform source, and a second stream for cosmetic draws (so that what is drawn
// does not change the match).
class Random {
 public:
  static void InitState(uint32_t seed);
  static int Range(int min, int max) { return Main().Range(min, max); }
  static float Range(float min, float max) { return Main().Range(min, max); }
  static float value() { return Main().value(); }
  static Vector2 insideUnitCircle() { return Main().insideUnitCircle(); }
  static Vector3 insideUnitSphere() { return Main().insideUnitSphere(); }
  static Vector3 onUnitSphere() { return Main().onUnitSphere(); }
  static Rng& Main();
  static Rng& Cosmetic();
};

}  // namespace eng
