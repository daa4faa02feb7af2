/*
 * Takes an exclusive advisory lock on one file in the data folder and keeps its descriptor open as
 * the sign of holding it, so the object must outlive the work it protects.
 */
#include "platform/device/DataDirLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

#include "platform/engine/Log.h"

namespace eng {

DataDirLock::~DataDirLock() { Release(); }

void DataDirLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
  fd_ = -1;
}

DataDirLock::Result DataDirLock::Acquire(const std::string& dataDir, std::string* error) {
  // Dropping the old lock first lets the object change folders; if the new attempt fails, it holds
  // nothing.
  Release();
  const std::string dir = dataDir.empty() ? "." : dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string path = dir + "/" + kFileName;
  // Never through a link: the file is ours and stays empty.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (error) *error = "cannot open " + PrintableForLog(path) + ": " + std::strerror(errno);
    return Result::NotPossible;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // close may change errno, so the value from flock is kept for the tests below.
    const int saved = errno;
    ::close(fd);
    if (saved == EWOULDBLOCK) {
      if (error) *error = "another game is running on the data folder " + PrintableForLog(dir);
      return Result::HeldElsewhere;
    }
    if (error) *error = "cannot lock " + PrintableForLog(path) + ": " + std::strerror(saved);
    return Result::NotPossible;
  }
  fd_ = fd;
  return Result::Held;
}

}  // namespace eng
