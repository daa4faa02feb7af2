// The account service: the merge of the cloud copy, the gated upload and its failures, the
// display name, the legacy-key clean-up and the progress reset's removal of the record.
#include <climits>
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ScenesLoader.h"
#include "platform/engine/Scene.h"
#include "services/ServicesFixture.h"

using namespace Kelvane;
using kvtest::BackEnd;
using kvtest::Device;

namespace {

// Upload stamps and the clock both count in ticks, so hour offsets in these tests are multiples of
// this constant.
constexpr int64_t kHour = AuthManager::kHourTicks;

// Text of a NewBalance value with only the version and the soft coins set; the other fields keep
// the record's defaults. Balance(50, 999) is a copy at version 50 holding 999 coins.
std::string Balance(int64_t v, int64_t coins) {
  PlayerBalanceNew b;
  b.v = v;
  b.sm = coins;
  return eng::ToJsonText(b);
}

// Subscribes a counter to the login's outcome when the service wakes.
struct AuthOutcome {
  // A count rather than a flag, so a test can tell one report of the outcome from two.
  int raised = 0;
  bool success = false;
  // Returns a function for Device::Start. It captures this object by address, so the object has to
  // exist whenever the event is raised, while `more` is copied. AuthManager::Instance must already
  // be set when the function runs.
  std::function<void(eng::BackendClient&)> Setup(std::function<void(eng::BackendClient&)> more = {}) {
    return [this, more](eng::BackendClient& c) {
      AuthManager::Instance->OnAuthComplete.Add([this](bool ok) {
        ++raised;
        success = ok;
      });
      // Calling an empty std::function throws, and the default for `more` is empty.
      if (more) more(c);
    };
  }
};

// ---- the merge ----------------------------------------------------------------------------------

struct MergeRow {
  const char* name;
  // Key to value text, written to the account before the start. An empty map skips the write,
  // which gives the account nothing to merge.
  std::map<std::string, std::optional<std::string>> cloud;
  bool withoutData = false;
  // Expected outcome of the login; it has to agree with both the event's argument and
  // Core::connectedPlayfab.
  bool auth = true;
  int64_t coins = 111;  // the local record has 111 coins at version 10
  // Expected NeedMigrationUpdate. It is true in the rows whose cloud copy holds a legacy key such
  // as Version or Skins, even when the values are unreadable or older than the local record.
  bool flag = false;
  std::string playerName = "Local";
  // Lower bound of the version afterwards: 10 from the local record plus one counted change makes
  // 11. The row whose balance migration restarts the version lowers it to 1.
  int64_t minVersion = 11;  // the merge counts one change
};

// The parameter is the back end, so the same expectations are run against the embedded one and
// against a loopback HTTP server.
class Merge : public ::testing::TestWithParam<BackEnd> {};

// Runs a complete start for each row and compares the player's record with what the merge should
// leave. A newer NewBalance replaces the local one, while an equal or older one leaves the 111
// coins alone.
TEST_P(Merge, TableOfCloudCopiesAgainstALocalRecordOfVersion10) {
  // When this is merged from a newer legacy copy, the row expects 611 coins: the local 111 plus
  // these 500.
  const std::string legacyBalance = R"({"sm":500,"lv":3})";
  // The rows are filled in member order: name, cloud, withoutData, auth, coins, flag, playerName,
  // minVersion. Members left out keep their defaults, which describe a merge that leaves the local
  // record in place.
  const MergeRow rows[] = {
      {"new account", {}},
      {"answer without data", {{"NewBalance", Balance(50, 999)}}, true, false},
      {"same version", {{"NewBalance", Balance(10, 999)}, {"PlayerName", "Cloud"}}},
      {"cloud newer", {{"NewBalance", Balance(50, 999)}, {"PlayerName", "Cloud"}}, false, true, 999, false, "Cloud"},
      {"balance older, legacy version newer", {{"NewBalance", Balance(8, 999)}, {"Version", "50"}}, false, true, 111, true},
      // (the balance migration then starts the version again from the record's legacy counter)
      {"legacy only, newer", {{"Version", "20"}, {"Balance", legacyBalance}, {"Skins", "1,3"}, {"CurrentSkin", "3"}},
       false, true, 611, true, "Local", 1},
      {"legacy only, older", {{"Version", "5"}, {"Balance", legacyBalance}}, false, true, 111, true},
      {"unreadable values", {{"Version", "abc"}, {"NewBalance", "{not json"}, {"Skins", "1,,2"}}, false, true, 111, true},
      {"unreadable legacy parts of a newer copy",
       {{"Version", "30"}, {"Skins", "1,,2"}, {"Balance", "[1]"}, {"Timers", R"({"t1":"x"})"}, {"CurrentSkin", "z"}},
       false, true, 111, true},
      // Values that fit their types but that the save refuses count as absent, part by part.
      {"balance with negative coins", {{"NewBalance", R"({"v":50,"sm":-5})"}}},
      {"balance with gems at the top of the range", {{"NewBalance", R"({"v":50,"hm":9223372036854775807})"}}},
      {"balance at level two billion", {{"NewBalance", R"({"v":50,"sm":999,"lv":2000000000})"}}},
      {"newer copy with refused parts beside a sound balance",
       {{"NewBalance", Balance(50, 999)},
        {"Equipment", R"({"wep":-1,"arm":0,"r1":0,"r2":0,"nextiid":1})"},
        {"CurrentSkin", "-3"},
        {"Balance", R"({"sm":5,"lv":2000000000})"},
        {"Timers", R"({"t1":-1})"},
        {"Stats", R"({"GamesPlayed":-1})"},
        {"Version", "9007199254740993"}},
       false, true, 999, true},
  };
  for (const MergeRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new device for each row brings its own data directory, so neither the save nor the account
    // of one row reaches the next.
    Device d(GetParam());
    // The local save and the cloud copy must both be in place before Start, because loading, login
    // and merge all happen on the way to the lobby.
    kvtest::WriteLocalSave(d.dir(), [](PlayerData& p) {
      p.PlayerName = "Local";
      p.NewBalance().sm = 111;
      p.SetVersionNew(10);
    });
    if (!row.cloud.empty()) kvtest::Account(d.dir()).Write(row.cloud);
    AuthOutcome outcome;
    ASSERT_TRUE(d.Start(outcome.Setup([&](eng::BackendClient& c) {
      // The read is answered, but with no data in the result. This must count as a failed login
      // and not as an empty account, otherwise the record would be treated as merged.
      if (row.withoutData) c.SetFault(eng::BackendOp::GetUserData, eng::BackendFault::ResultWithoutData);
    })));
    EXPECT_EQ(outcome.raised, 1);
    EXPECT_EQ(outcome.success, row.auth);
    EXPECT_EQ(Core::connectedPlayfab, row.auth);
    // The error line has to appear exactly when the login fails, so this also catches a stray
    // error in the rows that succeed.
    EXPECT_EQ(d.h().log().Contains(eng::LogLevel::Error, "Process user data error"), !row.auth);
    EXPECT_EQ(Core::Player.GetMoney(MoneyType::Soft), row.coins);
    EXPECT_EQ(Core::Player.PlayerName, row.playerName);
    EXPECT_EQ(Core::Auth->NeedMigrationUpdate, row.flag);
    if (row.auth) {
      // A bound and not an equality, so further counted changes before the lobby do not break the
      // row.
      EXPECT_GE(Core::Player.VersionNew(), row.minVersion);
    }
    // Whatever the cloud held, the merged record is one the save loads again.
    PlayerData reread;
    // Receives the parser's reason, which is printed if the merged record is refused.
    std::string why;
    EXPECT_TRUE(PlayerData::ParseRecordJson(eng::ToJsonText(Core::Player), reread, &why)) << why;
  }
}

// Starts without a local save, so the 500 coins can only have come from the legacy balance. The
// new records and the removal of the old keys must travel in one request: sent apart, a failure
// between them could leave the account with neither form.
TEST_P(Merge, LegacyKeysAreRemovedByOneWriteOfTheCurrentRecords) {
  Device d(GetParam());
  kvtest::Account(d.dir()).Write({{"Version", "20"}, {"Balance", R"({"sm":500})"}, {"Stats", R"({"GamesPlayed":4})"}});
  ASSERT_TRUE(d.Start());
  // The clean-up is sent in the background; the log and the account are worth reading only after
  // its answer has come.
  ASSERT_TRUE(d.Settle());
  auto writes = d.Requests(eng::BackendOp::UpdateUserData);
  ASSERT_EQ(writes.size(), 1u);
  const eng::Json& body = writes[0].body;
  // NewBalance and Equipment, and nothing else.
  EXPECT_EQ(body["data"].size(), 2u);
  PlayerBalanceNew sent;
  ASSERT_TRUE(eng::JsonTryReadText(body["data"]["NewBalance"].get<std::string>(), sent));
  EXPECT_EQ(sent.sm, 500);  // the record after the merge and the migrations
  EXPECT_TRUE(body["data"].contains("Equipment"));
  // The full list of legacy keys is sent although this account held only Version, Balance and
  // Stats. The comparison is of JSON arrays, so the order counts too.
  EXPECT_EQ(body["keysToRemove"],
            eng::Json({"Stats", "Balance", "Timers", "CurrentSkin", "Skins", "QuestsProgress", "Version"}));
  EXPECT_TRUE(d.h().log().Contains("Old fields removed"));
  // Reads the account itself and not the request, to show that the three old keys are gone and the
  // two new ones stored.
  auto cloud = kvtest::Account(d.dir()).Read();
  EXPECT_EQ(cloud.size(), 2u);
  EXPECT_TRUE(cloud.count("NewBalance") && cloud.count("Equipment"));
  EXPECT_TRUE(Core::Auth->NeedMigrationUpdate);  // nothing clears it
}

// The lambda gives the instances readable names ending in Embedded or Http instead of an index.
INSTANTIATE_TEST_SUITE_P(BothBackEnds, Merge, ::testing::Values(BackEnd::Embedded, BackEnd::Http),
                         [](const auto& info) { return info.param == BackEnd::Embedded ? "Embedded" : "Http"; });

// One legacy key is enough to trigger the clean-up, whose write is then made to fail. The text of
// the backend's error must end up in the log line, and the success line must be missing.
TEST(LegacyCleanUp, AFailureIsLoggedWithTheMessage) {
  Device d;
  kvtest::Account(d.dir()).Write({{"Version", "1"}});
  ASSERT_TRUE(d.Start([](eng::BackendClient& c) { c.SetFault(eng::BackendOp::UpdateUserData, eng::BackendFault::Error); }));
  ASSERT_TRUE(d.Settle());
  EXPECT_TRUE(d.h().log().Contains("Old fields cannot be removed because of injected error"));
  EXPECT_FALSE(d.h().log().Contains("Old fields removed"));
}

// Two separate conditions: the first device logs in but has no legacy keys, the second has one but
// its login fails. Neither may send a write.
TEST(LegacyCleanUp, NotSentWithoutLegacyKeysOrWithoutALogin) {
  Device d;
  ASSERT_TRUE(d.Start());
  ASSERT_TRUE(d.Settle());
  EXPECT_TRUE(d.Requests(eng::BackendOp::UpdateUserData).empty());
  Device offline;
  kvtest::Account(offline.dir()).Write({{"Version", "1"}});
  ASSERT_TRUE(offline.Start([](eng::BackendClient& c) { c.SetFault(eng::BackendOp::Login, eng::BackendFault::Error); }));
  ASSERT_TRUE(offline.Settle());
  EXPECT_TRUE(offline.Requests(eng::BackendOp::UpdateUserData).empty());
}

// ---- the upload gate ----------------------------------------------------------------------------

class Upload : public ::testing::Test {
 protected:
  // Runs before the test body, so assigning `setup` in a body is too late for this start; the
  // tests set their faults on d.client() instead. Settling here gets the first save out of the way
  // before a test begins to count.
  void SetUp() override {
    ASSERT_TRUE(d.Start(setup));
    ASSERT_TRUE(d.Settle());
  }
  // One change of the balance and its save.
  ::testing::AssertionResult Change(int64_t coins = 5) {
    // The changed balance requests a save, and Settle waits for that save and for the answer to
    // any upload it started. Counts, stamp and log can therefore be read as soon as this returns.
    Core::Player.AddMoney(MoneyType::Soft, coins, "test");
    return d.Settle();
  }
  // Counts requests sent since the start, failed ones included, so tests with several steps
  // compare against an earlier count or expect a running total.
  size_t Uploads() { return d.Requests(eng::BackendOp::UpdateUserData).size(); }
  std::string Stamp() { return eng::PlayerPrefs::GetString(AuthManager::kUploadStampKey, ""); }
  // Takes the names of the changed-field list, which differ from the cloud keys: Balance goes up
  // as NewBalance and Equip as Equipment.
  bool Listed(const char* field) {
    auto& f = Core::Player.GetChangedFields();
    return std::find(f.begin(), f.end(), field) != f.end();
  }
  Device d;
  std::function<void(eng::BackendClient&)> setup;
};

// Follows the gate through one whole period: the first save only sets the stamp, a save inside 48
// hours stays on the device, and a later one uploads.
TEST_F(Upload, TheFirstSaveMakesTheStampAndUploadsFortyEightHoursLater) {
  EXPECT_EQ(Uploads(), 0u);
  EXPECT_TRUE(eng::PlayerPrefs::HasKey(AuthManager::kUploadStampKey));
  // 1.5 hours after the stamp 46.5 hours remain, which the log gives as whole hours: 46.
  eng::Clock::AdvanceSeconds(90 * 60);
  ASSERT_TRUE(Change());
  EXPECT_TRUE(d.h().log().Contains("Save data after 46 hours"));
  EXPECT_EQ(Uploads(), 0u);
  // 1.5 + 47 = 48.5 hours since the stamp, just past the limit.
  eng::Clock::AdvanceTicks(47 * kHour);
  // Taken before the upload, so a stamp at or above it must have been written by that upload and
  // cannot be the first save's.
  const int64_t before = eng::Clock::UtcNowTicks();
  ASSERT_TRUE(Change());
  ASSERT_EQ(Uploads(), 1u);
  EXPECT_TRUE(d.h().log().Contains("Successfully updated user data"));
  EXPECT_EQ(kvtest::Account(d.dir()).Read().at("NewBalance"), eng::ToJsonText(Core::Player.NewBalance()));
  EXPECT_TRUE(Core::Player.GetChangedFields().empty());
  EXPECT_GE(std::stoll(Stamp()), before);  // the stamp of the successful upload
}

// Three bad stamps in a row. One in the future must not lock uploads out, which would otherwise
// last 240 + 48 hours; the other two count as long expired.
TEST_F(Upload, AStampInTheFutureIsPulledBackAndAnUnreadableOrImpossiblyOldOneAllowsAnUploadAtOnce) {
  eng::PlayerPrefs::SetString(AuthManager::kUploadStampKey, std::to_string(eng::Clock::UtcNowTicks() + 240 * kHour));
  const int64_t before = eng::Clock::UtcNowTicks();
  ASSERT_TRUE(Change());
  EXPECT_EQ(Uploads(), 0u);
  const int64_t stamp = std::stoll(Stamp());
  // The new stamp lies between the time read before the save and the time now, so it was set to
  // the moment of that save.
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, eng::Clock::UtcNowTicks());
  // A successful upload writes a fresh stamp and closes the gate again, so the stamp has to be
  // replaced before each further attempt. The upload counts below are running totals, 1 and then
  // 2.
  eng::PlayerPrefs::SetString(AuthManager::kUploadStampKey, "not a number");
  ASSERT_TRUE(Change());
  EXPECT_EQ(Uploads(), 1u);
  // The oldest stamp there is: its age is the longest, not a wrapped difference.
  eng::PlayerPrefs::SetString(AuthManager::kUploadStampKey, std::to_string(INT64_MIN));
  ASSERT_TRUE(Change());
  EXPECT_EQ(Uploads(), 2u);
}

