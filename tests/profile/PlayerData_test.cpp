// The player record: fresh values and JSON keys, money rules, the change protocol with its
// changed-field list and upload map, migrations, experience and leagues.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "data/GameData.h"
#include "profile/RecordChecks.h"

namespace Kelvane::testing {
namespace {

using Field = PlayerDataField;

// Base for most of the tests below. The test framework builds a new fixture object for each test,
// so p starts fresh each time, and anything left over can only come through preferences or static
// hooks.
class PlayerDataTest : public ProfileFixture {
 protected:
  // The base set-up goes first because it opens the preferences, where the record keeps its
  // changed-field list.
  void SetUp() override {
    ProfileFixture::SetUp();
    p.SetDefaults();
    p.Init();
  }
  PlayerData p;
};

// ---- fresh record and JSON ----

TEST_F(PlayerDataTest, FreshRecordReadsItsDefaults) {
  EXPECT_EQ(p.PlayerName, "玩家");
  // This must stay ahead of the CurrentSkin() call. That getter replaces a stored 0 with 1, so
  // reading cs afterwards would no longer show the default.
  EXPECT_EQ(p.NewBalance().cs, 0);
  EXPECT_EQ(p.NewBalance().CurrentSkin(), 1);
  EXPECT_EQ(p.NewBalance().cs, 1) << "the getter writes 1 back";
  EXPECT_EQ(p.NewBalance().Skins(), std::vector<int>{1});
  EXPECT_EQ(p.NewBalance().lv, 0);
  EXPECT_EQ(p.NewBalance().e, 0);
  EXPECT_EQ(p.VersionNew(), 0);
  for (MoneyType t : {MoneyType::Soft, MoneyType::Hard, MoneyType::Key1, MoneyType::Key2, MoneyType::Energy})
    EXPECT_EQ(p.GetMoney(t), 0);
  // 24 is the fallback content id, returned when no worn item can be found in the inventory.
  EXPECT_EQ(p.CurrentWeapon(), 24);
  ASSERT_TRUE(p.Equipment && p.Equipment->itemsData);
  EXPECT_TRUE(p.Equipment->itemsData->empty());
  EXPECT_TRUE(p.Initialized);
}

TEST_F(PlayerDataTest, CurrentWeaponIsTheContentIdOfTheWornItem) {
  // In each row the first number is the item id that wep refers to and the second is the content
  // id. With wep 5 the second row matches, which gives 17.
  p.Equipment->itemsData = std::vector<std::vector<int>>{{3, 11, 0, 0}, {5, 17, 0, 0}};
  p.Equipment->wep = 5;
  EXPECT_EQ(p.CurrentWeapon(), 17);
  p.Equipment->wep = 4;  // no such item
  EXPECT_EQ(p.CurrentWeapon(), 24);
  // With the whole equipment part gone the lookup still has to answer with the fallback, so it may
  // not assume that Equipment holds a value.
  p.Equipment.reset();
  EXPECT_EQ(p.CurrentWeapon(), 24);
}

TEST_F(PlayerDataTest, JsonUsesTheFieldNamesAndWritesMissingPartsAsNull) {
  eng::Json j = eng::ToJson(p);
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  // The keys are compared as an ordered list, so moving a field within the written record fails
  // here just as renaming one does.
  EXPECT_EQ(keys, (std::vector<std::string>{"PlayerName", "CurrentSkin", "Skins", "Equipment", "QuestsProgress",
                                            "Balance", "BalanceSave", "Timers", "Stats", "Version"}));
  EXPECT_TRUE(j["Balance"].is_null());
  EXPECT_TRUE(j["Skins"].is_null());
  EXPECT_TRUE(j["BalanceSave"]["ss"].is_null());
  EXPECT_TRUE(j["BalanceSave"]["t"].is_null());
  // The defaults put an empty list here, and an empty list is written as an array. Only a part
  // that holds no value becomes null.
  EXPECT_TRUE(j["Equipment"]["itemsData"].is_array());
  for (const char* k : {"cs", "v", "ss", "t", "s", "q", "sm", "hm", "na", "c", "lv", "e", "i", "h", "p", "o", "y",
                        "x", "z", "vv", "m", "k1", "k2", "l", "a"})
    EXPECT_TRUE(j["BalanceSave"].contains(k)) << k;
}

TEST_F(PlayerDataTest, SixtyFourBitAmountsSurviveJsonExactly) {
  p.NewBalance().sm = INT64_MAX;
  // This is 2^53 + 1, the first whole number a double cannot hold. A reader or writer that went
  // through a double would give back a value one lower.
  p.NewBalance().hm = 9007199254740993LL;
  p.NewBalance().v = INT64_MIN + 1;
  PlayerData back;
  // The plain JSON reader is used on purpose: ParseRecordJson checks the record limits and refuses
  // amounts as large as INT64_MAX.
  ASSERT_TRUE(eng::JsonTryReadText(eng::ToJsonText(p), back));
  EXPECT_EQ(back.NewBalance().sm, INT64_MAX);
  EXPECT_EQ(back.NewBalance().hm, 9007199254740993LL);
  EXPECT_EQ(back.NewBalance().v, INT64_MIN + 1);
}

TEST_F(PlayerDataTest, CopyPlayerFromKeepsSubscribersAndCreatesTheBalance) {
  int calls = 0;
  // The subscriber belongs to p and not to the source record. A plain copy of the whole object
  // would replace it with the empty list of `from`, and the count at the end would stay 0.
  p.OnChanged.Add([&](Field) { ++calls; });
  PlayerData from;  // as parsed from a file without a balance record
  from.PlayerName = "Neo";
  from.Version = 7;
  p.CopyPlayerFrom(from);
  EXPECT_EQ(p.PlayerName, "Neo");
  EXPECT_EQ(p.Version, 7);
  ASSERT_TRUE(p.BalanceSave.has_value());
  EXPECT_EQ(p.NewBalance().v, 0);
  // The copy replaces parts and does not merge them: the source has no equipment, so the equipment
  // p had before is gone. Only the balance is created when it is missing.
  EXPECT_FALSE(p.Equipment.has_value());
  EXPECT_TRUE(p.Initialized);
  p.AddMoney(MoneyType::Soft, 1);
  EXPECT_EQ(calls, 1);
}

// ---- money ----

struct MoneyCase {
  MoneyType type;
  int64_t have;
  int64_t ask;
  // Expected answer of EnoughMoney. It is kept apart from `spent` so that the check and the spend
  // are each tested against the table.
  bool enough;
  bool spent;
  // Expected amount after the attempt. A refused spend must leave it equal to `have`.
  int64_t left;
};

TEST_F(PlayerDataTest, MoneyRulesPerType) {
  // The rows around 3 and 4 billion lie beyond 32 bits, so a narrowed amount would compare or
  // subtract wrongly: 4,000,000,000 - 3,000,000,001 leaves 999,999,999. The last row casts a
  // number outside the named kinds, which must be refused even at price 0.
  const MoneyCase cases[] = {
      {MoneyType::Soft, 10, 10, true, true, 0},
      {MoneyType::Soft, 10, 11, false, false, 10},
      {MoneyType::Hard, 5, 6, false, false, 5},
      {MoneyType::Hard, 5, 0, true, true, 5},
      {MoneyType::Key1, 2, 1, true, true, 1},
      {MoneyType::Key2, 0, 1, false, false, 0},
      {MoneyType::Soft, INT64_MAX, INT64_MAX, true, true, 0},
      {MoneyType::Soft, 4'000'000'000LL, 3'000'000'001LL, true, true, 999'999'999LL},
      {MoneyType::Soft, 3'000'000'000LL, 3'000'000'001LL, false, false, 3'000'000'000LL},
      {MoneyType::Energy, 0, 0, true, true, 0},
      {MoneyType::Energy, 0, 1, false, false, 0},
      {MoneyType::Offer, 0, 0, false, false, 0},
      {static_cast<MoneyType>(9), 0, 0, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(c.type) << " have " << c.have << " ask " << c.ask);
    // Each row gets its own record, so the version starts at 0 and can be compared with exactly
    // one spend.
    PlayerData q;
    q.SetDefaults();
    auto& b = q.NewBalance();
    // Kinds without a branch here have nowhere to put an amount in this test, so their rows must
    // keep `have` at 0.
    if (c.type == MoneyType::Soft) b.sm = c.have;
    if (c.type == MoneyType::Hard) b.hm = c.have;
    if (c.type == MoneyType::Key1) b.k1 = c.have;
    if (c.type == MoneyType::Key2) b.k2 = c.have;
    int notified = 0;
    q.OnChanged.Add([&](Field f) {
      EXPECT_EQ(f, Field::Balance);
      ++notified;
    });
    EXPECT_EQ(q.EnoughMoney(c.type, c.ask), c.enough);
    EXPECT_EQ(q.SpendMoney(c.type, c.ask, "test", "item"), c.spent);
    EXPECT_EQ(q.GetMoney(c.type), c.left);
    // The count covers both calls above: asking whether there is enough never notifies, and a
    // refused spend does not either. A successful spend of 0 still counts as one change.
    EXPECT_EQ(notified, c.spent ? 1 : 0);
    EXPECT_EQ(q.VersionNew(), c.spent ? 1 : 0);
  }
}

TEST_F(PlayerDataTest, PricesAndFreeSpends) {
  p.NewBalance().hm = 20;
  EXPECT_TRUE(p.EnoughMoney(Price{MoneyType::Hard, 20}));
  EXPECT_FALSE(p.SpendMoney(Price{MoneyType::Hard, 21}, "s", "i"));
  EXPECT_TRUE(p.SpendMoney(Price{MoneyType::Hard, 15}, "s", "i"));
  EXPECT_EQ(p.NewBalance().hm, 5);
  // A free spend succeeds at a price of 1000 with only 5 left and takes nothing, but it still
  // notifies. An Offer price is refused here as well.
  EXPECT_TRUE(p.SpendFreeMoney(Price{MoneyType::Hard, 1000}, "skin", "12"));
  EXPECT_EQ(p.NewBalance().hm, 5);
  EXPECT_FALSE(p.SpendFreeMoney(Price{MoneyType::Offer, 0}, "skin", "12"));
  // The two changes are the paid spend of 15 and the free one. The two refused calls add nothing.
  EXPECT_EQ(p.VersionNew(), 2);
}

TEST_F(PlayerDataTest, AddMoneyOfAKindWithoutStorageStillCountsAsAChange) {
  p.AddMoney(MoneyType::Offer, 5, "s", "i");
  EXPECT_EQ(p.GetMoney(MoneyType::Offer), 0);
  EXPECT_EQ(p.GetChangedFields(), std::vector<std::string>{"Balance"});
  EXPECT_EQ(p.VersionNew(), 1);
  p.AddMoney(MoneyType::Key2, 3);
  p.AddMoney(MoneyType::Key2, -1);  // callers are trusted with the sign
  EXPECT_EQ(p.GetMoney(MoneyType::Key2), 2);
}

// ---- change protocol ----

TEST_F(PlayerDataTest, ChangedFieldsKeepFirstOrderOncePersistAndCountVersions) {
  std::vector<Field> raised;
  p.OnChanged.Add([&](Field f) { raised.push_back(f); });
  p.CallOnChanged(Field::Balance);
  p.CallOnChanged(Field::Equip);
  p.CallOnChanged(Field::Balance);
  // The list holds each name once, at the place where it first appeared, while the version and the
  // subscribers count every call. Three calls therefore give two names, version 3 and three
  // events.
  EXPECT_EQ(p.GetChangedFields(), (std::vector<std::string>{"Balance", "Equip"}));
  EXPECT_EQ(eng::PlayerPrefs::GetString("changedFields"), "Balance,Equip");
  EXPECT_EQ(p.VersionNew(), 3);
  EXPECT_EQ(raised, (std::vector<Field>{Field::Balance, Field::Equip, Field::Balance}));

  PlayerData next;  // a later run reads the list from the preference
  EXPECT_EQ(next.GetChangedFields(), (std::vector<std::string>{"Balance", "Equip"}));
  // None is stored by name like any other field, although it has no part of the record to upload.
  next.CallOnChanged(Field::None);
  EXPECT_EQ(eng::PlayerPrefs::GetString("changedFields"), "Balance,Equip,None");
}

TEST_F(PlayerDataTest, UnknownChangedFieldNamesAreDroppedAndTheKnownOnesKept) {
  struct Case {
    const char* stored;
    std::vector<std::string> kept;
    const char* storedAfter;  // nullptr: the preference is gone
  } cases[] = {
      {"Balance,Gold", {"Balance"}, "Balance"},
      {"Balance,,Equip", {"Balance", "Equip"}, "Balance,Equip"},
      {"Gold,Silver", {}, nullptr},
      {"Equip,Balance,Equip", {"Equip", "Balance"}, "Equip,Balance,Equip"},  // only repeats: nothing logged
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // The preference has to be set before the record reads its list. A record that already holds
    // the list in memory does not look at the preference again, hence a new one for each case.
    eng::PlayerPrefs::SetString("changedFields", c.stored);
    // Without this, the warning from an earlier row would still be found and would hide a missing
    // or an extra one.
    h->log().Clear();
    PlayerData q;
    EXPECT_EQ(q.GetChangedFields(), c.kept);
    if (c.storedAfter) {
      EXPECT_EQ(eng::PlayerPrefs::GetString("changedFields"), c.storedAfter);
    } else {
      EXPECT_FALSE(eng::PlayerPrefs::HasKey("changedFields"));
    }
    // Works out from the stored text whether a warning is due. An empty name between two commas
    // counts as unknown. A new row whose unknown names do not include Gold needs this condition
    // extended.
    const bool dropped = std::string(c.stored).find("Gold") != std::string::npos ||
                         std::string(c.stored).find(",,") != std::string::npos;
    EXPECT_EQ(h->log().Contains(eng::LogLevel::Warning, "unknown names"), dropped);
  }
  // A key of another type cannot be read at all: it is deleted and the list starts empty.
  eng::PlayerPrefs::SetInt("changedFields", 5);
  PlayerData q;
  EXPECT_TRUE(q.GetChangedFields().empty());
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("changedFields"));
}

TEST_F(PlayerDataTest, AmountsAndTheVersionStayWhereAStoredRecordCanHoldThem) {
  // One step below the limit: the first change reaches it and the second stays there instead of
  // passing it.
  p.SetVersionNew(RecordLimits::kMaxVersion - 1);
  p.CallOnChanged(Field::Balance);
  p.CallOnChanged(Field::Balance);
  EXPECT_EQ(p.VersionNew(), RecordLimits::kMaxVersion);
  // A version already above the limit is brought down to it by the next change, so adding one to
  // INT64_MAX never happens.
  p.SetVersionNew(INT64_MAX);  // would overflow at the next change
  p.CallOnChanged(Field::Balance);
  EXPECT_EQ(p.VersionNew(), RecordLimits::kMaxVersion);

  p.NewBalance().sm = 50;
  // 50 - 100 would be -50, which a stored record may not hold, so the amount stops at 0.
  p.AddMoney(MoneyType::Soft, -100);
  EXPECT_EQ(p.GetMoney(MoneyType::Soft), 0);
  p.AddMoney(MoneyType::Hard, INT64_MAX);
  // Adding INT64_MAX twice would overflow a plain sum. The amount stops at the limit both times.
  p.AddMoney(MoneyType::Hard, INT64_MAX);
  EXPECT_EQ(p.GetMoney(MoneyType::Hard), RecordLimits::kMaxAmount);
  // The record the game changed is one the next start can load.
  PlayerData back;
  std::string error;
  // The limits are inclusive on the reading side too: a version and an amount sitting exactly on
  // them must parse.
  EXPECT_TRUE(PlayerData::ParseRecordJson(eng::ToJsonText(p), back, &error)) << error;
}

TEST_F(PlayerDataTest, RecordValuesAreCheckedAgainstTheirBounds) {
  // The first row holds the largest accepted values and later rows go one past them: 2^62 - 1
  // passes for an amount and 2^62 fails, 2^53 passes for the version and 2^53 + 1 fails. Records
  // with only some of their keys are accepted, so each row can name just what it tests.
  struct Case {
    const char* json;
    bool accepted;
  } cases[] = {
      {R"({"BalanceSave":{"sm":4611686018427387903,"hm":0,"k1":7,"lv":100000,"l":10000,"v":9007199254740992}})", true},
      {R"({"BalanceSave":{"sm":4611686018427387904}})", false},
      {R"({"BalanceSave":{"k2":-1}})", false},
      {R"({"BalanceSave":{"en":-1}})", false},
      {R"({"BalanceSave":{"lv":-1}})", false},
      {R"({"BalanceSave":{"v":9007199254740993}})", false},
      {R"({"BalanceSave":{"q":{"t":-1}}})", false},
      {R"({"BalanceSave":{"t":{"d":-2}}})", false},
      {R"({"BalanceSave":{"s":{"g":-2}}})", false},
      {R"({"Equipment":{"nextiid":2147483647}})", false},  // the next id would overflow
      {R"({"Equipment":{"wep":-4}})", false},
      {R"({"Version":-1})", false},
      {R"({"Stats":{"GamesPlayed":-1}})", false},
      {R"({"QuestsProgress":{"c":[1,2]}})", true},
  };
  for (const Case& c : cases) {
    PlayerData r;
    std::string error;
    EXPECT_EQ(PlayerData::ParseRecordJson(c.json, r, &error), c.accepted) << c.json << " -> " << error;
    if (!c.accepted) {
      // The reason is checked as well, so a row refused for another cause, such as a JSON mistake
      // in the test, does not pass as a range refusal.
      EXPECT_NE(error.find("out of range"), std::string::npos) << error;
    }
  }
}

// A stored name of megabytes is cut when it is read, at the start of a character.
TEST_F(PlayerDataTest, AHugeStoredNameIsCutWhenRead) {
  // The limit counts bytes, not characters. In the second row 255 + 3 = 258 bytes are too many,
  // and cutting inside the three-byte character would leave broken UTF-8, so the character goes as
  // a whole.
  struct Case {
    std::string name;
    std::string kept;
  } cases[] = {
      {std::string(10u << 20, 'n'), std::string(PlayerData::kMaxPlayerNameBytes, 'n')},
      // 255 bytes, then a character of three: cut before it.
      {std::string(255, 'a') + "\u73a9" + "tail", std::string(255, 'a')},
      {"\u73a9\u5bb6", "\xe7\x8e\xa9\xe5\xae\xb6"},
  };
  for (const Case& c : cases) {
    PlayerData r;
    std::string error;
    // The name is pasted into the JSON without escaping, so names in the table may not contain
    // quotes or backslashes.
    ASSERT_TRUE(PlayerData::ParseRecordJson(R"({"PlayerName":")" + c.name + R"("})", r, &error)) << error;
    // Only the start of the name is printed, since a failure of the first row would otherwise
    // write ten megabytes to the log.
    EXPECT_EQ(r.PlayerName, c.kept) << c.name.substr(0, 40);
  }
}

TEST_F(PlayerDataTest, DuplicateSkinsGoInOnePassWithTheFirstOrderKept) {
  // A reference to the record's own list, so the checks below see the result only if the
  // duplicates are removed in place.
  auto& skins = p.NewBalance().Skins();
  skins.clear();
  // 7919 shares no factor with 1000, so every value from 0 to 999 turns up, 200 times each. The
  // product stays below 1.6 billion and fits an int.
  for (int i = 0; i < 200000; ++i) skins.push_back((i * 7919) % 1000);
  p.RemoveDuplicateSkins();
  ASSERT_EQ(skins.size(), 1000u);
  EXPECT_EQ(skins[0], 0);
  EXPECT_EQ(skins[1], 919);  // 7919 % 1000: the order of first appearance
  EXPECT_EQ(std::set<int>(skins.begin(), skins.end()).size(), 1000u);
}

TEST_F(PlayerDataTest, UploadMapFollowsTheList) {
  // No list gives no map at all, while a list that names only None gives an empty map. Callers can
  // tell "nothing changed" from "changed, but nothing to send".
  EXPECT_FALSE(p.GetDict().has_value()) << "nothing listed";

  p.CallOnChanged(Field::None);
  auto onlyNone = p.GetDict();
  ASSERT_TRUE(onlyNone.has_value());
  EXPECT_TRUE(onlyNone->empty());

  p.NewBalance().sm = 77;
  p.CallOnChanged(Field::Balance);
  p.CallOnChanged(Field::Equip);
  auto both = p.GetDict();
  ASSERT_TRUE(both.has_value());
  // None is in the list but adds no entry. The map also uses its own keys: the field Balance is
  // sent as NewBalance and Equip as Equipment.
  ASSERT_EQ(both->size(), 2u);
  PlayerBalanceNew b;
  ASSERT_TRUE(eng::JsonTryReadText(both->at("NewBalance"), b));
  EXPECT_EQ(b.sm, 77);
  EXPECT_EQ(b.v, 3) << "the version counts the three notifications";
  PlayerEquipment e;
  ASSERT_TRUE(eng::JsonTryReadText(both->at("Equipment"), e));
}

TEST_F(PlayerDataTest, OversizeInventoryIsNotDroppedSilently) {
  p.CallOnChanged(Field::Balance);
  p.CallOnChanged(Field::Equip);
  auto& items = *p.Equipment->itemsData;
  while (eng::ToJsonText(*p.Equipment).size() < 4000) items.push_back({static_cast<int>(items.size()) + 1, 24, 0, 0});
  // Confirms that the loop really brought the text to 4000 bytes, since the rest of the test
  // depends on the equipment being over the upload limit.
  ASSERT_EQ(eng::ToJsonText(*p.Equipment).size() >= 4000, true);

  h->log().Clear();
  auto up = p.GetUpload();
  ASSERT_TRUE(up.has_value());
  EXPECT_EQ(up->values.size(), 1u);
  EXPECT_TRUE(up->values.count("NewBalance"));
  EXPECT_FALSE(up->complete());
  // The parts left out are given by their changed-field names, whereas `values` uses the upload
  // keys, so this reads Equip and not Equipment.
  EXPECT_EQ(up->leftOut, std::vector<std::string>{"Equip"});
  EXPECT_TRUE(h->log().Contains(eng::LogLevel::Warning, "too large to upload"));

  // The upload was sent: the balance is done, the inventory stays listed.
  p.ResetChangedFields();
  // The reset follows the upload built just before it and keeps what that upload left out. The
  // order is therefore GetUpload, send, ResetChangedFields. ClearChangedFields is the call that
  // empties the list regardless.
  EXPECT_EQ(p.GetChangedFields(), std::vector<std::string>{"Equip"});
  EXPECT_EQ(eng::PlayerPrefs::GetString("changedFields"), "Equip");

  // Once it fits again it is sent and the list empties.
  items.resize(1);
  auto small = p.GetUpload();
  ASSERT_TRUE(small && small->complete());
  EXPECT_TRUE(small->values.count("Equipment"));
  p.ResetChangedFields();
  EXPECT_TRUE(p.GetChangedFields().empty());
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("changedFields"));
}

TEST_F(PlayerDataTest, ClearChangedFieldsEmptiesMemoryAndPreference) {
  p.CallOnChanged(Field::Equip);
  eng::PlayerPrefs::DeleteAll();  // as the progress reset does: the memory copy would survive
  // The list in memory does not follow the preferences, so wiping them alone would let the old
  // names be written back at the next change.
  EXPECT_EQ(p.GetChangedFields().size(), 1u);
  p.ClearChangedFields();
  EXPECT_TRUE(p.GetChangedFields().empty());
  EXPECT_FALSE(p.GetDict().has_value());
}

// ---- skins ----

TEST_F(PlayerDataTest, SkinsUnlockOnceAndChooseOnlyOwned) {
  int notified = 0;
  p.OnChanged.Add([&](Field) { ++notified; });
  // The skin is not owned yet, so the choice is ignored and raises no event.
  p.ChooseSkin(5);
  EXPECT_EQ(p.NewBalance().CurrentSkin(), 1);
  p.UnlockSkin(5, "shop");
  p.UnlockSkin(5, "shop");
  EXPECT_EQ(p.NewBalance().Skins(), (std::vector<int>{1, 5}));
  p.ChooseSkin(5);
  EXPECT_EQ(p.NewBalance().CurrentSkin(), 5);
  // The two events are the first unlock and the accepted choice. The repeated unlock and the
  // refused choice are silent.
  EXPECT_EQ(notified, 2);
}

// ---- migrations ----

TEST_F(PlayerDataTest, BalanceMigrationMovesTheLegacyRecordOnce) {
  PlayerBalance old;
  old.sm = 100;
  old.hm = 7;
  old.k1 = 2;
  old.lv = 4;
  old.exp = 33;
  old.na = 1;
  old.lfrt = 3;
  old.lvrt = 0;
  old.vip = 1;
  old.currentLeague = 1;
  old.completeAranas = std::vector<int>{5, 6};
  p.Balance = old;
  p.Version = 40;
  p.CurrentSkin = 3;
  p.Skins = std::vector<int>{1, 3};
  // The new record already holds something, which shows how the two are combined: amounts are
  // added, 10 + 100 = 110, and not overwritten.
  p.NewBalance().sm = 10;
  p.NewBalance().x = 2;

  p.BalanceMigration();
  auto& b = p.NewBalance();
  EXPECT_EQ(b.sm, 110);
  EXPECT_EQ(b.hm, 7);
  EXPECT_EQ(b.k1, 2);
  EXPECT_EQ(b.lv, 4);
  EXPECT_EQ(b.e, 33);
  EXPECT_EQ(b.na, 1);
  EXPECT_EQ(b.y, 3);
  EXPECT_EQ(b.x, 2) << "a smaller legacy count does not lower it";
  EXPECT_EQ(b.z, 1);
  EXPECT_EQ(b.l, 1);
  EXPECT_EQ(b.completeAranas(), (std::vector<int>{5, 6}));
  EXPECT_EQ(b.cs, 3);
  EXPECT_EQ(b.Skins(), (std::vector<int>{1, 3}));
  EXPECT_EQ(b.m, 1);
  EXPECT_EQ(b.v, 41) << "legacy version, plus the notification";
  // The legacy parts are emptied once they have been moved, so the next save no longer carries
  // them.
  EXPECT_FALSE(p.Balance.has_value());
  EXPECT_FALSE(p.Skins.has_value());
  EXPECT_EQ(p.CurrentSkin, 0);

  // A legacy record that comes back (backend merge) after the migration is left alone.
  p.Balance = old;
  // A second transfer would raise the amount from 110 to 210. This run must change nothing, send
  // no notification and leave the returned legacy record where it is.
  p.BalanceMigration();
  EXPECT_EQ(p.NewBalance().sm, 110);
  EXPECT_EQ(p.NewBalance().v, 41);
  EXPECT_TRUE(p.Balance.has_value());
}

TEST_F(PlayerDataTest, StartupMigrationsRunAnyNumberOfTimes) {
  p.NewBalance().Skins() = {1, 4, 1, 9, 4};
  p.QuestsProgress = Kelvane::QuestsProgress{};
  p.QuestsProgress->t = 99;
  p.Timers = PlayerTimers{};
  p.Timers->t2 = 5;
  p.Timers->d = 3;
  p.Stats = PlayerStats{};
  p.Stats->GamesPlayed = 12;
  p.Stats->Chest2Opened = 2;
  p.Stats->purchasedProducts = std::vector<std::string>{"a", "b", "a"};
  // The second round runs on a record that has already been migrated, so each step must recognise
  // that and leave the values as the first round made them.
  for (int round = 0; round < 2; ++round) {
    p.BalanceMigration();
    p.StartupMigrations("2.0.1");
    p.QuestsMigration();
    p.TimersMigration();
    p.StatsMigration();
    // This fixture loads no static data, so the league check must cope with having no league
    // table.
    p.CheckLeagueComplete();
    p.OptimizeStats();
  }
  auto& b = p.NewBalance();
  EXPECT_EQ(b.Skins(), (std::vector<int>{1, 4, 9}));
  EXPECT_EQ(b.vv, "2.0.1");
  EXPECT_EQ(b.QuestsProgress().t, 99);
  EXPECT_EQ(b.Timers().t2, 5);
  EXPECT_EQ(b.Timers().d, 3);
  EXPECT_EQ(b.Stats().g, 12);
  EXPECT_EQ(b.Stats().b, 2);
  EXPECT_EQ(*b.Stats().p, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(p.QuestsProgress || p.Timers || p.Stats);
  EXPECT_EQ(p.VersionNew(), 0) << "these migrations do not notify";
}

// ---- experience and leagues (with static data) ----

class PlayerDataWithDataTest : public PlayerDataTest {
 protected:
  void SetUp() override {
    PlayerDataTest::SetUp();
    auto data = std::make_shared<GameData>();
    // The entry at level + 1 is what it takes to leave a level: 100 to leave level 0, 200 to leave
    // level 1.
    data->Levels.expForLevel = {0, 100, 200, 300};
    // An unlock id of 0 means the arena is open from the start. Any other value names the arena
    // that has to be completed first.
    auto arena = [](int id, int unlock) {
      ArenaData a;
      a.id = id;
      a.unlockArenaId = unlock;
      return a;
    };
    WorldData w1{1, {arena(1, 0), arena(2, 1)}, 1.0f};
    WorldData w2{2, {arena(3, 2)}, 1.0f};
    WorldData w3{3, {arena(11, 0)}, 1.0f};
    // Leagues are counted from 0 by their place in this list, while worlds and arenas carry their
    // own ids. League 0 has arenas 1, 2 and 3, and league 1 has only arena 11.
    data->Worlds.leagues = {LeagueData{{w1, w2}}, LeagueData{{w3}}};
    Core::GameData = data;
  }
};

TEST_F(PlayerDataWithDataTest, AddExpCanSpanLevelsAndShowsTheValuesFromBefore) {
  std::vector<int> shown;
  // The hook is static and captures a local of this test by reference, so it must not outlive the
  // test. The base tear-down sets it back to null.
  PlayerData::ShowLevelUp = [&](int lv, int e, int gained, int target) { shown = {lv, e, gained, target}; };
  p.NewBalance().e = 50;
  p.AddExp(260);
  EXPECT_EQ(shown, (std::vector<int>{0, 50, 260, 100}));
  // 50 + 260 = 310. Leaving level 0 takes 100 and leaving level 1 takes 200, so 10 remain at level
  // 2. Both steps together raise a single notification.
  EXPECT_EQ(p.NewBalance().lv, 2);
  EXPECT_EQ(p.NewBalance().e, 10);
  EXPECT_EQ(p.VersionNew(), 1);
}

TEST_F(PlayerDataWithDataTest, AddExpStopsOnALevelThatNeedsNothing) {
  // The next level needs 0 here. A loop that kept subtracting 0 would never end, so levelling
  // stops with an error and the experience is kept.
  Core::GameData->Levels.expForLevel = {0, 0};
  p.AddExp(5);
  EXPECT_EQ(p.NewBalance().lv, 0);
  EXPECT_EQ(p.NewBalance().e, 5);
  EXPECT_TRUE(h->log().Contains(eng::LogLevel::Error, "levelling stops"));
}

TEST_F(PlayerDataWithDataTest, CompletingALeagueMovesOnButTheLastLeagueStays) {
  std::vector<Reward> popups;
  PlayerData::ShowRewardPopup = [&](const Reward& r) { popups.push_back(r); };
  // Arena 1 needs nothing, arena 2 waits for arena 1, and 99 is in no world and so counts as
  // locked.
  EXPECT_TRUE(p.IsArenaUnlocked(1));
  EXPECT_FALSE(p.IsArenaUnlocked(2));
  EXPECT_FALSE(p.IsArenaUnlocked(99));
  EXPECT_TRUE(p.CompleteArana(1));
  EXPECT_FALSE(p.CompleteArana(1));
  EXPECT_TRUE(p.IsArenaUnlocked(2));
  EXPECT_TRUE(p.CompleteArana(2));
  // The argument is a world id, not a league index: world 1 has both its arenas done and world 2
  // has none.
  EXPECT_EQ(p.CompleteArenasNumber(1), 2);
  EXPECT_EQ(p.CompleteArenasNumber(2), 0);
  EXPECT_EQ(p.NewBalance().l, 0);
  // Arena 3 is the last one open in league 0. Completing it moves the record to league 1, empties
  // the list of completed arenas and shows one popup carrying the new league index.
  EXPECT_TRUE(p.CompleteArana(3));
  EXPECT_EQ(p.NewBalance().l, 1);
  EXPECT_TRUE(p.NewBalance().completeAranas().empty());
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].type, RewardType::LeagueUnlock);
  EXPECT_EQ(popups[0].valueInt, 1);

