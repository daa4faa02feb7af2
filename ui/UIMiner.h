#pragma once
// The crystal miner popup: the container fills with hard money over time (one crystal a restore
// period, at most maxMinerChest) and the claim button takes what is inside. While open it is
// refreshed once a second: the fill "n/M", the progress bar, the time to the next crystal
// ("hh:mm:ss", or the text "full"), the chest picture by fill, and the claim button (usable
// with at least one crystal inside). A run that has ended still shows and pays the crystals it
// left inside.
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

struct AppStoreProduct;

class UIMiner : public UIBase {
 public:
  eng::Ref<eng::GameObject> paidContainer, unpaidContainer;
  eng::Ref<eng::Button> claimReward;
  eng::Ref<eng::Text> rewardInChestField;
  eng::Ref<eng::GameObject> chestHand;
  eng::Ref<eng::Text> timerField;
  eng::Ref<eng::RectTransform> progress;
  eng::Ref<eng::Image> chestImage;
  std::vector<std::string> chestSprites;
  float updateTimer = 0;

  void Init() override;
  void Show() override;
  void updateUI();
  // Takes the crystals inside (nothing when there are none).
  void Claim();
  void onProductPurchased(const AppStoreProduct& product);
  // The chest picture's index for `n` crystals with `count` pictures.
  static int ChestSpriteIndex(int64_t n, int count);

 protected:
  void Update() override;
};

}  // namespace Kelvane
