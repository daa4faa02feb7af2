#pragma once
// The device seam: what the game asks of the phone it runs on. On the desktop build these are
// answered from the environment (data directory, locale) or recorded so that tests and the
// headless runner can see them (browser pages, toasts, screen and background flags, quit).
//
// All functions are static and thread-safe.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer, WindowsPlayer, OSXPlayer, Editor };

// The languages the game can tell apart; every other locale is Unknown.
enum class SystemLanguage {
  Unknown,
  English,
  Russian,
  Chinese,  // Chinese without a region or script
  ChineseSimplified,
  ChineseTraditional,
  Japanese,
  Korean,
  Spanish,
  Portuguese,
  French,
  German,
  Thai,
};

// "English", "ChineseSimplified", ... ; "Unknown" for Unknown.
const char* SystemLanguageName(SystemLanguage lang);

// Reads a POSIX locale name ("ru_RU.UTF-8", "zh_TW", "pt-BR", "de_DE@euro"). "C", "POSIX" and
// the empty string give Unknown. Chinese: TW/HK/MO or the Hant script are Traditional, CN/SG or
// Hans are Simplified, a bare "zh" is Chinese.
SystemLanguage LanguageFromLocale(std::string_view locale);

class Device {
 public:
  // The folder for the game's files (preferences, save, device id). Defaults to
  // "$XDG_DATA_HOME/kelvane" (when XDG_DATA_HOME is an absolute path), else
  // "$HOME/.local/share/kelvane". Created when missing. Returned without a trailing slash.
  static std::string DataDir();
  // Uses `path` from now on (the --data-dir option, tests); the device id is read anew from it.
  static void SetDataDir(const std::string& path);
  // DataDir() + "/" + name.
  static std::string DataPath(std::string_view name);
  // The default DataDir() computed from the environment, without creating it.
  static std::string DefaultDataDir();

  // 32 lowercase hex characters, made once from the system's random source and kept in
  // "device_id" in the data directory. A malformed file is set aside and a new id made.
  static std::string DeviceId();

  // From LC_ALL, LC_MESSAGES, LANG (the first one set and not empty), unless overridden.
  // (The member shares its name with the enum, so types are written eng::SystemLanguage here.)
  static eng::SystemLanguage SystemLanguage();
  static std::string SystemLanguageText();  // SystemLanguageName(SystemLanguage())
  static void SetSystemLanguage(eng::SystemLanguage lang);
  static void ClearSystemLanguageOverride();

  static std::string AppVersion();
  static void SetAppVersion(const std::string& version);

  static RuntimePlatform Platform();
  static void SetPlatform(RuntimePlatform platform);

  // Opens an https:// page in the system browser. Refused (error line, not recorded) unless the
  // URL starts with "https://", has a host and contains no space or control character. Accepted
  // URLs are recorded in OpenedUrls(); the browser ("xdg-open") is started only outside test mode,
  // as a detached process without a shell. Returns whether the URL was accepted.
  static bool OpenURL(const std::string& url);
  static bool IsOpenableUrl(std::string_view url);
  static std::vector<std::string> OpenedUrls();

  // In test mode OpenURL only records. Off by default; Reset() leaves it as it is.
  static void SetTestMode(bool on);
  static bool TestMode();

  // Asks the application loop to end.
  static void Quit();
  static bool QuitRequested();

  static void SetKeepScreenAwake(bool on);
  static bool KeepScreenAwake();
  static void SetRunInBackground(bool on);
  static bool RunInBackground();

  // Logged as the info line "Toast: <text>" and recorded.
  static void ShowToast(const std::string& text);
  static std::vector<std::string> Toasts();

  // For tests: clears the records (opened URLs, toasts, quit request), the screen and background
  // flags, the language override and the cached device id. Data dir, version, platform and test
  // mode stay.
  static void Reset();
};

}  // namespace eng
