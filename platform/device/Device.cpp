/*
 * Answers what the game asks of its device from one process-wide record guarded by one mutex:
 * values taken from the environment, settings put in by callers, and lists of what was requested.
 * The data folder is resolved on first use and stays fixed until set again; the device id is read
 * from it or created there, then cached. Opening a page checks the address, records it, and starts
 * a browser outside test mode. Screen, background and quit requests are only stored here as flags
 * for other code to read.
 */
#include "platform/device/Device.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/device/AtomicFile.h"
#include "platform/engine/Log.h"

namespace eng {

namespace {

#ifdef KV_APP_VERSION
constexpr const char* kDefaultVersion = KV_APP_VERSION;
#else
constexpr const char* kDefaultVersion = "0.1.0";
#endif

constexpr const char* kGameFolder = "kelvane";
constexpr const char* kDeviceIdFile = "device_id";
// The id is 32 hexadecimal digits; a larger file is not the game's.
constexpr size_t kMaxDeviceIdFileBytes = 4096;
constexpr size_t kMaxUrlLength = 8192;

struct DeviceState {
  // Guards every field below and is not recursive: a function holding it must not call another
  // that locks. That is why DeviceId goes through DataDirLocked and not DataDir; DefaultDataDir
  // takes no lock and may be called either way.
  std::mutex mu;
  std::string dataDir;  // empty until first asked or set
  std::string deviceId;  // cached for dataDir
  std::optional<eng::SystemLanguage> languageOverride;
  std::string appVersion = kDefaultVersion;
  // A stored setting, not detected: it stays Android until SetPlatform changes it.
  RuntimePlatform platform = RuntimePlatform::Android;
  bool testMode = false;
  bool quit = false;
  bool keepAwake = false;
  bool runInBackground = false;
  std::vector<std::string> openedUrls;
  std::vector<std::string> toasts;
};

DeviceState& State() {
  // Built on the first call, so static initialisers elsewhere can use Device before main starts.
  static DeviceState s;
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "/data//" becomes "/data", while "/" keeps its one slash and a non-empty path never becomes
// empty.
std::string StripTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

void EnsureDir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A failure is only logged, so the path stays in use and later writes there report their own
  // errors.
  if (ec) Log::Error("Cannot create the data directory " + PrintableForLog(dir) + ": " + ec.message());
}


bool IsHexId(std::string_view s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::string NewDeviceId() {
  unsigned char bytes[16];
  size_t got = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // continues from the bytes already received.
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got += static_cast<size_t>(n);
  }
  // The fallback refills all 16 bytes, including those getrandom had already delivered.
  if (got < sizeof bytes) {
    std::random_device rd;
    for (auto& b : bytes) b = static_cast<unsigned char>(rd());
  }
  static const char* hex = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    // High half first: byte 0x3f gives "3f", so 16 bytes make exactly the 32 digits IsHexId
    // demands.
    id += hex[b >> 4];
    id += hex[b & 15];
  }
  return id;
}

// Callers hold State().mu.
const std::string& DataDirLocked(DeviceState& s) {
  // Empty means not chosen yet. Once filled, later changes to the environment variables have no
  // effect; the returned reference points into the shared state, so it is used or copied under the
  // lock.
  if (s.dataDir.empty()) {
    s.dataDir = Device::DefaultDataDir();
    EnsureDir(s.dataDir);
  }
  return s.dataDir;
}

// Starts the browser as a grandchild process (so that nothing is left to reap) without a shell.
void LaunchBrowser(const std::string& url) {
  // The arguments are built before the fork: another thread may hold the allocator's lock at that
  // moment, and a child that then allocated could hang. exec passes the address as a single
  // argument, so no shell interprets its characters.
  std::string prog = "xdg-open";
  std::string arg = url;
  char* const argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = ::fork();
  if (pid < 0) {
    Log::Error("OpenURL: cannot start the browser");
    return;
  }
  if (pid == 0) {
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::setsid();
      int devnull = ::open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
      }
      ::execvp(argv[0], argv);
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  // Waits only for the first child, which exits straight after its own fork, so the browser's
  // lifetime does not hold up the caller. The loop repeats when a signal interrupts the wait.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

const char* SystemLanguageName(eng::SystemLanguage lang) {
  switch (lang) {
    case SystemLanguage::English: return "English";
    case SystemLanguage::Russian: return "Russian";
    case SystemLanguage::Chinese: return "Chinese";
    case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
    case SystemLanguage::Japanese: return "Japanese";
    case SystemLanguage::Korean: return "Korean";
    case SystemLanguage::Spanish: return "Spanish";
    case SystemLanguage::Portuguese: return "Portuguese";
    case SystemLanguage::French: return "French";
    case SystemLanguage::German: return "German";
    case SystemLanguage::Thai: return "Thai";
    case SystemLanguage::Unknown: break;
  }
  return "Unknown";
}

eng::SystemLanguage LanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; BCP 47 style "zh-Hant-TW" is read the same way.
  std::string_view body = locale.substr(0, locale.find_first_of(".@"));
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= lets an empty body still yield one empty part, so parts[0] below always exists.
  // "zh-Hant-TW" gives "zh", "hant", "tw".
  while (start <= body.size()) {
    size_t end = body.find_first_of("_-", start);
    if (end == std::string_view::npos) end = body.size();
    parts.push_back(Lower(body.substr(start, end - start)));
    start = end + 1;
  }
  const std::string& lang = parts[0];
  if (lang == "en") return SystemLanguage::English;
  if (lang == "ru") return SystemLanguage::Russian;
  if (lang == "ja") return SystemLanguage::Japanese;
  if (lang == "ko") return SystemLanguage::Korean;
  if (lang == "es") return SystemLanguage::Spanish;
  if (lang == "pt") return SystemLanguage::Portuguese;
  if (lang == "fr") return SystemLanguage::French;
  if (lang == "de") return SystemLanguage::German;
  if (lang == "th") return SystemLanguage::Thai;
  if (lang == "zh") {
    // The first part that matches decides, so a script placed before the region wins: "zh-Hans-HK"
    // is Simplified although "hk" alone means Traditional.
    for (size_t i = 1; i < parts.size(); ++i) {
      const std::string& p = parts[i];
      if (p == "hant" || p == "tw" || p == "hk" || p == "mo") return SystemLanguage::ChineseTraditional;
      if (p == "hans" || p == "cn" || p == "sg") return SystemLanguage::ChineseSimplified;
    }
    return SystemLanguage::Chinese;
  }
  return SystemLanguage::Unknown;
}

std::string Device::DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is invalid and ignored.
  if (xdg && xdg[0] == '/') return StripTrailingSlashes(xdg) + "/" + kGameFolder;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return StripTrailingSlashes(home) + "/.local/share/" + kGameFolder;
  return std::string("./") + kGameFolder;
}

