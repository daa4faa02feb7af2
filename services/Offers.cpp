// The offers' clocks and visibility rules (OfferData's operations).
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "core/Core.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "platform/engine/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"

namespace Kelvane {
namespace {

// Stored start times can be anything (the preferences are the player's to edit): the offer
// arithmetic holds at the ends of the 64-bit range instead of overflowing.
int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  // Two numbers overflow a sum only when they share a sign, so b alone tells which end was passed.
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
int64_t saturatingSub(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  // Taking away a negative b can only overflow upwards, a positive one only downwards.
  return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
int64_t saturatingMul(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  // Differing signs mean the true product is below the range, equal signs that it is above.
  return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

std::string timeKey(int id) { return "offer_time_" + std::to_string(id); }
std::string agressiveKey(int id) { return "offer_agressive_" + std::to_string(id); }

// A whole decimal 64-bit integer, else 0.
int64_t parseTicks(const std::string& s) {
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be consumed: "-5" gives -5, but "12x", " 12" and a number past 64 bits
  // give 0.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : 0;
}

}  // namespace

int64_t OfferData::GetOfferStartTime(bool createStartTimeIfNotExist) const {
  std::string stored = eng::PlayerPrefs::GetString(timeKey(id), "");
  // Unreadable text counts as a start at tick 0, not as a missing start, so it is not replaced
  // here.
  if (!stored.empty()) return parseTicks(stored);
  int64_t now = eng::Clock::UtcNowTicks();
  // Without this write the next call returns a later now, so the offer's clock does not run yet.
  if (createStartTimeIfNotExist) eng::PlayerPrefs::SetString(timeKey(id), std::to_string(now));
  return now;
}

int64_t OfferData::GetTimeLeft(bool createStartTimeIfNotExist) const {
  int64_t start = GetOfferStartTime(createStartTimeIfNotExist);
  // With a start of 0 the end is just the timer's length in ticks, and subtracting the current
  // time normally leaves a negative rest.
  int64_t end = saturatingAdd(start, saturatingMul(secondsTimer, eng::Clock::TicksPerSecond));
  return saturatingSub(end, eng::Clock::UtcNowTicks());
}

bool OfferData::CanBeShown() const {
  PlayerData& player = Core::Player;
  if (!player.Initialized) return false;
  if (Core::GameData) {
    const WorldData* world = Core::GameData->Worlds.GetWorld(player.NewBalance().l, worldLock);
    if (world && !world->arenas.empty() && !player.IsArenaUnlocked(world->arenas.front().id)) return false;
  }
  for (const Reward& r : rewards)
    if (r.type == RewardType::SkinUnlock && player.HasSkin(r.valueInt)) return false;
  if (player.NewBalance().lv < levelLock) return false;
  // Passing false keeps this query from starting the clock; an unstarted offer with a positive
  // timer has its full time left and passes.
  if (GetTimeLeft(false) <= 0) return false;
  const auto& stats = player.NewBalance().s;
  if (stats && stats->IsProductPurchased(productId)) return false;
  return true;
}

bool OfferData::IsShownAgressive() const { return eng::PlayerPrefs::HasKey(agressiveKey(id)); }

// The key's presence is the flag, so false deletes the key instead of storing 0.
void OfferData::SetShownAgressive(bool value) const {
  if (value) eng::PlayerPrefs::SetInt(agressiveKey(id), 1);
  else eng::PlayerPrefs::DeleteKey(agressiveKey(id));
}

}  // namespace Kelvane
