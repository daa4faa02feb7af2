/*
 * Fills the ranking screen from two backend answers for each choice of type and period. A show, a
 * click on a type or period button and a retry all end in update(), which takes a new load id,
 * resets the widgets and both stored answers, and sends the pair picked by queriesOf. Each
 * callback compares its id with loadId and stores its half; the one that completes the pair calls
 * showBoard, which picks an entry for each row and has fillRow write it.
 */
#include "ui/UILeaderboards.h"

#include "core/Core.h"
#include "core/Localization.h"
#include "core/Utils.h"
#include "data/WeaponsData.h"
#include "platform/ui/Sprites.h"
#include "profile/PlayerData.h"
#include "services/AuthManager.h"
#include "services/LeaderboardsManager.h"
#include "ui/UIQuestsRows.h"

namespace Kelvane {
namespace {

using screenrows::SetShown;

using TopQuery = void (LeaderboardsManager::*)(LeaderboardsManager::TopSuccess, LeaderboardsManager::LoadError, int);
using MineQuery = void (LeaderboardsManager::*)(LeaderboardsManager::MyselfSuccess, LeaderboardsManager::LoadError, int);
struct Queries {
  TopQuery top;
  MineQuery mine;
};

// The request pair of a type and period (the player level is always ranked all-time).
Queries queriesOf(UILeaderboards::LeaderboardType type, UILeaderboards::LeaderboardTime time) {
  using M = LeaderboardsManager;
  using T = UILeaderboards::LeaderboardTime;
  switch (type) {
    case UILeaderboards::LeaderboardType::Kills:
      if (time == T::Daily) return {&M::LoadKillsDailyTop, &M::LoadKillsDailyMyself};
      if (time == T::Weekly) return {&M::LoadKillsWeeklyTop, &M::LoadKillsWeeklyMyself};
      return {&M::LoadKillsTotalTop, &M::LoadKillsTotalMyself};
    case UILeaderboards::LeaderboardType::MaxKills:
      if (time == T::Daily) return {&M::LoadMaxKillsDailyTop, &M::LoadMaxKillsDailyMyself};
      if (time == T::Weekly) return {&M::LoadMaxKillsWeeklyTop, &M::LoadMaxKillsWeeklyMyself};
      return {&M::LoadMaxKillsTotalTop, &M::LoadMaxKillsTotalMyself};
    case UILeaderboards::LeaderboardType::Score:
      if (time == T::Daily) return {&M::LoadScoreDailyTop, &M::LoadScoreDailyMyself};
      if (time == T::Weekly) return {&M::LoadScoreWeeklyTop, &M::LoadScoreWeeklyMyself};
      return {&M::LoadScoreTotalTop, &M::LoadScoreTotalMyself};
    case UILeaderboards::LeaderboardType::PlayerLevel: break;
  }
  return {&M::LoadPlayerLevelTotalTop, &M::LoadPlayerLevelTotalMyself};
}

// The weapon icon of a weapon id; weapon 1's for an id without a view.
std::string weaponIcon(int64_t id) {
  const WeaponsData* w = Core::WeaponsData.get();
  if (!w) return {};
  // The id is a 64-bit statistic while the views are keyed by int. Without this range test the
  // cast could wrap: 4294967298 would become 2 and show weapon 2's icon instead of the fallback.
  if (id >= INT32_MIN && id <= INT32_MAX) {
    auto it = w->views.find(static_cast<int>(id));
    if (it != w->views.end()) return it->second.icon;
  }
  auto first = w->views.find(1);
  return first != w->views.end() ? first->second.icon : std::string();
}

}  // namespace

std::optional<std::string> UILeaderboards::FlagSprite(const std::vector<eng::PlayerLocation>& locations) {
  if (locations.empty()) return std::nullopt;
  const std::string& code = locations.front().countryCode;
  if (code.size() != 2) return std::nullopt;
  std::string lower;
  for (char c : code) {
    // Folds by plain ASCII arithmetic, so the result does not depend on the locale. "US" gives
    // "CountriesFlags/us"; "U1" fails the next test and gives no flag.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return std::nullopt;
    lower += c;
  }
  return std::string(kFlagsFolder) + lower;
}

std::string UILeaderboards::PlainName(const std::string& name) {
  std::string out = name;
  // Bytes are replaced one for one, so a tab or line break becomes a space and UTF-8 letters stay
  // whole. The cast matters where char is signed: a byte such as 0xC3 would be negative there and
  // would count as below 0x20.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return out;
}

void UILeaderboards::Awake() {
  eng::Ref<UILeaderboards> self = this;
  if (retryLoading) retryLoading->onClick.Add([self] { if (self) self->update(); }, this);
  makeRows();
  const std::pair<eng::Button*, LeaderboardType> types[] = {{killsBtn.get(), LeaderboardType::Kills},
                                                            {maxKillsBtn.get(), LeaderboardType::MaxKills},
                                                            {scoreBtn.get(), LeaderboardType::Score},
                                                            {playerLevelBtn.get(), LeaderboardType::PlayerLevel}};
  for (const auto& entry : types) {
    const LeaderboardType t = entry.second;
    if (entry.first) entry.first->onClick.Add([self, t] { if (self) self->SelectType(t); }, this);
  }
  const std::pair<eng::Button*, LeaderboardTime> times[] = {{dailyBtn.get(), LeaderboardTime::Daily},
                                                            {weeklyBtn.get(), LeaderboardTime::Weekly},
                                                            {totalBtn.get(), LeaderboardTime::Total}};
  for (const auto& entry : times) {
    const LeaderboardTime t = entry.second;
    if (entry.first) entry.first->onClick.Add([self, t] { if (self) self->SelectTime(t); }, this);
  }
  UIBase::Awake();
}

void UILeaderboards::makeRows() { screenrows::MakeRows(items, itemTemplate.get(), makeItem, kRows, "Row"); }

void UILeaderboards::Show() {
  makeRows();
  UIBase::Show();
  SelectType(LeaderboardType::Kills);
}

// Both fields are set before the single update(), so a change of type costs one request pair, not
// one for the type and another for the period.
void UILeaderboards::SelectType(LeaderboardType type) {
  currentType = type;
  currentTime = LeaderboardTime::Daily;
  update();
}

void UILeaderboards::SelectTime(LeaderboardTime time) {
  currentTime = time;
  update();
}

void UILeaderboards::update() {
  // Must come before the requests: from here on, answers still under way carry an older id. If
  // loadId goes from 4 to 5, a late answer with 4 is dropped by the first line of its handler.
  loadId += 1;
  const std::pair<eng::Button*, bool> buttons[] = {
      {killsBtn.get(), currentType != LeaderboardType::Kills},
      {maxKillsBtn.get(), currentType != LeaderboardType::MaxKills},
      {scoreBtn.get(), currentType != LeaderboardType::Score},
      {playerLevelBtn.get(), currentType != LeaderboardType::PlayerLevel},
      {dailyBtn.get(), currentTime != LeaderboardTime::Daily},
      {weeklyBtn.get(), currentTime != LeaderboardTime::Weekly},
      {totalBtn.get(), currentTime != LeaderboardTime::Total}};
  for (auto [b, on] : buttons)
    if (b) b->SetInteractable(on);
  SetShown(loadingError.get(), false);
  SetShown(retryLoading.get(), false);
  SetShown(loadingImage.get(), true);
  SetShown(loadingText.get(), true);
  SetShown(container.get(), false);
  // Both halves are emptied before anything is sent. Otherwise a kept own row from kills by day
  // would pair with the first top list that arrives for score by week.
  me.reset();
  allOther.reset();

  LeaderboardsManager* lb = Core::Leaderboards.get();
  if (!lb) {
    // Takes the normal error path with the current id, so it passes the id test; the null error
    // means nothing is logged, and the retry button still appears.
    onLoadError(nullptr, loadId);
    return;
  }
  eng::Ref<UILeaderboards> self = this;
  const Queries q = queriesOf(currentType, currentTime);
  // Shared by both requests, so one failure is enough to show the error. The other half may still
  // arrive and be stored, but with its partner missing it cannot open the board.
  auto onError = [self](const eng::BackendError* e, int id) { if (self) self->onLoadError(e, id); };
  (lb->*q.top)([self](const eng::LeaderboardResult& r, int id) { if (self) self->onLeaderboardLoaded(r, id); },
               onError, loadId);
  (lb->*q.mine)([self](const std::vector<eng::LeaderboardEntry>& r, int id) { if (self) self->onMyselfLoaded(r, id); },
                onError, loadId);
}

void UILeaderboards::onLeaderboardLoaded(const eng::LeaderboardResult& top, int id) {
  if (id != loadId) return;
  allOther = top.entries;
  if (me) showBoard();
}

void UILeaderboards::onMyselfLoaded(const std::vector<eng::LeaderboardEntry>& rows, int id) {
  if (id != loadId) return;
  me = rows;  // an empty answer is an answer: the board shows without an own row
  if (allOther) showBoard();
}

void UILeaderboards::onLoadError(const eng::BackendError* error, int id) {
  if (id != loadId) return;
  if (error) eng::Log::Error("Leaderboards: " + error->report);
  SetShown(loadingError.get(), true);
  SetShown(retryLoading.get(), true);
  SetShown(container.get(), false);
  SetShown(loadingImage.get(), false);
  SetShown(loadingText.get(), false);
}

void UILeaderboards::showBoard() {
  SetShown(container.get(), true);
  const std::string myId = Core::Auth ? Core::Auth->PlayFabUserId : std::string();
  bool mineShown = false;
  const std::vector<eng::LeaderboardEntry>& top = *allOther;
  for (int a = 0; a < static_cast<int>(items.size()); ++a) {
    LeaderboardItem* row = items[static_cast<size_t>(a)].get();
    if (!row) continue;
    const eng::LeaderboardEntry* entry = nullptr;
    // List entries go first; the row after them takes the own entry unless the player was seen in
    // the list. With 20 entries and the player at index 4, mineShown is set there and row 20 is
    // hidden; with the player outside the list, row 20 shows me->front().
    if (a < static_cast<int>(top.size())) entry = &top[static_cast<size_t>(a)];
    else if (!mineShown && me && !me->empty()) entry = &me->front();
    if (!entry) {
      SetShown(row->gameObject(), false);
      continue;
    }
    SetShown(row->gameObject(), true);
    const bool mine = !myId.empty() && entry->profile.playerId == myId;
    mineShown = mineShown || mine;
    fillRow(*row, *entry, a, mine);
  }
  SetShown(loadingImage.get(), false);
  SetShown(loadingText.get(), false);
}

void UILeaderboards::fillRow(LeaderboardItem& row, const eng::LeaderboardEntry& entry, int rowIndex, bool mine) {
  const eng::PlayerProfile& p = entry.profile;
  // The position counts from 0 and is the place in the ranking, not on the screen: an own entry
  // with position 57 sits in row 20 and reads "#58".
  if (row.placeField) row.placeField->SetText("#" + std::to_string(entry.position + 1));
  SetShown(row.bgImage.get(), rowIndex % 2 == 0 && !mine);
  SetShown(row.bgMineImage.get(), mine);
  if (row.nameField) {
    row.nameField->markup = false;
    const std::string name = PlainName(p.displayName);
    // A player who kept the default name reads as the language's word for a player.
    if (name == PlayerData::kDefaultName) row.nameField->SetText(Localization::Get("player_default_name"));
    else if (!name.empty()) row.nameField->SetText(name);
    else row.nameField->SetText(Localization::Get(mine ? "leaderboard_you" : "leaderboard_unnamed"));
  }
  // The backend learns the player's statistics in batches: the own row shows the level and the
  // weapon the player has now, not the last batch's.
  const int64_t value =
      mine && currentType == LeaderboardType::PlayerLevel ? Core::Player.NewBalance().Level() + 1LL : entry.statValue;
  // The own level is stored from 0 and shown from 1, so a stored 6 reads 7; other entries show
  // statValue as it came.
  if (row.rankField) row.rankField->SetText(Utils::NumberWithSpacec(value));
  int64_t weapon = 1;
  for (const eng::StatisticValue& s : p.statistics)
    if (s.name == "Weapon") weapon = s.value;
  if (mine) weapon = Core::Player.CurrentWeapon();
  if (row.weaponImage) row.weaponImage->SetSprite(weaponIcon(weapon));

  const std::optional<std::string> flag = FlagSprite(p.locations);
  // A well-formed code can still lack a picture; the lookup then gives a placeholder and the flag
  // is hidden. Hiding also removes the flag a reused row showed before.
  const bool flagShown = flag && !eng::FindSprite(*flag).placeholder;
  if (row.countyImage && flagShown) row.countyImage->SetSprite(*flag);
  SetShown(row.countyImage.get(), flagShown);

  const int64_t now = eng::Clock::UtcNowTicks();
  // The limit is 10800 seconds in clock ticks: a login two hours ago counts as online, one exactly
  // three hours ago does not, and a player with no known login is offline.
  const bool online = p.lastLogin && now - *p.lastLogin < kOnlineSeconds * eng::Clock::TicksPerSecond;
  SetShown(row.onlineImage.get(), online);
}

}  // namespace Kelvane
