#pragma once
// A store product's button. It resolves its product by id from the static data; unless it only
// shows a price, a click asks the publisher bridge for a rewarded ad that pays nothing (there is
// no purchase flow), which also drops a reward still pending from an earlier request.
#include <optional>
#include <string>

#include "data/GameData.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Graphic.h"

namespace Kelvane {

class AppStoreButton : public eng::Behaviour {
 public:
  std::string productId;
  bool priceOnly = false;
  std::optional<AppStoreProduct> product;  // a copy of the static record
  eng::Ref<eng::Text> valueField;          // not written
  eng::Ref<eng::Text> priceField;          // not written

  void OnClick();

 protected:
  void Start() override;
  void OnEnable() override;

 private:
  void resolve();
};

}  // namespace Kelvane
