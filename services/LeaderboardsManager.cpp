/*
 * Collects kills, scores and match counts in the preferences, sends them to the backend in
 * numbered batches and passes leaderboard questions on to it. UpdateBattleStatistics adds a
 * finished match to the counters and, when the match count, the upload gate and the login allow
 * it, sends a batch; BatchApplied then takes the sent amounts out of the counters. A batch's
 * names, values and stored form share the order of StatisticNames. Queries keep no state here:
 * they go through AuthManager's client and hand the answer to the caller's callbacks, which may be
 * empty.
 */
#include "services/LeaderboardsManager.h"

#include <climits>

#include "core/Core.h"
#include "platform/backend/BackendClient.h"
#include "platform/engine/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"
#include "services/AuthManager.h"
#include "services/TickStamp.h"

namespace Kelvane {
namespace {
// The pointer still belongs to AuthManager, which drops its client in OnDestroy, so it is fetched
// anew for each request and not kept.
eng::BackendClient* LoggedInClient() {
  if (!AuthManager::IsClientLoggedIn()) return nullptr;
  return AuthManager::Instance->Client();
}
// Adds in 64 bits, since overflow of int is undefined: INT_MAX and 5 give INT_MAX. Only the upper
// end is limited; the callers add values that are not negative.
int SaturatingAdd(int a, int b) {
  long long s = static_cast<long long>(a) + b;
  return s > INT_MAX ? INT_MAX : static_cast<int>(s);
}
}  // namespace

// The order is part of the stored format. A pending batch keeps its numbers without names, so
// moving an entry would give stored numbers to the wrong statistic, and BatchStatistics must list
// its values in the same order.
const std::array<const char*, 12>& LeaderboardsManager::StatisticNames() {
  static const std::array<const char*, 12> names = {
      "PlayerLevel",   "Weapon",         "Kills",     "KillsDaily",     "KillsWeekly",     "MaxKills",
      "MaxKillsDaily", "MaxKillsWeekly", "BestScore", "BestScoreDaily", "BestScoreWeekly", "GamePlayed"};
  return names;
}

// ---- counters ------------------------------------------------------------------------------------

int LeaderboardsManager::killsSum() const { return eng::PlayerPrefs::GetInt(kKillsSumKey, 0); }
void LeaderboardsManager::setKillsSum(int v) { eng::PlayerPrefs::SetInt(kKillsSumKey, v); }
int LeaderboardsManager::killsMax() const { return eng::PlayerPrefs::GetInt(kKillsMaxKey, 0); }
void LeaderboardsManager::setKillsMax(int v) { eng::PlayerPrefs::SetInt(kKillsMaxKey, v); }
int LeaderboardsManager::scoreMax() const { return eng::PlayerPrefs::GetInt(kScoreMaxKey, 0); }
void LeaderboardsManager::setScoreMax(int v) { eng::PlayerPrefs::SetInt(kScoreMaxKey, v); }
int LeaderboardsManager::gamesPlayed() const { return eng::PlayerPrefs::GetInt(kGamesPlayedKey, 0); }
void LeaderboardsManager::setGamesPlayed(int v) { eng::PlayerPrefs::SetInt(kGamesPlayedKey, v); }

// A missing or unreadable stamp gives 0 and, unlike in AuthManager, nothing is written.
int64_t LeaderboardsManager::lastSaveDataOnServer() const { return TickStamp{kUploadStampKey}.Read().value_or(0); }

void LeaderboardsManager::setLastSaveDataOnServer(int64_t ticks) { TickStamp{kUploadStampKey}.Write(ticks); }

// Both sides are rounded to float, about seven digits, before they are compared; an age equal to
// the gate after rounding counts as past it.
bool LeaderboardsManager::savedOnServer() {
  const int64_t age = TickStamp{kUploadStampKey}.Age(lastSaveDataOnServer(), eng::Clock::UtcNowTicks());
  return static_cast<float>(age) < static_cast<float>(kUploadGateTicks);
}

void LeaderboardsManager::setSavedOnServer(bool saved) {
  if (saved) setLastSaveDataOnServer(eng::Clock::UtcNowTicks());
}

// The level goes out one higher than stored, so lv 0 is sent as 1; the LL makes that sum 64 bits
// wide. One counter feeds its total, daily and weekly statistic alike.
std::vector<eng::StatisticValue> LeaderboardsManager::BatchStatistics() const {
  const int64_t values[12] = {Core::Player.NewBalance().lv + 1LL,
                              Core::Player.CurrentWeapon(),
                              killsSum(),
                              killsSum(),
                              killsSum(),
                              killsMax(),
                              killsMax(),
                              killsMax(),
                              scoreMax(),
                              scoreMax(),
                              scoreMax(),
                              gamesPlayed()};
  std::vector<eng::StatisticValue> out;
  for (size_t i = 0; i < 12; ++i) out.push_back({StatisticNames()[i], values[i]});
  return out;
}

// ---- one finished match --------------------------------------------------------------------------

void LeaderboardsManager::UpdateBattleStatistics(int kills, int score) {
  // A negative result would lower the running sums, so it counts as 0; the match itself is still
  // counted.
  kills = std::max(kills, 0);
  score = std::max(score, 0);
  setKillsSum(SaturatingAdd(killsSum(), kills));
  if (killsMax() < kills) setKillsMax(kills);
  if (scoreMax() < score) setScoreMax(score);
  setGamesPlayed(SaturatingAdd(gamesPlayed(), 1));

  eng::BackendClient* client = LoggedInClient();
  // The counters above are updated in any case; only sending depends on these conditions. The
  // count already includes this match and must exceed kMatchesPerBatch, not just reach it.
  if (!client || gamesPlayed() <= kMatchesPerBatch || savedOnServer() || uploadInFlight_) return;
  // A batch not yet answered goes again as it was sent; only then a new one.
  const Batch batch = PendingBatch().value_or(NewPendingBatch());
  uploadInFlight_ = true;
  eng::Ref<LeaderboardsManager> self = this;
  client->UpdatePlayerStatistics(
      batch.values,
      [self, batch] {
        if (!self) return;
        self->uploadInFlight_ = false;
        self->BatchApplied(batch);
      },
      [self](const eng::BackendError& e) {
        // The counters and the stamp stay as they are, so a later match can send again.
        if (self) self->uploadInFlight_ = false;
        eng::Log::Error(e.message);
      },
      batch.sequence);
}

std::optional<LeaderboardsManager::Batch> LeaderboardsManager::PendingBatch() const {
  const std::string text = eng::PlayerPrefs::GetString(kPendingBatchKey, "");
  if (text.empty()) return std::nullopt;
  // With exceptions turned off, malformed text gives a value that the is_object test refuses.
  const eng::Json j = eng::Json::parse(text, nullptr, false);
  const auto& names = StatisticNames();
  if (!j.is_object() || !j.contains("seq") || !j["seq"].is_number_integer() || !j.contains("values") ||
      !j["values"].is_array() || j["values"].size() != names.size())
    return std::nullopt;  // unreadable: a new batch takes its place
  Batch b;
  b.sequence = j["seq"].get<int64_t>();
  if (b.sequence < 1) return std::nullopt;
  for (size_t i = 0; i < names.size(); ++i) {
    const eng::Json& v = j["values"][i];
    // The upper limit matters because BatchApplied turns these numbers back into int: 3000000000
    // would not fit.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > INT_MAX) return std::nullopt;
    b.values.push_back({names[i], v.get<int64_t>()});
  }
  return b;
}

LeaderboardsManager::Batch LeaderboardsManager::NewPendingBatch() {
  Batch b;
  b.sequence = eng::PlayerPrefs::GetInt(kBatchSequenceKey, 0);
  if (b.sequence < 1) {
    // A first batch (or one after the preferences were lost) starts at a random number, so it
    // is not taken for the last batch an earlier install of this account sent. Not drawn from
    // the game's seeded source, which would change the matches.
    const eng::crypto::Bytes r = eng::crypto::RandomBytes(4);
    // Joins the four bytes with the first as the highest, then maps them to 1 to 1,000,000,000,
    // which fits the int preference. Bytes 0, 0, 1, 2 make 258 and so sequence 259.
    uint32_t n = 0;
    for (size_t i = 0; i < r.size(); ++i) n = n << 8 | r[i];
    b.sequence = 1 + static_cast<int64_t>(n % 1'000'000'000u);
  }
  b.values = BatchStatistics();
  eng::Json values = eng::Json::array();
  for (const eng::StatisticValue& v : b.values) values.push_back(v.value);
  eng::PlayerPrefs::SetString(kPendingBatchKey, eng::Json{{"seq", b.sequence}, {"values", values}}.dump());
  // Stores the number for the next batch and wraps within 1 to INT_MAX: 41 is followed by 42,
  // INT_MAX by 1. It never becomes 0, which stands for no number yet.
  eng::PlayerPrefs::SetInt(kBatchSequenceKey, static_cast<int32_t>(b.sequence % INT_MAX + 1));
  return b;
}

void LeaderboardsManager::BatchApplied(const Batch& batch) {
  // What was sent is on the backend; what came in meanwhile goes with the next batch.
  auto sent = [&](const char* name) {
    for (const eng::StatisticValue& v : batch.values)
      if (v.name == name) return static_cast<int>(v.value);
    return 0;
  };
  // Subtracts instead of clearing, as matches may have ended while the batch was under way: 46
  // kills now and 40 sent leave 6. The lower limit covers a counter that has shrunk since.
  setKillsSum(std::max(0, killsSum() - sent("Kills")));
  setGamesPlayed(std::max(0, gamesPlayed() - sent("GamePlayed")));
  // A maximum cannot be subtracted, so it is cleared only if it is still the one sent. With 18
  // sent and 25 reached meanwhile, 25 stays for the next batch.
  if (killsMax() == sent("MaxKills")) setKillsMax(0);
  if (scoreMax() == sent("BestScore")) setScoreMax(0);
  eng::PlayerPrefs::DeleteKey(kPendingBatchKey);
  setSavedOnServer(true);
}

// ---- queries -------------------------------------------------------------------------------------

void LeaderboardsManager::loadLeaderboardTop(const std::string& statistic, TopSuccess ok, LoadError err, int loadId) {
  // Without a login, err runs before this function returns and gets a null pointer, so callers
  // must expect both. loadId is handed back unchanged, which lets a caller tell a late answer from
  // the current one.
  eng::BackendClient* client = LoggedInClient();
  if (!client) {
    if (err) err(nullptr, loadId);
    return;
  }
  client->GetLeaderboard(
      statistic, 0, kTopCount,
      [ok, loadId](const eng::LeaderboardResult& r) {
        if (ok) ok(r, loadId);
      },
      [err, loadId](const eng::BackendError& e) {
        // The error pointer refers to the client's own object and is meant for use during the
        // call; a caller that needs it later has to copy it.
        if (err) err(&e, loadId);
      });
}

void LeaderboardsManager::loadMyself(const std::string& statistic, MyselfSuccess ok, LoadError err, int loadId) {
  eng::BackendClient* client = LoggedInClient();
  if (!client) {
    if (err) err(nullptr, loadId);
    return;
  }
  client->GetLeaderboardAroundPlayer(
      statistic, 1,
      [ok, loadId](const std::optional<eng::LeaderboardResult>& r) {
        // An answer without a result is an empty list, so the screen does not wait for ever.
        if (ok) ok(r ? r->entries : std::vector<eng::LeaderboardEntry>{}, loadId);
      },
      [err, loadId](const eng::BackendError& e) {
        if (err) err(&e, loadId);
      });
}

// Makes the Top and Myself functions of one board. The statistic text must match a name in
// StatisticNames, or the board asks for something that no batch fills.
#define KV_LEADERBOARD_QUERIES(Name, Statistic)                                                   \
  void LeaderboardsManager::Load##Name##Top(TopSuccess ok, LoadError err, int loadId) {           \
    loadLeaderboardTop(Statistic, std::move(ok), std::move(err), loadId);                         \
  }                                                                                               \
  void LeaderboardsManager::Load##Name##Myself(MyselfSuccess ok, LoadError err, int loadId) {     \
    loadMyself(Statistic, std::move(ok), std::move(err), loadId);                                 \
  }
