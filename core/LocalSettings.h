#pragma once
// The device settings: frame rate, sound, stick sensitivity and the chosen text language, kept in
// the preferences store. Made once at start-up (the constructor reads the four keys and applies
// the frame rate); every write saves the key at once and raises onSettingsChanged.
#include "platform/engine/Event.h"

namespace Kelvane {

class LocalSettings {
 public:
  static constexpr const char* VALUE_FPS60 = "FPS60";
  static constexpr const char* VALUE_SOUND = "Sound";
  static constexpr const char* VALUE_SENS = "SENS";
  static constexpr const char* VALUE_LANGUAGE = "LANGUAGE";
  // Reserved keys: nothing reads or writes them.
  static constexpr const char* VALUE_AIMASSIST = "AIMASSIST";
  static constexpr const char* VALUE_AUTOFIRE = "AUTOFIRE";

  static constexpr float kMinSens = 0.05f;
  static constexpr float kMaxSens = 1.0f;

  using OnSettingsChanged = eng::Event<>;

  // Reads "FPS60" (default 1), "Sound" (1), "SENS" (0.5, taken as stored) and "LANGUAGE"
  // (0: none chosen yet), then sets the target frame rate (60 or 30).
  LocalSettings();

  // Raised after every change of a setting (the audio service listens).
  OnSettingsChanged onSettingsChanged;

  bool FPS60() const { return fps60_; }
  // Saves "FPS60" (1/0), sets the target frame rate to 60 or 30 and announces.
  void SetFPS60(bool on);

  bool Sound() const { return sound_; }
  void SetSound(bool on);

  // Held within 0.05..1 when written.
  float Sens() const { return sens_; }
  void SetSens(float value);

  // A Localization::PseudoLanguage number; 0 until a language has been chosen.
  int Language() const { return language_; }
  void SetLanguage(int language);

 private:
  bool fps60_ = true;
  bool sound_ = true;
  float sens_ = 0.5f;
  int language_ = 0;
};

}  // namespace Kelvane
