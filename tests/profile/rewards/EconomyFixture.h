/*
 * Builds a complete set of static data and a clean player before each test, in the order the parts
 * depend on each other. Weapons come first, then equipment and skins, then the settings, whose
 * chest pools are initialised from the weapons and the equipment. The player is reset last, and
 * only then is the change listener attached, so the recorded lists hold just what the test itself
 * causes. Tests reach the data through Core and the player through the accessors. The exact ids,
 * qualities and prices matter, because the reward and chest tests spell out the results they lead
 * to.
 */
#pragma once
// A small economy for the reward, chest, equipment and quest tests: a few weapons, rings,
// armours, skins, chest tables and offers loaded into Core's static data, and the one player
// record reset to a fresh, initialised state. Notifications and reward popups are recorded.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/Core.h"
#include "data/DataTestSupport.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "profile/PlayerData.h"
#include "profile/ProfileTestSupport.h"

namespace Kelvane::testing {

// The price is fixed at 10, so weapons differ by currency, quality, damage and level lock. A
// levelLock of 0 is the default.
inline WeaponData MakeWeapon(int id, Quality q, MoneyType price, int damage, int levelLock = 0) {
  WeaponData w;
  w.id = id;
  w.quality = q;
  w.price.priceType = price;
  w.price.priceValue = 10;
  w.bonusStats.damage = damage;
  w.levelLock = levelLock;
  return w;
}

// An id is unique only within its type. The icon is built from the id alone, so armour 1 and ring
// 1 both get "item_icon_1".
inline EquipItemData MakeItem(int id, PlayerEquipmentItemType type, Quality q, int damage, int health) {
  EquipItemData e;
  e.id = id;
  e.type = type;
  e.quality = q;
  e.icon = "item_icon_" + std::to_string(id);
  e.bonusStats.damage = damage;
  e.bonusStats.health = health;
  return e;
}

inline SkinData MakeSkin(int id, Quality q, MoneyType price) {
  SkinData s;
  s.id = id;
  s.quality = q;
  s.price.priceType = price;
  s.icon = "skin_icon_" + std::to_string(id);
  return s;
}

// The numbers are relative weights, not percentages: 60, 30 and 10 give 60 %, 30 % and 10 %, while
// a single entry of weight 1 is always drawn.
inline ChestData MakeChest(MoneyType key, std::vector<std::pair<Quality, int>> chances) {
  ChestData c;
  c.keyType = key;
  for (auto [q, w] : chances) c.chances.push_back(ChestDropTypeByQuality{q, w});
  return c;
}

class EconomyFixture : public ProfileFixture {
 protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    pools = std::make_unique<datatest::PoolRecorder>();

    auto weapons = std::make_shared<WeaponsData>();
    // The random weapon test depends on this list and its level locks. One more cheap q1 or q2
    // weapon ahead of weapon 9 would change the set of five candidates it expects.
    weapons->Weapons = {MakeWeapon(1, Quality::q1, MoneyType::Soft, 100),  MakeWeapon(41, Quality::q1, MoneyType::Soft, 50),
                        MakeWeapon(2, Quality::q2, MoneyType::Soft, 120),  MakeWeapon(5, Quality::q1, MoneyType::Hard, 80),
                        MakeWeapon(3, Quality::q3, MoneyType::Soft, 150),  MakeWeapon(6, Quality::q2, MoneyType::Offer, 90),
                        MakeWeapon(7, Quality::q1, MoneyType::Soft, 70, 2), MakeWeapon(8, Quality::q2, MoneyType::Soft, 75, 3),
                        MakeWeapon(9, Quality::q1, MoneyType::Soft, 60, 4), MakeWeapon(10, Quality::q1, MoneyType::Soft, 60, 5)};
    for (const WeaponData& w : weapons->Weapons) {
      WeaponView v;
      v.id = w.id;
      v.icon = "weapon_icon_" + std::to_string(w.id);
      weapons->Views.push_back(v);
    }
    weapons->Init();
    Core::WeaponsData = weapons;

