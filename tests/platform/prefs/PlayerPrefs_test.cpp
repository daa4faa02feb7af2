/*
 * Exercises the preference store at two levels: the static PlayerPrefs interface over a temporary
 * folder, and eng::PrefsStore directly where a test needs its own store object. Many tests set
 * values, close and open the same folder again, then read, so a value that lived only in memory
 * shows up as a default. The static store is shared by the whole process, so the fixture closes it
 * before and after each test. Damage, refused writes, a dying child and a held lock are produced
 * for real on the file, and eng::LogCapture shows what was reported.
 */
#include "platform/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sqlite3.h>
#include <limits>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/engine/Log.h"

namespace fs = std::filesystem;
using eng::PlayerPrefs;

namespace {

// A file that cannot be opened gives an empty string rather than an error, so check that it exists
// where that difference matters.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The stream is flushed and closed when it goes out of scope, so the bytes are in the file before
// a following Open looks at it.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class PlayerPrefsTest : public ::testing::Test {
 protected:
  // Close comes first so that values left in the static store cannot leak into a test that starts
  // in memory. mkdtemp fills in the X's in place, which is why the template is a writable array
  // and not a pointer to a literal.
  void SetUp() override {
    PlayerPrefs::Close();
    char tmpl[] = "/tmp/kv_prefs_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // The store lets go of its file before the folder is removed. The error_code overload keeps a
  // failed removal from throwing out of the teardown.
  void TearDown() override {
    PlayerPrefs::Close();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A failed ASSERT_TRUE leaves only this helper; the calling test runs on, and its reads then
  // report their own failures.
  void Reopen() {
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
  }
  // Has to match the file name that PlayerPrefs derives from the folder; the first test compares
  // it with Path().
  std::string DbPath() const { return dir_ + "/prefs.sqlite"; }

  std::string dir_;
};

TEST_F(PlayerPrefsTest, ValuesOfEachTypeSurviveReopen) {
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  EXPECT_TRUE(PlayerPrefs::IsPersistent());
  EXPECT_EQ(PlayerPrefs::Path(), DbPath());

  const std::vector<std::pair<std::string, int32_t>> ints = {
      {"zero", 0}, {"one", 1}, {"min", INT32_MIN}, {"max", INT32_MAX}, {"neg", -12345}};
  // Chosen for what a lossy conversion would change: a third has no exact short decimal form, the
  // smallest denormal disappears if flushed to zero, and negative zero loses its sign.
  const std::vector<std::pair<std::string, float>> floats = {
      {"f_half", 0.5f},
      {"f_third", 1.0f / 3.0f},
      {"f_big", 3.4028235e38f},
      {"f_tiny", std::numeric_limits<float>::denorm_min()},
      {"f_negzero", -0.0f},
      {"f_inf", std::numeric_limits<float>::infinity()}};
  // The value with a NUL needs the length argument, or the string would end after "a". The one
  // with quotes and a semicolon would break a statement built by pasting values into SQL text.
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"s_empty", ""},
      {"s_text", "hello"},
      {"s_nul", std::string("a\0b", 3)},
      {"s_json", "{\"a\":[1,2],\"q\":\"'; DROP TABLE prefs; --\"}"},
      {"s_long", std::string(100000, 'z')}};
  for (auto& [k, v] : ints) PlayerPrefs::SetInt(k, v);
  for (auto& [k, v] : floats) PlayerPrefs::SetFloat(k, v);
  for (auto& [k, v] : strings) PlayerPrefs::SetString(k, v);
  // Kept out of the table because NaN is not equal to itself, so the EXPECT_EQ loop could never
  // pass for it.
  PlayerPrefs::SetFloat("f_nan", std::numeric_limits<float>::quiet_NaN());

