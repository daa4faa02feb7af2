// The offers' clocks and visibility rules (OfferData's operations).
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "core/Core.h"
#include "core/Saturating.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "platform/engine/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"

namespace Kelvane {
namespace {

// An offer's state lives in two preferences keyed by its id: the start of its clock and a flag.
// The visibility check reads the clock without starting it.
std::string timeKey(int id) { return "offer_time_" + std::to_string(id); }
std::string agressiveKey(int id) { return "offer_agressive_" + std::to_string(id); }

// A whole decimal 64-bit integer, else 0.
int64_t parseTicks(const std::string& s) {
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be consumed: "12x" stops at the x and gives 0, not 12.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : 0;
}

}  // namespace

int64_t OfferData::GetOfferStartTime(bool createStartTimeIfNotExist) const {
  std::string stored = eng::PlayerPrefs::GetString(timeKey(id), "");
  if (!stored.empty()) return parseTicks(stored);
  int64_t now = eng::Clock::UtcNowTicks();
  // Without the flag nothing is stored, so the clock stays unstarted and a later call returns a
  // later time.
  if (createStartTimeIfNotExist) eng::PlayerPrefs::SetString(timeKey(id), std::to_string(now));
  return now;
}

int64_t OfferData::GetTimeLeft(bool createStartTimeIfNotExist) const {
  int64_t start = GetOfferStartTime(createStartTimeIfNotExist);
  // Saturating, so a huge timer stays at the 64-bit limit instead of wrapping into the past.
  int64_t end = SaturatingAdd<int64_t>(start, SaturatingMul<int64_t>(secondsTimer, eng::Clock::TicksPerSecond));
  return SaturatingSub<int64_t>(end, eng::Clock::UtcNowTicks());
}

bool OfferData::CanBeShown() const {
  PlayerData& player = Core::Player;
  if (!player.Initialized) return false;
  if (Core::GameData) {
    // A missing world, or one without arenas, does not hide the offer.
    const WorldData* world = Core::GameData->Worlds.GetWorld(player.CurrentLeagueIndex(), worldLock);
    if (world && !world->arenas.empty() && !player.IsArenaUnlocked(world->arenas.front().id)) return false;
  }
  for (const Reward& r : rewards)
    if (r.type == RewardType::SkinUnlock && player.HasSkin(r.valueInt)) return false;
  if (player.NewBalance().lv < levelLock) return false;
  // Passing false keeps this check from starting the clock; an unstarted offer has about its full
  // secondsTimer left.
  if (GetTimeLeft(false) <= 0) return false;
  const auto& stats = player.NewBalance().s;
  if (stats && stats->IsProductPurchased(productId)) return false;
  return true;
}

bool OfferData::IsShownAgressive() const { return eng::PlayerPrefs::HasKey(agressiveKey(id)); }

void OfferData::SetShownAgressive(bool value) const {
  // Clearing deletes the key because IsShownAgressive tests only its presence; a stored 0 would
  // still read as shown.
  if (value) eng::PlayerPrefs::SetInt(agressiveKey(id), 1);
  else eng::PlayerPrefs::DeleteKey(agressiveKey(id));
}

}  // namespace Kelvane
