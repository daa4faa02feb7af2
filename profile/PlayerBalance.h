#pragma once
// The balance record of the player (backend value "NewBalance", save key "BalanceSave") and its
// parts: timers, light statistics and the daily-quest progress; plus the legacy balance and
// statistics records that older saves and backend copies still hold (read only to be migrated).
//
// JSON keys are the field names. A fresh record has every field 0 or null; the accessors named
// after the game's properties supply the defaults (a stored skin 0 reads as 1, a missing skin
// list as [1], missing parts and lists as empty ones). Money, keys, energy, ticks and the
// version are signed 64-bit.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/DataCommon.h"
#include "platform/engine/Json.h"
#include "profile/QuestsProgress.h"

namespace Kelvane {

// Timers of the free pickups and the daily reward (key "t"; legacy key "Timers").
struct PlayerTimers {
  int64_t t1 = 0;  // last free general chest, ticks (only the timers migration touches it)
  int h1 = 0;      // count belonging to t1
  int64_t t2 = 0;  // last free hard-currency pickup, ticks
  int h2 = 0;      // free hard-currency pickups in the current period
  int64_t t3 = 0;  // last free soft-currency pickup, ticks
  int h3 = 0;      // free soft-currency pickups in the current period
  int64_t l = 0;   // day id of the day the daily reward was last taken
  int d = 0;       // daily rewards taken so far

  int64_t freeGeneralCasePickup() const { return t1; }
  void setFreeGeneralCasePickup(int64_t v) { t1 = v; }
  int numberOfGeneralCasePickups() const { return h1; }
  void setNumberOfGeneralCasePickups(int v) { h1 = v; }
  int64_t freeHardPickup() const { return t2; }
  void setFreeHardPickup(int64_t v) { t2 = v; }
  int numberOfHardPickups() const { return h2; }
  void setNumberOfHardPickups(int v) { h2 = v; }
  int64_t freeSoftPickup() const { return t3; }
  void setFreeSoftPickup(int64_t v) { t3 = v; }
  int numberOfSoftPickups() const { return h3; }
  void setNumberOfSoftPickups(int v) { h3 = v; }

  // l = the day id of `timeTicks`, d += 1, notify.
  void OnDailyRewardTaken(int64_t timeTicks);
  // d += 1, notify.
  void OnSecondDailyRewardTaken();
  // Whether l is the day id of `timeTicks`.
  bool IsDailyRewardTakenToday(int64_t timeTicks) const;

  KV_JSON(PlayerTimers, t1, h1, t2, h2, t3, h3, l, d)
};

// Statistics kept in the balance record (key "s").
struct PlayerStatsLight {
  std::optional<std::vector<std::string>> p;  // store ids of purchased products
  int64_t g = 0;  // matches joined (counted without a notification)
  int64_t a = 0;  // chests opened with a key of the first kind
  int64_t b = 0;  // chests opened with a key of the second kind

  std::optional<std::vector<std::string>>& purchasedProducts() { return p; }
  int64_t GamesPlayed() const { return g; }
  void SetGamesPlayed(int64_t v) { g = v; }
  int64_t Chest1Opened() const { return a; }
  int64_t Chest2Opened() const { return b; }

  // Whether the store id of the product `productId` is listed. An unknown product logs the
  // warning "There is no product with id <id>" and counts as not purchased.
  bool IsProductPurchased(const std::string& productId) const;
  // Lists a store id once and notifies when it was new.
  void AddPurchasedProduct(const std::string& storeId);
  // Key1 counts a, Key2 counts b, other kinds nothing; notifies in every case.
  void AddOpenedChest(MoneyType keyType);

  KV_JSON(PlayerStatsLight, p, g, a, b)
};

// The current balance record.
struct PlayerBalanceNew {
  int cs = 0;                              // current skin id (0 reads as 1)
  int64_t v = 0;                           // version: +1 at every completed change
  std::optional<std::vector<int>> ss;      // owned skin ids
  std::optional<PlayerTimers> t;           // timers
  std::optional<PlayerStatsLight> s;       // statistics
  std::optional<Kelvane::QuestsProgress> q;  // daily-quest progress
  int64_t sm = 0;                          // soft currency
  int64_t hm = 0;                          // hard currency
  int na = 0;                              // no-ads flag (1 = set)
  int c = 0;                               // second no-ads flag (1 = set)
  int lv = 0;                              // player level
  int e = 0;                               // experience within the current level
  int i = 0;                               // social-page reward taken (1)
  int64_t h = 0;                           // miner start, UTC ticks
  int64_t p = 0;                           // last miner claim, UTC ticks
  int64_t o = 0;                           // crystals collected from the current miner run
  int y = 0;                               // free trophy-road rewards taken
  int x = 0;                               // VIP trophy-road rewards taken
  int z = 0;                               // VIP flag (1 = set)
  std::optional<std::string> vv;           // application version, rewritten at start-up
  int m = 0;                               // 1 once the legacy balance was migrated
  int64_t k1 = 0;                          // keys of the first chest kind
  int64_t k2 = 0;                          // keys of the second chest kind
  int l = 0;                               // current league, from 0
  std::optional<std::vector<int>> a;       // arenas completed in the current league
  int64_t en = 0;                          // energy (used only while the settings switch it on)
  int64_t et = 0;                          // last energy restore, UTC ticks (0: never used)

