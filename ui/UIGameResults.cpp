/*
 * Rebuilds the end-of-match table at each Show: the records in GameCore::PlayersStats are gathered
 * as pointers, sorted, and written into the existing row widgets. Row i takes the player at place
 * i; players beyond the last row are left out and spare rows are hidden. The pointers are kept
 * only within fillPanel, so the records need to stay in place just for that call.
 */
#include "ui/UIGameResults.h"

#include <algorithm>

#include "core/Core.h"
#include "core/Utils.h"
#include "data/GameData.h"
#include "match/GameCore.h"
#include "ui/FindPart.h"
#include "ui/UICore.h"

namespace Kelvane {

// The paths must match the child names in the widget tree; SetPlayerData skips a part that is
// null.
void GameResultPlayerItem::Awake() {
  playerNameField = FindPart<eng::Text>(transform(), "Text-player name");
  playerKillsField = FindPart<eng::Text>(transform(), "Text-player kills");
  playerDeathsField = FindPart<eng::Text>(transform(), "Text-player deaths");
  playerIconField = FindPart<eng::Image>(transform(), "Button-player/Image-back/Image-avatar");
  mineBackground = FindPart<eng::Image>(transform(), "Image-mine background");
}

void GameResultPlayerItem::SetPlayerData(const std::string& name, int kills, int deaths, const std::string& icon,
                                         bool isMine) {
  if (playerNameField) playerNameField->SetText(name);
  if (playerKillsField) playerKillsField->SetText(StringsCache::GetNumber(static_cast<int64_t>(kills)));
  if (playerDeathsField) playerDeathsField->SetText(StringsCache::GetNumber(static_cast<int64_t>(deaths)));
  if (playerIconField) playerIconField->SetSprite(icon);
  if (mineBackground) mineBackground->gameObject()->SetActive(isMine);
}

void UIGameResults::Init() {
  UIBase::Init();
  if (btnNext)
    btnNext->onClick.Add([] {
      if (Core::UI) Core::UI->SetState(UIState::GameRewards);
    }, this);
}

void UIGameResults::Show() {
  UIBase::Show();
  fillPanel();
}

void UIGameResults::fillPanel() {
  std::vector<const CharacterStats*> players;
  for (const auto& [viewId, stats] : GameCore::PlayersStats)
    if (stats) players.push_back(stats.get());
  // Stable, so equal kills keep the order of PlayersStats: 3, 5, 3 becomes 5, 3, 3 with the first
  // 3 still ahead.
  std::stable_sort(players.begin(), players.end(),
                   [](const CharacterStats* a, const CharacterStats* b) { return a->Kills > b->Kills; });
  for (size_t i = 0; i < playerItems.size(); ++i) {
    GameResultPlayerItem* row = playerItems[i].get();
    if (!row) continue;
    if (i >= players.size()) {
      row->SetActive(false);
      continue;
    }
    const CharacterStats& p = *players[i];
    // Switched on again because an earlier fill with fewer players may have hidden this row.
    row->SetActive(true);
    row->SetPlayerData(p.PlayerName, p.Kills, p.Deaths, Core::GameData ? Core::GameData->GetIconBySkin(p.SkinId) : "",
                       p.IsMine);
  }
}

}  // namespace Kelvane
