/*
 * Formats countdowns and number texts, turns Unix and UTC times into local ticks, and decides
 * whether the device's UTC day agrees with a web server's. The check runs in layers: ServerCheck
 * takes the device time and calls ServerDateMatches, which makes one request through
 * FetchServerDate and compares both days as text from UtcDateText. The server address and
 * authority file are the only mutable state kept here, behind one mutex; set them before a check
 * that should use them.
 */
#include "bridge/PelkTimeUtils.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "core/Localization.h"
#include "core/Utils.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpDate.h"

namespace {

struct TimeServer {
  std::mutex mu;
  std::string url = PelkTimeUtils::kDefaultTimeUrl;
  std::string caFile;
};
// A function-local static is built on the first call, and C++ makes that construction thread-safe,
// so the mutex exists before anyone can lock it.
TimeServer& Server() {
  static TimeServer s;
  return s;
}

// The device zone's offset from UTC at a moment, ticks. A manual clock has one fixed offset.
int64_t LocalOffsetTicksAt(int64_t utcTicks) {
  if (eng::Clock::IsManual()) return eng::Clock::LocalNowTicks() - eng::Clock::UtcNowTicks();
  const time_t t = static_cast<time_t>(eng::Clock::ToUnixSeconds(utcTicks));
  tm local{};
  if (!localtime_r(&t, &local)) return 0;
  // tm_gmtoff is in seconds east of UTC and includes summer time: a zone at UTC+2 gives 7200,
  // which is scaled to ticks. If the conversion above fails, local time simply equals UTC.
  return static_cast<int64_t>(local.tm_gmtoff) * eng::Clock::TicksPerSecond;
}

// The zero is put in before the sign, so padding counts digits only: -5 becomes "5", then "05",
// then "-05".
std::string TwoDigits(int64_t v) {
  std::string s = std::to_string(v < 0 ? -v : v);
  if (s.size() < 2) s.insert(0, 1, '0');
  return v < 0 ? "-" + s : s;
}

const char* Answer(bool ok) { return ok ? "true" : "false"; }

}  // namespace

int PelkTimeUtils::Now() { return static_cast<int>(eng::Clock::ToUnixSeconds(eng::Clock::UtcNowTicks())); }

// The comparison is strict and done in 64 bits: for t = 1,000,000 the limit is 1,259,200, where
// the answer is still false; one second later it is true.
bool PelkTimeUtils::PassedThreeDay(int t) { return static_cast<int64_t>(t) + 3LL * DAY < Now(); }

std::string PelkTimeUtils::CounterFomat(int t) {
  try {
    // The span is the difference of the two moments, so the zone's summer time cannot shift it.
    int64_t span = static_cast<int64_t>(t) - Now();
    if (span < 0) span = -span;
    // A span of 3,725 s gives 62 whole minutes, so 2 after the remainder, then 5 seconds, and 1
    // hour below.
    const int minutes = static_cast<int>(span / MIN % 60);
    const int seconds = static_cast<int>(span % MIN);
    const std::string m = GetNumberWithZero(minutes);
    const std::string s = GetNumberWithZero(seconds);
    if (span < HOUR) return Kelvane::Localization::Duration("", m, s);
    // At most about 1.2 million hours between two 32-bit Unix times.
    return Kelvane::Localization::Duration(GetNumberWithZero(static_cast<int>(span / HOUR)), m, s);
  } catch (...) {
    return Kelvane::Localization::Has("time_error") ? Kelvane::Localization::Get("time_error") : "Error";
  }
}

int64_t PelkTimeUtils::GetDateTime(int timeStamp) { return LocalTicksOfUtc(eng::Clock::FromUnixSeconds(timeStamp)); }

int64_t PelkTimeUtils::LocalTicksOfUtc(int64_t utcTicks) { return utcTicks + LocalOffsetTicksAt(utcTicks); }

std::string PelkTimeUtils::GetNumberWithZero(int i) {
  if (i >= 0 && i < 10) return Kelvane::StringsCache::GetNumberWithZero(i);
  return TwoDigits(i);
}

