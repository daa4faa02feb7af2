#include "platform/device/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/engine/Log.h"

namespace eng {

namespace {

std::mutex& WriteMutex() {
  static std::mutex mu;
  return mu;
}

void SetErr(std::string* err, const std::string& what) {
  if (err) *err = what;
}

std::string ErrnoText(const char* what, const std::string& path) {
  const int saved = errno;
  return std::string(what) + " " + PrintableForLog(path) + ": " + std::strerror(saved);
}

std::string ParentDir(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes the rename itself durable; a failure here does not undo the write, so it is ignored.
void SyncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* err) {
  if (path.empty()) {
    SetErr(err, "empty file path");
    return false;
  }
  std::lock_guard<std::mutex> lock(WriteMutex());
  const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  // Created new, never through a link someone planted under that name (which would make the
  // write land in the link's target), readable by this user only.
  constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(tmp.c_str(), kCreate, 0600);
  if (fd < 0 && errno == EEXIST) {
    // A leftover of an earlier write of this process id (or a planted link): remove the name
    // itself (unlink never follows a link) and create the file afresh.
    ::unlink(tmp.c_str());
    fd = ::open(tmp.c_str(), kCreate, 0600);
  }
  if (fd < 0) {
    SetErr(err, ErrnoText("cannot create", tmp));
    return false;
  }
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErr(err, ErrnoText("cannot write", tmp));
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    SetErr(err, ErrnoText("cannot flush", tmp));
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    SetErr(err, ErrnoText("cannot close", tmp));
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    SetErr(err, ErrnoText("cannot rename over", path));
    ::unlink(tmp.c_str());
    return false;
  }
  SyncDir(ParentDir(path));
  return true;
}

std::optional<std::string> ReadFile(const std::string& path, size_t maxBytes, std::string* error) {
  // Non-blocking so that a FIFO or a device under that name is refused at once instead of
  // waiting for a writer (regular files ignore the flag).
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    SetErr(error, ErrnoText("cannot open", path));
    return std::nullopt;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    SetErr(error, PrintableForLog(path) + " is not a regular file");
    ::close(fd);
    return std::nullopt;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    SetErr(error, PrintableForLog(path) + " holds " + std::to_string(st.st_size) + " bytes; at most " +
                      std::to_string(maxBytes) + " are read");
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  try {
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
      // A file that grows while it is read is cut off at the bound rather than read on.
      const size_t room = maxBytes - out.size();
      ssize_t n = ::read(fd, buf, std::min(sizeof buf, room + 1));
      if (n < 0) {
        if (errno == EINTR) continue;
        SetErr(error, ErrnoText("cannot read", path));
        ::close(fd);
        return std::nullopt;
      }
      if (n == 0) break;
      if (static_cast<size_t>(n) > room) {
        SetErr(error, PrintableForLog(path) + " grew past " + std::to_string(maxBytes) + " bytes while it was read");
        ::close(fd);
        return std::nullopt;
      }
      out.append(buf, static_cast<size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    SetErr(error, "not enough memory to read " + PrintableForLog(path));
    ::close(fd);
    return std::nullopt;
  }
  ::close(fd);
  return out;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot rename without replacing: a hard link fails when `to` exists.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

namespace {
// Tries "<path>.bad-<UTC stamp>", then "-1", "-2", ...: `place` makes the file reachable under
// the candidate name and fails with EEXIST when that name is taken.
bool placeAside(const std::string& path, std::string* placedAt, bool (*place)(const std::string&, const std::string&)) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string base = path + ".bad-" + stamp;
  for (int n = 0; n < 1000; ++n) {
    std::string target = n == 0 ? base : base + "-" + std::to_string(n);
    if (place(path, target)) {
      if (placedAt) *placedAt = target;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}
bool linkNoReplace(const std::string& from, const std::string& to) { return ::link(from.c_str(), to.c_str()) == 0; }
}  // namespace

bool SetAside(const std::string& path, std::string* movedTo) {
  if (!Exists(path)) return false;
  return placeAside(path, movedTo, RenameNoReplace);
}

bool KeepAside(const std::string& path, std::string* keptAs) {
  if (!Exists(path)) return false;
  return placeAside(path, keptAs, linkNoReplace) || SetAside(path, keptAs);
}

}  // namespace eng