// The function name and the statistic can differ: the Total boards of kills and scores use the
// names without a suffix, so KillsTotal asks for "Kills".
KV_LEADERBOARD_QUERIES(KillsDaily, "KillsDaily")
KV_LEADERBOARD_QUERIES(KillsWeekly, "KillsWeekly")
KV_LEADERBOARD_QUERIES(KillsTotal, "Kills")
KV_LEADERBOARD_QUERIES(MaxKillsDaily, "MaxKillsDaily")
KV_LEADERBOARD_QUERIES(MaxKillsWeekly, "MaxKillsWeekly")
KV_LEADERBOARD_QUERIES(MaxKillsTotal, "MaxKills")
KV_LEADERBOARD_QUERIES(ScoreDaily, "BestScoreDaily")
KV_LEADERBOARD_QUERIES(ScoreWeekly, "BestScoreWeekly")
KV_LEADERBOARD_QUERIES(ScoreTotal, "BestScore")
KV_LEADERBOARD_QUERIES(PlayerLevelTotal, "PlayerLevel")
#undef KV_LEADERBOARD_QUERIES

void LeaderboardsManager::LoadLeaderboardTop(std::function<void(const eng::LeaderboardResult&)> ok,
                                             std::function<void(const eng::BackendError*)> err) {
  eng::BackendClient* client = LoggedInClient();
  if (!client) {
    if (err) err(nullptr);
    return;
  }
  client->GetLeaderboard(
      "Kills", 0, kTopCount, [ok](const eng::LeaderboardResult& r) { if (ok) ok(r); },
      [err](const eng::BackendError& e) { if (err) err(&e); });
}

// An answer without a result reaches ok as an empty one, so the caller hears back in that case
// too.
void LeaderboardsManager::LoadLeaderboardAroundPlayer(std::function<void(const eng::LeaderboardResult&)> ok,
                                                      std::function<void(const eng::BackendError*)> err) {
  eng::BackendClient* client = LoggedInClient();
  if (!client) {
    if (err) err(nullptr);
    return;
  }
  client->GetLeaderboardAroundPlayer(
      "Kills", kAroundCount,
      [ok](const std::optional<eng::LeaderboardResult>& r) { if (ok) ok(r ? *r : eng::LeaderboardResult{}); },
      [err](const eng::BackendError& e) { if (err) err(&e); });
}

// Fits callbacks without a load number to loadMyself; the 0 passed for it is dropped again by both
// wrappers.
void LeaderboardsManager::LoadMyself(std::function<void(const std::vector<eng::LeaderboardEntry>&)> ok,
                                     std::function<void(const eng::BackendError*)> err) {
  loadMyself(
      "Kills", [ok](const std::vector<eng::LeaderboardEntry>& e, int) { if (ok) ok(e); },
      [err](const eng::BackendError* e, int) { if (err) err(e); }, 0);
}

}  // namespace Kelvane