// One oversized field must not hold back the others: the balance is sent and leaves the list,
// while the equipment stays listed for a later upload.
TEST_F(Upload, EquipmentTooLongForOneValueStaysListedWhileTheBalanceGoesUp) {
  auto& items = *Core::Player.Equipment->itemsData;
  for (int i = 1; i <= 400; ++i) items.push_back({i, 1 + i % 40, i % 3, i});
  // The items were pushed straight into the container, so the change has to be announced by hand
  // for the field to be listed.
  Core::Player.CallOnChanged(PlayerDataField::Equip);
  // A stamp that is not a number opens the gate at once, which saves advancing the clock by 48
  // hours. Later tests use the same value.
  eng::PlayerPrefs::SetString(AuthManager::kUploadStampKey, "x");
  ASSERT_TRUE(Change());
  auto writes = d.Requests(eng::BackendOp::UpdateUserData);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_TRUE(writes[0].body["data"].contains("NewBalance"));
  EXPECT_FALSE(writes[0].body["data"].contains("Equipment"));
  EXPECT_TRUE(d.h().log().Contains(eng::LogLevel::Warning, "too large to upload"));
  EXPECT_TRUE(Listed("Equip"));
  EXPECT_FALSE(Listed("Balance"));
}

struct UploadFault {
  const char* name;
  eng::BackendFault fault;
  // Whether the backend stored the data although the client saw a failure. The client cannot tell
  // these cases apart, so it has to keep the changes listed in all of them.
  bool applied;
};

