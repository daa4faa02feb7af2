/*
 * Bounds a player record by walking its parts and stopping at the first value outside its limits.
 * A small chained helper carries the outcome: once one check fails, the later ones on that chain
 * do nothing, so the error text names the earliest fault in the order the checks are written. Each
 * part has its own function and helper, and the whole-record check calls them in turn, passing its
 * error string down and taking back only pass or fail. Parts and lists that are absent pass. Lists
 * are judged by their length, not by the values in them.
 */
#include "profile/RecordChecks.h"

#include <climits>
#include <optional>
#include <vector>

#include "profile/PlayerData.h"

namespace Kelvane {

namespace {

using L = RecordLimits;
// As an upper bound this can never be exceeded, so a range ending here refuses negative values
// only.
constexpr int64_t kAny = INT64_MAX;

// Collects the first fault; later checks do nothing once one is found.
class Checker {
 public:
  Checker(std::string* error, std::string where) : error_(error), where_(std::move(where)) {}
  bool ok() const { return ok_; }

  // Both bounds are inclusive. A Version of -1 gives "record.Version: -1 is below 0".
  Checker& Range(const char* key, int64_t value, int64_t lo, int64_t hi) {
    if (!ok_ || (value >= lo && value <= hi)) return *this;
    Fail(key, std::to_string(value) + (value < lo ? " is below " + std::to_string(lo)
                                                   : " is above " + std::to_string(hi)));
    return *this;
  }
  template <typename T>
  Checker& Length(const char* key, const std::optional<std::vector<T>>& list, size_t max = L::kMaxListLength) {
    if (list) Length(key, *list, max);
    return *this;
  }
  template <typename T>
  Checker& Length(const char* key, const std::vector<T>& list, size_t max = L::kMaxListLength) {
    // A list of exactly `max` entries still passes. Testing ok_ first keeps an earlier fault's
    // text from being overwritten.
    if (ok_ && list.size() > max)
      Fail(key, "a list of " + std::to_string(list.size()) + " entries is longer than " + std::to_string(max));
    return *this;
  }
  // The entries of a list of number lists, each at most `max` long.
  Checker& Entries(const char* key, const std::optional<std::vector<std::vector<int>>>& lists, size_t max) {
    // The outer list is held to the default limit; `max` applies to each inner list alone.
    Length(key, lists);
    if (!ok_ || !lists) return *this;
    for (const auto& entry : *lists) {
      // Inner lists report under the outer key without their index: 65 numbers in one entry of
      // itemsData read "Equipment.itemsData: a list of 65 entries is longer than 64".
      Length(key, entry, max);
      if (!ok_) break;
    }
    return *this;
  }
  // The result of a nested check.
  Checker& Also(bool nestedOk) {
    // Only the outcome is taken over, because the nested check has already written its text under
    // its own prefix.
    if (!nestedOk) ok_ = false;
    return *this;
  }
  // Null after a fault, so a nested check called with it cannot replace the first message.
  std::string* error() const { return ok_ ? error_ : nullptr; }
  // Also builds the prefix for nested parts: "BalanceSave" with key "t" gives "BalanceSave.t", and
  // a fault inside then reads "BalanceSave.t.t1: ...".
  std::string Where(const char* key) const { return where_ + "." + key; }

