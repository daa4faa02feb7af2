#pragma once
// The live ranking of an IO match: the top rows by score and, when the local player is not
// among them, an extra row with the player's place. Refreshed once a second from the match's
// statistics (GameCore::PlayersStats), at once when it appears.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace Kelvane {

struct CharacterStats;

class InGameLeaderboardItem : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> playerNameField, placeField, scoreField;
  eng::Ref<eng::Image> flagImage;  // always hidden
  eng::Ref<eng::GameObject> isMeMarker;
  eng::Ref<eng::CanvasGroup> group;

  void SetInfo(const std::string& name, int place, int score, const std::string& countryCode, bool isMe);
  void Show();
  void Hide();
  bool shown() const;
};

class InGameLeaderboard : public eng::Behaviour {
 public:
  static constexpr float kRefreshSeconds = 1;

  std::vector<eng::Ref<InGameLeaderboardItem>> items;  // the top rows
  eng::Ref<InGameLeaderboardItem> playerItem;          // the local player's own row
  int PlayerPlace = 0;  // the local player's place at the last refresh
  float updateTimer = 0;

  // One refresh from GameCore::PlayersStats (nothing while there are none).
  void Refresh();
  // The same from a given list (tests).
  void Refresh(const std::vector<CharacterStats>& stats);
  // "12 345": the score's digits in groups of three, no leading blanks or zeros.
  static std::string ScoreText(int score);

 protected:
  void OnEnable() override;
  void Update() override;
};

}  // namespace Kelvane