// Whatever the kind of failure, the local save finishes, no upload remains in flight, and both the
// list and the stamp are as before, so a later save can try again.
TEST_F(Upload, AFailedUploadKeepsTheChangesListedAndTheStampAndEndsTheSave) {
  const UploadFault faults[] = {{"error", eng::BackendFault::Error, false},
                                {"applied then error", eng::BackendFault::AppliedThenError, true},
                                {"hang", eng::BackendFault::Hang, true}};
  // Settle returns only when no request is pending, so the hanging upload has to time out while
  // frames are being run; the client therefore takes its time from the harness's frames.
  d.client().SetClock(kvtest::FrameClock);
  for (const UploadFault& f : faults) {
    SCOPED_TRACE(f.name);
    d.client().SetFault(eng::BackendOp::UpdateUserData, f.fault, 1);
    eng::PlayerPrefs::SetString(AuthManager::kUploadStampKey, "x");
    const size_t before = Uploads();
    ASSERT_TRUE(Change());  // the save ends at once, the upload's answer comes later
    EXPECT_FALSE(Core::Instance->savePlayerDataInProgress);
    EXPECT_FALSE(Core::Instance->savePlayerDataRequest);
    EXPECT_EQ(Uploads(), before + 1);
    EXPECT_FALSE(Core::Auth->UploadInFlight());
    EXPECT_TRUE(Listed("Balance"));
    // Still the unreadable value: a failed upload must not start a new 48-hour wait.
    EXPECT_EQ(Stamp(), "x");
    EXPECT_TRUE(d.h().log().Contains("Got error setting user data Ancestor to Redudu"));
    auto cloud = kvtest::Account(d.dir()).Read();
    EXPECT_EQ(cloud.count("NewBalance") > 0, f.applied);
    // A nullopt value deletes the key. Without this the copy stored by the second row would make
    // the third row's check pass on its own.
    kvtest::Account(d.dir()).Write({{"NewBalance", std::nullopt}});
    // The next row looks for the same error message and must not find this one.
    d.h().log().Clear();
  }
}

