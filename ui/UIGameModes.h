#pragma once
// The mode menu and the boss-fight menu. Nothing in the game opens them (their states have no
// screen in the state table); they are built and work when shown.
//
// The mode menu starts an IO or a BattleRoyale match (BattleRoyale from the unlock level of the
// gameplay constants), opens the boss-fight menu or the world list, and keeps the online
// toggle in the preferences. A mode button starts at most one match per show.
#include "platform/math/Color.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

enum class GameMode : int;

class UIGameModes : public UIBase {
 public:
  static constexpr const char* kOnlineKey = "wuryebxew7t285b674rtvctew";

  eng::Ref<eng::Button> btnIO, btnBattleRoyale, btnBossFight, btnCampaign;
  eng::Ref<eng::Toggle> onlineToggle;
  eng::Color toggleOnColor{1, 0.85f, 0.3f, 1}, toggleOffColor{0.6f, 0.6f, 0.6f, 1};
  eng::Ref<eng::Text> onlineField, offlineField;
  eng::Ref<eng::GameObject> onlineOnToggle;
  eng::Ref<eng::Text> battleRoyaleLockField;
  eng::Ref<eng::GameObject> battleRoyaleLockObject;
  bool started = false;

  static bool isOnline();
  static void SetOnline(bool online);

  void Show() override;
  void onOnlineValueChanged(bool value);

 protected:
  void Awake() override;

 private:
  void startMode(GameMode mode);
  void applyLook(bool online);
};

class UIBossFightMenu : public UIBase {
 public:
  eng::Ref<eng::Button> btnPlay;
  void Init() override;
};

}  // namespace Kelvane
