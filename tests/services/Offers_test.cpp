// The offers' clocks, their visibility rules and their automatic-opening mark.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "core/Core.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "harness/GameHarness.h"
#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"

using namespace Kelvane;

namespace {
// Checks how an offer's remaining time, visibility and automatic-opening mark follow from the
// preferences, the UTC clock, the game data and the player record. The fixture builds the smallest
// campaign and shop that the visibility rules can look into, and an offer with id 7, whose state
// lives under offer_time_7 and offer_agressive_7. Time left is the stored start plus the lifetime
// minus now, in ticks. Tests move the clock by hand and then look at both the answer and the
// stored text, because asking must not always write.
constexpr int64_t kTicks = eng::Clock::TicksPerSecond;

// A campaign of two worlds (world 2 opens when arena 5 of world 1 is done), two products, the
// player record fresh and initialised.
class OffersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Offers keep their start time and mark in the preferences, so the store has to be open before
    // a test touches an offer; TearDown closes it.
    eng::PlayerPrefs::Open(h.dataDir());
    auto data = std::make_shared<GameData>();
    ArenaData a5, a10;
    a5.id = 5;
    a10.id = 10;
    a10.unlockArenaId = 5;
    WorldData w1, w2;
    w1.id = 1;
    w1.arenas = {a5};
    w2.id = 2;
    w2.arenas = {a10};
    LeagueData league;
    league.worlds = {w1, w2};
    data->Worlds.leagues = {league};
    AppStoreProduct pack, vip;
    pack.id = "starterpack1";
    // The store id differs from the product id on purpose: the offer names starterpack1, while a
    // purchase is recorded as store.starter, so the check has to go through the product list.
    pack.androidId = "store.starter";
    vip.id = "single_vip";
    vip.androidId = "store.vip";
    data->AppStoreData.products = {pack, vip};
    Core::GameData = data;
    Core::Player.SetDefaults();
    Core::Player.Init();
    Core::Player.Initialized = true;

    offer.id = 7;
    offer.productId = "starterpack1";
    offer.secondsTimer = 3600;
  }
  void TearDown() override {
    // The game data and the player are global, and a later test would otherwise start with this
    // campaign.
    Core::GameData.reset();
    Core::Player.SetDefaults();
    eng::PlayerPrefs::Close();
  }
  // An empty result means that no start time has been stored.
  std::string stored() const { return eng::PlayerPrefs::GetString("offer_time_7", ""); }

  kvtest::EngineHarness h;
  OfferData offer;
};
}  // namespace