// The save must not wait for the network. The first change starts an upload that never ends, and
// the second must still reach the disk without starting another upload.
TEST_F(Upload, AChangeDuringAHangingUploadIsSavedLocallyAtOnce) {
  d.client().SetFault(eng::BackendOp::UpdateUserData, eng::BackendFault::Hang);
  d.client().SetTimeout(0);  // no timeout: the upload never ends
  eng::PlayerPrefs::SetString(AuthManager::kUploadStampKey, "x");
  // Settle cannot be used in this test, since it waits for the pending count to reach zero and the
  // hanging request keeps it above that. The save flags are polled directly instead.
  ASSERT_TRUE(d.h().RunUntil(
      [] {
        return !Core::Instance->savePlayerDataRequest && !Core::Instance->savePlayerDataInProgress;
      },
      1));
  Core::Player.AddMoney(MoneyType::Soft, 1, "test");
  ASSERT_TRUE(d.h().RunUntil([] { return Core::Auth->UploadInFlight(); }, 2, "the upload"));
  // Made only once the upload is known to be in flight, and large enough to stand out from the
  // first change of 1 coin.
  Core::Player.AddMoney(MoneyType::Soft, 777000, "test");
  ASSERT_TRUE(d.h().RunUntil(
      [] { return !Core::Instance->savePlayerDataRequest && !Core::Instance->savePlayerDataInProgress; }, 2,
      "the second save"));
  EXPECT_TRUE(Core::Auth->UploadInFlight());
  EXPECT_TRUE(d.h().log().Contains("An upload of user data is under way"));
  // Forces the local write out, so the file read next holds the latest record.
  Core::Player.FlushLocalSave();
  PlayerData onDisk;
  auto text = eng::ReadFile(PlayerData::SaveFilePath(), PlayerData::kMaxSaveFileBytes);
  ASSERT_TRUE(text);
  ASSERT_TRUE(PlayerData::ParseSaveText(*text, onDisk));
  EXPECT_EQ(onDisk.NewBalance().sm, Core::Player.GetMoney(MoneyType::Soft));
  EXPECT_EQ(d.Requests(eng::BackendOp::UpdateUserData).size(), 1u);  // one upload at a time
}

