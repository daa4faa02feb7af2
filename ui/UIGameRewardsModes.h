#pragma once
// The end-of-match reward screens of the IO and BattleRoyale modes (dormant: the state table
// shows only the arena's reward screen). Both compute a coin and experience reward from the
// local player's match, offer an ad for a multiple of it (x10 for the smallest rewards down to
// x2), and leave through Home (to the lobby) or Restart (the next match, once the level-up
// popup is closed).
//
// The screen pays once per show: either the simple reward (Home or Restart) or the ad reward,
// never both, and only the first exit chosen runs (a later Home or Restart does nothing).
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

struct CharacterStats;

// The reward numbers of one show.
struct ModeReward {
  int softTotal = 0, expTotal = 0;
  int softAdsTotal = 0, expAdsTotal = 0;
  int multiplier = 2;
};

class UIGameRewardsMode : public UIBase {
 public:
  eng::Ref<eng::Button> btnWatchAds, btnHome, btnRestart;
  eng::Ref<eng::Text> softRewardField, expRewardField, softRewardAdsField, expRewardAdsField, getXField;
  int totalSoftReward = 0, totalExpReward = 0, totalSoftPremReward = 0, totalExpPremReward = 0;
  bool collected = false;

  // The ad multiplier for an experience total (real division of the base reward).
  static int AdMultiplier(int expTotal, int baseExpReward);
  // Soft total, multiplier and ad totals for an experience total.
  static ModeReward FromExperience(int expTotal);
  // "+n" rank change for a BattleRoyale place (nothing calls it).
  static int updateRank(int place);

  void Init() override;
  void Show() override;
  void WatchAds();
  void Home();
  void Restart();
  bool leaving() const { return leaving_; }

 protected:
  // The mode's numbers and texts for the local player's line; also fills the four totals.
  virtual ModeReward compute(const CharacterStats& me) = 0;
  virtual const char* adSource() const = 0;
  virtual const char* adLabel() const = 0;
  virtual const char* simpleLabel() const = 0;
  virtual float homeDelay() const = 0;
  virtual bool countsStayAlive() const { return false; }

 private:
  void paySimple();
  void writeTotals(int soft, int exp);
  bool leaving_ = false;
};

class UIGameRewardsBR : public UIGameRewardsMode {
 public:
  eng::Ref<eng::Text> rankField, killsField, playerNameField;
  // The base experience of a place: 150, 100, 80, 70, 40, else 10.
  static int getBRRewardFromPlace(int place);
  static ModeReward Compute(const CharacterStats& me);

 protected:
  ModeReward compute(const CharacterStats& me) override;
  const char* adSource() const override { return "game_reward_battle_royale"; }
  const char* adLabel() const override { return "ads_reward_battleroyale"; }
  const char* simpleLabel() const override { return "simple_reward_battleroyale"; }
  float homeDelay() const override { return 0.5f; }
};

class UIGameRewardsIO : public UIGameRewardsMode {
 public:
  eng::Ref<eng::Text> timeTitleField, killsTitleField, weaponBonusTitleField, levelTitleField, skinsBonusTitleField;
  eng::Ref<eng::Text> timeValueField, killsValueField, weaponBonusValueField, levelValueField, skinsBonusValueField;
  // `shortMatchExp` is the experience of a match under 5 s (drawn 5..19 by the screen).
  static ModeReward Compute(const CharacterStats& me, int shortMatchExp);

 protected:
  ModeReward compute(const CharacterStats& me) override;
  const char* adSource() const override { return "game_reward_io"; }
  const char* adLabel() const override { return "ads_reward_io"; }
  const char* simpleLabel() const override { return "simple_reward_io"; }
  float homeDelay() const override { return 1.0f; }
  bool countsStayAlive() const override { return true; }
};

}  // namespace Kelvane