TEST_F(OffersTest, CanBeShownTable) {
  struct Case {
    const char* name;
    std::function<void(OfferData&, PlayerData&)> set;
    bool shown;
  } cases[] = {
      {"never started: the whole lifetime is left", [](OfferData&, PlayerData&) {}, true},
      {"record not initialised", [](OfferData&, PlayerData& p) { p.Initialized = false; }, false},
      {"no timer", [](OfferData& o, PlayerData&) { o.secondsTimer = 0; }, false},
      {"world lock naming no world: no condition", [](OfferData& o, PlayerData&) { o.worldLock = 99; }, true},
      {"world lock, its first arena locked", [](OfferData& o, PlayerData&) { o.worldLock = 2; }, false},
      {"world lock, its first arena open",
       [](OfferData& o, PlayerData& p) {
         o.worldLock = 2;
         // Arena 10, the first of world 2, is unlocked by arena 5, so completing arena 5 is enough
         // to lift the world lock.
         p.NewBalance().completeAranas().push_back(5);
       },
       true},
      {"skin reward already owned",
       [](OfferData& o, PlayerData& p) {
         // The skin comes second, so the check has to look past the first reward to find it.
         o.rewards = {Reward{RewardType::MoneySoft, 10, 0, false}, Reward{RewardType::SkinUnlock, 1, 33, false}};
         p.NewBalance().Skins().push_back(33);
       },
       false},
      {"skin reward not owned",
       [](OfferData& o, PlayerData&) { o.rewards = {Reward{RewardType::SkinUnlock, 1, 33, false}}; }, true},
      {"level below the lock", [](OfferData& o, PlayerData& p) { o.levelLock = 3; p.NewBalance().lv = 2; }, false},
      {"level at the lock", [](OfferData& o, PlayerData& p) { o.levelLock = 3; p.NewBalance().lv = 3; }, true},
      {"product purchased",
       [](OfferData&, PlayerData& p) { p.NewBalance().Stats().AddPurchasedProduct("store.starter"); }, false},
      {"another product purchased",
       [](OfferData&, PlayerData& p) { p.NewBalance().Stats().AddPurchasedProduct("store.vip"); }, true},
      {"run out",
       [](OfferData& o, PlayerData&) {
         o.GetOfferStartTime(true);
         // Exactly 3600 - 3600 = 0 ticks are left, and zero already counts as run out.
         eng::Clock::AdvanceSeconds(3600);
       },
       false},
      {"one second left",
       [](OfferData& o, PlayerData&) {
         o.GetOfferStartTime(true);
         eng::Clock::AdvanceSeconds(3599);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows share one store and one player, so a start time or purchase from the row before would
    // decide this one. The clock is not turned back; starts are stored relative to the current
    // time, so that does no harm.
    eng::PlayerPrefs::DeleteAll();
    Core::Player.SetDefaults();
    Core::Player.Init();
    Core::Player.Initialized = true;
    OfferData o = offer;
    c.set(o, Core::Player);
    EXPECT_EQ(o.CanBeShown(), c.shown);
  }
  // Asking never starts the clock.
  eng::PlayerPrefs::DeleteAll();
  offer.CanBeShown();
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("offer_time_7"));
}

TEST_F(OffersTest, TheClockStartsOnceWhenAskedToAndKeepsItsStart) {
  const int64_t t0 = eng::Clock::UtcNowTicks();
  EXPECT_EQ(offer.GetTimeLeft(false), 3600 * kTicks);
  EXPECT_EQ(stored(), "");
  EXPECT_EQ(offer.GetTimeLeft(true), 3600 * kTicks);
  EXPECT_EQ(stored(), std::to_string(t0));
  eng::Clock::AdvanceSeconds(600);
  EXPECT_EQ(offer.GetOfferStartTime(true), t0);
  // 3600 - 600 = 3000 s are left. A start time stored again here would give 3600.
  EXPECT_EQ(offer.GetTimeLeft(true), 3000 * kTicks);
  eng::Clock::AdvanceSeconds(4000);
  // 600 + 4000 = 4600 s have passed, so the result is 3600 - 4600 = -1000: it goes below zero
  // instead of stopping there.
  EXPECT_EQ(offer.GetTimeLeft(false), -1000 * kTicks);  // run out stays run out
  EXPECT_EQ(stored(), std::to_string(t0));
}

TEST_F(OffersTest, StoredStartTimesThatAreNotNumbersOrAtTheEndsOfTheRange) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const int64_t now = eng::Clock::UtcNowTicks();
  struct Case {
    // The whole text must be a number: a trailing letter or a leading space makes it read as 0.
    // Sums and products hold at the ends of the 64-bit range instead of wrapping, which could turn
    // an expired offer into a running one.
    std::string text;
    int64_t secondsTimer;
    int64_t left;
  } cases[] = {
      {"garbage", 3600, 3600 * kTicks - now},          // reads as 0: long run out
      {"12x", 3600, 3600 * kTicks - now},
      {" 5", 3600, 3600 * kTicks - now},
      {"99999999999999999999", 3600, 3600 * kTicks - now},  // out of range reads as 0
      {std::to_string(kMax), 3600, kMax - now},        // holds at the top, no overflow
      {std::to_string(kMax), kMax, kMax - now},
      {std::to_string(kMin), 3600, kMin},              // holds at the bottom
      {std::to_string(now), -kMax, kMin},              // a negative lifetime far below
      {std::to_string(now), 10, 10 * kTicks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.secondsTimer));
    eng::PlayerPrefs::SetString("offer_time_7", c.text);
    offer.secondsTimer = c.secondsTimer;
    // Passing true would start a clock that has no stored start; a bad text still counts as
    // stored, so nothing new begins.
    EXPECT_EQ(offer.GetTimeLeft(true), c.left);
    EXPECT_EQ(stored(), c.text);  // a stored value, even a bad one, is never rewritten
  }
  eng::PlayerPrefs::SetString("offer_time_7", "garbage");
  offer.secondsTimer = 3600;
  EXPECT_FALSE(offer.CanBeShown());
}

TEST_F(OffersTest, TheAutomaticOpeningMark) {
  EXPECT_FALSE(offer.IsShownAgressive());
  offer.SetShownAgressive(true);
  EXPECT_TRUE(offer.IsShownAgressive());
  EXPECT_EQ(eng::PlayerPrefs::GetInt("offer_agressive_7"), 1);
  eng::PlayerPrefs::SetInt("offer_agressive_7", 0);  // any stored value counts as set
  EXPECT_TRUE(offer.IsShownAgressive());
  // Clearing has to delete the key, since a stored 0 would still read as set.
  offer.SetShownAgressive(false);
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("offer_agressive_7"));
  EXPECT_FALSE(offer.IsShownAgressive());
}
