#pragma once
// The lobby's level panel (shown with the lobby): the level, the experience towards the next
// one as a text and a filled bar, and the nickname, which the player may edit.
//
// A new nickname must be at least 3 characters (UTF-16 units, as the backend counts); a shorter
// one is refused and the field shows the old name again. An accepted name is normalised,
// uploaded and saved by the account service.
//
// The level milestones (shown levels 5, 10, ..., 30) are reported to the publisher's analytics
// once each over the installation's life (preference "LevelEventsSent", one bit per milestone).
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

enum class PlayerDataField : int;

class UIPlayerLevel : public UIBase {
 public:
  static constexpr const char* kMilestonesSentKey = "LevelEventsSent";
  static constexpr size_t kMinNameLength = 3;

  eng::Ref<eng::Image> levelImage;  // filled
  eng::Ref<eng::Text> levelField, expField;
  eng::Ref<eng::InputField> nickNameField;
  eng::Ref<eng::RectTransform> container;

  void Show() override;
  void Refresh();
  void onNameEdited(std::string newName);
  // The analytics event of the milestone at stored level `level`, once; nothing for other levels.
  static void SendMilestone(int level);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void onPlayerChanged(PlayerDataField field);
  bool subscribed_ = false;
  bool bound_ = false;
};

}  // namespace Kelvane
