#pragma once
// The parts of the trophy road: a league header, and one column per world with a free and a
// VIP reward slot per arena, the arena markers between them and the world's title.
//
// Rewards are numbered over the whole campaign (league, then world, then arena): arena i of a
// column has reward index rewardStartIndex + i in TrophyRoadData's free and VIP lists. The
// balance record counts the rewards taken on each track (y free, x VIP), so y and x are also
// the indices of the next rewards to claim: a reward is claimed by hand, strictly in order,
// once its arena is complete (a past league counts as complete); VIP rewards only while the
// VIP track is open. A reward index beyond the lists shows an empty slot and pays nothing.
#include <vector>

#include "data/WorldsData.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Widgets.h"
#include "profile/PlayerData.h"

namespace Kelvane {

class UITrophyRoad;

class TrophyRoadLeague : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> nameField;
  std::vector<eng::Ref<eng::GameObject>> bgs;  // one background per league
  eng::Ref<eng::GameObject> progressComplete;
  int leagueId = 0;

  void Init(int league);

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void writeName();
  bool subscribed_ = false;
};

class TrophyRoadWorld : public eng::Behaviour {
 public:
  enum class RewardItemType : int { Money = 0, Item = 1 };
  // Width of one arena's place in a column (interface units).
  static constexpr float kArenaWidth = 160;
  // The title's side lines keep this much from the column's edges and 10 from the title.
  static constexpr float kLineMargin = 30;
  static constexpr float kLineGap = 10;
  // The title starts this far from the column's left edge (after a short left line), so it is
  // on screen with the world's first arenas however long the column is.
  static constexpr float kTitleLeft = 80;

  // One track's slots: index i belongs to arena i of the world.
  struct Track {
    std::vector<eng::Ref<eng::Image>> icons;
    std::vector<eng::Ref<eng::Text>> names;     // the amount of money rewards
    std::vector<eng::Ref<eng::GameObject>> lights;
    std::vector<eng::Ref<eng::GameObject>> taken;
    std::vector<eng::Ref<eng::Button>> buttons;
    std::vector<eng::Ref<eng::Image>> moneyIcons;
    std::vector<eng::Ref<eng::Image>> quality;
  };
  Track free, vip;
  std::vector<eng::Ref<eng::RectTransform>> progress;  // arena-complete marks (scroll targets)
  std::vector<eng::Ref<eng::GameObject>> arenas;       // arena markers
  std::vector<eng::Ref<eng::GameObject>> lines;        // connectors between the markers
  eng::Ref<eng::GameObject> firstArenaRomb;
  eng::Ref<eng::RectTransform> worldLines[2];
  eng::Ref<eng::LayoutElement> layoutel;
  eng::Ref<eng::Text> worldName;
  eng::Ref<eng::CanvasGroup> vipGroup;
  // Opacity of the VIP slots while the track is closed.
  static constexpr float kClosedVipAlpha = 0.7f;

  WorldData data;
  int rewardStartIndex = 0;
  int leagueIndex = 0;
  int needUpdate = 0;  // late frames of title-line layout still to do

  // Number of slots made per track.
  size_t SlotCount() const { return free.buttons.size(); }
  void Init(const WorldData& world, int startIndex, int league, UITrophyRoad* road);
  void updateUI();
  // The trophy road's show step: a refresh that also picks the first lit reward as its target.
  void onShown() { updateUI(); }

  // The claims of reward index r for arena `arenaId` (nothing unless it is the next one and
  // the arena is complete; VIP also needs the track open).
  void ClaimFree(int r, int arenaId);
  void ClaimVip(int r, int arenaId);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void onPlayerChanged(PlayerDataField) { updateUI(); }
  void writeName();
  void fillSlot(Track& track, size_t i, const Reward* reward);
  void considerTarget(eng::GameObject* light, size_t i);
  eng::Ref<UITrophyRoad> road_;
  bool subscribed_ = false, langSubscribed_ = false;
};

}  // namespace Kelvane