  EXPECT_TRUE(p.CompleteArana(11));  // the last league's last arena
  EXPECT_EQ(p.NewBalance().l, 1);
  EXPECT_EQ(p.NewBalance().completeAranas(), std::vector<int>{11});
  EXPECT_EQ(popups.size(), 1u);

  p.NewBalance().l = 7;  // outside the table
  // With an index outside the table there is no league to check. The stored value is left alone
  // and not corrected.
  EXPECT_FALSE(p.CheckLeagueComplete());
  EXPECT_EQ(p.NewBalance().l, 7);
}

TEST_F(PlayerDataWithDataTest, AStoredLeaguePastTheTableReadsAsTheLastLeagueEverywhere) {
  p.NewBalance().l = 9;  // two leagues in the table: league 1 is the last
  p.NewBalance().completeAranas() = {11};
  // Only the reading is limited to the last league. The stored 9 is not what the rules below work
  // with.
  EXPECT_EQ(p.CurrentLeagueIndex(), 1);
  // The lookups and the completion rules agree on one league.
  EXPECT_TRUE(p.IsArenaUnlocked(11));
  EXPECT_TRUE(p.IsArenaComplete(11, 1));
  EXPECT_FALSE(p.IsArenaComplete(12, 1)) << "not complete merely because 1 < 9";
  EXPECT_TRUE(p.IsArenaComplete(1, 0));
  // World 3 belongs to league 1 and holds arena 11, so the count finds the completed arena in
  // spite of the stored 9.
  EXPECT_EQ(p.CompleteArenasNumber(3), 1);
  // League 0 past the top of the table in the other direction: a record edited to 0 with
  // league 0 complete moves on to league 1 once.
  p.NewBalance().l = 0;
  p.NewBalance().completeAranas() = {1, 2, 3};
  EXPECT_TRUE(p.CheckLeagueComplete());
  EXPECT_EQ(p.NewBalance().l, 1);
}

