/*
 * Turns vibration requests into entries of one shared call list. A flag common to all vibrators
 * makes the service lookup happen once, until ReleaseJavaObjects clears it.
 */
#include "core/Vibrator.h"

namespace Kelvane {

namespace {
bool g_javaReady = false;
constexpr const char* kActivityObject = "activity";
constexpr const char* kVibratorObject = "vibratorService";
}  // namespace

std::vector<AndroidBridgeCall>& AndroidBridgeCalls() {
  static std::vector<AndroidBridgeCall> calls;
  return calls;
}

// The activity must come first, since getSystemService is called on it. Later vibrators add no
// lookup calls while the flag is set.
AndroidVibrator::AndroidVibrator() {
  if (g_javaReady) return;
  auto& calls = AndroidBridgeCalls();
  calls.push_back({AndroidBridgeCall::Kind::GetStatic, kPlayerClass, kActivityName, {}});
  calls.push_back({AndroidBridgeCall::Kind::Call, kActivityObject, "getSystemService", {kVibratorName}});
  g_javaReady = true;
}

void AndroidVibrator::Vibrate(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  AndroidBridgeCalls().push_back(
      {AndroidBridgeCall::Kind::Call, kVibratorObject, "vibrate", {std::to_string(milliseconds)}});
}

void AndroidVibrator::Cancel() {
  AndroidBridgeCalls().push_back({AndroidBridgeCall::Kind::Call, kVibratorObject, "cancel", {}});
}

bool AndroidVibrator::JavaObjectsReady() { return g_javaReady; }

// Clears only the flag; calls already recorded stay in the list.
void AndroidVibrator::ReleaseJavaObjects() { g_javaReady = false; }

}  // namespace Kelvane