std::string Device::DataDir() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  return DataDirLocked(s);
}

void Device::SetDataDir(const std::string& path) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.dataDir = path.empty() ? DefaultDataDir() : StripTrailingSlashes(path);
  // The cached id belongs to the previous folder; without this, DeviceId would go on returning it.
  s.deviceId.clear();
  EnsureDir(s.dataDir);
}

std::string Device::DataPath(std::string_view name) {
  std::string dir = DataDir();
  // After the slashes are stripped only the root folder still ends in one, and this avoids
  // "//name" there.
  if (dir.back() != '/') dir += '/';
  return dir + std::string(name);
}

std::string Device::DeviceId() {
  auto& s = State();
  // Held through reading, creating and storing, so two threads asking at once cannot make two
  // different ids.
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.deviceId.empty()) return s.deviceId;
  const std::string path = DataDirLocked(s) + "/" + kDeviceIdFile;
  if (auto text = ReadFile(path, kMaxDeviceIdFileBytes)) {
    // The stored text ends with a newline, which must go before the check for exactly 32
    // characters.
    std::string id = Trim(*text);
    if (IsHexId(id)) {
      s.deviceId = id;
      return s.deviceId;
    }
    std::string moved;
    if (SetAside(path, &moved))
      Log::Warning("The device id file was malformed and was moved to " + PrintableForLog(moved));
    else
      Log::Error("The device id file is malformed and could not be moved aside: " + PrintableForLog(path));
  }
  s.deviceId = NewDeviceId();
  std::string err;
  // When storing fails the new id still serves from the cache, but it is lost once the cache is
  // cleared or the process ends.
  if (!WriteFileAtomic(path, s.deviceId + "\n", &err))
    Log::Error("The device id could not be stored: " + err);
  return s.deviceId;
}

