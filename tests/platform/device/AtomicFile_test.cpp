#include "platform/device/AtomicFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr size_t kAnySize = 1u << 20;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv_atomic_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto& e : fs::recursive_directory_iterator(dir_, ec))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Every entry of `folder` whose name contains ".tmp-": left-over temporary files.
  static std::vector<std::string> TempFiles(const std::string& folder) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().find(".tmp-") != std::string::npos)
        out.push_back(e.path().string());
    return out;
  }

  // Runs `body` in a child process and returns its exit code (-1 when it did not exit).
  static int InChild(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_;
};

TEST_F(AtomicFileTest, WritesReplacesAndReadsBackExactBytes) {
  const std::string file = Path("save");
  const std::string first("first\0binary\xff", 13);
  std::string err;
  ASSERT_TRUE(eng::WriteFileAtomic(file, first, &err)) << err;
  EXPECT_EQ(eng::ReadFile(file, kAnySize), first);

  ASSERT_TRUE(eng::WriteFileAtomic(file, "second", &err)) << err;
  EXPECT_EQ(eng::ReadFile(file, kAnySize), "second");

  ASSERT_TRUE(eng::WriteFileAtomic(file, "", &err)) << err;
  EXPECT_EQ(eng::ReadFile(file, kAnySize), "");
  EXPECT_TRUE(TempFiles(dir_).empty());
}

TEST_F(AtomicFileTest, ReadFileGivesNothingForMissingFileOrFolder) {
  EXPECT_EQ(eng::ReadFile(Path("missing"), kAnySize), std::nullopt);
  EXPECT_EQ(eng::ReadFile(dir_, kAnySize), std::nullopt);
}

// A file of gigabytes (sparse: it costs no disk) is refused by its size before a byte is read or
// any memory is taken for it; a file at the bound is read whole.
TEST_F(AtomicFileTest, ReadFileRefusesAFileLargerThanItsBoundBeforeReadingIt) {
  const std::string huge = Path("huge");
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{8} << 30), 0);
    ::close(fd);
  }
  std::string error;
  EXPECT_EQ(eng::ReadFile(huge, 16u << 20, &error), std::nullopt);
  EXPECT_NE(error.find("8589934592 bytes; at most 16777216"), std::string::npos) << error;

  const std::string exact = Path("exact");
  ASSERT_TRUE(eng::WriteFileAtomic(exact, std::string(100, 'x')));
  EXPECT_EQ(eng::ReadFile(exact, 100), std::string(100, 'x'));
  EXPECT_EQ(eng::ReadFile(exact, 99), std::nullopt);
}

TEST_F(AtomicFileTest, FailedRenameKeepsTargetAndRemovesTemporary) {
  // A folder in the target's place: the rename cannot replace it.
  const std::string target = Path("occupied");
  fs::create_directory(target);
  std::string err;
  EXPECT_FALSE(eng::WriteFileAtomic(target, "data", &err));
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_TRUE(TempFiles(dir_).empty());
}

TEST_F(AtomicFileTest, ReadOnlyFolderKeepsOldContent) {
  const std::string ro = Path("ro");
  fs::create_directory(ro);
  const std::string file = ro + "/save";
  ASSERT_TRUE(eng::WriteFileAtomic(file, "old content"));
  ::chmod(dir_.c_str(), 0755);
  ::chmod(ro.c_str(), 0555);

  int code = InChild([&] {
    // The super-user ignores folder permissions: write as an ordinary user instead.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 3;
    std::string err;
    bool ok = eng::WriteFileAtomic(file, "new content", &err);
    return ok ? 1 : (err.empty() ? 2 : 0);
  });
  EXPECT_EQ(code, 0) << "1: write reported success, 2: no error text, 3: could not drop rights";
  EXPECT_EQ(eng::ReadFile(file, kAnySize), "old content");
  EXPECT_TRUE(TempFiles(ro).empty());
}

