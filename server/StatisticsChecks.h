#pragma once
// What one statistics post may claim, from the game's data. A post covers the matches since the
// last one: "GamePlayed" says how many (one when it is missing). A per-match best ("MaxKills",
// its daily and weekly boards) cannot exceed what one match can give; a sum ("Kills", its daily
// and weekly boards) cannot exceed that times the matches of the post. A name repeated in one
// post counts once (its first entry).
#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/Json.h"

namespace Kelvane {

struct ScoreRules {
  // The most kills one match can give: a run through the longest world (each arena ends at its
  // target, and a last throw may take every bot of the arena at once) or a battle royale.
  int64_t maxKillsPerMatch = 0;

  // From the game's GameData.json and GameSettings.json; nullopt with `error` when they do not
  // hold what is needed.
  static std::optional<ScoreRules> FromGameData(const eng::Json& gameData, const eng::Json& gameSettings,
                                                std::string* error);
  static std::optional<ScoreRules> FromDataFolder(const std::string& dir, std::string* error);
  // The figures of the data the game ships with.
  static ScoreRules Shipped();
};

// Drops the repeated names of the post `body` in place; the refusal's message when a value is
// more than the post's matches can give. Leaves malformed posts to the store's own checks.
std::optional<std::string> CheckStatisticsPost(eng::Json& body, const ScoreRules& rules);

}  // namespace Kelvane
