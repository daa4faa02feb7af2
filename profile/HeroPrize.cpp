/*
 * Decides whether a hero can be given, picks a substitute when it cannot, and pays the result.
 * ResolveHeroPrize fixes either a hero id or an amount of gems in a HeroPrize; reward() and Give()
 * both branch on that same skinId, so display and payment agree.
 */
#include "profile/HeroPrize.h"

#include <algorithm>

#include "core/Core.h"
#include "profile/PlayerData.h"
#include "profile/Purchases.h"

namespace Kelvane {
namespace {

const SkinData* catalogueSkin(int id) {
  if (!Core::GameData) return nullptr;
  const std::vector<SkinData>& all = Core::GameData->Skins;
  auto it = std::find_if(all.begin(), all.end(), [id](const SkinData& s) { return s.id == id; });
  return it == all.end() ? nullptr : &*it;
}

}  // namespace

int64_t HeroGemWorth(const SkinData& skin) {
  if (skin.price.priceType == MoneyType::Hard && skin.price.priceValue > 0) return skin.price.priceValue;
  return skin.GetHardPrice().priceValue;
}

bool HeroGivable(int skinId, bool levelLockApplies) {
  const SkinData* skin = catalogueSkin(skinId);
  if (!skin || skin->price.priceType == MoneyType::Offer || !skin->inAppProduct.empty()) return false;
  if (Core::Player.HasSkin(skinId)) return false;
  return !levelLockApplies || Core::Player.NewBalance().Level() >= skin->levelLock;
}

// For line {5, 7, 9} and start 4, start becomes 4 % 3 = 1 and the heroes are tried as 7, 9, 5. If
// none can be given, the gems are the worth of 7, the hero at start, not of the last one tried.
HeroPrize ResolveHeroPrize(const std::vector<int>& line, size_t start, bool levelLockApplies) {
  if (line.empty()) return {};
  start %= line.size();
  for (size_t k = 0; k < line.size(); ++k) {
    const int id = line[(start + k) % line.size()];
    if (HeroGivable(id, levelLockApplies)) return {id, 0};
  }
  const SkinData* first = catalogueSkin(line[start]);
  return {0, first ? HeroGemWorth(*first) : 0};
}

Reward HeroPrize::reward() const {
  if (skinId != 0) return Reward{RewardType::SkinUnlock, 0, skinId, false};
  return Reward{RewardType::MoneyHard, static_cast<int>(gems), 0, false};
}

void HeroPrize::Give() const {
  // The unlock goes through the ordinary purchase at a price of 0.
  if (skinId != 0) Purchases::BuySkin(Core::Player, Price{MoneyType::Soft, 0}, skinId);
  else if (gems > 0) Core::Player.AddMoney(MoneyType::Hard, gems);
}

}  // namespace Kelvane
