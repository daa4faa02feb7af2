/*
 * Keeps a cached copy of each setting beside the stored one. The constructor fills the copies, the
 * getters read only those, and each setter writes the store, then the copy, then raises the event.
 */
#include "core/LocalSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"
#include "platform/prefs/PlayerPrefs.h"

namespace Kelvane {

namespace {
void applyFrameRate(bool fps60) { eng::Application::SetTargetFrameRate(fps60 ? 60 : 30); }
}  // namespace

LocalSettings::LocalSettings() {
  // Only a stored 1 counts as on: a stored 2 would read as off.
  fps60_ = eng::PlayerPrefs::GetInt(VALUE_FPS60, 1) == 1;
  sound_ = eng::PlayerPrefs::GetInt(VALUE_SOUND, 1) == 1;
  sens_ = eng::PlayerPrefs::GetFloat(VALUE_SENS, 0.5f);
  language_ = eng::PlayerPrefs::GetInt(VALUE_LANGUAGE, 0);
  applyFrameRate(fps60_);
}

void LocalSettings::SetFPS60(bool on) {
  eng::PlayerPrefs::SetInt(VALUE_FPS60, on ? 1 : 0);
  fps60_ = on;
  applyFrameRate(on);
  // Raised last, so that a handler calling FPS60() already sees the new value.
  onSettingsChanged.Invoke();
}

void LocalSettings::SetSound(bool on) {
  eng::PlayerPrefs::SetInt(VALUE_SOUND, on ? 1 : 0);
  sound_ = on;
  onSettingsChanged.Invoke();
}

void LocalSettings::SetSens(float value) {
  // A NaN would pass a plain clamp; it is taken as the lowest sensitivity.
  float v = std::isnan(value) ? kMinSens : std::clamp(value, kMinSens, kMaxSens);
  eng::PlayerPrefs::SetFloat(VALUE_SENS, v);
  sens_ = v;
  onSettingsChanged.Invoke();
}

void LocalSettings::SetLanguage(int language) {
  eng::PlayerPrefs::SetInt(VALUE_LANGUAGE, language);
  language_ = language;
  onSettingsChanged.Invoke();
}

}  // namespace Kelvane
