#pragma once
// Shared vocabulary of the static data: qualities, money, prices, rewards, the JSON forms of
// vectors and colours, and the small seams the data use to read text assets, draw random
// indices and ask for object pools.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Json.h"
#include "platform/math/Color.h"
#include "platform/math/Vector.h"

namespace Kelvane {

// The rarity scale of skins, weapons, equipment and chests.
enum class Quality : int { q1 = 0, q2, q3, q4, q5, q6, q7, q8, q9 };
inline constexpr int kQualityCount = 9;

// "q1" .. "q9"; any other value gives "q" followed by value + 1 so logs stay readable.
std::string QualityName(Quality q);
// True when q lies between q1 and `highest` (inclusive).
constexpr bool QualityInRange(Quality q, Quality highest) {
  return static_cast<int>(q) >= 0 && static_cast<int>(q) <= static_cast<int>(highest);
}

enum class MoneyType : int { Soft = 0, Hard = 1, Offer = 2, Key1 = 3, Key2 = 4, Energy = 5 };

// A price in static data (32-bit amounts).
struct Price {
  MoneyType priceType = MoneyType::Soft;
  int32_t priceValue = 0;
  KV_JSON(Price, priceType, priceValue)
};

enum class RewardType : int {
  MoneySoft = 0,
  MoneyHard = 1,
  SkinUnlock = 2,
  WeaponUnlock = 3,
  WeaponPoint = 4,
  AbilityUnlock = 5,
  AbilityPoint = 6,
  SlotUnlock = 7,
  SimpleCase = 8,
  MedKit = 9,
  Empty = 10,
  MoneySoftByLevel = 11,
  RandomWeapon = 12,
  RandomHero = 13,
  NoAds = 14,
  UnlockWeaponInApp = 15,
  UnlockSkinInApp = 16,
  Offer = 17,
  Key1 = 18,
  Key2 = 19,
  NewWorldUnlocked = 20,
  LeagueUnlock = 21,
  Energy = 22,
  EquipItem = 23,
  Miner = 24,
  Vip = 25,
};
inline constexpr int kRewardTypeCount = 26;

// One grant: its type, a number and an integer value (their meaning depends on the type).
// The operations read the loaded static data and apply to the one player record; they are
// defined with the reward rules in profile/Reward.cpp.
struct Reward {
  RewardType type = RewardType::MoneySoft;
  int number = 0;
  int valueInt = 0;
  // Runtime only: set once the concrete weapon or skin of a random reward is fixed.
  bool RandomRewardInitialized = false;

  // Applies the reward to the player record; with `showPopup`, shows what was granted in the
  // reward popup (some types never or always show one). `item` is a caller's label only.
  void Take(bool showPopup = true, std::string_view item = {}) const;
  // Fixes the concrete weapon or skin of a random weapon or random skin reward (writes
  // valueInt and RandomRewardInitialized); other types are left alone.
  void InitRandomReward();
  // The number paid: MoneySoftByLevel scales by the player level (x1 .. x10), others as is.
  int64_t FinalNumber() const;
  // The skin's, weapon's or catalogue item's quality; q1 for other types.
  Kelvane::Quality Quality() const;
  // Sprite name of the reward's picture; empty for types without one.
  std::string icon() const;
  // "Cyber Coins", "Cyber Gems", "Medkit" or empty.
  std::string name() const;
  KV_JSON(Reward, type, number, valueInt)
};

// A 3-vector as data: {"x":..,"y":..,"z":..} (absent axes keep their value) or [x, y, z].
struct DataVector3 : eng::Vector3 {
  constexpr DataVector3() = default;
  constexpr DataVector3(float x_, float y_, float z_) : eng::Vector3(x_, y_, z_) {}
  constexpr DataVector3(eng::Vector3 v) : eng::Vector3(v) {}  // NOLINT: implicit on purpose
  friend void to_json(eng::Json& j, const DataVector3& v);
  friend void from_json(const eng::Json& j, DataVector3& v);
};

// A colour as data: "#RRGGBB" / "#RRGGBBAA" or {"r":..,"g":..,"b":..,"a":..} in 0..1.
struct DataColor : eng::Color {
  constexpr DataColor() = default;
  constexpr DataColor(float r_, float g_, float b_, float a_ = 1.0f) : eng::Color(r_, g_, b_, a_) {}
  constexpr DataColor(eng::Color c) : eng::Color(c) {}  // NOLINT: implicit on purpose
  friend void to_json(eng::Json& j, const DataColor& c);
  friend void from_json(const eng::Json& j, DataColor& c);
};

// Reads a text asset by resource path ("Data/Levels"); nullopt when it does not exist.
using TextSource = std::function<std::optional<std::string>(const std::string& path)>;

// Draws a uniformly random index in [0, count); count is always at least 1.
using RandomIndex = std::function<int(int count)>;
// The game's one uniform source (eng::Random).
RandomIndex GameRandom();

// Tells whether a scene with that name is part of the application.
using SceneCheck = std::function<bool(const std::string& sceneName)>;

}  // namespace Kelvane