  Reopen();
  // The default 77 is none of the stored integers, so a lost key cannot pass as a stored one.
  for (auto& [k, v] : ints) EXPECT_EQ(PlayerPrefs::GetInt(k, 77), v) << k;
  for (auto& [k, v] : floats) {
    float got = PlayerPrefs::GetFloat(k, 77.0f);
    EXPECT_EQ(got, v) << k;
    // EXPECT_EQ holds 0.0 and -0.0 equal; only the sign bit tells them apart.
    EXPECT_EQ(std::signbit(got), std::signbit(v)) << k;
  }
  for (auto& [k, v] : strings) EXPECT_EQ(PlayerPrefs::GetString(k, "default"), v) << k;
  EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("f_nan", 1.0f)));
  // 5 integers, 6 floats, 5 strings and f_nan make 17 keys, so nothing was lost, merged or added.
  EXPECT_EQ(PlayerPrefs::Keys().size(), ints.size() + floats.size() + strings.size() + 1);
}

TEST_F(PlayerPrefsTest, KeyHoldsOneTypeAndOtherTypesReadAsDefault) {
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  PlayerPrefs::SetInt("k", 5);
  // No conversion between types: the stored 5 is not read as 5.0, the caller's 1.5 comes back.
  EXPECT_EQ(PlayerPrefs::GetFloat("k", 1.5f), 1.5f);
  EXPECT_EQ(PlayerPrefs::GetString("k", "d"), "d");

  PlayerPrefs::SetString("k", "text");  // replaces the integer
  EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("k"), "text");

  PlayerPrefs::SetFloat("k", 2.25f);
  // The change of type has to reach the file too; otherwise the earlier text would come back here.
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetFloat("k"), 2.25f);
  EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("k", "d"), "d");

  // Absent keys give the default, or zero and empty without one.
  EXPECT_EQ(PlayerPrefs::GetInt("absent"), 0);
  EXPECT_EQ(PlayerPrefs::GetFloat("absent"), 0.0f);
  EXPECT_EQ(PlayerPrefs::GetString("absent"), "");
  EXPECT_EQ(PlayerPrefs::GetInt("absent", 42), 42);
}

TEST_F(PlayerPrefsTest, HasKeyDeleteKeyAndDeleteAllAreWrittenThrough) {
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetString("b", "2");
  PlayerPrefs::SetFloat("c", 3.0f);
  EXPECT_TRUE(PlayerPrefs::HasKey("a"));
  EXPECT_FALSE(PlayerPrefs::HasKey("A"));  // keys are case-sensitive

  PlayerPrefs::DeleteKey("a");
  // Deleting a key that does not exist must leave the other keys alone.
  PlayerPrefs::DeleteKey("never-set");
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  // Reading again from the file tells a deletion that was written from one made in memory only.
  Reopen();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_TRUE(PlayerPrefs::HasKey("b"));
  EXPECT_TRUE(PlayerPrefs::HasKey("c"));

  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  Reopen();
  EXPECT_TRUE(PlayerPrefs::Keys().empty());
  PlayerPrefs::SetInt("after", 9);  // the store still works after DeleteAll
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("after"), 9);
}

TEST_F(PlayerPrefsTest, UnicodeKeysAndValuesRoundTrip) {
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  // UTF-8 is spelled as byte escapes so the test does not depend on the encoding of the source
  // file. Three-byte and four-byte sequences are among them, and one key holds single quotes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", "\xd0\xb7\xd0\xbd\xd0\xb0\xd1\x87\xd0\xb5\xd0\xbd\xd0\xb8\xd0\xb5"},
      {"\xe9\x94\xae\xf0\x9f\x99\x82", "\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80"},
      {"\xe0\xb8\x84\xe0\xb8\xb5\xe0\xb8\xa2\xe0\xb9\x8c", "\xe0\xb8\x84\xe0\xb9\x88\xe0\xb8\xb2"},
      {"key with spaces and 'quotes'", "\xe6\x9a\x82\xe6\x97\xa0\xe5\xb9\xbf\xe5\x91\x8a\xef\xbc\x81"},
  };
  for (auto& [k, v] : cases) PlayerPrefs::SetString(k, v);
  PlayerPrefs::SetInt("\xe7\xad\x89\xe7\xba\xa7", 12);
  Reopen();
  for (auto& [k, v] : cases) EXPECT_EQ(PlayerPrefs::GetString(k), v) << k;
  EXPECT_EQ(PlayerPrefs::GetInt("\xe7\xad\x89\xe7\xba\xa7"), 12);
}

