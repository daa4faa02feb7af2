#pragma once
// The match results list (dormant: nothing opens it): every player of the match sorted by
// kills, most first, one row each; "next" goes on to the reward screen.
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

// One row: it finds its parts by child path when created.
class GameResultPlayerItem : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> playerNameField, playerKillsField, playerDeathsField;
  eng::Ref<eng::Image> playerIconField, mineBackground;

  void SetPlayerData(const std::string& name, int kills, int deaths, const std::string& icon, bool isMine);
  void SetActive(bool active) { gameObject()->SetActive(active); }

 protected:
  void Awake() override;
};

class UIGameResults : public UIBase {
 public:
  eng::Ref<eng::Button> btnNext;
  std::vector<eng::Ref<GameResultPlayerItem>> playerItems;

  void Init() override;
  void Show() override;
  void fillPanel();
};

}  // namespace Kelvane