 private:
  void Fail(const char* key, const std::string& what) {
    ok_ = false;
    // The caller may pass no error string; the check still fails, just without a text.
    if (error_) *error_ = Where(key) + ": " + what;
  }
  std::string* error_;
  std::string where_;
  bool ok_ = true;
};

}  // namespace

bool CheckRecordValues(const PlayerTimers& t, std::string* error, const std::string& where) {
  Checker c(error, where);
  c.Range("t1", t.t1, 0, kAny).Range("h1", t.h1, 0, kAny).Range("t2", t.t2, 0, kAny).Range("h2", t.h2, 0, kAny);
  c.Range("t3", t.t3, 0, kAny).Range("h3", t.h3, 0, kAny).Range("l", t.l, 0, kAny).Range("d", t.d, 0, kAny);
  return c.ok();
}

bool CheckRecordValues(const PlayerBalance& old, std::string* error, const std::string& where) {
  Checker b(error, where);
  // The first pair is spelled out because it fixes the element type; the bare braces after it
  // convert to that type.
  for (auto [key, amount] : {std::pair{"sm", old.sm}, {"hm", old.hm}, {"k1", old.k1}, {"k2", old.k2}})
    b.Range(key, amount, 0, L::kMaxAmount);
  b.Range("lv", old.lv, 0, L::kMaxLevel).Range("exp", old.exp, 0, kAny);
  b.Range("currentLeague", old.currentLeague, 0, L::kMaxLeague).Length("completeAranas", old.completeAranas);
  b.Range("lfrt", old.lfrt, 0, kAny).Range("lvrt", old.lvrt, 0, kAny);
  return b.ok();
}

bool CheckRecordValues(const PlayerStats& old, std::string* error, const std::string& where) {
  Checker s(error, where);
  s.Length("purchasedProducts", old.purchasedProducts).Range("GamesPlayed", old.GamesPlayed, 0, L::kMaxAmount);
  s.Range("Chest1Opened", old.Chest1Opened, 0, L::kMaxAmount).Range("Chest2Opened", old.Chest2Opened, 0, L::kMaxAmount);
  return s.ok();
}

bool CheckCurrentSkin(int64_t skin, std::string* error) {
  return Checker(error, "record").Range("CurrentSkin", skin, 0, kAny).ok();
}

bool CheckSkinList(const std::vector<int>& skins, std::string* error) {
  return Checker(error, "record").Length("Skins", skins).ok();
}

bool CheckRecordVersion(int64_t version, std::string* error) {
  return Checker(error, "record").Range("Version", version, 0, L::kMaxVersion).ok();
}

bool CheckRecordValues(const QuestsProgress& q, std::string* error, const std::string& where) {
  Checker c(error, where);
  c.Length("c", q.c).Entries("a", q.a, L::kMaxListLength).Range("t", q.t, 0, kAny);
  return c.ok();
}

bool CheckRecordValues(const PlayerBalanceNew& b, std::string* error, const std::string& where) {
  Checker c(error, where);
  c.Range("cs", b.cs, 0, kAny).Range("v", b.v, 0, L::kMaxVersion).Length("ss", b.ss);
  for (auto [key, amount] : {std::pair{"sm", b.sm}, {"hm", b.hm}, {"k1", b.k1}, {"k2", b.k2}, {"en", b.en}})
    c.Range(key, amount, 0, L::kMaxAmount);
  c.Range("lv", b.lv, 0, L::kMaxLevel).Range("e", b.e, 0, kAny).Range("l", b.l, 0, L::kMaxLeague);
  c.Range("h", b.h, 0, kAny).Range("p", b.p, 0, kAny).Range("o", b.o, 0, kAny).Range("et", b.et, 0, kAny);
  c.Range("y", b.y, 0, kAny).Range("x", b.x, 0, kAny).Length("a", b.a);
  // The nested function starts a fresh Checker that knows nothing of faults found here, hence the
  // ok() test before it runs.
  if (b.t && c.ok()) c.Also(CheckRecordValues(*b.t, c.error(), c.Where("t")));
  if (b.s && c.ok()) {
    // This part is checked in place, so its keys carry the "s." themselves and a fault reads
    // "BalanceSave.s.g: ...".
    c.Length("s.p", b.s->p).Range("s.g", b.s->g, 0, L::kMaxAmount);
    c.Range("s.a", b.s->a, 0, L::kMaxAmount).Range("s.b", b.s->b, 0, L::kMaxAmount);
  }
  if (b.q && c.ok()) c.Also(CheckRecordValues(*b.q, c.error(), c.Where("q")));
  return c.ok();
}

bool CheckRecordValues(const PlayerEquipment& e, std::string* error, const std::string& where) {
  Checker c(error, where);
  // 0 has to pass: a worn slot holding 0 is an empty one.
  for (auto [key, id] : {std::pair{"wep", e.wep}, {"arm", e.arm}, {"r1", e.r1}, {"r2", e.r2}, {"nextiid", e.nextiid}})
    c.Range(key, id, 0, L::kMaxInstanceId);
  // An inventory entry holds four numbers; a few more are tolerated and ignored.
  c.Length("items", e.items).Entries("itemsData", e.itemsData, 64);
  return c.ok();
}

bool CheckRecordValues(const PlayerData& r, std::string* error) {
  Checker c(error, "record");
  // The helper is new here, so this first check needs no ok() test; each later one does, and the
  // order below decides which of several faults is reported.
  c.Also(CheckCurrentSkin(r.CurrentSkin, c.error()));
  if (r.Skins && c.ok()) c.Also(CheckSkinList(*r.Skins, c.error()));
  if (c.ok()) c.Also(CheckRecordVersion(r.Version, c.error()));
  if (r.BalanceSave && c.ok()) c.Also(CheckRecordValues(*r.BalanceSave, c.error()));
  if (r.Equipment && c.ok()) c.Also(CheckRecordValues(*r.Equipment, c.error()));
  // The prefix is passed because this overload has no default: the same check also serves the
  // quests inside the balance, as "BalanceSave.q".
  if (r.QuestsProgress && c.ok()) c.Also(CheckRecordValues(*r.QuestsProgress, c.error(), "QuestsProgress"));
  if (r.Timers && c.ok()) c.Also(CheckRecordValues(*r.Timers, c.error(), "Timers"));
  if (r.Balance && c.ok()) c.Also(CheckRecordValues(*r.Balance, c.error()));
  if (r.Stats && c.ok()) c.Also(CheckRecordValues(*r.Stats, c.error()));
  return c.ok();
}

}  // namespace Kelvane
