#pragma once
// The player's match statistics: counted on the device after every finished match, uploaded
// in batches (from the 21st counted match on, at most once a day, one upload at a time), and
// the leaderboard queries of the leaderboard screen.
//
// Counters (preferences, 0 when missing): "stat_killssum", "stat_killsmax", "stat_scoremax",
// "stat_gamesplayed"; the stamp of the last successful upload: "iruwetnu47t67435353dddd"
// (UTC ticks, decimal). A successful upload takes off what it sent: matches that finished
// while it ran stay counted for the next batch.
//
// Each batch has a number ("stat_batch_seq", the next one; a random start when missing) and
// is kept as sent ("stat_batch_pending") until its answer comes: an upload that failed, or
// whose answer was lost after the backend applied it, is sent again as it was, with its number,
// before any newer batch, so the backend applies it exactly once.
//
// Queries answer through their callbacks on the main thread with the caller's load id. When
// not logged in they call the error callback at once, inside the call, with no error object.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/BackendTypes.h"
#include "platform/engine/Engine.h"

namespace Kelvane {

class LeaderboardsManager : public eng::Behaviour {
 public:
  static constexpr const char* kKillsSumKey = "stat_killssum";
  static constexpr const char* kKillsMaxKey = "stat_killsmax";
  static constexpr const char* kScoreMaxKey = "stat_scoremax";
  static constexpr const char* kGamesPlayedKey = "stat_gamesplayed";
  static constexpr const char* kUploadStampKey = "iruwetnu47t67435353dddd";
  static constexpr const char* kBatchSequenceKey = "stat_batch_seq";
  static constexpr const char* kPendingBatchKey = "stat_batch_pending";
  static constexpr int64_t kUploadGateTicks = 864'000'000'000LL;  // 24 hours
  // An upload needs more than this many counted matches.
  static constexpr int kMatchesPerBatch = 20;
  static constexpr int kTopCount = 20;
  static constexpr int kAroundCount = 20;

  // The twelve statistics in upload order.
  static const std::array<const char*, 12>& StatisticNames();

  // Answers of the queries (entries with 0-based positions, statistic value and profile).
  using TopSuccess = std::function<void(const eng::LeaderboardResult& result, int loadId)>;
  using MyselfSuccess = std::function<void(const std::vector<eng::LeaderboardEntry>& entries, int loadId)>;
  // `error` is null when the query was not sent (not logged in).
  using LoadError = std::function<void(const eng::BackendError* error, int loadId)>;

  // Called once per finished match with the local player's kills and score (negative values
  // count as 0).
  void UpdateBattleStatistics(int kills, int score);

  // ---- the leaderboard screen's queries: top 20 / the player's own row ----
  void LoadKillsDailyTop(TopSuccess ok, LoadError err, int loadId);
  void LoadKillsDailyMyself(MyselfSuccess ok, LoadError err, int loadId);
  void LoadKillsWeeklyTop(TopSuccess ok, LoadError err, int loadId);
  void LoadKillsWeeklyMyself(MyselfSuccess ok, LoadError err, int loadId);
  void LoadKillsTotalTop(TopSuccess ok, LoadError err, int loadId);
  void LoadKillsTotalMyself(MyselfSuccess ok, LoadError err, int loadId);
  void LoadMaxKillsDailyTop(TopSuccess ok, LoadError err, int loadId);
  void LoadMaxKillsDailyMyself(MyselfSuccess ok, LoadError err, int loadId);
  void LoadMaxKillsWeeklyTop(TopSuccess ok, LoadError err, int loadId);
  void LoadMaxKillsWeeklyMyself(MyselfSuccess ok, LoadError err, int loadId);
  void LoadMaxKillsTotalTop(TopSuccess ok, LoadError err, int loadId);
  void LoadMaxKillsTotalMyself(MyselfSuccess ok, LoadError err, int loadId);
  void LoadScoreDailyTop(TopSuccess ok, LoadError err, int loadId);
  void LoadScoreDailyMyself(MyselfSuccess ok, LoadError err, int loadId);
  void LoadScoreWeeklyTop(TopSuccess ok, LoadError err, int loadId);
  void LoadScoreWeeklyMyself(MyselfSuccess ok, LoadError err, int loadId);
  void LoadScoreTotalTop(TopSuccess ok, LoadError err, int loadId);
  void LoadScoreTotalMyself(MyselfSuccess ok, LoadError err, int loadId);
  void LoadPlayerLevelTotalTop(TopSuccess ok, LoadError err, int loadId);
  void LoadPlayerLevelTotalMyself(MyselfSuccess ok, LoadError err, int loadId);

  // Top 20 / own row of `statistic`. An own-row answer without a result gives an empty list.
  void loadLeaderboardTop(const std::string& statistic, TopSuccess ok, LoadError err, int loadId);
  void loadMyself(const std::string& statistic, MyselfSuccess ok, LoadError err, int loadId);

  // Queries of "Kills" without a load id (nothing calls them).
  void LoadLeaderboardTop(std::function<void(const eng::LeaderboardResult&)> ok,
                          std::function<void(const eng::BackendError*)> err);
  void LoadLeaderboardAroundPlayer(std::function<void(const eng::LeaderboardResult&)> ok,
                                   std::function<void(const eng::BackendError*)> err);
  void LoadMyself(std::function<void(const std::vector<eng::LeaderboardEntry>&)> ok,
                  std::function<void(const eng::BackendError*)> err);

  // ---- counters and stamp ----
  int killsSum() const;
  void setKillsSum(int v);
  int killsMax() const;
  void setKillsMax(int v);
  int scoreMax() const;
  void setScoreMax(int v);
  int gamesPlayed() const;
  void setGamesPlayed(int v);
  int64_t lastSaveDataOnServer() const;
  void setLastSaveDataOnServer(int64_t ticks);
  // True while the last successful upload is less than 24 hours old (compared in single
  // precision); a stamp in the future is first pulled back to now.
  bool savedOnServer();
  void setSavedOnServer(bool saved);

  // The twelve (name, value) pairs an upload would send now.
  std::vector<eng::StatisticValue> BatchStatistics() const;
  bool UploadInFlight() const { return uploadInFlight_; }

 private:
  struct Batch {
    int64_t sequence = 0;
    std::vector<eng::StatisticValue> values;
  };
  // The batch sent and not yet answered with success, if any.
  std::optional<Batch> PendingBatch() const;
  // Numbers and keeps the batch of the counters as they are now.
  Batch NewPendingBatch();
  // The batch reached the backend: takes its amounts off the counters.
  void BatchApplied(const Batch& batch);

  bool uploadInFlight_ = false;
};

}  // namespace Kelvane