std::string PelkTimeUtils::GetNumber(int i) { return Kelvane::StringsCache::GetNumber(i); }

std::string PelkTimeUtils::GetNumber(long i) { return Kelvane::StringsCache::GetNumber(static_cast<int64_t>(i)); }

void PelkTimeUtils::SetTimeServer(std::string url, std::string caFile) {
  TimeServer& s = Server();
  std::lock_guard<std::mutex> lock(s.mu);
  s.url = std::move(url);
  s.caFile = std::move(caFile);
}

// The copy is made under the lock, so a later SetTimeServer cannot change the text a caller
// already holds.
std::string PelkTimeUtils::TimeServerUrl() {
  TimeServer& s = Server();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.url;
}

std::string PelkTimeUtils::TimeServerCaFile() {
  TimeServer& s = Server();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.caFile;
}

std::string PelkTimeUtils::UtcDateText(int64_t utcTicks) {
  const eng::Clock::Civil c = eng::Clock::ToCivil(utcTicks);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d:%02d:%02d", c.year, c.month, c.day);
  return buf;
}

PelkTimeUtils::ServerDate PelkTimeUtils::FetchServerDate() {
  eng::HttpRequestOptions options;
  options.timeoutMs = kTimeoutMs;
  options.followRedirects = false;
  options.headersOnly = true;  // only the header block is needed; the body is never read
  options.caFile = TimeServerCaFile();
  const eng::HttpResponse response = eng::HttpClient::Get(TimeServerUrl(), options);

  ServerDate out;
  if (!response.Ok()) {
    out.why = response.error;
    return out;
  }
  // Redirects are not followed, so a 3xx answer passes this test and its own Date header is used.
  if (response.status >= 400) {
    out.why = "the server answered with status " + std::to_string(response.status);
    return out;
  }
  const std::optional<std::string> value = response.HeaderExact("Date");
  if (!value) {
    out.kind = ServerDate::Kind::NoHeader;
    out.why = "the answer has no header named \"Date\"";
    return out;
  }
  const std::optional<int64_t> seconds = eng::ParseHttpDate(*value);
  if (!seconds) {
    out.why = "unreadable date \"" + eng::PrintableForLog(*value) + "\"";
    return out;
  }
  out.kind = ServerDate::Kind::Found;
  out.utcSeconds = *seconds;
  return out;
}

// Calendar days are compared, not the distance between the moments: 23:59:59 and 00:00:00 a second
// later do not match, while 00:00 and 23:59 of one day do.
bool PelkTimeUtils::ServerDateMatches(int64_t deviceUtcTicks) {
  const ServerDate date = FetchServerDate();
  if (date.kind != ServerDate::Kind::Found) {
    eng::Log::Warning("Network date check failed: " + date.why);
    return false;
  }
  const std::string server = UtcDateText(eng::Clock::FromUnixSeconds(date.utcSeconds));
  const std::string device = UtcDateText(deviceUtcTicks);
  if (server == device) return true;
  eng::Log::Info("Network date check: the server's date " + server + " is not the device's date " + device);
  return false;
}

void PelkTimeUtils::ServerCheck(const std::function<void(bool)>& callback) {
  bool answer = false;
  try {
    answer = ServerDateMatches(eng::Clock::UtcNowTicks());
  } catch (const eng::FatalError&) {
    // A fatal error passes through before the general handler can turn it into a plain false; the
    // callback is then not called.
    throw;
  } catch (const std::exception& e) {
    eng::Log::Warning(std::string("Network date check failed: ") + e.what());
    answer = false;
  }
  if (callback) callback(answer);
}

void PelkTimeUtils::RunDeveloperCheck() {
  eng::Log::Info("Network date check (developer): time server " + eng::PrintableForLog(TimeServerUrl()));
  ServerCheck([](bool ok) {
    eng::Log::Info(std::string("Network date check (developer): device clock as it is: ") + Answer(ok));
  });
  const bool ahead = ServerDateMatches(eng::Clock::UtcNowTicks() + eng::Clock::TicksPerDay);
  eng::Log::Info(std::string("Network date check (developer): device clock one day ahead: ") + Answer(ahead));
}
