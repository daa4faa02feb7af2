/*
 * Applies a Reward to Core::Player and supplies what a screen shows for it: quality, icon, name
 * and final amount. The type decides how the fields are read: valueInt is a skin, weapon, item or
 * offer id, and number is an amount, or the item kind for EquipItem. For the random types
 * InitRandomReward may fix the choice beforehand and Take then grants that id; otherwise Take
 * draws one itself. An offer calls Take again for each reward it holds.
 */
#include "profile/Reward.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Core.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "profile/PlayerData.h"

namespace Kelvane {

namespace {

PlayerData& player() { return Core::Player; }

PlayerEquipment& equipment() {
  if (!player().Equipment) player().Equipment.emplace();
  return *player().Equipment;
}

void popup(const Reward& r) {
  if (PlayerData::ShowRewardPopup) PlayerData::ShowRewardPopup(r);
}

bool energyEnabled() { return Core::GameSettings && Core::GameSettings->Energy.EnableEnergy; }

bool notForBuyingWithMoney(MoneyType t) { return t != MoneyType::Hard && t != MoneyType::Offer; }
bool lowQuality(Quality q) { return q == Quality::q1 || q == Quality::q2; }
bool excludedWeapon(int id) { return id == 41 || id == 42; }

// The list must not be empty; the callers test that first, since there would be no index to pick.
int pickUniform(const std::vector<int>& ids) {
  return ids[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(ids.size())))];
}

// Cheap, low-quality weapons in table order (sorted by unlock level), at most five.
std::vector<int> weaponCandidatesForTake() {
  std::vector<int> out;
  if (!Core::WeaponsData) return out;
  for (const WeaponData& w : Core::WeaponsData->Weapons) {
    if (static_cast<int>(out.size()) >= kRandomRewardCandidates) break;
    if (notForBuyingWithMoney(w.price.priceType) && lowQuality(w.quality) && !excludedWeapon(w.id)) out.push_back(w.id);
  }
  return out;
}

// The first five weapons of the table apart from 41 and 42 (the screens' preview choice).
std::vector<int> weaponCandidatesForPreview() {
  std::vector<int> out;
  if (!Core::WeaponsData) return out;
  for (const WeaponData& w : Core::WeaponsData->Weapons) {
    if (static_cast<int>(out.size()) >= kRandomRewardCandidates) break;
    if (!excludedWeapon(w.id)) out.push_back(w.id);
  }
  return out;
}

// Skins not owned yet, not 25, cheap and of low quality, in table order, at most five.
std::vector<int> skinCandidates() {
  std::vector<int> out;
  if (!Core::GameData) return out;
  for (const SkinData& s : Core::GameData->Skins) {
    if (static_cast<int>(out.size()) >= kRandomRewardCandidates) break;
    // Ownership is read at call time, so a skin gained since the last call drops out and a later
    // row can take its place.
    if (!player().HasSkin(s.id) && s.id != 25 && notForBuyingWithMoney(s.price.priceType) && lowQuality(s.quality))
      out.push_back(s.id);
  }
  return out;
}

}  // namespace

// The amount grows by one full number every two levels, up to ten times: with number 50, level 7
// gives 7 / 2 = 3 and so 50 x 4 = 200, and from level 18 on it stays at 500. A negative level
// counts as 0. The cast comes before the multiplication so that it runs in 64 bits.
int64_t Reward::FinalNumber() const {
  if (type != RewardType::MoneySoftByLevel) return number;
  const int lv = std::max(player().NewBalance().Level(), 0);
  return static_cast<int64_t>(number) * (std::min(lv / 2, 9) + 1);
}

// Types without a quality of their own, a table that is not loaded and an unknown equipment item
// all give q1.
Kelvane::Quality Reward::Quality() const {
  switch (type) {
    case RewardType::SkinUnlock:
      if (Core::GameData) return Core::GameData->GetSkin(valueInt).quality;
      break;
    case RewardType::WeaponUnlock:
      if (Core::WeaponsData) return Core::WeaponsData->GetWeapon(valueInt).quality;
      break;
    case RewardType::EquipItem:
      if (Core::GameData)
        if (const EquipItemData* e = Core::GameData->Equip.GetItem(valueInt, static_cast<PlayerEquipmentItemType>(number)))
          return e->quality;
      break;
    default: break;
  }
  return Kelvane::Quality::q1;
}

