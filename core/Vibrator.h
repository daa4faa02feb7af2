#pragma once
// Vibration back ends, one per platform (Core::Vibrator, chosen by Core::CreateVibrator). The
// game makes one at start-up; nothing asks it to vibrate yet.
//
// The Android back end talks to the system's vibrator service in Java. The app's Java bridge
// (platform/android/JavaBridge.h) makes static calls to classes only, while these calls read a
// static field and call methods on the objects it gives, so they go through the small recorded
// seam below: every call is appended to AndroidBridgeCalls() (and, on a device build, would be
// made for real).
#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane {

class IVibrator {
 public:
  virtual ~IVibrator() = default;
  virtual void Vibrate(int64_t milliseconds) = 0;
};

// One call through the Java bridge: a static field read, or a method called on an object.
struct AndroidBridgeCall {
  enum class Kind { GetStatic, Call };
  Kind kind = Kind::Call;
  std::string target;  // the Java class or the object the call goes to
  std::string member;  // field or method name
  std::vector<std::string> args;  // arguments as text ("vibrator", "250")
  bool operator==(const AndroidBridgeCall&) const = default;
};
std::vector<AndroidBridgeCall>& AndroidBridgeCalls();

class AndroidVibrator : public IVibrator {
 public:
  // The engine's Android player class, whose static field "currentActivity" is the activity.
  static constexpr const char* kPlayerClass = "org.kelvane.engine.GamePlayerActivity";
  static constexpr const char* kActivityName = "currentActivity";
  static constexpr const char* kVibratorName = "vibrator";

  // The first vibrator made takes the activity and, from it, the system's vibrator service.
  AndroidVibrator();
  // Calls "vibrate" with the milliseconds as a long. A length of 0 or less asks for nothing
  // (the Java call would throw on a negative length).
  void Vibrate(int64_t milliseconds) override;
  // Calls "cancel".
  void Cancel();

  // Whether the Java objects have been taken; ReleaseJavaObjects lets the next vibrator take
  // them again (a new activity, tests).
  static bool JavaObjectsReady();
  static void ReleaseJavaObjects();
};

class IOSVibrator : public IVibrator {
 public:
  void Vibrate(int64_t) override {}
};

class OtherPlatformsVibrator : public IVibrator {
 public:
  void Vibrate(int64_t) override {}
};

}  // namespace Kelvane
