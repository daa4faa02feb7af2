#pragma once
// Time helpers of the publisher edition: the current Unix time, the three-day test of the VIP
// unlock, the countdown text in Chinese units, and the network-date check that the daily bonus
// and the VIP unlock run before they pay, so that a device whose clock was moved to another day
// cannot claim.
//
// Unix time is whole seconds since 1970-01-01 00:00 UTC in a 32-bit integer (it runs out in
// January 2038); sums and differences of such times are computed in 64 bits. The device clock is
// eng::Clock (tests and headless runs can set it).
//
// The network-date check asks one web server (a setting, see SetTimeServer) with an HTTPS GET
// and compares the UTC date of its "Date" header with the device's UTC date.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class PelkTimeUtils {
 public:
  static constexpr int MIN = 60;
  static constexpr int HOUR = MIN * 60;
  static constexpr int DAY = HOUR * 24;

  // The bound of one request to the time server, milliseconds.
  static constexpr int kTimeoutMs = 3000;
  // The time server of a build that was given none: any public server that answers HTTPS
  // requests with a standard "Date" header serves.
  static constexpr const char* kDefaultTimeUrl = "https://example.com/";

  // The current Unix time (the device clock, as UTC).
  static int Now();
  // Whether more than three days (259,200 s) have passed since Unix time t.
  static bool PassedThreeDay(int t);
  // The time between Unix time t and now (either way), as "05分09秒" below one hour, else as
  // "71h 59m 58s" in the player's language (hours with as many digits as they need); the
  // language's "Error" on any error.
  static std::string CounterFomat(int t);
  // The local date and time (ticks, see eng::Clock) of Unix time timeStamp, by the device's
  // time zone as it was at that moment.
  static int64_t GetDateTime(int timeStamp);
  // The local date and time (ticks) of a UTC moment (ticks), by the same rule.
  static int64_t LocalTicksOfUtc(int64_t utcTicks);
  // "00".."09" for 0..9, else i with at least two digits ("-05", "42", "123"). The texts of
  // 0..9 and (below) of 0..1499 come from the game's one cache of number texts, built once, so
  // that countdowns refreshed every second do not format numbers anew.
  static std::string GetNumberWithZero(int i);
  // The decimal text of i.
  static std::string GetNumber(int i);
  static std::string GetNumber(long i);

  // The network-date check: asks the time server (blocking, at most about kTimeoutMs) and calls
  // `callback`, when given, exactly once with the answer: true when the UTC date of the server's
  // "Date" header equals the device's current UTC date, false on any failure (no network,
  // timeout, refused or untrusted server, an error status, no header spelled exactly "Date", a
  // date that cannot be read). The callback runs after the check, outside its error handling:
  // what the callback itself throws goes to its caller and never becomes a second answer.
  static void ServerCheck(const std::function<void(bool)>& callback);
  // The same check against a given device moment (UTC ticks) instead of the device clock.
  static bool ServerDateMatches(int64_t deviceUtcTicks);

  // What the time server said.
  struct ServerDate {
    enum class Kind { Found, NoHeader, Failed } kind = Kind::Failed;
    int64_t utcSeconds = 0;  // Found: the header's moment as Unix seconds
    std::string why;         // Failed / NoHeader: the reason, for the log
  };
  // One request to the time server: the first header named exactly "Date", read as an HTTP
  // date. An answer with a status of 400 or more counts as failed; redirects are not followed.
  static ServerDate FetchServerDate();

  // The time server: its address (https://, or http:// to the loopback host for local tests)
  // and, when not empty, the PEM file of the authorities trusted for it instead of the system's.
  // Set by the game's options at start-up; never from downloaded content, since whoever picks
  // the server picks the answer.
  static void SetTimeServer(std::string url, std::string caFile = {});
  static std::string TimeServerUrl();
  static std::string TimeServerCaFile();

  // "yyyy:MM:dd" of UTC ticks: the form in which the two dates are compared.
  static std::string UtcDateText(int64_t utcTicks);

  // Developer check of a headless run: runs ServerCheck against the configured server with the
  // device clock as it is, then the same comparison with the device clock one day ahead, and
  // logs both answers.
  static void RunDeveloperCheck();
};
