/*
 * Turns backend values into JSON and back, and maps operations to their wire names. The writer
 * emits the field names that the readers look up, so a change to a key has to be made on both
 * sides. Readers return false on a wrong shape instead of throwing, and the list reader builds on
 * the single-entry reader, failing as a whole at the first bad entry.
 */
#include "platform/backend/BackendTypes.h"

#include <array>
#include <cstdint>

#include "platform/engine/Log.h"

namespace eng {
namespace {
// Indexed by the enum's numeric value, so the order must match BackendOp exactly. A name missing
// at the end would leave a null pointer that the lookup by name then compares against.
constexpr std::array<const char*, kBackendOpCount> kOpNames = {
    "login",          "getUserData",    "updateUserData", "updateDisplayName", "updateStatistics",
    "getLeaderboard", "getLeaderboardAroundPlayer"};

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool ReadInt64(const Json& j, const char* key, int64_t& out) {
  // Only integer JSON numbers pass: 3 is read, while 3.0 and "3" are refused. On refusal `out`
  // keeps its old value.
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return false;
  out = it->get<int64_t>();
  return true;
}
}  // namespace

// No range check: `op` must be one of the seven enumerators, or the index runs past the table.
const char* BackendOpName(BackendOp op) { return kOpNames[static_cast<size_t>(op)]; }

std::optional<BackendOp> BackendOpFromName(std::string_view name) {
  for (size_t i = 0; i < kOpNames.size(); ++i)
    if (name == kOpNames[i]) return static_cast<BackendOp>(i);
  return std::nullopt;
}

BackendError MakeBackendError(BackendOp op, std::string code, std::string message) {
  BackendError e;
  // The report has to be built before the moves below empty `code` and `message`. Only the report
  // gets the log-printable form; the message field keeps the text as received.
  e.report = std::string("Backend request ") + BackendOpName(op) + " failed\n  code: " + code + "\n  message: " +
             PrintableForLog(message);
  e.code = std::move(code);
  e.message = std::move(message);
  return e;
}

BackendReply BackendReply::Success(Json body) {
  BackendReply r;
  r.ok = true;
  r.body = std::move(body);
  return r;
}

BackendReply BackendReply::Failure(std::string code, std::string message) {
  BackendReply r;
  r.ok = false;
  r.code = std::move(code);
  r.message = std::move(message);
  return r;
}

bool IsCountryCode(std::string_view code) {
  // The size test comes first, so the two index accesses never reach past a shorter text.
  return code.size() == 2 && IsAsciiLetter(code[0]) && IsAsciiLetter(code[1]);
}

Json EntryToJson(const LeaderboardEntry& e) {
  Json stats = Json::array();
  for (const StatisticValue& s : e.profile.statistics) stats.push_back({{"name", s.name}, {"value", s.value}});
  Json locations = Json::array();
  for (const PlayerLocation& l : e.profile.locations) locations.push_back({{"countryCode", l.countryCode}});
  Json profile = {{"playerId", e.profile.playerId},
                  {"displayName", e.profile.displayName},
                  {"statistics", std::move(stats)},
                  {"locations", std::move(locations)}};
  // The key is left out when no login time is set, which the reader maps back to an empty
  // optional.
  if (e.profile.lastLogin) profile["lastLogin"] = *e.profile.lastLogin;
  return {{"position", e.position}, {"statValue", e.statValue}, {"profile", std::move(profile)}};
}

bool EntryFromJson(const Json& j, LeaderboardEntry& out) {
  // Fields are stored as they are checked, so after a false return `out` may be partly overwritten
  // and must not be used.
  if (!j.is_object()) return false;
  int64_t position = 0;
  // Checked as 64-bit before narrowing: 2147483648 is refused here instead of wrapping to a
  // negative int.
  if (!ReadInt64(j, "position", position) || position < 0 || position > INT32_MAX) return false;
  out.position = static_cast<int>(position);
  if (!ReadInt64(j, "statValue", out.statValue)) return false;
  auto p = j.find("profile");
  if (p == j.end() || !p->is_object()) return false;
  auto id = p->find("playerId");
  auto name = p->find("displayName");
  if (id == p->end() || !id->is_string() || name == p->end() || !name->is_string()) return false;
  out.profile.playerId = id->get<std::string>();
  out.profile.displayName = name->get<std::string>();
  // Lists and the optional are reset first, so a reused `out` keeps nothing from an earlier entry.
  out.profile.statistics.clear();
  // Missing statistics are accepted as an empty list, but a wrong type or one malformed item fails
  // the whole entry.
  if (auto s = p->find("statistics"); s != p->end()) {
    if (!s->is_array()) return false;
    for (const Json& one : *s) {
      auto n = one.is_object() ? one.find("name") : one.end();
      int64_t v = 0;
      if (!one.is_object() || n == one.end() || !n->is_string() || !ReadInt64(one, "value", v)) return false;
      out.profile.statistics.push_back({n->get<std::string>(), v});
    }
  }
  out.profile.lastLogin.reset();
  int64_t last = 0;
  // A login time that is missing or not an integer counts as unknown and does not fail the entry.
  if (ReadInt64(*p, "lastLogin", last)) out.profile.lastLogin = last;
  out.profile.locations.clear();
  // Locations are read leniently: a value that is not an array is ignored, and bad items are
  // skipped one by one.
  if (auto l = p->find("locations"); l != p->end() && l->is_array()) {
    for (const Json& one : *l) {
      auto c = one.is_object() ? one.find("countryCode") : one.end();
      if (c == one.end() || !c->is_string()) continue;
      std::string code = c->get<std::string>();
      if (IsCountryCode(code)) out.profile.locations.push_back({std::move(code)});
    }
  }
  return true;
}

bool EntriesFromJson(const Json& j, LeaderboardResult& out) {
  // Cleared before any check. If the third of five entries is bad, the result is false and the
  // first two remain in `out`.
  out.entries.clear();
  auto it = j.is_object() ? j.find("entries") : j.end();
  if (it == j.end() || !it->is_array()) return false;
  for (const Json& e : *it) {
    LeaderboardEntry entry;
    if (!EntryFromJson(e, entry)) return false;
    out.entries.push_back(std::move(entry));
  }
  return true;
}

Json RedactedForLog(BackendOp op, const Json& body) {
  Json copy = body;
  // Works on a copy, so the request itself still carries the real value. The key stays in the log
  // with a placeholder; only a top-level field of a login body is replaced.
  if (op == BackendOp::Login && copy.is_object() && copy.contains("credential")) copy["credential"] = "(hidden)";
  return copy;
}

}  // namespace eng
