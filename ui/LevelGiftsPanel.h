#pragma once
// The level gifts: five packs unlocked one after another by player level, each claimed once
// through a rewarded ad (position GradeGiftBag). The stage (packs claimed, 0..5) is the
// preferences key "levelNum". The panel shows the pack of the current stage, the one a claim
// pays; its claim button offers the ad only once the player's level (lv + 1) has reached the
// stage's threshold. The amounts are fixed texts written from code. A claim pays the pack, writes
// the record to the save file, then moves the stage on (Core::GrantThenMark). A pack whose level
// was reached stays claimable, however far the level has gone past it: the packs are claimed in
// order, each once.
//
// The panel is a plain object (not a screen of the state machine) opened by the lobby's gift
// button `ButtonMiner` (or Open from anywhere).
#include <array>
#include <string>

#include "data/Equipment.h"
#include "data/DataCommon.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"

namespace Kelvane {

// The level thresholds of the five packs (displayed level, lv + 1), shared by the panel, its
// lobby button and the lobby's own entry rule.
inline constexpr std::array<int, 5> kLevelGiftThresholds{3, 6, 9, 12, 15};

class LevelGiftsPanel : public eng::Behaviour {
 public:
  static constexpr const char* kStageKey = "levelNum";
  static constexpr int kStages = 5;

  eng::Ref<eng::Image> r1quality, r1content, r2quality, r2content, r3quality, r3content;
  eng::Ref<eng::Text> diamondText, goldText, text1;
  eng::Ref<eng::Text> levelText;   // "from level n" / "all claimed"
  eng::Ref<eng::Button> skinInfoBtn;  // the claim button
  eng::Ref<eng::Button> closeBtn;
  eng::Ref<eng::GameObject> LevelIcon;  // the lobby's gift mark (may be missing)
  std::array<int, 5> levelNum = kLevelGiftThresholds;
  // Pack contents: skin, weapon id, armour id, skin. A skin the player owns is shown and paid as
  // its gem worth (HeroPrize.h).
  std::array<int, 4> HeroRing{5, 7, 3, 11};

  // The panel under the UI root, opened (nothing when there is none).
  static void Open();
  static int Stage();
  // The player's displayed level (lv + 1).
  static int DisplayedLevel();
  // Whether the current stage's pack may be claimed now.
  bool CanClaim() const;

  void LevelGiftsPanelShow();
  void LevelGiftsPanelClose();
  void AdBtn();
  // Pays the current stage's pack when `index` (a displayed level) has reached its threshold,
  // then closes the panel.
  void GiftsReward(int index);
  // Shows the current stage's pack (the argument, a displayed level, is kept for callers).
  void GiftsRewardUi(int index);
  void GetReward(int Money, MoneyType type);
  // type 1: the weapon with id `index`; type 0: the catalogue item `index` of kind `itemType`.
  void GetEquipltem(int index, int type, PlayerEquipmentItemType itemType);
  bool CanShowLevelBtn();

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;

 private:
  void refreshClaim();
  // Pays stage `s`'s pack into the record.
  void payPack(int s);
};

// The lobby's gift button: opens the gift panel.
class ButtonMiner : public eng::Behaviour {
 public:
  eng::Ref<eng::Button> btn;
  eng::Ref<eng::GameObject> full, counter;
  eng::Ref<eng::GameObject> LevelPanel;  // the object with the LevelGiftsPanel (found when empty)
  eng::Ref<eng::GameObject> giftMark;    // given to the panel as its lobby gift mark when it has none
  std::array<int, 5> levelNum = kLevelGiftThresholds;
  int64_t crystalsInsideCache = -1, totalCrystalsCache = -1;
  float updateTimer = 0;

  // Above the first threshold the button shows while a pack is left to claim; at or below it the
  // button stays as it is.
  void CanShowLevelBtn();
  void GiftsPanelShow(int level);

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override { updateTimer = 1; }

 private:
  LevelGiftsPanel* panel();
};

}  // namespace Kelvane
