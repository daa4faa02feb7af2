/*
 * Fills the gem amount of each pack from the store data, then opens the popup.
 */
#include "ui/UINoMoneyHard.h"

#include "core/Core.h"
#include "core/Utils.h"
#include "data/GameData.h"

namespace Kelvane {

int64_t UINoMoneyHard::GemsOf(const char* productId) {
  const AppStoreProduct* product = Core::GameData ? Core::GameData->GetAppStoreProductById(productId) : nullptr;
  if (!product) return 0;
  int64_t gems = 0;
  // Other reward types are skipped and several gem rewards add up: 50 and 30 give 80.
  for (const Reward& r : product->rewards)
    if (r.type == RewardType::MoneyHard) gems += r.number;
  return gems;
}

void UINoMoneyHard::Show() {
  for (size_t i = 0; i < valueFields.size(); ++i) {
    if (!valueFields[i]) continue;
    const int64_t gems = GemsOf(kPackProducts[i]);
    // An unknown product also lands here with 0; its field is blanked rather than showing "0".
    if (gems <= 0) eng::Log::Warning(std::string("UINoMoneyHard: the store product ") + kPackProducts[i] + " grants no gems");
    valueFields[i]->SetText(gems > 0 ? Utils::NumberWithSpacec(gems) : std::string());
  }
  UIBase::Show();
}

}  // namespace Kelvane
