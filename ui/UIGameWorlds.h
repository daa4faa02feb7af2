#pragma once
// The world list (state GameWorlds, opened by the lobby's play button): one card per world of
// the player's current league in a horizontal strip, a row of league points with the current
// league marked, the league's name, and the trophy-road button with its attention mark.
//
// Every show refreshes the cards (which also lets a card start again), scrolls the strip to the
// last unlocked card (card k of n at k / (n - 1); one card at 0; nothing unlocked: unchanged),
// marks the league points and names the league.
//
// The cards are made once, at Init, one per world id of the campaign (in the order the leagues
// first name them) from `makeCard`; a card whose world the current league lacks is hidden and
// left out of the scroll.
#include <functional>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"
#include "ui/WorldListItemUI.h"
#include "profile/PlayerData.h"

namespace Kelvane {

class UIGameWorlds : public UIBase {
 public:
  // The current league's point grows by this factor.
  static constexpr float kCurrentLeagueScale = 1.2f;

  std::vector<eng::Ref<WorldListItemUI>> items;  // in world order
  eng::Ref<eng::ScrollRect> scroll;
  eng::Ref<eng::Text> leagueField;
  std::vector<LeaguePoint> leagues;  // one per league
  eng::Ref<eng::Button> btnTrophy;
  eng::Ref<eng::GameObject> trophyAttention;
  // Makes one card under the strip's content (set by the widget tree).
  std::function<WorldListItemUI*(eng::GameObject* content, int worldId)> makeCard;

  void Init() override;
  void Show() override;
  // The quests screen's go button: starts the last card that is not locked (no other checks).
  void StartTheLatestAvailableWorld();
  // The cards shown for the current league, in order.
  std::vector<WorldListItemUI*> ShownCards() const;

 private:
  void onClickTrophy();
  void onPlayerChanged(PlayerDataField field);
  void updateEnergyColors();
};

}  // namespace Kelvane
