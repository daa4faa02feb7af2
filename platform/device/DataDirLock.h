#pragma once
// One game per data folder: an advisory lock (flock) on "<data folder>/game.lock", held for as
// long as the object lives and let go by the system when the process ends however it ends.
// Two games on one folder would each write their own record over the other's.
#include <string>

namespace eng {

class DataDirLock {
 public:
  enum class Result {
    Held,           // this process holds the folder
    HeldElsewhere,  // another process holds it
    NotPossible,    // the lock file could not be made or locked (a read-only folder): not held
  };
  static constexpr const char* kFileName = "game.lock";

  DataDirLock() = default;
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  // Makes the folder when it is missing, then takes the lock without waiting. `error`, when
  // given, says why the lock is not held.
  Result Acquire(const std::string& dataDir, std::string* error = nullptr);
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace eng