TEST_F(AtomicFileTest, WriteFailureMidwayKeepsOldContent) {
  const std::string file = Path("save");
  ASSERT_TRUE(eng::WriteFileAtomic(file, "old content"));
  const std::string big(4096, 'x');

  int code = InChild([&] {
    // A file size limit makes write() fail part way, as a full disk would.
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim{64, 64};
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 3;
    std::string err;
    bool ok = eng::WriteFileAtomic(file, big, &err);
    return ok ? 1 : (err.empty() ? 2 : 0);
  });
  EXPECT_EQ(code, 0) << "1: write reported success, 2: no error text, 3: no limit";
  EXPECT_EQ(eng::ReadFile(file, kAnySize), "old content");
  EXPECT_TRUE(TempFiles(dir_).empty());
}

TEST_F(AtomicFileTest, SetAsideMovesFileAndNeverOverwritesAnEarlierOne) {
  const std::string file = Path("broken");
  ASSERT_TRUE(eng::WriteFileAtomic(file, "first broken"));
  std::string moved1, moved2;
  ASSERT_TRUE(eng::SetAside(file, &moved1));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(moved1.rfind(file + ".bad-", 0), 0u) << moved1;

  // Set aside again, most likely within the same second: must get its own name.
  ASSERT_TRUE(eng::WriteFileAtomic(file, "second broken"));
  ASSERT_TRUE(eng::SetAside(file, &moved2));
  EXPECT_NE(moved1, moved2);
  EXPECT_EQ(eng::ReadFile(moved1, kAnySize), "first broken");
  EXPECT_EQ(eng::ReadFile(moved2, kAnySize), "second broken");

  EXPECT_FALSE(eng::SetAside(Path("missing")));
}

TEST_F(AtomicFileTest, RenameNoReplaceRefusesExistingTarget) {
  ASSERT_TRUE(eng::WriteFileAtomic(Path("a"), "A"));
  ASSERT_TRUE(eng::WriteFileAtomic(Path("b"), "B"));
  EXPECT_FALSE(eng::RenameNoReplace(Path("a"), Path("b")));
  EXPECT_EQ(eng::ReadFile(Path("a"), kAnySize), "A");
  EXPECT_EQ(eng::ReadFile(Path("b"), kAnySize), "B");
  EXPECT_TRUE(eng::RenameNoReplace(Path("a"), Path("c")));
  EXPECT_EQ(eng::ReadFile(Path("c"), kAnySize), "A");
}

TEST_F(AtomicFileTest, APlantedTemporaryLinkIsNeverFollowed) {
  // Someone who can write into the data folder links the next temporary name to a file of
  // theirs choosing; the write must not land there.
  const std::string victim = Path("victim");
  ASSERT_TRUE(eng::WriteFileAtomic(victim, "precious"));
  const std::string file = Path("debug_symbols");
  const std::string tmp = file + ".tmp-" + std::to_string(::getpid());
  ASSERT_EQ(::symlink(victim.c_str(), tmp.c_str()), 0);
  ASSERT_TRUE(eng::WriteFileAtomic(file, "record"));
  EXPECT_EQ(eng::ReadFile(victim, kAnySize), "precious");
  EXPECT_EQ(eng::ReadFile(file, kAnySize), "record");
  struct stat st;
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0077, 0u) << "only the owner may read the file";
  EXPECT_TRUE(TempFiles(dir_).empty());
  // A stale regular temporary of this process id is replaced the same way.
  ASSERT_TRUE(eng::WriteFileAtomic(tmp, "stale"));
  ASSERT_TRUE(eng::WriteFileAtomic(file, "again"));
  EXPECT_EQ(eng::ReadFile(file, kAnySize), "again");
}

TEST_F(AtomicFileTest, ReadFileRefusesAFifoWithoutBlocking) {
  const std::string fifo = Path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(eng::ReadFile(fifo, kAnySize).has_value());  // no writer: this would block for ever
}

}  // namespace