TEST_F(PlayerDataWithDataTest, EarlierLeaguesCountAsCompleteLaterOnesDoNot) {
  p.NewBalance().l = 1;
  p.NewBalance().completeAranas() = {11};
  struct Case {
    int arena, league;
    // Arena ids are not looked up for an earlier league, so even 999 counts as complete in league
    // 0. In a later league nothing does, not even arena 11, which is in the completed list.
    bool complete;
  } cases[] = {{1, 0, true}, {999, 0, true}, {11, 1, true}, {12, 1, false}, {11, 2, false}, {1, 5, false}};
  for (auto c : cases) EXPECT_EQ(p.IsArenaComplete(c.arena, c.league), c.complete) << c.arena << "/" << c.league;
}

TEST_F(PlayerDataWithDataTest, NextLevelRewardsListLockedSkinsByLevel) {
  auto skin = [](int id, int lock, MoneyType price) {
    SkinData s;
    s.id = id;
    s.levelLock = lock;
    s.price.priceType = price;
    return s;
  };
  // At level 2 with skin 6 owned, only skins 2 and 3 remain. Skins 1 and 5 have locks no higher
  // than the level, and skin 4 has an Offer price. The result is sorted by level, so skin 3 at
  // level 3 comes before skin 2 at level 8.
  Core::GameData->Skins = {skin(1, 0, MoneyType::Soft), skin(2, 8, MoneyType::Soft), skin(3, 3, MoneyType::Hard),
                           skin(4, 5, MoneyType::Offer), skin(5, 2, MoneyType::Soft), skin(6, 9, MoneyType::Soft)};
  p.NewBalance().lv = 2;
  p.UnlockSkin(6);
  auto rewards = p.GetNextLevelRewards();
  ASSERT_EQ(rewards.size(), 2u);
  EXPECT_EQ(rewards[0].level, 3);
  EXPECT_EQ(rewards[0].reward.valueInt, 3);
  EXPECT_EQ(rewards[0].reward.type, RewardType::SkinUnlock);
  EXPECT_EQ(rewards[1].level, 8);
  EXPECT_EQ(rewards[1].reward.valueInt, 2);
}