std::string Reward::icon() const {
  const GameSettings* settings = Core::GameSettings.get();
  switch (type) {
    case RewardType::MoneySoft:
    case RewardType::MoneySoftByLevel: return settings ? settings->Icons.SoftMoneyBig : std::string();
    case RewardType::MoneyHard: return settings ? settings->Icons.HardMoneyBig : std::string();
    case RewardType::SkinUnlock: return Core::GameData ? Core::GameData->GetSkin(valueInt).icon : std::string();
    case RewardType::WeaponUnlock: return Core::WeaponsData ? Core::WeaponsData->GetView(valueInt).icon : std::string();
    case RewardType::MedKit: return settings ? settings->Icons.MedkitBig : std::string();
    case RewardType::Key1: return settings ? settings->Icons.Key1Icon : std::string();
    case RewardType::Key2: return settings ? settings->Icons.Key2Icon : std::string();
    case RewardType::Energy: return settings ? settings->Icons.Energy : std::string();
    case RewardType::EquipItem:
      if (Core::GameData)
        if (const EquipItemData* e = Core::GameData->Equip.GetItem(valueInt, static_cast<PlayerEquipmentItemType>(number)))
          return e->icon;
      return {};
    default: return {};
  }
}

std::string Reward::name() const {
  switch (type) {
    case RewardType::MoneySoft: return "Cyber Coins";
    case RewardType::MoneyHard: return "Cyber Gems";
    case RewardType::MedKit: return "Medkit";
    default: return {};
  }
}

// Draws anew on each call and replaces valueInt. Setting RandomRewardInitialized makes Take use
// the id picked here, so a choice already shown stays the one granted.
void Reward::InitRandomReward() {
  std::vector<int> candidates;
  if (type == RewardType::RandomWeapon) candidates = weaponCandidatesForPreview();
  else if (type == RewardType::RandomHero) candidates = skinCandidates();
  else return;
  valueInt = 0;
  if (candidates.empty()) {
    // The flag is not set on this path; while it is false, Take tries its own draw and uses id 1
    // only if that list is empty too.
    valueInt = 1;
    return;
  }
  valueInt = pickUniform(candidates);
  RandomRewardInitialized = true;
}

