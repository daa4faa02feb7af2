// Energy refill and spending (switched by the settings) and the miner's accrual.
#include <gtest/gtest.h>

#include "profile/EnergyManager.h"
#include "profile/MinerManager.h"
#include "profile/rewards/EconomyFixture.h"

namespace Kelvane::testing {
namespace {

constexpr int64_t kSec = eng::Clock::TicksPerSecond;
constexpr int64_t kHour = 3600 * kSec;

EnergyData Energy(int max, int periodSec, int step) {
  EnergyData d;
  d.EnableEnergy = true;
  d.maxEnergy = max;
  d.restorePeriodSec = periodSec;
  d.restoreEnergyByPeriod = step;
  return d;
}

TEST(EnergyRefill, WholePeriodsBeforeNowRefillUpToTheMaximum) {
  const int64_t t0 = 1000 * kHour;
  const int64_t p = 600 * kSec;
  struct Case {
    int64_t energy, restoreTime, now;
    int step;
    int64_t wantEnergy, wantTime, wantPeriods;
  } cases[] = {
      {10, t0, t0 + p, 1, 10, t0, 0},                      // T + P < now is strict
      {10, t0, t0 + p + 1, 1, 11, t0 + p, 1},
      {10, t0, t0 + 5 * p + 1, 1, 15, t0 + 5 * p, 5},
      {28, t0, t0 + 100 * p, 1, 30, t0 + 2 * p, 2},        // stops at the maximum
      {28, t0, t0 + 100 * p, 5, 30, t0 + p, 1},            // overshoot cut back
      {30, t0, t0 + 100 * p, 1, 30, t0, 0},                // full
      {10, t0 + 3 * p, t0, 1, 10, t0, 0},                  // future time pulled back to now
  };
  for (const Case& c : cases) {
    EnergyRefill r = EnergyManager::ComputeRefill(c.energy, c.restoreTime, c.now, Energy(30, 600, c.step));
    EXPECT_EQ(r.energy, c.wantEnergy) << c.energy << " " << c.now - c.restoreTime;
    EXPECT_EQ(r.restoreTime, c.wantTime) << c.energy << " " << c.now - c.restoreTime;
    EXPECT_EQ(r.periods, c.wantPeriods) << c.energy << " " << c.now - c.restoreTime;
  }
  EnergyRefill first = EnergyManager::ComputeRefill(0, 0, t0, Energy(30, 600, 1));
  EXPECT_TRUE(first.firstUse);
  EXPECT_EQ(first.energy, 30);
  EXPECT_EQ(first.restoreTime, t0);
}

TEST(EnergyRefill, ImpossibleSettingsAreRefusedAndAHugeGapStaysBounded) {
  const int64_t now = 700000 * kHour;
  EXPECT_TRUE(EnergyManager::ComputeRefill(0, 1, now, Energy(30, 0, 1)).refused);
  EXPECT_TRUE(EnergyManager::ComputeRefill(0, 1, now, Energy(30, 600, 0)).refused);
  EnergyRefill r = EnergyManager::ComputeRefill(0, 1, now, Energy(2000000000, 1, 1));
  EXPECT_EQ(r.energy, 2000000000);
  EXPECT_EQ(r.periods, 2000000000);
}

class EnergyMinerTest : public EconomyFixture {
 protected:
  void TearDown() override {
    EnergyManager::ShowNoEnergy = nullptr;
    EconomyFixture::TearDown();
  }
};

TEST_F(EnergyMinerTest, EnergyServiceDoesNothingWhileSwitchedOff) {
  auto* energy = eng::GameObject::Create("EnergyManager")->AddComponent<EnergyManager>();
  bool noEnergyShown = false;
  EnergyManager::ShowNoEnergy = [&] { noEnergyShown = true; };
  energy->UpdateRestoreByType();
  EXPECT_TRUE(energy->SpendEnergy());
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(noEnergyShown);
}

TEST_F(EnergyMinerTest, SwitchedOnEnergyIsStoredRefillsAndPaysForMatches) {
  EnergyData& settings = Core::GameSettings->Energy;
  settings.EnableEnergy = true;
  settings.maxEnergy = 5;
  settings.restorePeriodSec = 600;
  settings.restoreEnergyByPeriod = 1;
  settings.energyPerGame = 2;
  auto* energy = eng::GameObject::Create("EnergyManager")->AddComponent<EnergyManager>();
  bool noEnergyShown = false;
  EnergyManager::ShowNoEnergy = [&] { noEnergyShown = true; };

  // The first use fills the energy and starts the clock: one change; later calls with nothing
  // to refill change nothing (the money bar calls about once a second).
  const int64_t version = Core::Player.VersionNew();
  for (int k = 0; k < 5; ++k) energy->UpdateRestoreByType();
  EXPECT_EQ(balance().Energy(), 5);
  EXPECT_EQ(balance().LastEnergyRestoreTime(), eng::Clock::UtcNowTicks());
  EXPECT_EQ(Core::Player.VersionNew(), version + 1);

  // Two matches are paid, the third cannot be.
  EXPECT_TRUE(energy->SpendEnergy());
  EXPECT_TRUE(energy->SpendEnergy());
  EXPECT_EQ(balance().Energy(), 1);
  EXPECT_FALSE(energy->SpendEnergy());
  EXPECT_TRUE(noEnergyShown);
  EXPECT_EQ(balance().Energy(), 1);

  // Whole periods refill, with one change per refill that adds something.
  changes.clear();
  eng::Clock::AdvanceTicks(2 * 600 * kSec + kSec);
  energy->UpdateRestoreByType();
  energy->UpdateRestoreByType();
  EXPECT_EQ(balance().Energy(), 3);
  EXPECT_EQ(CountChanges(PlayerDataField::Balance), 1);

  // The stored energy survives the record's JSON.
  PlayerBalanceNew back;
  ASSERT_TRUE(eng::JsonTryReadText(eng::ToJsonText(balance()), back));
  EXPECT_EQ(back.Energy(), 3);
  EXPECT_EQ(back.LastEnergyRestoreTime(), balance().LastEnergyRestoreTime());
}

TEST_F(EnergyMinerTest, EnergyRewardOnlyWhileSwitchedOn) {
  Reward{RewardType::Energy, 10, 0}.Take(true);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(popups.empty());
  Core::GameSettings->Energy.EnableEnergy = true;
  Reward{RewardType::Energy, 10, 0}.Take(true);
  EXPECT_EQ(CountChanges(PlayerDataField::Balance), 1);
  EXPECT_EQ(popups.size(), 1u);
}

TEST(MinerAccrual, CrystalsWaitingByTime) {
  MinerData d;
  d.restorePeriodSec = 3600;
  d.maxMinerChest = 8;
  d.totalMinerCrystals = 20;
  d.minerDurationSec = 8 * 3600;
  const int64_t claim = 5000 * kHour;
  struct Case {
    int64_t sinceClaim, collected, crystals;
  } cases[] = {
      {kHour * 11 / 2, 0, 5}, {10 * kHour, 0, 8}, {10 * kHour, 15, 5}, {10 * kHour, 20, 0},
      {-3 * kHour, 0, 0},     {kHour - 1, 0, 0},   {kHour, 0, 1},
      {10 * kHour, 25, 0},  // more collected than the run yields (a smaller total in newer settings): never a debt
  };
  for (const Case& c : cases)
    EXPECT_EQ(MinerManager::CrystalsAt(claim + c.sinceClaim, claim, c.collected, d), c.crystals)
        << c.sinceClaim / kSec << " s, " << c.collected << " collected";
  // A run with no claim yet (last claim 0) finds the chest full.
  EXPECT_EQ(MinerManager::CrystalsAt(claim, 0, 0, d), 8);

  EXPECT_TRUE(MinerManager::ActiveAt(claim + 8 * kHour, claim, 0, d));
  EXPECT_FALSE(MinerManager::ActiveAt(claim + 8 * kHour + 1, claim, 0, d));
  EXPECT_FALSE(MinerManager::ActiveAt(claim, claim, 20, d));

  d.restorePeriodSec = 0;
  EXPECT_EQ(MinerManager::CrystalsAt(claim + 10 * kHour, claim, 0, d), 0);
}

TEST_F(EnergyMinerTest, MinerAccruesAgainAfterTheClockIsSetBack) {
  auto* miner = eng::GameObject::Create("MinerManager")->AddComponent<MinerManager>();
  Reward{RewardType::Miner, 0, 0}.Take(false);
  const int64_t start = eng::Clock::UtcNowTicks();
  balance().SetMinerLastClaim(start);
  eng::Clock::AdvanceTicks(2 * kHour + kSec);
  EXPECT_EQ(miner->CrystalsInside(), 2);
  EXPECT_TRUE(miner->IsActive());

  // The device clock goes back three hours: nothing waits, and the times are pulled back.
  eng::Clock::AdvanceTicks(-3 * kHour);
  EXPECT_EQ(miner->CrystalsInside(), 0);
  changes.clear();
  miner->UpdateRestoreByType();
  const int64_t now = eng::Clock::UtcNowTicks();
  EXPECT_EQ(balance().MinerStart(), now);
  EXPECT_EQ(balance().MinerLastClaim(), now);
  EXPECT_TRUE(changes.empty());

  // From there, crystals accrue again period by period.
  eng::Clock::AdvanceTicks(3 * kHour);
  EXPECT_EQ(miner->CrystalsInside(), 3);
  eng::Clock::AdvanceTicks(9 * kHour);
  EXPECT_FALSE(miner->IsActive());  // the run has ended
  EXPECT_EQ(miner->CrystalsInside(), 8);
}

}  // namespace
}  // namespace Kelvane::testing