// ---- parts of the balance record (they notify through the one record, Core::Player) ----

class BalancePartsTest : public ProfileFixture {
 protected:
  // Core::Player is one object shared by the whole test program, so it is reset here and again in
  // the tear-down. Otherwise versions and counts would carry over from one test to the next.
  void SetUp() override {
    ProfileFixture::SetUp();
    Core::Player.SetDefaults();
    auto data = std::make_shared<GameData>();
    AppStoreProduct pack;
    pack.id = "pack1";
    pack.androidId = "com.game.pack1";
    data->AppStoreData.products = {pack};
    Core::GameData = data;
  }
  void TearDown() override {
    // Must run before the base tear-down, which closes the preferences this call clears.
    Core::Player.ClearChangedFields();
    Core::Player.SetDefaults();
    ProfileFixture::TearDown();
  }
};

TEST_F(BalancePartsTest, ChestsAndProductsCountAndNotify) {
  PlayerStatsLight& s = Core::Player.NewBalance().Stats();
  s.AddOpenedChest(MoneyType::Key1);
  s.AddOpenedChest(MoneyType::Key2);
  s.AddOpenedChest(MoneyType::Key2);
  s.AddOpenedChest(MoneyType::Soft);  // counts nothing, still a change
  EXPECT_EQ(s.a, 1);
  EXPECT_EQ(s.b, 2);
  EXPECT_EQ(Core::Player.VersionNew(), 4);

  EXPECT_FALSE(s.IsProductPurchased("pack1")) << "no list yet";
  // The purchase is recorded under the store id, while the question below uses the product's own
  // id. The product table set up in the fixture links the two.
  s.AddPurchasedProduct("com.game.pack1");
  s.AddPurchasedProduct("com.game.pack1");
  // The four chest calls plus the first purchase make 5. Recording the same product again changes
  // nothing and does not notify.
  EXPECT_EQ(Core::Player.VersionNew(), 5);
  EXPECT_TRUE(s.IsProductPurchased("pack1"));
  EXPECT_FALSE(s.IsProductPurchased("nope"));
  EXPECT_TRUE(h->log().Contains(eng::LogLevel::Warning, "There is no product with id nope"));
}

TEST_F(BalancePartsTest, DailyRewardIsTakenOncePerDay) {
  PlayerTimers& t = Core::Player.NewBalance().Timers();
  const int64_t morning = eng::Clock::FromCivil(2026, 5, 4, 8, 0, 0);
  t.OnDailyRewardTaken(morning);
  EXPECT_EQ(t.d, 1);
  EXPECT_TRUE(t.IsDailyRewardTakenToday(eng::Clock::FromCivil(2026, 5, 4, 23, 59, 0)));
  // Just over sixteen hours have passed, yet the reward is available again: calendar days are
  // compared, not a span of 24 hours.
  EXPECT_FALSE(t.IsDailyRewardTakenToday(eng::Clock::FromCivil(2026, 5, 5, 0, 0, 1)));
  t.OnSecondDailyRewardTaken();
  EXPECT_EQ(t.d, 2);
  EXPECT_EQ(Core::Player.VersionNew(), 2);
}

}  // namespace
}  // namespace Kelvane::testing
