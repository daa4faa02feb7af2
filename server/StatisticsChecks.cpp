/*
 * Works out the most kills one match can give, then holds statistics posts against that figure.
 * The figure is either fixed or read from two JSON files, which FromDataFolder loads and
 * FromGameData reduces to one number. CheckStatisticsPost walks the list twice, because
 * "GamePlayed" may stand after the kills it covers: the first pass drops repeats and learns the
 * match count, the second compares values.
 */
#include "server/StatisticsChecks.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

namespace Kelvane {

ScoreRules ScoreRules::Shipped() {
  ScoreRules r;
  // The targets sum to 54 and the four arenas add 4 * 5 = 20 bots, so 74.
  r.maxKillsPerMatch = 74;  // the last league's third world: 12+13+14+15 targets, 5 bots each
  return r;
}

std::optional<ScoreRules> ScoreRules::FromGameData(const eng::Json& gameData, const eng::Json& gameSettings,
                                                   std::string* error) {
  auto fail = [error](const char* why) -> std::optional<ScoreRules> {
    if (error) *error = why;
    return std::nullopt;
  };
  // at() and get() throw on a missing key or a wrong type, so one catch turns every gap in the
  // data into a refusal with a message.
  try {
    const int64_t arenaBots = gameSettings.at("Bots").at("BotsNumber").get<int64_t>();
    const int64_t royaleBots = gameSettings.at("Bots").at("BotsNumberBattleRoyale").get<int64_t>();
    int64_t longestRun = 0;
    for (const eng::Json& league : gameData.at("Worlds").at("leagues"))
      for (const eng::Json& world : league.at("worlds")) {
        int64_t run = 0;
        for (const eng::Json& arena : world.at("arenas")) run += arena.at("targetBotsNumber").get<int64_t>() + arenaBots;
        longestRun = std::max(longestRun, run);
      }
    ScoreRules r;
    r.maxKillsPerMatch = std::max(longestRun, royaleBots);
    if (r.maxKillsPerMatch <= 0) return fail("the game data names no bots");
    return r;
  } catch (const std::exception&) {
    return fail("the game data lacks the worlds' arenas or the bot counts");
  }
}

std::optional<ScoreRules> ScoreRules::FromDataFolder(const std::string& dir, std::string* error) {
  auto read = [&](const char* name) -> std::optional<eng::Json> {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that could not be opened leaves `in` failed, so it ends as nullopt just like text
    // that does not parse.
    auto json = in ? eng::JsonParse(text.str()) : std::nullopt;
    if (!json && error) *error = std::string("cannot read ") + name;
    return json;
  };
  auto data = read("GameData.json");
  if (!data) return std::nullopt;
  auto settings = read("GameSettings.json");
  if (!settings) return std::nullopt;
  return FromGameData(*data, *settings, error);
}

namespace {
bool IsSumOfKills(const std::string& n) { return n == "Kills" || n == "KillsDaily" || n == "KillsWeekly"; }
bool IsBestKills(const std::string& n) { return n == "MaxKills" || n == "MaxKillsDaily" || n == "MaxKillsWeekly"; }
}  // namespace

std::optional<std::string> CheckStatisticsPost(eng::Json& body, const ScoreRules& rules) {
  if (!body.is_object() || !body.contains("statistics") || !body["statistics"].is_array()) return std::nullopt;
  eng::Json& list = body["statistics"];
  eng::Json kept = eng::Json::array();
  std::set<std::string> seen;
  int64_t matches = 1;
  for (const eng::Json& s : list) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
      kept.push_back(s);  // the store refuses it with its own message
      continue;
    }
    const std::string name = s["name"].get<std::string>();
    // This comes before the "GamePlayed" test, so a second "GamePlayed" cannot raise the match
    // count.
    if (!seen.insert(name).second) continue;
    if (name == "GamePlayed" && s.contains("value") && s["value"].is_number_integer())
      matches = std::clamp<int64_t>(s["value"].get<int64_t>(), 1, INT32_MAX);
    kept.push_back(s);
  }
  // `list` refers into `body`, so the caller's post loses its repeats even when a value is refused
  // below.
  list = std::move(kept);
  for (const eng::Json& s : list) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("value") ||
        !s["value"].is_number_integer())
      continue;
    const std::string name = s["name"].get<std::string>();
    const int64_t value = s["value"].get<int64_t>();
    // -1 marks a name without a ceiling. With 74 kills per match and 3 matches, "Kills" may reach
    // 222 and 223 is refused, while "MaxKills" stays capped at 74.
    int64_t ceiling = -1;
    if (IsBestKills(name)) ceiling = rules.maxKillsPerMatch;
    else if (IsSumOfKills(name)) ceiling = rules.maxKillsPerMatch * matches;
    if (ceiling >= 0 && value > ceiling)
      return "\"" + name + "\" " + std::to_string(value) + " is more than " + std::to_string(matches) +
             (matches == 1 ? " match" : " matches") + " can give (" + std::to_string(ceiling) + ")";
  }
  return std::nullopt;
}

}  // namespace Kelvane