// The method is const and nothing here remembers that a reward was taken, so granting it only once
// is up to the caller. The string argument is not read.
void Reward::Take(bool showPopup, std::string_view) const {
  PlayerData& p = player();
  switch (type) {
    case RewardType::MoneySoft:
      p.AddMoney(MoneyType::Soft, number);
      if (showPopup) popup(*this);
      break;
    case RewardType::MoneyHard:
      p.AddMoney(MoneyType::Hard, number);
      if (showPopup) popup(*this);
      break;
    case RewardType::MoneySoftByLevel:
      p.AddMoney(MoneyType::Soft, FinalNumber());
      if (showPopup) popup(*this);
      break;
    case RewardType::Key1:
      p.AddMoney(MoneyType::Key1, number);
      if (showPopup) popup(*this);
      break;
    case RewardType::Key2:
      p.AddMoney(MoneyType::Key2, number);
      if (showPopup) popup(*this);
      break;
    case RewardType::SkinUnlock:
      // cs is written before UnlockSkin, so whatever that call sets off already sees the new id.
      p.NewBalance().cs = valueInt;
      p.UnlockSkin(valueInt);
      if (showPopup) popup(*this);
      break;
    case RewardType::WeaponUnlock: {
      PlayerEquipment& eq = equipment();
      // wep is assigned directly, so the change has to be announced by the CallOnChanged below.
      eq.wep = eq.AddWeapon(valueInt).i;
      p.CallOnChanged(PlayerDataField::Equip);
      if (showPopup) popup(*this);
      break;
    }
    case RewardType::RandomWeapon: {
      // With the flag set this is the earlier pick; without it, valueInt is only the fallback for
      // an empty candidate list. An id of 0 or less grants nothing.
      int id = valueInt;
      if (!RandomRewardInitialized) {
        auto candidates = weaponCandidatesForTake();
        if (!candidates.empty()) id = pickUniform(candidates);
      }
      if (id <= 0) break;
      equipment().AddWeapon(id);
      // The popup gets a WeaponUnlock with the final id, because a draw made here is not stored in
      // this reward.
      if (showPopup) popup(Reward{RewardType::WeaponUnlock, number, id, false});
      break;
    }
    case RewardType::RandomHero: {
      int id = valueInt;
      if (!RandomRewardInitialized) {
        auto candidates = skinCandidates();
        if (!candidates.empty()) id = pickUniform(candidates);
      }
      // A skin picked earlier by InitRandomReward may have been unlocked since; it is then neither
      // granted again nor shown.
      if (id <= 0 || p.HasSkin(id)) break;
      p.UnlockSkin(id);
      p.ChooseSkin(id);
      if (showPopup) popup(Reward{RewardType::SkinUnlock, number, id, false});
      break;
    }
    case RewardType::NoAds: {
      p.NewBalance().na = 1;
      p.CallOnChanged(PlayerDataField::Balance);
      const AppStoreProduct* product = Core::GameData ? Core::GameData->GetAppStoreProductById("noads") : nullptr;
      // rewards[1] is the second entry, hence the size test. The change to na is already made and
      // announced, so a missing product costs only the popup.
      if (product && product->rewards.size() >= 2) popup(product->rewards[1]);
      else eng::Log::Error("the store product noads has no second reward to show");
      break;
    }
    case RewardType::Offer: {
      if (!Core::GameSettings || !p.Initialized) break;
      const OfferData* offer = Core::GameSettings->Offers.GetOffer(valueInt);
      if (!offer) break;
      // Offers may hold offers; a chain that comes back to itself would never end.
      static int offerDepth = 0;
      // offerDepth counts the offers being taken at this moment, across all Reward objects: an
      // outer offer starts at 0 and one inside it at 1. An offer that lists itself ends here once
      // the limit is reached.
      if (offerDepth >= kMaxOfferNesting) {
        eng::Log::Error("offer " + std::to_string(valueInt) + " is nested too deeply; it grants nothing");
        break;
      }
      const std::vector<Reward> rewards = offer->rewards;  // a copy: taking may not touch the table
      // The destructor lowers the count on every way out of the scope, an exception included; a
      // count left raised would in time block all offers.
      struct Nesting {
        Nesting() { ++offerDepth; }
        ~Nesting() { --offerDepth; }
      } nesting;
      for (const Reward& r : rewards) r.Take(false);
      break;
    }
    case RewardType::Energy:
      if (!energyEnabled()) break;
      p.AddMoney(MoneyType::Energy, number);
      if (showPopup) popup(*this);
      break;
    case RewardType::EquipItem: {
      const auto kind = static_cast<PlayerEquipmentItemType>(number);
      const EquipItemData* record = Core::GameData ? Core::GameData->Equip.GetItem(valueInt, kind) : nullptr;
      if (!record) {
        eng::Log::Error("not found equipment item " + std::to_string(valueInt) + " of kind " + std::to_string(number) +
                        "; nothing is granted");
        break;
      }
      equipment().AddItem(*record);
      if (showPopup) popup(*this);
      break;
    }
    case RewardType::Miner: {
      PlayerBalanceNew& b = p.NewBalance();
      // Taking this again restarts the miner: the start moves to now, and the last claim and the
      // total go back to 0. The notification comes after all three writes, so it does not announce
      // a half-reset state.
      b.SetMinerStart(eng::Clock::UtcNowTicks());
      b.SetMinerLastClaim(0);
      b.SetMinerTotalCollected(0);
      p.CallOnChanged(PlayerDataField::Balance);
      break;
    }
    case RewardType::Vip:
      p.NewBalance().z = 1;
      p.CallOnChanged(PlayerDataField::Balance);
      break;
    default: break;  // types without an effect
  }
}

}  // namespace Kelvane
