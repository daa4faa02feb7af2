#pragma once
// What passes between the game and its backend: the operations, their results and errors, and
// the JSON form of each (the same JSON travels to the embedded store and over HTTP to the
// server, so both back ends read and write one format).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Json.h"

namespace eng {

enum class BackendOp {
  Login,
  GetUserData,
  UpdateUserData,
  UpdateDisplayName,
  UpdateStatistics,
  GetLeaderboard,
  GetLeaderboardAroundPlayer,
};
inline constexpr int kBackendOpCount = 7;

// "login", "getUserData", ... (the path segment of the server's address).
const char* BackendOpName(BackendOp op);
std::optional<BackendOp> BackendOpFromName(std::string_view name);

// Error codes (the "code" of an error answer).
namespace backend_error {
inline constexpr const char* kInvalidRequest = "InvalidRequest";
inline constexpr const char* kInvalidTicket = "InvalidTicket";
inline constexpr const char* kAccountNotFound = "AccountNotFound";
inline constexpr const char* kNotAllowed = "NotAllowed";
inline constexpr const char* kInvalidKey = "InvalidKey";
inline constexpr const char* kValueTooLarge = "ValueTooLarge";
inline constexpr const char* kTooManyKeys = "TooManyKeys";
inline constexpr const char* kUnknownStatistic = "UnknownStatistic";
inline constexpr const char* kInvalidStatisticValue = "InvalidStatisticValue";
inline constexpr const char* kInvalidDisplayName = "InvalidDisplayName";
inline constexpr const char* kStoreError = "StoreError";
inline constexpr const char* kTooManyRequests = "TooManyRequests";
inline constexpr const char* kNotLoggedIn = "NotLoggedIn";
inline constexpr const char* kTimeout = "Timeout";
inline constexpr const char* kTransport = "TransportError";
inline constexpr const char* kInvalidReply = "InvalidReply";
inline constexpr const char* kInjected = "InjectedError";
}  // namespace backend_error

// An error answer: a short message, and a readable report of several lines (operation, code,
// message) for the log. Neither ever holds a credential or a session ticket.
struct BackendError {
  std::string code;
  std::string message;
  std::string report;
};
BackendError MakeBackendError(BackendOp op, std::string code, std::string message);

// The raw answer of a back end: success with a JSON body, or an error code and message.
struct BackendReply {
  bool ok = false;
  Json body = Json::object();
  std::string code;
  std::string message;

  static BackendReply Success(Json body = Json::object());
  static BackendReply Failure(std::string code, std::string message);
};

// One request as a back end sees it. `nowTicks` is the caller's UTC clock (used only by the
// embedded store, which runs in the game's own process; the server keeps its own clock).
struct BackendCall {
  BackendOp op = BackendOp::Login;
  Json body = Json::object();
  std::string ticket;
  int64_t nowTicks = 0;
};

// ---- results ----

using UserData = std::map<std::string, std::string>;

// The player's user data; `data` is missing when the answer came without it.
struct UserDataResult {
  std::optional<UserData> data;
};

struct StatisticValue {
  std::string name;
  int64_t value = 0;
  bool operator==(const StatisticValue&) const = default;
};

struct PlayerLocation {
  std::string countryCode;  // two upper-case letters
};

struct PlayerProfile {
  std::string playerId;
  std::string displayName;
  // Every statistic of the player with its value in the current period.
  std::vector<StatisticValue> statistics;
  std::optional<int64_t> lastLogin;  // UTC ticks
  std::vector<PlayerLocation> locations;
};

struct LeaderboardEntry {
  int position = 0;  // 0-based
  int64_t statValue = 0;
  PlayerProfile profile;
};

struct LeaderboardResult {
  std::vector<LeaderboardEntry> entries;
};

struct LoginResult {
  std::string playerId;
  std::string ticket;
  bool newlyCreated = false;
};

// ---- JSON forms (used by the store, the server and the client) ----

Json EntryToJson(const LeaderboardEntry& e);
// False when the JSON does not have the entry's shape. Country codes that are not two letters
// are dropped.
bool EntryFromJson(const Json& j, LeaderboardEntry& out);
// {"entries": [...]}.
bool EntriesFromJson(const Json& j, LeaderboardResult& out);

// True for exactly two ASCII letters.
bool IsCountryCode(std::string_view code);

// Removes the values that must never reach a log (credential) from a request body.
Json RedactedForLog(BackendOp op, const Json& body);

}  // namespace eng
