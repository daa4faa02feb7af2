#pragma once
// The lobby hub (UIState::Lobby): the screen a player comes back to between matches. It leads
// into every other lobby screen, marks the buttons whose screens hold something to collect,
// guides new players with hands and a darkening overlay, raises the first-show offers and the
// daily bonus, gates the level-gift entry and starts matches for every other screen
// (StartTheGame).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

enum class PlayerDataField : int;
class OffersContainer;

class UILobby : public UIBase {
 public:
  // Preferences: how often the missions hand was shown; the level-gift stages taken (written
  // by the level gifts); a starter-pack flag that is read and decides nothing.
  static constexpr const char* kMissionHandKey = "MissionHandShowTimes";
  static constexpr const char* kLevelGiftKey = "levelNum";
  static constexpr const char* kNewComerKey = "newComerPackage";
  // The missions hand is shown on at most this many lobby shows over the installation's life.
  static constexpr int kMissionHandShows = 5;
  // Seconds from a start request to Core::StartGame.
  static constexpr float kStartDelay = 0.2f;

  // ---- buttons ----
  eng::Ref<eng::Button> btnPlay, btnLeaderboards, btnQuests, btnShop, btnChangeHero, btnTrophy, dailyReward,
      newComer, equipBtn, offerwallBtn, oppo;
  // ---- attention marks ----
  eng::Ref<eng::Image> attentionQuests;  // on the quests button
  eng::Ref<eng::GameObject> trophyAttention, dailyAttention, shopAlert;
  // ---- right panel ----
  // The share buttons (hidden on every show), the free-currency buttons and the lucky wheel's
  // button (shown from the second lobby on), the offer carousel and the level-gift button.
  eng::Ref<eng::GameObject> facebookShareSkin, instagramBtn, freeMoneyAds, minerBtn;
  eng::Ref<OffersContainer> offersContainer;
  // ---- tutorial ----
  eng::Ref<eng::GameObject> tutorialOverlay, shopTutorialHand, equipTutorialHand, missionsTutorialHand;
  // ---- level gifts ----
  // The level-gift panel and the gift mark of the lobby's gift button.
  eng::Ref<eng::GameObject> LevelPanel, LevelIcon;
  // Ascending shown levels: the bounds of the level windows of the five gift stages.
  std::vector<int> levelNum{3, 6, 9, 12, 15};
  eng::Ref<eng::Text> achsProgressField;
  // The online flag of the last start request.
  bool lastIsOnline = true;

  void Init() override;
  void Show() override;

  // Starts a match: 0.2 s later Core::StartGame(isOnline), and the play button is usable again.
  // Unless `silent`, the play sound. A call while a start is pending is ignored.
  void StartTheGame(bool isOnline, bool silent);
  void StartTheGame() { StartTheGame(lastIsOnline, false); }
  void StartTheGameSilent() { StartTheGame(lastIsOnline, true); }
  bool startPending() const { return startPending_; }

  // The level-gift entry (the panel and its mark): from the first pack's level on, shown while
  // the current stage's pack is reached and not claimed.
  void CanShowLevelBtn();
  // Darkens everything but the shop (equip) button and shows its hand.
  void SetTutorialOverlayShop();
  void SetTutorialOverlayEquip();

  // ---- handlers a layout may bind ----
  void onClickInfo();
  void onClickSwitchMode();
  void onClickBank();
  void onClickSettings();
  void onClickPlayer();
  void onClickWeapons();
  void onClickSkins();
  void onClickAchs() {}
  void OpenQuests();
  void SetShopHandActive(bool active);
  void SetMissionsHandActive(bool active);
  void SetAchisProgress(int complete, int total);
  void ClosenewComerPackageIcon();
  // True for 29 August to 3 September 2019 (both included), by the date of `utcTicks`.
  static bool checkStarterpackBugDate(int64_t utcTicks);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void onPlayerChanged(PlayerDataField field);
  void putAboveOverlay(eng::GameObject* button, eng::GameObject* hand);
  bool bound_ = false;
  bool subscribed_ = false;
  bool startPending_ = false;
};

}  // namespace Kelvane