TEST_F(PlayerPrefsTest, MemoryStoreBeforeOpenIsKeptWhenTheFileOpens) {
  // Before Open nothing touches the disk.
  PlayerPrefs::SetInt("early", 3);
  EXPECT_FALSE(PlayerPrefs::IsPersistent());
  EXPECT_EQ(PlayerPrefs::GetInt("early"), 3);
  EXPECT_FALSE(fs::exists(DbPath()));

  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  EXPECT_EQ(PlayerPrefs::GetInt("early"), 3);
  // The read before this could still be answered from memory. Closing empties the memory store, so
  // the next read proves that Open also wrote the early value to the file.
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("early"), 3);

  // Close goes back to an empty memory store.
  PlayerPrefs::Close();
  EXPECT_FALSE(PlayerPrefs::HasKey("early"));
  EXPECT_FALSE(PlayerPrefs::IsPersistent());
}

// One way to spoil a database. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct CorruptCase {
  const char* name;
  // Called with the path of a closed database; it may change the file in place or put another one
  // there.
  std::function<void(const std::string& db)> damage;
};

class PlayerPrefsCorruptTest : public PlayerPrefsTest,
                               public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PlayerPrefsCorruptTest, UnreadableFileIsSetAsideAndAFreshOneMade) {
  // Fill a real database first so damage can land inside its pages.
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  // 300 values of 300 bytes are 90,000 bytes, so the file is many pages long and offset 4096 lies
  // well inside it.
  for (int i = 0; i < 300; ++i) PlayerPrefs::SetString("key" + std::to_string(i), std::string(300, 'v'));
  PlayerPrefs::Close();
  // With no write-ahead log left, all the data is in the main file; pages in a leftover log could
  // hide the damage.
  ASSERT_FALSE(fs::exists(DbPath() + "-wal"));
  GetParam().damage(DbPath());
  // Taken after the damage, so the file set aside can be compared with it byte for byte.
  const std::string damaged = ReadAll(DbPath());

  eng::LogCapture log;
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "could not be read")) << log.Text();
  EXPECT_TRUE(log.Contains("prefs.sqlite.corrupt-1")) << log.Text();
  ASSERT_TRUE(fs::exists(DbPath() + ".corrupt-1"));
  EXPECT_EQ(ReadAll(DbPath() + ".corrupt-1"), damaged);  // set aside untouched
  EXPECT_TRUE(PlayerPrefs::Keys().empty());

  // The fresh file works and persists.
  PlayerPrefs::SetInt("fresh", 1);
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);

  // A second damaged file gets the next name; the first one stays.
  PlayerPrefs::Close();
  WriteAll(DbPath(), "garbage again, not a database at all............................");
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  // Had the second file reused the first name, the earlier evidence would be gone.
  EXPECT_EQ(ReadAll(DbPath() + ".corrupt-1"), damaged);
  EXPECT_TRUE(fs::exists(DbPath() + ".corrupt-2"));
  EXPECT_FALSE(PlayerPrefs::HasKey("fresh"));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, PlayerPrefsCorruptTest,
    ::testing::Values(
        CorruptCase{"NotADatabase",
                    [](const std::string& db) {
                      // The text stands where SQLite expects its header, and the filler makes the
                      // file longer than one 4096-byte page, so the case is about content and not
                      // about a short file.
                      WriteAll(db, std::string("this is a text file, not a database\n") +
                                       std::string(5000, '#'));
                    }},
        CorruptCase{"DamagedPage",
                    [](const std::string& db) {
                      // Overwrite the second page (the table's root) with junk; the header stays valid.
                      std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
                      // With 4096-byte pages, page 2 starts at this offset. Opening for both
                      // reading and writing keeps the rest of the file; opening for output alone
                      // would empty it.
                      f.seekp(4096);
                      std::string junk(4096, '\xff');
                      f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
                    }},
        CorruptCase{"ForeignTableLayout",
                    [](const std::string& db) {
                      // A sound database whose "prefs" table is not ours.
                      fs::remove(db);
                      // SQLite itself accepts this file, so only the columns of the table can show
                      // that it does not belong to the store.
                      sqlite3* raw = nullptr;
                      ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
                      ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE prefs(name TEXT, data BLOB);"
                                                  "INSERT INTO prefs VALUES('x', x'00');",
                                             nullptr, nullptr, nullptr),
                                SQLITE_OK);
                      sqlite3_close(raw);
                    }}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

