/*
 * Displays the miner's contents and pays them out. Show and a one-second tick in Update both lead
 * to updateUI, which reads the crystal count from the manager and the limits from the settings.
 * Claim pays that count, moves the last-claim time in the player's balance and redraws. That time
 * is also what the countdown is measured from.
 */
#include "ui/UIMiner.h"

#include <algorithm>
#include <cstdio>

#include "core/Core.h"
#include "core/Localization.h"
#include "data/GameSettings.h"
#include "profile/MinerManager.h"
#include "profile/PlayerData.h"

namespace Kelvane {

// The last three pictures stand for the fuller ranges. With four pictures, 3 crystals give index
// 0, 13 give 1, 20 give 2 and 21 give 3. The clamp covers short lists: with two pictures, 4 to 13
// crystals would give -1 and become 0. No pictures give -1, which the caller skips.
int UIMiner::ChestSpriteIndex(int64_t n, int count) {
  if (count <= 0) return -1;
  int64_t i = n <= 3 ? 0 : n <= 13 ? count - 3 : n <= 20 ? count - 2 : count - 1;
  return static_cast<int>(std::clamp<int64_t>(i, 0, count - 1));
}

void UIMiner::Init() {
  UIBase::Init();
  if (claimReward) claimReward->onClick.Add(this, &UIMiner::Claim);
  if (Core::MinerManager) Core::MinerManager->UpdateRestoreByType();
}

void UIMiner::Show() {
  UIBase::Show();
  updateTimer = 0;
  updateUI();
}

void UIMiner::Update() {
  if (!Active()) return;
  updateTimer += eng::Time::deltaTime();
  if (updateTimer < 1) return;
  updateTimer = 0;
  updateUI();
}

void UIMiner::updateUI() {
  if (!Core::MinerManager || !Core::GameSettings) return;
  const MinerData& data = Core::GameSettings->Miner;
  int64_t n = Core::MinerManager->CrystalsInside();
  // A run that has ended still pays what it left inside; without any run there is nothing.
  bool paid = Core::MinerManager->IsActive() || (Core::Player.NewBalance().MinerStart() != 0 && n > 0);
  if (paidContainer) paidContainer->SetActive(paid);
  if (unpaidContainer) unpaidContainer->SetActive(!paid);
  if (!paid) return;
  int64_t m = data.maxMinerChest;
  if (rewardInChestField) rewardInChestField->SetText(std::to_string(n) + "/" + std::to_string(m));
  if (chestHand) chestHand->SetActive(n == m);
  if (progress) {
    float fill = m > 0 ? static_cast<float>(n) / static_cast<float>(m) : 0.0f;
    float top = progress->offsetMax().y;
    // The right edge follows the anchor: 5 of 20 crystals puts it at a quarter of the parent's
    // width. The zero x offset pins the edge there, and the saved y keeps the top inset.
    progress->SetAnchorMax({std::clamp(fill, 0.0f, 1.0f), 0.5f});
    progress->SetOffsetMax({0, top});
  }
  PlayerBalanceNew& b = Core::Player.NewBalance();
  int64_t period = static_cast<int64_t>(data.restorePeriodSec) * eng::Clock::TicksPerSecond;
  // With n crystals inside, the next is due n + 1 periods after the last claim: for 2 crystals and
  // a 600-second period, 1800 seconds after it.
  int64_t next = b.MinerLastClaim() + (n + 1) * period - eng::Clock::UtcNowTicks();
  if (timerField) {
    if (n < m && next >= 0) {
      int64_t s = next / eng::Clock::TicksPerSecond;
      char buf[48];
      std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                    static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
      timerField->SetText(buf);
    } else {
      timerField->SetText(Localization::Get("full"));
    }
  }
  int idx = ChestSpriteIndex(n, static_cast<int>(chestSprites.size()));
  if (chestImage && idx >= 0) chestImage->SetSprite(chestSprites[static_cast<size_t>(idx)]);
  if (claimReward) claimReward->SetInteractable(n > 0);
}

void UIMiner::Claim() {
  if (!Core::MinerManager || !Core::GameSettings) return;
  int64_t n = Core::MinerManager->CrystalsInside();
  if (n <= 0 || Core::Player.NewBalance().MinerStart() == 0) return;
  const MinerData& data = Core::GameSettings->Miner;
  Reward{RewardType::MoneyHard, static_cast<int>(n), 0}.Take(true, "miner");
  PlayerBalanceNew& b = Core::Player.NewBalance();
  b.SetMinerTotalCollected(b.MinerTotalCollected() + n);
  // A full container restarts the clock from now. A partial claim advances it by only the periods
  // paid, keeping the started one: with 600-second periods, claiming 3 crystals after 2000 seconds
  // moves it by 1800 and leaves 200 seconds of progress.
  if (n == data.maxMinerChest) b.SetMinerLastClaim(eng::Clock::UtcNowTicks());
  else b.SetMinerLastClaim(b.MinerLastClaim() + n * static_cast<int64_t>(data.restorePeriodSec) * eng::Clock::TicksPerSecond);
  Core::Player.CallOnChanged(PlayerDataField::Balance);
  updateUI();
}

void UIMiner::onProductPurchased(const AppStoreProduct& /*product*/) {
  if (Active()) updateUI();
}

}  // namespace Kelvane
