/*
 * Ranks the match statistics by score and writes them into a fixed set of rows. Update runs a
 * timer that calls the plain Refresh, which copies the shared statistics into a list for the other
 * Refresh to sort and show. Rows are hidden through their group's alpha, so their objects stay
 * active.
 */
#include "ui/InGameLeaderboard.h"

#include <algorithm>

#include "core/Utils.h"
#include "match/GameCore.h"

namespace Kelvane {

// ---- one row ---------------------------------------------------------------------------------

void InGameLeaderboardItem::SetInfo(const std::string& name, int place, int score, const std::string&, bool isMe) {
  if (playerNameField) playerNameField->SetText(name);
  if (placeField) placeField->SetText("#" + std::to_string(place));
  if (scoreField) scoreField->SetText(InGameLeaderboard::ScoreText(score));
  // The country is not shown.
  if (flagImage) flagImage->gameObject()->SetActive(false);
  if (isMeMarker) isMeMarker->SetActive(isMe);
}

void InGameLeaderboardItem::Show() {
  if (group) group->alpha = 1;
}

void InGameLeaderboardItem::Hide() {
  if (group) group->alpha = 0;
}

bool InGameLeaderboardItem::shown() const { return group && group->alpha > 0; }

// ---- the ranking -------------------------------------------------------------------------------

std::string InGameLeaderboard::ScoreText(int score) { return Utils::NumberWithSpacec(score); }

// Any value above kRefreshSeconds does: the first Update after appearing then refreshes without
// the wait.
void InGameLeaderboard::OnEnable() { updateTimer = 999; }

void InGameLeaderboard::Update() {
  updateTimer += eng::Time::deltaTime();
  if (updateTimer <= kRefreshSeconds) return;
  Refresh();
  updateTimer = 0;
}

void InGameLeaderboard::Refresh() {
  // With no statistics the rows and PlayerPlace keep what they last had.
  if (GameCore::PlayersStats.empty()) return;
  std::vector<CharacterStats> stats;
  stats.reserve(GameCore::PlayersStats.size());
  for (const auto& [viewId, s] : GameCore::PlayersStats)
    if (s) stats.push_back(*s);
  Refresh(stats);
}

void InGameLeaderboard::Refresh(const std::vector<CharacterStats>& input) {
  std::vector<const CharacterStats*> sorted;
  sorted.reserve(input.size());
  for (const CharacterStats& s : input) sorted.push_back(&s);
  // Equal scores keep their input order: scores 50, 80, 50 get places 2, 1, 3.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const CharacterStats* a, const CharacterStats* b) { return a->Score() > b->Score(); });
  bool mineInRows = false, mineSeen = false;
  for (size_t i = 0; i < sorted.size(); ++i) {
    const CharacterStats& s = *sorted[i];
    const int place = static_cast<int>(i) + 1;
    if (s.IsMine) PlayerPlace = place;
    if (i < items.size() && items[i]) {
      items[i]->SetInfo(s.PlayerName, place, s.Score(), {}, s.IsMine);
      items[i]->Show();
      if (s.IsMine) mineInRows = true;
    }
    if (s.IsMine && playerItem) {
      mineSeen = true;
      // mineInRows is set just above in the same pass, so the order of the two blocks matters.
      // With three rows and the player fifth it is still false and the extra row shows #5; with
      // the player second it is true and the extra row hides.
      if (mineInRows) {
        playerItem->Hide();
      } else {
        playerItem->SetInfo(s.PlayerName, place, s.Score(), {}, true);
        playerItem->Show();
      }
    }
  }
  // Rows past the last entry show nothing (not the names of an earlier, larger match).
  for (size_t i = sorted.size(); i < items.size(); ++i)
    if (items[i]) items[i]->Hide();
  // Without an entry for the player, the extra row of an earlier refresh must not linger.
  if (!mineSeen && playerItem) playerItem->Hide();
}

}  // namespace Kelvane