// Two reasons to refuse an upload: no login, or a login whose cloud copy could not be read. In the
// second case an upload could overwrite newer progress that was never merged.
TEST(UploadGate, NotLoggedInOrNotMergedSavesOnTheDeviceOnly) {
  struct Case {
    const char* name;
    eng::BackendOp op;
    const char* warning;
  };
  for (Case c : {Case{"login error", eng::BackendOp::Login, "You are trying to save user data without user login"},
                 Case{"read error", eng::BackendOp::GetUserData, "The cloud copy was not read in this run"}}) {
    SCOPED_TRACE(c.name);
    Device d;
    AuthOutcome outcome;
    ASSERT_TRUE(d.Start(outcome.Setup([&](eng::BackendClient& cl) { cl.SetFault(c.op, eng::BackendFault::Error); })));
    EXPECT_EQ(outcome.raised, 1);
    EXPECT_FALSE(outcome.success);
    if (c.op == eng::BackendOp::GetUserData) {
      EXPECT_TRUE(d.h().log().Contains("Got error retrieving user data:"));
    }
    EXPECT_TRUE(d.h().log().Contains(eng::LogLevel::Error, "injected error"));
    // Opens the time gate, so the missing upload can only be due to the failed login or read.
    eng::PlayerPrefs::SetString(AuthManager::kUploadStampKey, "x");
    Core::Player.AddMoney(MoneyType::Soft, 5, "test");
    ASSERT_TRUE(d.Settle());
    EXPECT_TRUE(d.h().log().Contains(eng::LogLevel::Warning, c.warning));
    EXPECT_TRUE(d.Requests(eng::BackendOp::UpdateUserData).empty());
    Core::Player.FlushLocalSave();
    EXPECT_TRUE(std::filesystem::exists(PlayerData::SaveFilePath()));
  }
}

