#pragma once
// The trophy road: a popup over the lobby that lays out, league by league and world by world,
// one free and one VIP reward per arena (see TrophyRoadParts.h for the claim rules).
//
// The road is built once, at Init, for the three leagues of the campaign: a league header,
// then one column per world. On every show the view glides to the first reward that can be
// claimed now (each frame by ten times the frame time of the remaining distance, measured
// against the content's width) and stops once that reward is centred or the strip is at an end.
#include <functional>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "profile/PlayerData.h"
#include "ui/TrophyRoadParts.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UITrophyRoad : public UIBase {
 public:
  // The road always lays out this many leagues (the campaign must have them).
  static constexpr int kLeagues = 3;
  // The auto-scroll's speed factor.
  static constexpr float kGlideSpeed = 10;
  // Opacity of the VIP line while the track is closed.
  static constexpr float kClosedVipLineAlpha = 0.5f;

  eng::Ref<eng::Button> backBtn, activateVipBtn;
  eng::Ref<eng::CanvasGroup> vipLine;
  std::vector<eng::Ref<TrophyRoadWorld>> worldsUIs;
  eng::Ref<eng::RectTransform> layout;  // the scrolled content
  eng::Ref<eng::Canvas> cnvtr;          // the canvas above the popup
  eng::Ref<eng::ScrollRect> scroll;
  // Make a league header / a world column with `slots` slots per track under the content (set
  // by the widget tree; they stand for the scene's templates).
  std::function<TrophyRoadLeague*(eng::GameObject* content)> makeLeague;
  std::function<TrophyRoadWorld*(eng::GameObject* content, size_t slots)> makeWorld;

  eng::RectTransform* targetItem() const { return targetItem_.get(); }
  void SetTargetItem(eng::RectTransform* t) { targetItem_ = t; }

  void Init() override;
  void Show() override;
  void Hide() override;

  // True while some complete arena, before the first arena that is not complete, still has its
  // free reward (or, with VIP, its VIP reward) to take.
  static bool HasNotTakenRewards();

 protected:
  void Update() override;

 private:
  void onPlayerChanged(PlayerDataField);
  // The shift (screen pixels) the glide heads for: `centring`, the one that centres the target,
  // unless it leaves a league header cut at the view's left edge.
  float glideShift(float targetLeft, float targetRight, float centring) const;
  eng::Ref<eng::RectTransform> targetItem_;
  bool subscribed_ = false;
};

}  // namespace Kelvane
