/*
 * Updates the timers and statistics inside the balance record and reports the changes to the
 * global player. The record's plain setters notify nobody, whereas the changing methods here do so
 * once their fields are set.
 */
#include "profile/PlayerBalance.h"

#include <algorithm>

#include "core/Core.h"
#include "core/TimeManager.h"
#include "data/GameData.h"
#include "platform/engine/Log.h"
#include "profile/PlayerData.h"

namespace Kelvane {

namespace {
// Reports on Core::Player, whichever record the calling method belongs to.
void Notify() { Core::Player.CallOnChanged(PlayerDataField::Balance); }
}  // namespace

// ---- PlayerTimers -------------------------------------------------------------------------------

void PlayerTimers::OnDailyRewardTaken(int64_t timeTicks) {
  l = TimeManager::GetDayId(timeTicks);
  d += 1;
  Notify();
}

void PlayerTimers::OnSecondDailyRewardTaken() {
  d += 1;
  Notify();
}

bool PlayerTimers::IsDailyRewardTakenToday(int64_t timeTicks) const {
  // Tests for equality, so a stored day later than the given one also counts as not taken.
  return l == static_cast<int64_t>(TimeManager::GetDayId(timeTicks));
}

// ---- PlayerStatsLight ---------------------------------------------------------------------------

bool PlayerStatsLight::IsProductPurchased(const std::string& productId) const {
  if (!p) return false;
  const AppStoreProduct* product = Core::GameData ? Core::GameData->GetAppStoreProductById(productId) : nullptr;
  if (!product) {
    eng::Log::Warning("There is no product with id " + productId);
    return false;
  }
  // The list holds store ids, so the product id is first translated to its androidId.
  return std::find(p->begin(), p->end(), product->androidId) != p->end();
}

void PlayerStatsLight::AddPurchasedProduct(const std::string& storeId) {
  if (!p) p.emplace();
  // A store id already listed returns here, without a duplicate or a notification.
  if (std::find(p->begin(), p->end(), storeId) != p->end()) return;
  p->push_back(storeId);
  Notify();
}

void PlayerStatsLight::AddOpenedChest(MoneyType keyType) {
  if (keyType == MoneyType::Key1) a += 1;
  else if (keyType == MoneyType::Key2) b += 1;
  Notify();
}

}  // namespace Kelvane