  // ---- properties ----
  // The current skin; a stored 0 reads as 1 and 1 is written back.
  int CurrentSkin() {
    if (cs == 0) cs = 1;
    return cs;
  }
  void SetCurrentSkin(int id) { cs = id; }
  // Owned skins; created as [1] when missing.
  std::vector<int>& Skins() {
    if (!ss) ss = std::vector<int>{1};
    return *ss;
  }
  PlayerTimers& Timers() {
    if (!t) t.emplace();
    return *t;
  }
  PlayerStatsLight& Stats() {
    if (!s) s.emplace();
    return *s;
  }
  Kelvane::QuestsProgress& QuestsProgress() {
    if (!q) q.emplace();
    return *q;
  }
  std::vector<int>& completeAranas() {
    if (!a) a.emplace();
    return *a;
  }
  int64_t SoftMoney() const { return sm; }
  void SetSoftMoney(int64_t n) { sm = n; }
  int64_t HardMoney() const { return hm; }
  void SetHardMoney(int64_t n) { hm = n; }
  int64_t Key1() const { return k1; }
  void SetKey1(int64_t n) { k1 = n; }
  int64_t Key2() const { return k2; }
  void SetKey2(int64_t n) { k2 = n; }
  bool NoAds() const { return na == 1; }
  void SetNoAds(bool on) { na = on ? 1 : 0; }
  bool NoAds2() const { return c == 1; }
  void SetNoAds2(bool on) { c = on ? 1 : 0; }
  bool VipActive() const { return z == 1; }
  void SetVipActive(bool on) { z = on ? 1 : 0; }
  int Level() const { return lv; }
  void SetLevel(int n) { lv = n; }
  int Exp() const { return e; }
  void SetExp(int n) { e = n; }
  int Instagram() const { return i; }
  void SetInstagram(int n) { i = n; }
  int64_t MinerStart() const { return h; }
  void SetMinerStart(int64_t ticks) { h = ticks; }
  int64_t MinerLastClaim() const { return p; }
  void SetMinerLastClaim(int64_t ticks) { p = ticks; }
  int64_t MinerTotalCollected() const { return o; }
  void SetMinerTotalCollected(int64_t n) { o = n; }
  int TrophyRoadLastFreeRewardTaken() const { return y; }
  void SetTrophyRoadLastFreeRewardTaken(int n) { y = n; }
  int TrophyRoadLastVipRewardTaken() const { return x; }
  void SetTrophyRoadLastVipRewardTaken(int n) { x = n; }
  void setCurrentLeague(int n) { l = n; }
  // Energy and its restore clock; both stay 0 while the settings keep energy switched off.
  int64_t Energy() const { return en; }
  void SetEnergy(int64_t n) { en = n; }
  int64_t LastEnergyRestoreTime() const { return et; }
  void SetLastEnergyRestoreTime(int64_t ticks) { et = ticks; }

  KV_JSON(PlayerBalanceNew, cs, v, ss, t, s, q, sm, hm, na, c, lv, e, i, h, p, o, y, x, z, vv, m, k1, k2, l, a, en,
          et)
};

// Legacy balance record of old saves (key "Balance"); nothing writes it.
struct PlayerBalance {
  int64_t sm = 0, hm = 0;
  int na = 0, na2 = 0;
  int lv = 0, exp = 0;
  int inst = 0;
  int64_t ms = 0, mlc = 0, mct = 0;  // legacy miner times (not carried over)
  int lfrt = 0, lvrt = 0;
  int vip = 0;
  int64_t k1 = 0, k2 = 0;
  int currentLeague = 0;
  std::optional<std::vector<int>> completeAranas;

  bool NoAds() const { return na == 1; }
  bool NoAds2() const { return na2 == 1; }
  bool VipActive() const { return vip == 1; }
  int64_t Energy() const { return 0; }
  int64_t LastEnergyRestoreTime() const { return 0; }

  KV_JSON(PlayerBalance, sm, hm, na, na2, lv, exp, inst, ms, mlc, mct, lfrt, lvrt, vip, k1, k2, currentLeague,
          completeAranas)
};

// Legacy statistics record of old saves (key "Stats").
struct PlayerStats {
  std::optional<std::vector<std::string>> purchasedProducts;
  int64_t GamesPlayed = 0;
  int64_t Chest1Opened = 0;
  int64_t Chest2Opened = 0;
  KV_JSON(PlayerStats, purchasedProducts, GamesPlayed, Chest1Opened, Chest2Opened)
};

}  // namespace Kelvane
