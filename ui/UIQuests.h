#pragma once
// The daily-quests screen (UIState::Quests): the current pack of up to ten quests with their
// texts, progress, star values and rewards; a finished quest's reward is collected here and an
// unfinished one offers a way into a match. Above the list: the countdown to the pack's 8-hour
// refresh and the star bar with its three milestone chests (40, 120 and 200 stars).
//
// The rows are made once, when the screen wakes, from the row template (the template stays
// hidden); every show refreshes the list and the star bar. The countdown runs as the screen
// opens and then on the one-second event while it is open: a pack that has aged past 8 hours
// is refreshed once, and a pack that still counts as old after that closes the screen and, a
// frame later, returns to the lobby.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "data/QuestsData.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "profile/QuestsManager.h"
#include "ui/UIBase.h"
#include "ui/UIQuestsItem.h"

namespace Kelvane {

class UIQuests : public UIBase {
 public:
  static constexpr int kRows = 10;
  // The star text always names this goal, whatever the pack's total.
  static constexpr int kStarsGoal = 200;
  static constexpr std::array<int, 3> kChestStars = QuestsManager::kMilestoneStars;
  static constexpr const char* kChestClip = "CaseIdle";  // the looping clip of a chest to take

  struct ProgressCaseItem {
    eng::Ref<eng::ClipAnimation> caseAnimation;
    eng::Ref<eng::Button> btn;
    eng::Ref<eng::GameObject> caseLight1;
    eng::Ref<eng::GameObject> checkMark;
    eng::Ref<eng::Image> caseImage;
  };

  // ---- set when the widget tree is built ----
  eng::Ref<eng::Text> starsField;
  eng::Ref<eng::Image> starsProgressImage;  // a filled image
  std::array<ProgressCaseItem, 3> progressCases;
  eng::Ref<DailyQuestItem> questItemTemplate;
  // Makes one more row like the template, under the template's parent.
  std::function<DailyQuestItem*(eng::GameObject* parent)> makeItem;
  eng::Ref<eng::Text> timerField;

  // The rows made from the template.
  std::vector<eng::Ref<DailyQuestItem>> items;

  void Show() override;
  // Refreshes the list and the star bar.
  void updateUI();
  // One step of the countdown (see above); `again` is set on the step that follows a refresh.
  void updateTimer(bool again);

  // ---- texts of one quest (also used by tests) ----
  // The value the body text names: level quests name the level to reach (target + 1), survival
  // quests whole minutes, the others the target.
  static int BodyValue(QuestType type, int target);
  // "n / target" ("n + 1 / target + 1" for level quests).
  static std::string ProgressText(QuestType type, int number, int target);
  // The localized body of a quest of that kind and target.
  static std::string BodyText(QuestType type, int target);
  // "h:mm:ss" of a number of seconds (whole hours, no upper bound).
  static std::string TimerText(int64_t seconds);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void makeRows();
  void onSecond() { updateTimer(false); }
  void updateQuestsList();
  void updateProgress();
  void collect(int index);
  void takeChest(int index);
  bool subscribed_ = false;
};

}  // namespace Kelvane