eng::SystemLanguage Device::SystemLanguage() {
  {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.languageOverride) return *s.languageOverride;
  }
  // The first non-empty variable decides even if its language is unknown: LC_ALL=C with
  // LANG=ru_RU.UTF-8 gives Unknown, not Russian.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return LanguageFromLocale(v);
  }
  return SystemLanguage::Unknown;
}

std::string Device::SystemLanguageText() { return SystemLanguageName(SystemLanguage()); }

void Device::SetSystemLanguage(eng::SystemLanguage lang) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.languageOverride = lang;
}

void Device::ClearSystemLanguageOverride() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.languageOverride.reset();
}

std::string Device::AppVersion() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.appVersion;
}

void Device::SetAppVersion(const std::string& version) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.appVersion = version;
}

RuntimePlatform Device::Platform() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.platform;
}

void Device::SetPlatform(RuntimePlatform platform) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.platform = platform;
}

bool Device::IsOpenableUrl(std::string_view url) {
  static constexpr std::string_view kScheme = "https://";
  // The bare scheme, 8 characters, is refused here, which also makes the read of the character
  // after it valid.
  if (url.size() <= kScheme.size() || url.size() > kMaxUrlLength) return false;
  if (Lower(url.substr(0, kScheme.size())) != kScheme) return false;
  // Reading bytes as unsigned keeps those above 0x7f acceptable; as signed chars they would be
  // negative and fail the <= 0x20 test.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  // A host must follow the scheme.
  char first = url[kScheme.size()];
  return first != '/' && first != '?' && first != '#' && first != '@' && first != ':';
}

bool Device::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Log::Error("OpenURL refused: \"" + PrintableForLog(url) + "\"");
    return false;
  }
  // Test mode is read under the lock, but the launch happens after it is released, so forking and
  // waiting do not block other Device calls.
  bool launch;
  {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mu);
    s.openedUrls.push_back(url);
    launch = !s.testMode;
  }
  if (launch) LaunchBrowser(url);
  return true;
}

std::vector<std::string> Device::OpenedUrls() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  // Returns a copy, so the caller can walk it while other threads add entries.
  return s.openedUrls;
}

void Device::SetTestMode(bool on) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.testMode = on;
}

bool Device::TestMode() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.testMode;
}

void Device::Quit() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  // Only raises the flag, which stays up until Reset; the loop has to poll QuitRequested.
  s.quit = true;
}

bool Device::QuitRequested() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.quit;
}

void Device::SetKeepScreenAwake(bool on) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.keepAwake = on;
}

bool Device::KeepScreenAwake() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.keepAwake;
}

void Device::SetRunInBackground(bool on) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.runInBackground = on;
}

bool Device::RunInBackground() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.runInBackground;
}

void Device::ShowToast(const std::string& text) {
  {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mu);
    s.toasts.push_back(text);
  }
  Log::Info("Toast: " + text);
}

std::vector<std::string> Device::Toasts() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.toasts;
}

void Device::Reset() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.openedUrls.clear();
  s.toasts.clear();
  s.quit = false;
  s.keepAwake = false;
  s.runInBackground = false;
  s.languageOverride.reset();
  // Only the cache is emptied. The file stays, so the next DeviceId call reads the same id back if
  // it was stored.
  s.deviceId.clear();
}

}  // namespace eng
