#pragma once
// The level-up popup: opened by every experience gain of the player record (PlayerData::AddExp
// shows it with the values from before the gain). After half a second its bar runs from the old
// experience towards the new; when it reaches the next level the popup shows the new level and
// the level's grants (a chest key, and energy while energy is on) in the reward popup. The
// grants themselves were made by the record together with the level, so closing the app during
// the animation loses nothing. The rows show the skins that unlock at coming levels, the one of
// the level being reached checked. OK (once the bar has stopped) closes it and may lead to a
// full-screen ad. A gain of 0 or less opens nothing.
#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UILobby;

class UILevelUp : public UIBase {
 public:
  struct UILevelUpReward {
    eng::Ref<eng::GameObject> parent;
    eng::Ref<eng::Image> img;
    eng::Ref<eng::Text> level;
    eng::Ref<eng::GameObject> check;
  };
  static constexpr const char* kLevelUpClip = "LevelUp";
  // Seconds before the bar starts.
  static constexpr float kBarDelay = 0.5f;

  // Text keys of the title: while the bar fills, and once it reaches a level.
  static constexpr const char* kGainTitleKey = "exp_gained_title";
  static constexpr const char* kLevelUpTitleKey = "level_up_title";

  eng::Ref<eng::Text> titleField, levelField, expField;
  eng::Ref<eng::Image> expImage;  // filled
  eng::Ref<eng::Button> okButton;
  eng::Ref<eng::ClipAnimation> levelUpAnimation;
  eng::Ref<UILobby> uILobby;
  std::vector<UILevelUpReward> rewards;

  int level = 0;  // stored level before the gain
  int exp = 0, addExp = 0, currentExp = 0, targetExp = 0, expForNextLevel = 0;
  bool go = false;
  bool animationEnded = false;
  float speed = 2;  // share of the gain per second
  // Set when a level-up popup was confirmed; never cleared.
  static inline bool isLevel = false;

  using UIBase::Show;
  void Show(int level, int exp, int addExp, int expForNextLevel);
  // Installs the record's level-up hook.
  void Init() override;
  void onOk();

 protected:
  void Awake() override;
  void Update() override;

 private:
  void writeBar();
  void finishBar();
  void fillRows();
  bool bound_ = false;
  int showSerial_ = 0;
};

}  // namespace Kelvane
