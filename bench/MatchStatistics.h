#pragma once
// The body of the statistics post a simulated player sends after a match: the game's twelve
// statistics, values small and varied by player and step (every post counts one game played).
#include "platform/engine/Json.h"

namespace kvbench {

inline eng::Json MatchStatistics(int player, int step) {
  static const char* names[] = {"PlayerLevel",   "Weapon",         "Kills",     "KillsDaily",
                                "KillsWeekly",   "MaxKills",       "MaxKillsDaily", "MaxKillsWeekly",
                                "BestScore",     "BestScoreDaily", "BestScoreWeekly", "GamePlayed"};
  eng::Json list = eng::Json::array();
  for (int i = 0; i < 12; ++i) {
    int v = (player * 37 + i * 11 + step) % 30;
    if (i == 11) v = 1;
    list.push_back({{"name", names[i]}, {"value", v}});
  }
  return {{"statistics", std::move(list)}};
}

}  // namespace kvbench