// A full disk refuses every write, the shared-memory index of the journal included; the file is
// sound and must be kept (a file-size limit of 0 fails the writes as a full disk does).
TEST_F(PlayerPrefsTest, AFullDiskKeepsTheFileAndItsValuesInMemory) {
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  PlayerPrefs::SetInt("panels", 7);
  PlayerPrefs::SetString("name", "kept");
  PlayerPrefs::Close();
  // With the index file gone, the next Open would have to create it, and that write is among those
  // the limit refuses.
  ASSERT_FALSE(fs::exists(DbPath() + "-shm"));
  const std::string sound = ReadAll(DbPath());

  eng::LogCapture log;
  struct rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
  // the write fails with an error that the store can handle.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit full = old;
  // Only the soft limit drops; the hard limit stays, so the process may raise the soft one again
  // afterwards.
  full.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
  // Results go into locals and are checked after the limit is restored, because the limit covers
  // every regular file the process writes, redirected test output included.
  const bool opened = PlayerPrefs::Open(dir_);
  PlayerPrefs::SetInt("changed", 1);  // in memory only
  const int panels = PlayerPrefs::GetInt("panels");
  const std::string name = PlayerPrefs::GetString("name");
  PlayerPrefs::Close();
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  // Open reports failure although the old values were read: false means that changes will not be
  // saved, not that the store is empty.
  EXPECT_FALSE(opened);
  EXPECT_EQ(panels, 7);
  EXPECT_EQ(name, "kept");
  EXPECT_FALSE(fs::exists(DbPath() + ".corrupt-1"));
  EXPECT_EQ(ReadAll(DbPath()), sound);
  // Opening, setting and closing all happen under the limit, yet they may produce only one report.
  EXPECT_EQ(log.Count("Preferences"), 1) << log.Text();
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "kept in memory only")) << log.Text();

  // Space again: the next start has everything.
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("panels"), 7);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "kept");
}

// A child process writes and dies without closing anything; the key must be on disk.
TEST_F(PlayerPrefsTest, SetSurvivesProcessDeathWithoutClose) {
  struct Death {
    const char* how;
    bool kill;
  };
  // _exit skips destructors and exit handlers, and SIGKILL cannot be caught, so in neither case
  // does the child close the store.
  for (const Death& death : {Death{"_exit", false}, Death{"SIGKILL", true}}) {
    const std::string key = std::string("set_before_") + death.how;
    PlayerPrefs::Close();  // no database connection may cross the fork
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child reports through its exit status and makes no test assertions of its own. Status 3
    // fails the parent's check in both cases: it is neither 0 nor death by a signal.
    if (pid == 0) {
      eng::Log::SetEcho(false);
      if (!PlayerPrefs::Open(dir_)) ::_exit(3);
      PlayerPrefs::SetString(key, "written by the child");
      PlayerPrefs::SetInt(key + "_n", 41);
      if (death.kill) ::raise(SIGKILL);
      ::_exit(0);
    }
    int status = 0;
    // Waiting first ensures that the child is gone before the parent opens the same file.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (death.kill) {
      ASSERT_TRUE(WIFSIGNALED(status)) << death.how;
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << death.how;
    }

    eng::LogCapture log;
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    EXPECT_EQ(PlayerPrefs::GetString(key), "written by the child") << death.how;
    EXPECT_EQ(PlayerPrefs::GetInt(key + "_n"), 41) << death.how;
    // A file left behind by a dead process is not a damaged one: it must be neither set aside nor
    // reported as an error.
    EXPECT_FALSE(fs::exists(DbPath() + ".corrupt-1"));
    EXPECT_FALSE(log.Contains(eng::LogLevel::Error, "")) << log.Text();
  }
}

// "t<thread>_<index>" (built by appending: GCC 12 at -O3 warns wrongly about "t" + string).
std::string keyOf(int thread, int index) {
  std::string key = "t";
  key += std::to_string(thread);
  key += '_';
  key += std::to_string(index);
  return key;
}

