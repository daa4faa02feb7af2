/*
 * Keeps the process-wide back end settings, builds clients from them and manages two small files
 * in the data directory: the credential and the reset mark. The setters and MakeClient share one
 * Config guarded by a mutex. MakeClient copies the settings, so a setter must run before the
 * client it is meant for is made. An empty URL selects the embedded store, any other the HTTP
 * transport.
 */
#include "platform/backend/Backend.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/backend/Transports.h"
#include "platform/crypto/Crypto.h"
#include "platform/device/AtomicFile.h"
#include "platform/engine/Log.h"

namespace eng {
namespace {
struct Config {
  std::mutex mu;
  std::string url;
  std::string caFile;
  bool waitForAnswers = false;
};
Config& Cfg() {
  static Config c;
  return c;
}

// The credential is 64 hexadecimal digits; a larger file is not the game's.
constexpr size_t kMaxCredentialFileBytes = 4096;

bool IsCredentialText(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Needed because Credential stores the 64 digits with a newline: the 65 bytes read back have to
// pass an exact length check.
std::string Trimmed(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t b = 0;
  while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  return s.substr(b);
}
}  // namespace

void Backend::SetServerUrl(const std::string& url) {
  std::lock_guard<std::mutex> lock(Cfg().mu);
  Cfg().url = url;
}

std::string Backend::ServerUrl() {
  std::lock_guard<std::mutex> lock(Cfg().mu);
  return Cfg().url;
}

void Backend::SetCaFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(Cfg().mu);
  Cfg().caFile = path;
}

void Backend::SetWaitForAnswers(bool on) {
  std::lock_guard<std::mutex> lock(Cfg().mu);
  Cfg().waitForAnswers = on;
}

std::shared_ptr<BackendClient> Backend::MakeClient(const std::string& dataDir) {
  std::string url, ca;
  bool wait = false;
  {
    std::lock_guard<std::mutex> lock(Cfg().mu);
    url = Cfg().url;
    ca = Cfg().caFile;
    wait = Cfg().waitForAnswers;
  }
  std::unique_ptr<BackendTransport> transport;
  if (url.empty()) {
    transport = std::make_unique<EmbeddedTransport>(dataDir + "/" + kStoreFileName);
  } else {
    const int timeoutMs = static_cast<int>(BackendClient::kDefaultTimeoutSeconds * 1000);
    transport = std::make_unique<HttpTransport>(url, timeoutMs, ca);
  }
  auto client = std::make_shared<BackendClient>(std::move(transport));
  client->SetWaitForAnswers(wait);
  return client;
}

std::optional<std::string> Backend::Credential(const std::string& dataDir, std::string* error) {
  const std::string path = dataDir + "/" + kCredentialFileName;
  if (auto text = ReadFile(path, kMaxCredentialFileBytes)) {
    std::string s = Trimmed(*text);
    if (IsCredentialText(s)) {
      struct stat st {};
      // 077 covers the permission bits of group and others: a file of mode 0644 gives 044 and is
      // set back to 0600, while 0600 gives 0 and is left alone.
      if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0) ::chmod(path.c_str(), 0600);
      return s;
    }
    std::string moved;
    if (SetAside(path, &moved)) Log::Warning("The backend credential file was malformed and was moved to " + moved);
    else Log::Error("The backend credential file is malformed and could not be moved aside");
  }
  crypto::Bytes secret = crypto::RandomBytes(32);
  // 32 bytes become 64 digits, high half first (0xa7 gives "a7"). Any other length would make text
  // that IsCredentialText rejects on the next start.
  if (secret.size() != 32) {
    if (error) *error = "no random source for a credential";
    return std::nullopt;
  }
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : secret) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  crypto::Wipe(secret);
  std::string err;
  // The credential is handed out only once it is stored; a later start could not find an unstored
  // one and would make another.
  if (!WriteFileAtomic(path, s + "\n", &err)) {  // written 0600
    if (error) *error = "the credential could not be stored: " + err;
    return std::nullopt;
  }
  return s;
}

bool Backend::ResetPending(const std::string& dataDir) {
  struct stat st {};
  return ::stat((dataDir + "/" + kResetPendingFileName).c_str(), &st) == 0;
}

bool Backend::SetResetPending(const std::string& dataDir, bool pending, std::string* error) {
  const std::string path = dataDir + "/" + kResetPendingFileName;
  if (pending) return WriteFileAtomic(path, "1\n", error);
  // Clearing a mark that is not there counts as done, so callers need not check for it first.
  if (std::remove(path.c_str()) == 0 || errno == ENOENT) return true;
  if (error) *error = std::strerror(errno);
  return false;
}

std::string Backend::CountryFromLocale() {
  // The first variable that is set and not empty decides alone, even when it names no region:
  // LC_ALL=C gives "" whatever LANG holds.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string s(v);
    size_t under = s.find_first_of("_-");
    if (under == std::string::npos) return "";
    std::string region = s.substr(under + 1, 2);
    // The region must end after two characters: "de_DE.UTF-8" has '.' at index 5 and passes this
    // test, while "es_419" has '9' there and gives "".
    size_t after = under + 3;
    bool endsThere = after >= s.size() || s[after] == '.' || s[after] == '@';
    if (!endsThere || !IsCountryCode(region)) return "";
    for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return region;
  }
  return "";
}

}  // namespace eng
