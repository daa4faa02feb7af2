#pragma once
// The parts of the shop strip: a chest button per key kind, and the tabs that glide the strip to
// their sections.
#include <vector>

#include "data/DataCommon.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "profile/PlayerData.h"

namespace Kelvane {

// A chest button: with a key of its kind it opens the chest with that key (and shows how many
// the player holds), else it opens it for its hard-money price.
class ShopChestItem : public eng::Behaviour {
 public:
  MoneyType keyType = MoneyType::Key1;
  Price hardPrice{MoneyType::Hard, 0};
  eng::Ref<eng::Button> btn;
  eng::Ref<eng::Text> priceWatchAdsField, priceHardField, priceKeyField;
  eng::Ref<eng::Text> keysOwnedField;  // "×N": the keys of this kind the player holds
  static constexpr int kKeysPerChest = 1;
  eng::Ref<eng::GameObject> attention;

  void updateUI();
  void OnClick();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void onPlayerChanged(PlayerDataField) { updateUI(); }
  bool hasKey() const;
  bool subscribed_ = false;
};

}  // namespace Kelvane

// A tab of the shop: its click glides the strip to `position` (0..1), and its label turns yellow
// while the strip is within 0.1 of it.
class ScrollButton : public eng::Behaviour {
 public:
  static constexpr eng::Color kNearColor{1, 0.95f, 0.05f, 1};
  static constexpr float kNearDistance = 0.1f;

  eng::Ref<eng::ScrollRect> scroll;
  float position = 0;
  std::vector<eng::Ref<ScrollButton>> allbtns;  // the tabs under the same parent, itself included
  eng::Ref<eng::Text> textField;
  bool isActive = false;

  void OnClick();

 protected:
  void Awake() override;
  void LateUpdate() override;
};
