// The local save file: round trip, fresh salt per save, unreadable files set aside, the load's
// polling, saves held during the load and queued during a write, and crash safety.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <random>

#include "ProfileTestSupport.h"
#include "profile/LocalSave.h"
#include "platform/crypto/Crypto.h"

namespace Kelvane::testing {
namespace {

class LocalSaveTest : public ProfileFixture {
 protected:
  // Saves `p` and waits for the file.
  void SaveNow(PlayerData& p) {
    p.SaveLocal();
    // SaveLocal only starts or queues the write on a worker. The flush waits for it, so a test can
    // read the file straight afterwards.
    p.FlushLocalSave();
  }
  // The path of the one file that was set aside. No such file and more than one both give an empty
  // string, so a test that needs exactly one fails in either case.
  std::string Bad() {
    auto files = FilesStartingWith(h->dataDir(), "debug_symbols.bad-");
    return files.size() == 1 ? files[0] : std::string();
  }
};

TEST_F(LocalSaveTest, RoundTripKeepsEveryPart) {
  PlayerData a;
  FillRecord(a);
  SaveNow(a);
  ASSERT_TRUE(std::filesystem::exists(SavePath()));

  PlayerData b;
  b.SetDefaults();
  // Load returns the seconds the load took. Its first poll comes after one second, so a finished
  // load reports at least 1.0.
  ASSERT_GE(Load(b), 1.0);
  // Comparing the JSON texts covers each serialized field without naming it here.
  EXPECT_EQ(eng::ToJsonText(b), eng::ToJsonText(a));
  EXPECT_EQ(b.NewBalance().sm, RecordLimits::kMaxAmount);
  // This is 2 to the power 53 plus 1, the first whole number a double cannot hold. An amount that
  // passed through a double would come back as 9007199254740992.
  EXPECT_EQ(b.NewBalance().hm, 9007199254740993LL);
  EXPECT_EQ(b.PlayerName, a.PlayerName);
  EXPECT_FALSE(h->log().Contains(eng::LogLevel::Error, ""));
}

// A change made without a notification asks for no save; the file still gets it when asked to
// write what differs, and an unchanged record is not written again.
TEST_F(LocalSaveTest, ARecordThatDiffersFromItsFileIsWrittenOnlyThen) {
  {
    PlayerData a;
    FillRecord(a);
    SaveNow(a);
  }
  PlayerData p;
  p.SetDefaults();
  ASSERT_GE(Load(p), 1.0);
  const std::string before = ReadAll(SavePath());
  EXPECT_FALSE(p.SaveIfChanged()) << "the record is the file's";
  p.FlushLocalSave();
  EXPECT_EQ(ReadAll(SavePath()), before);

  p.NewBalance().k1 += 3;  // no notification
  EXPECT_TRUE(p.SaveIfChanged());
  p.FlushLocalSave();
  PlayerData q;
  ASSERT_TRUE(PlayerData::ParseSaveText(ReadAll(SavePath()), q));
  EXPECT_EQ(q.NewBalance().k1, p.NewBalance().k1);
  EXPECT_FALSE(p.SaveIfChanged()) << "written: the same again";
}

// A record that was not loaded (the file could not be read) never writes over the file on its own.
TEST_F(LocalSaveTest, ARecordWhoseFileWasNotReadWritesNothingUnasked) {
  WriteAll(SavePath(), "not a save");
  PlayerData p;
  p.SetDefaults();
  ASSERT_GE(Load(p), 1.0);
  p.NewBalance().k1 += 3;
  EXPECT_FALSE(p.SaveIfChanged());
  p.FlushLocalSave();
  EXPECT_EQ(ReadAll(SavePath()), "not a save");
}

TEST_F(LocalSaveTest, FileIsBase64OfSaltIvAndWholeBlocks) {
  PlayerData a;
  FillRecord(a);
  SaveNow(a);
  std::string text = ReadAll(SavePath());
  auto bytes = eng::crypto::Base64Decode(text);
  ASSERT_TRUE(bytes.has_value()) << "standard Base64 without line breaks";
  ASSERT_GT(bytes->size(), 64u);
  // Salt and IV fill the first 64 bytes, and the rest must be whole blocks of 32.
  EXPECT_EQ((bytes->size() - 64) % 32, 0u);
  // The deciphered text is the record's JSON and nothing else, with no header or trailing padding.
  EXPECT_EQ(StringCipher::Decrypt(text, SavePassPhrase::Get()), eng::ToJsonText(a));
}

TEST_F(LocalSaveTest, TwoSavesOfOneRecordDifferAndBothDecipher) {
  PlayerData a;
  FillRecord(a);
  SaveNow(a);
  std::string first = ReadAll(SavePath());
  SaveNow(a);
  std::string second = ReadAll(SavePath());
  EXPECT_NE(first, second);
  // 43 Base64 characters cover the first 32 bytes, so a difference here is in the salt and not
  // merely in the text behind it.
  EXPECT_NE(first.substr(0, 43), second.substr(0, 43)) << "fresh salt";
  EXPECT_EQ(StringCipher::Decrypt(first, SavePassPhrase::Get()), StringCipher::Decrypt(second, SavePassPhrase::Get()));
}

TEST_F(LocalSaveTest, PassPhraseSettingIsUsedForBothWays) {
  EXPECT_EQ(SavePassPhrase::Get().size(), SavePassPhrase::kLength);
  PlayerData a;
  FillRecord(a);
  SavePassPhrase::Set("another pass phrase of this build, also fifty-four ch.");
  SaveNow(a);
  std::string text = ReadAll(SavePath());
  // Another phrase fails, so the text was enciphered with the one just set. The load below then
  // shows that reading uses the same setting.
  EXPECT_FALSE(StringCipher::TryDecrypt(text, "kv-save-4f1c9e27b83d60a5c7e2f41d98b0a36e5c27d1f4b86a90").has_value());
  PlayerData b;
  ASSERT_GE(Load(b), 1.0);
  EXPECT_EQ(b.NewBalance().sm, a.NewBalance().sm);
  // The phrase must not appear in a log line, whatever saving and loading had to report.
  for (const auto& line : h->log().Lines()) EXPECT_EQ(line.text.find("another pass phrase"), std::string::npos);
}

TEST_F(LocalSaveTest, NoFileEndsTheLoadAfterOneSecondQuietly) {
  PlayerData p;
  p.SetDefaults();
  double took = Load(p);
  // The tiny slack allows for rounding when frame times are summed up.
  EXPECT_GE(took, 1.0 - 1e-6);
  EXPECT_LT(took, 1.0 + 3 * h->dt()) << "no second poll";
  EXPECT_EQ(p.PlayerName, "玩家");
  EXPECT_TRUE(h->log().Lines().empty()) << h->log().Text();
  // With no file to protect, the first save writes straight away.
  SaveNow(p);
  EXPECT_TRUE(std::filesystem::exists(SavePath()));
  EXPECT_EQ(Bad(), "");
}

// One way to spoil a save file. make turns the text of a good save into the broken one, and level
// and logged tell which log line the load has to leave.
struct BrokenFile {
  const char* what;
  std::function<std::string(const std::string& good)> make;
  eng::LogLevel level;
  const char* logged;
};

// Enciphers with the current phrase, so the file opens normally and the fault lies in the record
// inside. That way a case gets past the cipher and reaches the JSON and range checks.
std::string Encipher(const std::string& plain) { return StringCipher::Encrypt(plain, SavePassPhrase::Get()); }

TEST_F(LocalSaveTest, UnreadableFileLogsKeepsTheFreshRecordAndIsSetAsideBeforeTheFirstSave) {
  const BrokenFile cases[] = {
      {"cut short", [](const std::string& g) { return g.substr(0, g.size() / 2); }, eng::LogLevel::Error,
       "Cannot load the save file"},
      {"cut at a block", [](const std::string& g) { return g.substr(0, 128); }, eng::LogLevel::Error,
       "Cannot load the save file"},
      {"tampered", [](const std::string& g) {
         std::string t = g;
         char& c = t[t.size() / 2];
         c = c == 'A' ? 'B' : 'A';
         return t;
       }, eng::LogLevel::Error, "Cannot load the save file"},
      {"not Base64", [](const std::string&) { return std::string("{\"PlayerName\":\"x\"}"); }, eng::LogLevel::Error,
       "Cannot load the save file"},
      {"other pass phrase", [](const std::string&) {
         return StringCipher::Encrypt("{}", "a different pass phrase that no build of the game uses..");
       }, eng::LogLevel::Error, "Cannot load the save file"},
      {"not JSON", [](const std::string&) { return Encipher("{\"PlayerName\":"); }, eng::LogLevel::Error,
       "not JSON"},
      {"JSON null", [](const std::string&) { return Encipher("null"); }, eng::LogLevel::Error, "not a JSON object"},
      {"JSON array", [](const std::string&) { return Encipher("[1,2]"); }, eng::LogLevel::Error,
       "not a JSON object"},
      {"wrong type", [](const std::string&) { return Encipher("{\"BalanceSave\":{\"sm\":\"lots\"}}"); },
       eng::LogLevel::Error, "does not fit"},
      {"empty", [](const std::string&) { return std::string(); }, eng::LogLevel::Warning, "empty"},
      // Hostile records: each used to crash, wrap or take a value no record can hold.
      {"nested 75,000 deep", [](const std::string&) {
         return Encipher(R"({"BalanceSave":{"ss":)" + std::string(75000, '[') + std::string(75000, ']') +
                         R"(},"PlayerName":"x"})");
       }, eng::LogLevel::Error, "nested deeper"},
      {"level past 32 bits", [](const std::string&) { return Encipher(R"({"BalanceSave":{"lv":4294967297}})"); },
       eng::LogLevel::Error, "out of range"},
      {"gems 1e30", [](const std::string&) { return Encipher(R"({"BalanceSave":{"hm":1e30}})"); },
       eng::LogLevel::Error, "out of range"},
      {"negative coins", [](const std::string&) { return Encipher(R"({"BalanceSave":{"sm":-5}})"); },
       eng::LogLevel::Error, "BalanceSave.sm: -5 is below 0"},
      {"negative league", [](const std::string&) { return Encipher(R"({"BalanceSave":{"l":-1}})"); },
       eng::LogLevel::Error, "BalanceSave.l"},
      {"version at the top", [](const std::string&) {
         return Encipher(R"({"BalanceSave":{"v":9223372036854775807}})");
       }, eng::LogLevel::Error, "BalanceSave.v"},
      {"200,000 skins", [](const std::string&) {
         std::string ids;
         for (int i = 0; i < 200000; ++i) ids += (i ? "," : "") + std::to_string(i % 7);
         return Encipher(R"({"BalanceSave":{"ss":[)" + ids + "]}}");
       }, eng::LogLevel::Error, "BalanceSave.ss"},
      {"legacy coins that would overflow", [](const std::string&) {
         return Encipher(R"({"Balance":{"sm":9223372036854775807}})");
       }, eng::LogLevel::Error, "Balance.sm"},
      // Records with none of their parts: not the player's, though they parse.
      {"an empty record", [](const std::string&) { return Encipher("{}"); }, eng::LogLevel::Error,
       "none of its parts"},
      {"a name and no balance", [](const std::string&) { return Encipher(R"({"PlayerName":"x","BalanceSave":null})"); },
       eng::LogLevel::Error, "none of its parts"},
  };
  std::string good;
  {
    PlayerData a;
    FillRecord(a);
    good = a.ToSaveText();
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& f : FilesStartingWith(h->dataDir(), "debug_symbols")) std::filesystem::remove(f);
    const std::string broken = c.make(good);
    WriteAll(SavePath(), broken);
    h->log().Clear();

    PlayerData p;
    p.SetDefaults();
    ASSERT_GE(Load(p), 1.0);
    EXPECT_TRUE(h->log().Contains(c.level, c.logged)) << h->log().Text();
    EXPECT_EQ(p.PlayerName, "玩家");
    EXPECT_EQ(p.NewBalance().sm, 0);
    EXPECT_EQ(ReadAll(SavePath()), broken) << "untouched until a save";

    p.NewBalance().sm = 5;
    SaveNow(p);
    ASSERT_NE(Bad(), "") << "set aside";
    EXPECT_EQ(ReadAll(Bad()), broken) << "kept as it was";
    PlayerData q;
    ASSERT_TRUE(PlayerData::ParseSaveText(ReadAll(SavePath()), q));
    EXPECT_EQ(q.NewBalance().sm, 5);

    SaveNow(p);  // later saves of the run replace the new file only
    EXPECT_EQ(FilesStartingWith(h->dataDir(), "debug_symbols.bad-").size(), 1u);
  }
}

// The reader is held on its worker, like a storage that does not answer: the load gives up, and
// the file it could not read is kept aside before the first save, never written over.
TEST_F(LocalSaveTest, ASlowReadNeverLetsASaveOverwriteTheFile) {
  std::string original;
  {
    PlayerData old;
    old.SetDefaults();
    // The old file holds 1 and the later save 9, so it is clear at the end which record went into
    // which file.
    old.NewBalance().sm = 1;
    original = old.ToSaveText();
  }
  WriteAll(SavePath(), original);
  // 1: reading is held, 2: let go, 3: the reader has left the hold.
  auto hold = std::make_shared<std::atomic<int>>(1);
  // The hook holds its own share of the state, so the reader on the worker does not depend on a
  // local variable of the test.
  ThreadLoader::BeforeRead = [hold] {
    while (hold->load() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    hold->store(3);
  };
  struct Release {
    std::shared_ptr<std::atomic<int>> hold;
    ~Release() {
      int expected = 1;
      // The exchange works only while the state is still 1. A plain store could overwrite a 3 that
      // the reader has already left, and the wait below would then have no end.
      hold->compare_exchange_strong(expected, 2);
      while (hold->load() != 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // The hook goes only after the reader has left it, since a worker might otherwise still be
      // running the function being cleared.
      ThreadLoader::BeforeRead = nullptr;
    }
  } releaseAtEnd{hold};
  struct WallLimit {
    // The members copy the static limits before the constructor body sets them to zero, so the
    // destructor can give later tests the old values back.
    double old = PlayerData::LoadWallClockLimit, oldGrace = PlayerData::LoadPollGrace;
    WallLimit() { PlayerData::LoadWallClockLimit = PlayerData::LoadPollGrace = 0.0; }  // game time alone
    ~WallLimit() {
      PlayerData::LoadWallClockLimit = old;
      PlayerData::LoadPollGrace = oldGrace;
    }
  } wallLimit;
  PlayerData p;
  p.SetDefaults();
  auto done = std::make_shared<bool>(false);
  host->StartCoroutine(LoadThen(&p, done));
  EXPECT_TRUE(p.IsLoading());
  // 1.5 seconds is past the first poll, so the load has already looked once in vain when the save
  // is asked for.
  ASSERT_TRUE(h->RunSeconds(1.5));
  p.NewBalance().sm = 9;
  p.SaveLocal();  // held while the load runs
  EXPECT_TRUE(p.IsSavePending());
  // Pending but not running: a write started now could replace a file that has not been read yet.
  EXPECT_FALSE(p.IsSaveRunning());
  ASSERT_TRUE(h->RunUntil([&] { return *done; }, 3.0, "the load's time limit"));
  EXPECT_TRUE(h->log().Contains(eng::LogLevel::Warning, "not read in time"));
  // The load is over, so the held save may run, and the flush waits until it is on disk.
  p.FlushLocalSave();

  std::string aside = Bad();
  ASSERT_NE(aside, "");
  EXPECT_EQ(ReadAll(aside), original) << "the unread file was kept aside, not written over";
  PlayerData q;
  ASSERT_TRUE(PlayerData::ParseSaveText(ReadAll(SavePath()), q));
  EXPECT_EQ(q.NewBalance().sm, 9);
}

// The writer is held on its worker until the test lets it go, so saves asked for meanwhile
// queue up behind it.
TEST_F(LocalSaveTest, ASaveDuringARunningWriteIsWrittenAfterItWithTheNewerRecord) {
  std::atomic<bool> release{false};
  // Counts how many writes reach the hook, which tells real writes from mere requests.
  std::atomic<int> writes{0};
  ThreadSaver::BeforeWrite = [&] {
    writes.fetch_add(1);
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  // Declared before the guard below, so it is destroyed after it and the guard's flush still finds
  // a living record.
  PlayerData p;
  // However the test ends, the writer is let go and finished before the hook goes.
  struct Release {
    std::atomic<bool>& release;
    PlayerData& p;
    ~Release() {
      // The writer is let go before the flush, which would otherwise wait for a write that cannot
      // end. The hook is cleared last, when no writer is inside it.
      release = true;
      p.FlushLocalSave();
      ThreadSaver::BeforeWrite = nullptr;
    }
  } releaseAtEnd{release, p};
  p.SetDefaults();
  // The record with 1 starts the write that is held. The requests with 2 and 3 arrive during it
  // and share one place in the queue.
  p.NewBalance().sm = 1;
  p.SaveLocal();
  EXPECT_TRUE(p.IsSaveRunning());
  p.NewBalance().sm = 2;
  p.SaveLocal();
  p.NewBalance().sm = 3;
  p.SaveLocal();
  EXPECT_TRUE(p.IsSavePending());
  EXPECT_FALSE(p.FlushLocalSave(0.05)) << "a bounded flush gives up while the write is held";
  EXPECT_TRUE(p.IsSavePending());

  release = true;
  // The frames start the queued save once the running write has ended.
  ASSERT_TRUE(RunUntilWithWorkers([&] { return !p.IsSavePending(); }, 5.0));
  EXPECT_TRUE(p.FlushLocalSave(5.0));
  EXPECT_EQ(writes.load(), 2) << "the two saves asked for during the write became one";
  PlayerData q;
  ASSERT_TRUE(PlayerData::ParseSaveText(ReadAll(SavePath()), q));
  EXPECT_EQ(q.NewBalance().sm, 3) << "one pending save, with the record as it was when it ran";
}

// A folder where the writer's temporary file should go makes every write fail (also for root).
TEST_F(LocalSaveTest, AFailedWriteIsLoggedAndKeepsThePreviousFile) {
  PlayerData p;
  p.SetDefaults();
  p.NewBalance().sm = 1;
  SaveNow(p);
  const std::string before = ReadAll(SavePath());
  // The writer fills a file of this name first and puts it in place afterwards, which is why a
  // failure leaves the old save whole. The name here must match the writer's, process id included,
  // or the folder blocks nothing.
  const std::string tmp = SavePath() + ".tmp-" + std::to_string(::getpid());
  ASSERT_TRUE(std::filesystem::create_directory(tmp));
  p.NewBalance().sm = 2;
  SaveNow(p);
  EXPECT_TRUE(h->log().Contains(eng::LogLevel::Error, "Cannot write the save file"));
  EXPECT_EQ(ReadAll(SavePath()), before);
  // Removing the folder lifts the block, so the next save can succeed.
  std::filesystem::remove(tmp);
  SaveNow(p);  // the next save tries again
  PlayerData q;
  ASSERT_TRUE(PlayerData::ParseSaveText(ReadAll(SavePath()), q));
  EXPECT_EQ(q.NewBalance().sm, 2);
}

TEST_F(LocalSaveTest, DeleteLocalSaveDropsThePendingSaveAndRemovesTheFile) {
  const std::string tmp = SavePath() + ".tmp-" + std::to_string(::getpid());
  PlayerData p;
  p.SetDefaults();
  SaveNow(p);
  p.SaveLocal();
  p.SaveLocal();  // likely pending behind the first; either way nothing may survive the delete
  p.DeleteLocalSave();
  // Queued saves are started by the frames. A save that survived the delete would begin here, and
  // the flush would finish it and bring the file back.
  ASSERT_TRUE(h->RunFrames(3));
  p.FlushLocalSave();
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
  EXPECT_FALSE(p.IsSavePending());
}

// A child process saves in a loop and is killed at random moments; every time, the file that
// is left must be a whole record, the old one or a newer one.
TEST_F(LocalSaveTest, KilledWhileSavingAlwaysLeavesAReadableFile) {
  {
    PlayerData first;
    first.SetDefaults();
    first.NewBalance().sm = 0;
    SaveNow(first);
  }
  // A fixed seed repeats the same waits in each run, though where a kill lands still depends on
  // the machine.
  std::mt19937 rng(7);
  int64_t lastSeen = 0;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PlayerData p;
      p.SetDefaults();
      // 200 items make the record bigger and its write longer, so a kill is more likely to land
      // inside one.
      p.Equipment->itemsData = std::vector<std::vector<int>>(200, std::vector<int>{1, 2, 0, 3});
      for (int64_t i = 1;; ++i) {
        // Amounts grow from the last one seen, so a smaller number in the file would mean that an
        // older record had replaced a newer one.
        p.NewBalance().sm = lastSeen + i;
        p.SaveLocal();
        p.FlushLocalSave();
      }
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, 20000)(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child's loop has no end, so a normal exit would be a failure.
    ASSERT_TRUE(WIFSIGNALED(status));

    PlayerData q;
    std::string error;
    ASSERT_TRUE(PlayerData::ParseSaveText(ReadAll(SavePath()), q, &error)) << error;
    // Equal is allowed, because the kill may come before the first save of the round is in place.
    EXPECT_GE(q.NewBalance().sm, lastSeen);
    // fork copies the parent's memory, so the next child counts on from this value.
    lastSeen = q.NewBalance().sm;
  }
  // The load clears temporary files that killed writers left behind.
  PlayerData r;
  ASSERT_GE(Load(r), 1.0);
  EXPECT_EQ(r.NewBalance().sm, lastSeen);
  EXPECT_TRUE(FilesStartingWith(h->dataDir(), "debug_symbols.tmp-").empty());
}

TEST_F(LocalSaveTest, LoadWaitsForARunningWriteAndTakesItsRecord) {
  PlayerData p;
  p.SetDefaults();
  p.NewBalance().sm = 11;
  p.SaveLocal();
  // No flush stands between SaveLocal and the load, so the write may still be running when the
  // load starts.
  ASSERT_GE(Load(p), 1.0);
  EXPECT_EQ(p.NewBalance().sm, 11);
  EXPECT_TRUE(h->log().Lines().empty()) << h->log().Text();
}

}  // namespace
}  // namespace Kelvane::testing