    auto data = std::make_shared<GameData>();
    data->Equip.defaultWeaponId = 1;
    // Ids 1 and 2 occur as both armour and ring, so a lookup needs the type as well as the id.
    // Nothing here or among the weapons is q4 or q5, which leaves those pools empty.
    data->Equip.items = {MakeItem(1, PlayerEquipmentItemType::a, Quality::q1, 0, 200),
                         MakeItem(2, PlayerEquipmentItemType::a, Quality::q2, 0, 300),
                         MakeItem(1, PlayerEquipmentItemType::r, Quality::q1, 10, 0),
                         MakeItem(2, PlayerEquipmentItemType::r, Quality::q3, 30, 0),
                         MakeItem(3, PlayerEquipmentItemType::r, Quality::q2, 20, 0)};
    data->Equip.defaultArmor = data->Equip.items[0];
    data->Equip.Init();
    data->Skins = {MakeSkin(1, Quality::q1, MoneyType::Soft),  MakeSkin(2, Quality::q1, MoneyType::Soft),
                   MakeSkin(25, Quality::q1, MoneyType::Soft), MakeSkin(3, Quality::q2, MoneyType::Soft),
                   MakeSkin(4, Quality::q3, MoneyType::Soft),  MakeSkin(5, Quality::q1, MoneyType::Hard)};
    // The map is filled from the list, so a skin added to the list can also be found by id.
    for (const SkinData& s : data->Skins) data->skins[s.id] = s;
    AppStoreProduct noads;
    noads.id = "noads";
    noads.rewards = {Reward{RewardType::NoAds, 0, 0, false}, Reward{RewardType::MoneyHard, 77, 0, false}};
    data->AppStoreData.products = {noads};
    data->CaseSettings.advHardReward = Reward{RewardType::MoneyHard, 5, 0, false};
    Core::GameData = data;

    auto settings = std::make_shared<GameSettings>();
    settings->Icons.SoftMoneyBig = "soft_big";
    settings->Icons.HardMoneyBig = "hard_big";
    settings->Icons.Key1Icon = "key1";
    settings->Icons.Key2Icon = "key2";
    ChestsData& chests = settings->Chests;
    chests.chests = {MakeChest(MoneyType::Key1, {{Quality::q1, 60}, {Quality::q2, 30}, {Quality::q3, 10}}),
                     MakeChest(MoneyType::Key2, {{Quality::q4, 1}})};
    chests.chestsPreviews = {MakeChest(MoneyType::Key1, {{Quality::q5, 1}})};
    // This table gives q2 where the regular one for the same key gives q4, so the drawn quality
    // shows which table was used.
    chests.chest2ForFirstGames = MakeChest(MoneyType::Key2, {{Quality::q2, 1}});
    chests.FirstRewardsForChest1 = {PlayerEquipmentItem{PlayerEquipmentItemType::w, 3, 0, 0},
                                    PlayerEquipmentItem{PlayerEquipmentItemType::r, 1, 0, 0},
                                    PlayerEquipmentItem{PlayerEquipmentItemType::a, 2, 0, 0}};
    chests.simpleQuestReward = Reward{RewardType::Key1, 1, 0, false};
    chests.lastQuestReward = Reward{RewardType::Key2, 1, 0, false};
    // Both item lists must be complete by now, since Init receives them and nothing else here
    // fills itemsByQuality.
    chests.Init(*weapons, data->Equip);
    OfferData offer;
    offer.id = 4;
    offer.rewards = {Reward{RewardType::MoneySoft, 1000, 0, false}, Reward{RewardType::Key2, 2, 0, false}};
    settings->Offers.all = {offer};
    // EnableEnergy is not set here. Energy stays off until a test turns it on.
    settings->Energy.maxEnergy = 30;
    settings->Energy.restorePeriodSec = 600;
    settings->Energy.restoreEnergyByPeriod = 1;
    settings->Energy.energyPerGame = 5;
    settings->Miner.totalMinerCrystals = 20;
    settings->Miner.minerDurationSec = 8 * 3600;
    settings->Miner.maxMinerChest = 8;
    settings->Miner.restorePeriodSec = 3600;
    Core::GameSettings = settings;

    PlayerData& p = Core::Player;
    p.SetDefaults();
    p.Init();
    // Offer rewards pay nothing while this is false.
    p.Initialized = true;
    p.ClearChangedFields();
    changes.clear();
    p.OnChanged.Add([this](PlayerDataField f) { changes.push_back(f); });
    PlayerData::ShowRewardPopup = [this](const Reward& r) { popups.push_back(r); };
  }

  void TearDown() override {
    // The listener captures this fixture, so it has to go before the fixture does. Clearing it
    // first also keeps the reset below out of the recorded changes.
    Core::Player.OnChanged.Clear();
    Core::Player.SetDefaults();
    Core::Player.Initialized = false;
    Core::WeaponsData.reset();
    Core::GameSettings.reset();
    pools.reset();
    ProfileFixture::TearDown();
  }

  PlayerData& player() { return Core::Player; }
  PlayerBalanceNew& balance() { return Core::Player.NewBalance(); }
  PlayerEquipment& equip() { return *Core::Player.Equipment; }
  int CountChanges(PlayerDataField f) const {
    int n = 0;
    // Each comparison adds 0 or 1, so the sum is the number of notifications for that field.
    for (PlayerDataField c : changes) n += c == f;
    return n;
  }

  std::unique_ptr<datatest::PoolRecorder> pools;
  std::vector<PlayerDataField> changes;
  std::vector<Reward> popups;
};

}  // namespace Kelvane::testing
