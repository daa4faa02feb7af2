#pragma once
// The stage alert after a won arena (the registry's `nextArenaAlert`): the world's arenas as a
// row of stages - the ones done before, the one just won, the next one, the later ones - shown
// for 3 seconds, fading out from 2.5 s. A later alert keeps its own 3 seconds: the timers of an
// earlier one leave it alone. While the perk choice is open the alert waits for it to close.
#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/Graphic.h"
#include "ui/UIBase.h"
#include "ui/UIGameHooks.h"

namespace Kelvane {

class UINextArenaAlert : public UIBase {
 public:
  static constexpr float kFadeAfter = 2.5f;  // seconds
  static constexpr float kHideAfter = 3.0f;
  static constexpr float kFadeStep = 0.05f;  // alpha a frame
  static constexpr const char* kCompleteClip = "NextStageComplete";
  static constexpr const char* kCurrentClip = "NextStageCurrent";
  static constexpr const char* kCompleteStaticClip = "NextStageCompleteStatic";
  static constexpr const char* kDefaultClip = "NextStageDefault";

  struct NextArenaItem {
    eng::Ref<eng::ClipAnimation> animation;  // of the stage marker
    eng::Ref<eng::Text> stageField;
  };

  // ---- set when the widget tree is built ----
  std::vector<NextArenaItem> items;

  using UIBase::Show;
  void Init() override;
  // The arena with index `completeArenaIndex` was won; the world has `totalArenasNumber`.
  void Show(int completeArenaIndex, int totalArenasNumber);
  // The clip stage `i` plays after arena `complete` was won.
  static const char* ClipFor(int i, int complete);
  void BindMatchHooks();

 protected:
  void OnDestroy() override { hooks_.Release(); }

 private:
  void labelItems();
  eng::Routine fade(int generation);
  // Shows the alert once the perk choice is closed, so the two never stand over each other.
  eng::Routine showAfterPerkChoice(int complete, int total, int generation);
  MatchHookSet hooks_;
  int generation_ = 0;
};

}  // namespace Kelvane
