#pragma once
// The match HUD (the registry's `battle`, shown in UIState::Game and GameMenu): the experience
// bar with the match level, the reload fill, the kill vignette, the kill-streak banner, the kill
// feed, the live ranking (IO) or the alive and kill counters (Arena, BattleRoyale), the
// battle-royale countdown, the floating damage numbers, the perk banner, the overhead plates of
// every character (a pool that starts with 10 and only grows), the pause button and the touch
// controls (ui/TouchControls.h).
//
// The match reaches it through the hooks of match/MatchUI.h, which Init fills.
#include <functional>
#include <string>
#include <vector>

#include "data/GameSettings.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/HitDamageUI.h"
#include "ui/InGameLeaderboard.h"
#include "ui/KillsActionsUI.h"
#include "ui/PlayerDataUI.h"
#include "ui/StandTimersUI.h"
#include "ui/TouchControls.h"
#include "ui/UIBase.h"
#include "ui/UIGameHooks.h"

namespace Kelvane {

class Character;

class UIGame : public UIBase {
 public:
  static constexpr int kPlatePool = 10;
  static constexpr float kPerkBannerSeconds = 2;
  static constexpr const char* kCountDownClip = "CountDown";
  static constexpr const char* kCountDownWaitClip = "CountDownWait";
  static constexpr const char* kKillVignetteClip = "KillVignette";

  // ---- set when the widget tree is built ----
  eng::Ref<eng::Button> menuButton;
  eng::Ref<eng::Image> expImageFill;  // filled
  eng::Ref<eng::Text> levelField;
  eng::Ref<eng::ClipAnimation> killVignette;
  eng::Ref<eng::Image> reloadProgressImage;  // filled
  eng::Ref<PlayerDataUI> playerDataTemplate;
  // Makes one more plate like the template, under `parent` (inactive).
  std::function<PlayerDataUI*(eng::GameObject* parent)> makePlate;
  eng::Ref<KillStrickEffects> effects;
  eng::Ref<KillsActionsUI> killsActions;
  eng::Ref<InGameLeaderboard> leaderboard;
  eng::Ref<HitDamageUI> damageEffect;
  eng::Ref<StandTimersUI> standTimers;
  eng::Ref<eng::Text> aliveField, killsField;
  eng::Ref<eng::ClipAnimation> battleRoyaleCoundown;  // on the countdown object
  eng::Ref<eng::GameObject> battleRoyleStat;          // the alive and kill counters
  eng::Ref<eng::GameObject> perkAnimation;            // the perk banner
  eng::Ref<eng::Image> perkIcon, perkBg;
  eng::Ref<eng::Text> perkTitle, perkFeatureName, perkFeatureValueChange;
  eng::Ref<Joystick> joystick;
  eng::Ref<FireControl> fireControl;
  eng::Ref<eng::Image> fireFace;  // the fire control's picture: the local character's weapon
  static constexpr const char* kFireFaceSprite = "hud_fire";  // before a weapon is known

  // ---- state ----
  std::vector<eng::Ref<PlayerDataUI>> playerDataUIs;  // the plate pool
  eng::Ref<Character> character;                      // the local character the bar follows

  void Init() override;
  void Show() override;

  // The ranking only in IO matches outside the first launch; the counters in Arena and
  // BattleRoyale; neither while `active` is false.
  void SetLeaderboardActive(bool active);
  void UpdateBattleRoyaleNumbers(int alive, int kills);
  void BattleRoyaleCountDown();
  void BattleRoyaleWait();
  // A free plate of the pool (a new one when all are busy), given to `c`; the caller shows it.
  PlayerDataUI* GetPlayerUI(Character* c);
  // The plate of `c`, or null.
  PlayerDataUI* PlateOf(const Character* c) const;
  void onClickMenu();
  void KillVignette();
  void SetReloadProgress(float progress);
  void ShowEffect(EffectType type);
  // The banner of a gained perk for 2 seconds; a later banner keeps its own 2 seconds.
  void ShowPerkAnimation(PerkType perk, const std::string& valueFrom, const std::string& valueTo);
  // The experience bar and level of `exp` toward `targetExp` at match level `level` (from 0).
  void ShowExperience(int exp, int targetExp, int level);

  // Fills the HUD's match hooks (Init does).
  void BindMatchHooks();

 protected:
  void OnDestroy() override;
  // The fire control follows the local character's weapon.
  void LateUpdate() override;

 private:
  void onMeUpdated();
  void onChangeExp(int exp, int targetExp, int level);
  PlayerDataUI* newPlate();
  void hidePerkBanner();

  void showWeaponOnFire();

  MatchHookSet hooks_;
  int perkBannerGeneration_ = 0;
  int fireFaceWeapon_ = -1;  // the weapon id the fire control shows
};

}  // namespace Kelvane