// A silent backend must not keep the player out of the game: the timeout counts as a failed login,
// reported once, and the start goes on to the lobby.
TEST(Login, ALoginThatNeverAnswersEndsInTheLobbyAfterTheTimeout) {
  Device d;
  AuthOutcome outcome;
  ASSERT_TRUE(d.Start(outcome.Setup([](eng::BackendClient& c) {
    c.SetClock(kvtest::FrameClock);
    c.SetFault(eng::BackendOp::Login, eng::BackendFault::Hang);
  })));
  EXPECT_EQ(outcome.raised, 1);
  EXPECT_FALSE(Core::connectedPlayfab);
  EXPECT_TRUE(d.h().log().Contains(eng::LogLevel::Error, "Timeout"));
  // The same account comes back on the next start.
  const std::string id = kvtest::Account(d.dir()).playerId();
  // Start builds new client switches with no setup, so the hang is gone and this login succeeds.
  ASSERT_TRUE(d.Start());
  EXPECT_EQ(Core::Auth->PlayFabUserId, id);
}

// ---- the display name ---------------------------------------------------------------------------

TEST(PlayerName, NormalisedInUtf16UnitsAndPublishedWhenLoggedIn) {
  // Names of two units gain xxx, names of three or more are kept, and the limit is 24 units.
  // Counting bytes would give other results, as the two Chinese characters take six bytes in UTF-8
  // but only two units.
  struct Case {
    std::string given, expected;
  };
  const std::string thirty(30, 'n');
  const std::string mixed = "αβγδεζηθικλμνξοπρστυφχψω😀";  // 24 Greek letters and one 2-unit emoji
  const Case cases[] = {{"ab", "abxxx"},
                        {"玩家", "玩家xxx"},
                        {thirty, thirty.substr(0, 24)},
                        {mixed, "αβγδεζηθικλμνξοπρστυφχψω"},
                        {"αβγδεζηθικλμνξοπρστυφχψ😀", "αβγδεζηθικλμνξοπρστυφχψ"},  // 23 + 2 units: no half emoji
                        {"Zoë", "Zoë"}};
  Device d;
  ASSERT_TRUE(d.Start());
  ASSERT_TRUE(d.Settle());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // All cases share one device, so the log is emptied to make the expected single requests
    // belong to this case.
    d.client().ClearRequestLog();
    Core::Player.PlayerName = c.given;
    Core::Auth->UpdatePlayerName();
    EXPECT_EQ(Core::Player.PlayerName, c.expected);
    ASSERT_TRUE(d.Settle());
    auto names = d.Requests(eng::BackendOp::UpdateDisplayName);
    auto writes = d.Requests(eng::BackendOp::UpdateUserData);
    ASSERT_EQ(names.size(), 1u);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(names[0].body["displayName"], c.expected);
    // Only the name is sent, and at once: the stamp of this new device is far younger than 48
    // hours, so the name does not wait for the gate.
    EXPECT_EQ(writes[0].body["data"], eng::Json({{"PlayerName", c.expected}}));
    EXPECT_TRUE(d.h().log().Contains("User name updated"));
  }
  Core::Player.PlayerName = "";
  Core::Auth->UpdatePlayerName();
  const std::string& n = Core::Player.PlayerName;
  ASSERT_EQ(n.rfind("Player#", 0), 0u);
  // The prefix Player# is seven characters long; the number starts after it and runs from 1000 to
  // 9999998.
  const int number = std::stoi(n.substr(7));
  EXPECT_GE(number, 1000);
  EXPECT_LT(number, 9'999'999);

  Device offline;
  ASSERT_TRUE(offline.Start([](eng::BackendClient& c) { c.SetFault(eng::BackendOp::Login, eng::BackendFault::Error); }));
  // Drops the failed login from the log, so an empty log below means that the renaming sent
  // nothing.
  offline.client().ClearRequestLog();
  Core::Player.PlayerName = "ab";
  Core::Auth->UpdatePlayerName();
  EXPECT_EQ(Core::Player.PlayerName, "abxxx");
  EXPECT_TRUE(offline.client().RequestLog().empty());
}

