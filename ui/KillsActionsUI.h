#pragma once
// The kill feed and the kill-streak banner of the HUD.
//
// The feed is a ring of lines in a vertical list, newest on top: every kill line ("killer
// [weapon] victim") and streak line ("<streak> by <name>") takes the line after the one used last
// (the oldest), moves it to the top and restarts its appear clip, which shows it for a few
// seconds and fades it out. The banner shows the local player's streak in the middle of the
// screen in its colour.
#include <string>
#include <vector>

#include "data/GameSettings.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Graphic.h"

namespace Kelvane {

class KillActionItemUI : public eng::Behaviour {
 public:
  static constexpr int maxNameLength = 15;  // code points of a streak line's name
  static constexpr const char* kNoWeaponIcon = "hud_kills";
  eng::Ref<eng::Text> nameField1, nameField2, streakField;
  eng::Ref<eng::Image> weaponImage;

  void ShowKill(const std::string& name1, const std::string& name2, int weaponId);
  void ShowStreak(const std::string& name, EffectType streak);

 private:
  void restart();
};

class KillsActionsUI : public eng::Behaviour {
 public:
  std::vector<eng::Ref<KillActionItemUI>> items;
  int currentItemIndex = 0;  // only grows

  void Show(const std::string& name1, const std::string& name2, int weaponId);
  void ShowStreak(const std::string& name, EffectType streak);
  // Every line off.
  void Clear();

 protected:
  void OnEnable() override { Clear(); }

 private:
  KillActionItemUI* next();
};

class KillStrickEffects : public eng::Behaviour {
 public:
  static constexpr const char* kClip = "Streak";
  eng::Ref<eng::Text> textField;
  eng::Ref<eng::ClipAnimation> anim;
  eng::Ref<eng::GameObject> parentObject;

  void ShowEffect(EffectType type);

 protected:
  void OnEnable() override;
};

}  // namespace Kelvane
