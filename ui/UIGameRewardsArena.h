#pragma once
// The arena reward screen (UIState::GameRewards after an Arena match): turns the finished
// match's statistics (GameCore::MinePlayerStats) into experience and coins, offers a multiplied
// reward for a rewarded ad, pays exactly one of the two, counts the match for the daily quests
// and the leaderboard statistics, and leads home, to a restart of the world, or to the world
// list when the match unlocked a new world.
//
// One result pays once: the first of home, restart and new world pays the plain reward unless
// the ad reward was paid; an ad answer after a payment (or a second answer) pays nothing. After
// the first press the navigation buttons and the ad button take no more presses, so two presses
// never start two matches or pay twice. The match is counted for quests and statistics once,
// even when the screen is shown again for the same result.
#include <functional>
#include <memory>

#include "data/GameData.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

struct CharacterStats;
class UILobby;
enum class PlayerDataField : int;

// The reward of one arena match, in single precision as the data fields are.
struct ArenaRewardInput {
  float gameTime = 0;  // seconds played
  int kills = 0;
  int matchLevel = 0;  // 0-based match level
  float gold = 1;      // coin multiplier of the equipment (1: none)
  float expBonus = 1;  // experience multiplier of the equipment
  int playerLevel = 0;     // stored level of the player record
  int firstLevelExp = 0;   // experience of level 1 (the first level-up)
  GameRewardData data;
};

struct ArenaReward {
  int seconds = 0;  // the match's whole seconds
  float gold = 1;   // the coin multiplier used
  int exp = 0, soft = 0;
  int multiplier = 2;
  int expPrem = 0, softPrem = 0;
  bool firstLevelUp = false;
};

// `randomRange(min, maxExclusive)` draws the experience of a match shorter than 5 s.
ArenaReward ComputeArenaReward(const ArenaRewardInput& in, const std::function<int(int, int)>& randomRange);
// The ad multiplier of experience `exp` against the base experience `baseExp`.
int ArenaAdMultiplier(int exp, int baseExp);

class UIGameRewardsArena : public UIBase {
 public:
  // Seconds from a press to leaving the screen: after paying the plain reward, or when the
  // reward was paid already; from the plain payment of a restart to its first check of the
  // level-up popup; between the restart's checks of the level-up popup. The ad reward is paid
  // with the ad's answer, and every restart waits for the level-up popup to be confirmed.
  static constexpr float kLeaveAfterPayment = 1.0f;
  static constexpr float kLeaveWhenPaid = 0.1f;
  static constexpr float kAdPaymentDelay = 0.5f;
  static constexpr float kRestartPoll = 0.1f;

  eng::Ref<eng::Button> btnWatchAds, btnHome, btnRestart, btnNewWorldUnlocked;
  eng::Ref<UILobby> uILobby;
  eng::Ref<eng::Text> softRewardField, expRewardField, softRewardAdsField, expRewardAdsField, timeValueField,
      killsValueField, levelValueField, skinsBonusValueField, getXField, energyForRestartField;
  eng::Ref<eng::GameObject> victoryTitle;
  eng::Ref<eng::GameObject> resultTitle;  // the title of a match that did not win the world

  int totalSoftReward = 0, totalExpReward = 0, totalSoftPremReward = 0, totalExpPremReward = 0;
  bool collected = false;
  bool firstLevelUp = false;

  void Init() override;
  void Show() override;
  void onPlayerChanged(PlayerDataField field);

  void onWatchAds();
  void onHome();
  void onRestart();
  void onNewWorld();

  // The reward computed for the match record now (no display, no counting).
  static ArenaReward ComputeForMatch(const CharacterStats& stats);

 protected:
  void Awake() override;

 private:
  static void grant(int soft, int exp, const char* item);
  void payPlain();
  // The plain payment unless paid, then `leave` after the delay that fits.
  void leaveAfterPayment(std::function<void()> leave);
  void onAdReward(int resultId);
  // Takes the first navigation press; false for every later one.
  bool takeNavigation();
  void setButtonsInteractable(bool on);
  static void setRestartTarget();
  void restartStep();
  static eng::Routine restartAfterLevelUp(eng::Ref<UIGameRewardsArena> self);

  bool bound_ = false;
  bool subscribed_ = false;
  bool navigationTaken_ = false;
  bool adRequested_ = false;
  int resultId_ = 0;  // one per Show
  std::weak_ptr<CharacterStats> countedFor_, paidFor_;
};

}  // namespace Kelvane