// ---- the progress reset -------------------------------------------------------------------------

TEST(ProgressReset, RemovesTheRecordFromTheBackendSoTheNextStartIsFresh) {
  // Goes through a full reset while online: the cloud record is removed, but the account is kept.
  Device d;
  ASSERT_TRUE(d.Start());
  ASSERT_TRUE(d.Settle());
  // An upload has just emptied the changed-field list: the reset must remove the keys anyway.
  Core::Player.AddMoney(MoneyType::Soft, 5000, "test");
  eng::PlayerPrefs::SetString(AuthManager::kUploadStampKey, "x");
  ASSERT_TRUE(d.Settle());
  // Confirms the starting point: nothing is listed as changed while the cloud does hold a balance,
  // so a removal driven by the list would miss it.
  ASSERT_TRUE(Core::Player.GetChangedFields().empty());
  ASSERT_TRUE(kvtest::Account(d.dir()).Read().count("NewBalance"));
  const std::string id = Core::Auth->PlayFabUserId;

  eng::SceneManager::LoadScene(ScenesLoader::ResetScene);
  ASSERT_TRUE(d.h().RunUntil([&] { return d.h().ActiveScene() == "First"; }, 10, "the restart"));
  EXPECT_TRUE(kvtest::Account(d.dir()).Read().empty());
  // A first start again: the panels, then the tutorial with a fresh record on the same account.
  ASSERT_TRUE(d.h().RunUntil(
      [&] {
        // Called on each poll, so a panel is answered whenever it appears on the way to the
        // tutorial.
        d.h().AnswerStartPanels();
        return d.h().ActiveScene() == "Level1";
      },
      20, "the tutorial"));
  EXPECT_EQ(Core::Auth->PlayFabUserId, id);
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Soft), 0);
}

