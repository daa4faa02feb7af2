#pragma once
// The leaderboards screen (UIState::Leaderboards): four rankings (kills, best kill streak of a
// match, best score, player level) by day, week or all time, read from the backend's
// statistics. The top 20 are listed; the player's own row follows them when the player is not
// among them.
//
// Every request pair (top list and own row) carries a new load id; answers of an older pair,
// errors included, change nothing. The board shows once both answers of the current pair are
// in (an own-row answer without a result counts as an empty own row). An error shows the error
// text and the retry button in place of the rows. Every show starts again at kills by day.
//
// Names and country codes come from other players: names are drawn as plain text, and a flag
// ("CountriesFlags/xx") is shown only for a code of two letters that has a picture.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/BackendTypes.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"
#include "ui/UILeaderboardsItem.h"

namespace Kelvane {

class UILeaderboards : public UIBase {
 public:
  enum class LeaderboardType : int { Kills = 0, MaxKills = 1, Score = 2, PlayerLevel = 3 };
  enum class LeaderboardTime : int { Daily = 0, Weekly = 1, Total = 2 };
  static constexpr int kRows = 21;
  static constexpr const char* kFlagsFolder = "CountriesFlags/";
  // A player whose last login is less than this long ago counts as online, seconds.
  static constexpr int64_t kOnlineSeconds = 3 * 3600;

  // ---- set when the widget tree is built ----
  eng::Ref<eng::GameObject> loadingImage, loadingText, loadingError;
  eng::Ref<eng::Button> retryLoading;
  eng::Ref<LeaderboardItem> itemTemplate;
  // Makes one more row like the template, under the template's parent.
  std::function<LeaderboardItem*(eng::GameObject* parent)> makeItem;
  eng::Ref<eng::GameObject> container;  // holds the rows
  eng::Ref<eng::Button> killsBtn, maxKillsBtn, scoreBtn, playerLevelBtn;
  eng::Ref<eng::Button> dailyBtn, weeklyBtn, totalBtn;

  // ---- state ----
  LeaderboardType currentType = LeaderboardType::Kills;
  LeaderboardTime currentTime = LeaderboardTime::Daily;
  std::vector<eng::Ref<LeaderboardItem>> items;
  int loadId = 0;
  // The answers of the current pair (none until they come).
  std::optional<std::vector<eng::LeaderboardEntry>> me, allOther;

  void Show() override;
  // Asks for the current type and period (a new pair).
  void update();
  void onLeaderboardLoaded(const eng::LeaderboardResult& top, int id);
  void onMyselfLoaded(const std::vector<eng::LeaderboardEntry>& rows, int id);
  void onLoadError(const eng::BackendError* error, int id);

  // Sets the type (and the period Daily) / the period, then asks.
  void SelectType(LeaderboardType type);
  void SelectTime(LeaderboardTime time);

  // The flag picture of a player's locations: "CountriesFlags/" and the first location's code
  // in lower case, only for a code of exactly two letters; none otherwise.
  static std::optional<std::string> FlagSprite(const std::vector<eng::PlayerLocation>& locations);
  // A name as one line of plain text: control characters become spaces.
  static std::string PlainName(const std::string& name);

 protected:
  void Awake() override;

 private:
  void makeRows();
  void showBoard();
  void fillRow(LeaderboardItem& row, const eng::LeaderboardEntry& entry, int rowIndex, bool mine);
};

}  // namespace Kelvane