// Another process holds the write lock (a second copy of the game, a backup tool): writes must
// not stall the main thread (each waited 2 s before), and nothing set meanwhile may be lost.
TEST_F(PlayerPrefsTest, AFileLockedElsewhereStallsNoWriteAndLosesNothing) {
  eng::LogCapture log;
  eng::PrefsStore store;
  ASSERT_TRUE(store.Open(DbPath()));
  ASSERT_TRUE(store.Set("before", std::string("on disk")));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until its first
  // statement.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) store.Set("k" + std::to_string(i), i);
  store.Delete("before");
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // At 2 s for each change, the 21 changes would take 42 s, so the bound leaves room for a slow
  // machine and still catches waiting.
  EXPECT_LT(waited, 1.0) << "writes waited on the lock";
  // 20 sets and 1 delete: a deletion is queued like any other change.
  EXPECT_EQ(store.QueuedChanges(), 21u);
  // Find returns null for an absent key, so this is asserted before the pointer is dereferenced.
  ASSERT_NE(store.Find("k7"), nullptr);
  EXPECT_EQ(std::get<std::int32_t>(*store.Find("k7")), 7) << "reads see the kept values";
  // The row is still on disk, but the queued deletion already hides it from reads.
  EXPECT_EQ(store.Find("before"), nullptr);
  EXPECT_EQ(log.Count("is locked by another process"), 1) << log.Text();

  // Once the lock is gone, closing writes what was kept.
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // The lock has to be released before this call, since closing is what writes the queue here.
  store.Close();
  // A separate store object can know these values only from the file.
  eng::PrefsStore again;
  ASSERT_TRUE(again.Open(DbPath()));
  ASSERT_NE(again.Find("k19"), nullptr);
  EXPECT_EQ(std::get<std::int32_t>(*again.Find("k19")), 19);
  EXPECT_EQ(again.Find("before"), nullptr);
  EXPECT_FALSE(log.Contains(eng::LogLevel::Error, "")) << log.Text();
}

TEST_F(PlayerPrefsTest, ConcurrentSettersAllLand) {
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) {
        const std::string key = keyOf(t, i);
        // Keys and values both carry thread and index: thread 2, index 7 stores 2007 under "t2_7",
        // so a value that landed under another key would show.
        PlayerPrefs::SetInt(key, t * 1000 + i);
        (void)PlayerPrefs::GetInt(key);
      }
    });
  }
  // All setters must be finished before Reopen closes the store they share.
  for (auto& th : threads) th.join();
  Reopen();
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 50; ++i)
      EXPECT_EQ(PlayerPrefs::GetInt(keyOf(t, i), -1), t * 1000 + i);
}

TEST(PrefsStore, OpenFailsSoftlyWhenTheFolderCannotHoldTheFile) {
  eng::LogCapture log;
  eng::PrefsStore store;
  // Folders cannot be created under /proc, not even by root, so the failure does not depend on who
  // runs the test.
  EXPECT_FALSE(store.Open("/proc/definitely/not/here/prefs.sqlite"));
  EXPECT_FALSE(store.IsPersistent());
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "kept in memory only")) << log.Text();
  // Still usable in memory.
  EXPECT_TRUE(store.Set("k", std::string("v")));
  ASSERT_NE(store.Find("k"), nullptr);
  EXPECT_EQ(std::get<std::string>(*store.Find("k")), "v");
}

TEST(PrefsStore, APathWithControlCharactersIsLoggedAsOneHarmlessLine) {
  eng::LogCapture log;
  eng::PrefsStore store;
  // Holds a newline and a terminal escape sequence; written raw, they would split the log entry
  // and act on the terminal.
  EXPECT_FALSE(store.Open("/proc/no\nsuch\x1b[2J/prefs.sqlite"));
  // The control bytes must appear as visible text, the newline as the four characters \x0a.
  ASSERT_TRUE(log.Contains(eng::LogLevel::Error, "no\\x0asuch\\x1b[2J")) << log.Text();
  for (const eng::LogLine& line : log.Lines()) {
    EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find('\x1b'), std::string::npos) << line.text;
  }
}

}  // namespace