// A reset whose removal did not reach the backend (offline, or refused) leaves a mark beside the
// credential; the next login removes the cloud copy before its merge, so the old progress does
// not come back.
TEST(ProgressReset, AResetTheBackendDidNotSeeIsNotUndoneByTheNextLogin) {
  // Two ways for the removal to fail: there is no login at all, or the login works and the write
  // that removes the keys is refused.
  struct Case {
    const char* name;
    std::function<void(eng::BackendClient&)> fault;
  } cases[] = {
      {"offline", [](eng::BackendClient& c) { c.SetFault(eng::BackendOp::Login, eng::BackendFault::Error); }},
      {"removal refused", [](eng::BackendClient& c) { c.SetFault(eng::BackendOp::UpdateUserData, eng::BackendFault::Error); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device d;
    kvtest::WriteLocalSave(d.dir(), [](PlayerData& p) {
      p.NewBalance().sm = 5000;
      p.SetVersionNew(50);
    });
    // The same version and coins as the local save, so the run has 5000 coins whether or not it
    // can log in.
    kvtest::Account(d.dir()).Write({{"NewBalance", Balance(50, 5000)}, {"PlayerName", "Old"}});
    ASSERT_TRUE(d.Start(c.fault));
    ASSERT_EQ(Core::Player.GetMoney(MoneyType::Soft), 5000);
    eng::SceneManager::LoadScene(ScenesLoader::ResetScene);
    ASSERT_TRUE(d.h().RunUntil([&] { return d.h().ActiveScene() == "First"; }, 15, "the restart"));
    // The mark is in the data directory, which is how it survives to the next start.
    EXPECT_TRUE(eng::Backend::ResetPending(d.dir()));
    EXPECT_EQ(kvtest::Account(d.dir()).Read().count("NewBalance"), 1u) << "the backend did not see the reset";

    ASSERT_TRUE(d.Start());
    EXPECT_TRUE(Core::connectedPlayfab);
    // Had the merge run first, the cloud's version 50 would have beaten the fresh record and
    // brought the 5000 coins back.
    EXPECT_EQ(Core::Player.GetMoney(MoneyType::Soft), 0);
    EXPECT_FALSE(eng::Backend::ResetPending(d.dir()));
    auto cloud = kvtest::Account(d.dir()).Read();
    // A new name may already have been published, so only the old one is ruled out. The count is
    // checked first because operator[] would insert a missing key.
    EXPECT_FALSE(cloud.count("PlayerName") && cloud["PlayerName"] == "Old");
    EXPECT_TRUE(d.h().log().Contains("The cloud copy of the reset record was removed"));
  }
}

// While the removal keeps failing, the login does not merge: the game goes on offline with the
// fresh record, and the mark stays for the next try.
TEST(ProgressReset, AMarkedCopyThatCannotBeRemovedIsNeverMerged) {
  Device d;
  kvtest::Account(d.dir()).Write({{"NewBalance", Balance(50, 5000)}});
  // Sets the mark directly, which stands for an earlier reset without playing one.
  ASSERT_TRUE(eng::Backend::SetResetPending(d.dir(), true));
  AuthOutcome outcome;
  ASSERT_TRUE(d.Start(outcome.Setup(
      [](eng::BackendClient& c) { c.SetFault(eng::BackendOp::UpdateUserData, eng::BackendFault::Error); })));
  EXPECT_EQ(outcome.raised, 1);
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Soft), 0);
  // The cloud copy is not even requested: the login gives up once the removal fails, before the
  // read that would feed the merge.
  EXPECT_TRUE(d.Requests(eng::BackendOp::GetUserData).empty());
  EXPECT_TRUE(eng::Backend::ResetPending(d.dir()));
}

}  // namespace
