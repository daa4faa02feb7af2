#pragma once
// The bounds a player record read from outside (the save file, a backend copy) must keep. The
// JSON reads already refuse a number that does not fit its field; these checks refuse values
// that fit the type but no real record can hold (negative money or leagues, a version at the
// top of its range, lists far longer than a player can gather). A record outside them is
// refused whole, like an unreadable one: nothing of it is taken over.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane {

class PlayerData;
struct PlayerBalance;
struct PlayerBalanceNew;
struct PlayerStats;
struct PlayerTimers;
struct PlayerEquipment;
struct QuestsProgress;

struct RecordLimits {
  // Money, keys, energy and the statistics counters: 0 to 2^62 - 1, so that adding two of them
  // (the balance migration adds the legacy amounts) cannot overflow.
  static constexpr int64_t kMaxAmount = (int64_t{1} << 62) - 1;
  // The change counter: 0 to 2^53, so that every backend keeps it exact.
  static constexpr int64_t kMaxVersion = int64_t{1} << 53;
  static constexpr int64_t kMaxLevel = 100'000;
  static constexpr int64_t kMaxLeague = 10'000;
  // Instance ids and the counter that issues them (the next id must still fit an int).
  static constexpr int64_t kMaxInstanceId = 1'000'000'000;
  // Entries of any one list (skins, arenas, inventory, products, quests, values of an entry).
  static constexpr size_t kMaxListLength = 100'000;
};

// Each returns false with the first fault in `error` ("BalanceSave.sm: -5 is below 0").
// `where` prefixes the key names.
bool CheckRecordValues(const PlayerBalanceNew& balance, std::string* error, const std::string& where = "BalanceSave");
bool CheckRecordValues(const PlayerEquipment& equipment, std::string* error, const std::string& where = "Equipment");
bool CheckRecordValues(const QuestsProgress& quests, std::string* error, const std::string& where);
bool CheckRecordValues(const PlayerTimers& timers, std::string* error, const std::string& where = "Timers");
// The legacy parts.
bool CheckRecordValues(const PlayerBalance& balance, std::string* error, const std::string& where = "Balance");
bool CheckRecordValues(const PlayerStats& stats, std::string* error, const std::string& where = "Stats");
// The fields of the record outside its parts.
bool CheckCurrentSkin(int64_t skin, std::string* error);
bool CheckSkinList(const std::vector<int>& skins, std::string* error);
bool CheckRecordVersion(int64_t version, std::string* error);
// The whole record, the legacy parts included.
bool CheckRecordValues(const PlayerData& record, std::string* error);

}  // namespace Kelvane
