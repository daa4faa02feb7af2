/*
 * Builds the world cards once and refreshes them on every show for the player's current league.
 * Init collects the distinct world ids and hands each to makeCard; ShownCards then filters the
 * cards by whether World() is set, and both the scroll position and the quick start work on that
 * filtered list. Player changes update the energy colours and the trophy mark between shows.
 */
#include "ui/UIGameWorlds.h"

#include <algorithm>

#include "core/Core.h"
#include "core/Localization.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "ui/UICore.h"
#include "ui/UITrophyRoad.h"

namespace Kelvane {

void UIGameWorlds::Init() {
  Core::Player.OnChanged.Add(this, &UIGameWorlds::onPlayerChanged);
  if (btnTrophy) btnTrophy->onClick.Add(this, &UIGameWorlds::onClickTrophy);
  if (trophyAttention) trophyAttention->SetActive(false);
  if (!makeCard || !scroll || !scroll->content || !Core::GameData) return;
  // A linear search keeps first-seen order, which a sorted set would lose; leagues listing worlds
  // 1, 2 and 2, 3 yield cards 1, 2, 3.
  std::vector<int> ids;
  for (const LeagueData& league : Core::GameData->Worlds.leagues)
    for (const WorldData& w : league.worlds)
      if (std::find(ids.begin(), ids.end(), w.id) == ids.end()) ids.push_back(w.id);
  for (int id : ids)
    if (WorldListItemUI* card = makeCard(scroll->content->gameObject(), id)) items.emplace_back(card);
}

std::vector<WorldListItemUI*> UIGameWorlds::ShownCards() const {
  std::vector<WorldListItemUI*> out;
  for (const auto& card : items)
    if (card && card->World()) out.push_back(card.get());
  return out;
}

void UIGameWorlds::Show() {
  UIBase::Show();
  for (const auto& card : items) {
    if (!card) continue;
    card->gameObject()->SetActive(card->World() != nullptr);
    card->updateUI();
  }
  // The strip is laid out for the cards now shown before its position is set.
  if (scroll && scroll->content) eng::RunLayout(scroll->gameObject());
  std::vector<WorldListItemUI*> cards = ShownCards();
  // Walks backwards to stop at the last unlocked card. Index 3 of 5 cards scrolls to 0.75; the
  // size test avoids dividing by zero for a single card.
  for (size_t k = cards.size(); k-- > 0;) {
    if (cards[k]->IsLocked()) continue;
    if (scroll) scroll->SetHorizontalNormalizedPosition(cards.size() > 1 ? static_cast<float>(k) / (cards.size() - 1) : 0.0f);
    break;
  }
  const int c = Core::Player.CurrentLeagueIndex();
  for (size_t a = 0; a < leagues.size(); ++a) {
    const LeaguePoint& p = leagues[a];
    const int ai = static_cast<int>(a);
    if (p.completeObject) p.completeObject->SetActive(ai < c);
    if (p.lockObject) p.lockObject->SetActive(ai > c);
    if (p.current) p.current->SetActive(ai == c);
    // The scale is written for every point, so one that was current on an earlier show shrinks
    // back to 1.
    const float s = ai == c ? kCurrentLeagueScale : 1.0f;
    if (p.parent) p.parent->transform()->SetLocalScale({s, s, s});
  }
  if (leagueField) leagueField->SetText(GameSettings::GetLeagueLocalization(c, [](const std::string& k) { return Localization::Get(k); }));
  updateEnergyColors();
}

void UIGameWorlds::StartTheLatestAvailableWorld() {
  // Does nothing when every shown card is locked or none is shown.
  std::vector<WorldListItemUI*> cards = ShownCards();
  for (size_t k = cards.size(); k-- > 0;) {
    if (cards[k]->IsLocked()) continue;
    cards[k]->StartGame();
    return;
  }
}

void UIGameWorlds::onClickTrophy() {
  UICore* ui = Core::UI.get();
  if (!ui) return;
  if (ui->trophyRoad) ui->trophyRoad->Show();
  ui->SetState(UIState::Lobby);
}

void UIGameWorlds::updateEnergyColors() {
  for (const auto& card : items)
    if (card) card->updateEnergyColor();
}

void UIGameWorlds::onPlayerChanged(PlayerDataField) {
  // Colours can wait while the list is closed because Show refreshes them, but the trophy mark is
  // updated either way.
  if (Active()) updateEnergyColors();
  UICore* ui = Core::UI.get();
  if (trophyAttention && ui && ui->trophyRoad) trophyAttention->SetActive(UITrophyRoad::HasNotTakenRewards());
}

}  // namespace Kelvane
