#pragma once
// The workers of the local save: ThreadSaver writes one finished file, ThreadLoader reads the
// file once, and LocalSaveState keeps, per record, the last writer, the pending save, whether a
// load runs and whether the file on disk may be written over. See PlayerData.h for the rules.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace eng {
class Engine;
}

namespace Kelvane {

class PlayerData;

// One write of the save file on a worker thread of its own.
class ThreadSaver {
 public:
  enum class Outcome : int { Running, Written, WriteFailed, SetAsideFailed };
  ThreadSaver() = default;
  ~ThreadSaver();  // joins the worker
  ThreadSaver(const ThreadSaver&) = delete;
  ThreadSaver& operator=(const ThreadSaver&) = delete;

  // Starts the worker. With `setAsideFirst` an existing file is renamed aside before the write,
  // and nothing is written when that fails.
  void Save(std::string path, std::string bytes, bool setAsideFirst);
  // The worker: (set aside,) write atomically, log a failure, then clear _threadRunning.
  void ThreadedWork(const std::string& path, const std::string& bytes, bool setAsideFirst);
  bool running() const { return _threadRunning.load(std::memory_order_acquire); }
  // Valid once running() is false.
  Outcome outcome() const { return outcome_.load(std::memory_order_acquire); }
  void Join();
  // Run on the worker before it writes (tests hold a write in flight with it); empty in the game.
  static inline std::function<void()> BeforeWrite;

 private:
  std::thread _thread;
  std::atomic<bool> _threadRunning{false};
  std::atomic<Outcome> outcome_{Outcome::Running};
};

// One read of the save file on a worker thread of its own. The worker owns a share of the
// result, so a read that never ends can be left behind without a dangling reference.
class ThreadLoader {
 public:
  enum class Outcome : int { Running, NoFile, Read, ReadFailed };
  ThreadLoader() = default;
  ~ThreadLoader();  // joins a finished worker; leaves one still reading behind
  ThreadLoader(const ThreadLoader&) = delete;
  ThreadLoader& operator=(const ThreadLoader&) = delete;

  void Load(std::string path);
  bool running() const { return shared_->_threadRunning.load(std::memory_order_acquire); }
  // Blocks up to `seconds` of wall-clock time for the worker to end; true when it has.
  bool WaitFor(double seconds) const;
  // Valid once running() is false.
  Outcome outcome() const { return shared_->outcome; }
  const std::string& result() const { return shared_->result; }

  struct Shared {
    std::atomic<bool> _threadRunning{false};
    Outcome outcome = Outcome::Running;  // written by the worker before the release store
    std::string result;                  // the file's text
  };
  static void ThreadedWork(const std::string& path, Shared& shared);
  // Run on the worker before it reads (tests hold a read in flight with it); empty in the game.
  static inline std::function<void()> BeforeRead;

 private:
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::thread _thread;
};

class LocalSaveState : public std::enable_shared_from_this<LocalSaveState> {
 public:
  explicit LocalSaveState(PlayerData* owner) : owner_(owner) {}
  ~LocalSaveState();

  void RequestSave();
  // Finishes an ended write and starts the pending save when nothing holds it back.
  void Pump();
  void Flush();
  void DeleteFile();
  void BeginLoad() { loading_ = true; }
  // `adopted`: the file on disk (if any) is now the record's own and may be written over.
  // `fileJson`: the record the file holds (none when there is no file).
  void EndLoad(bool adopted, std::optional<std::string> fileJson = std::nullopt);
  // Starts a write when the record differs from what the file holds (a change made without a
  // notification); nothing while a write runs or waits, while loading or suspended, or while
  // the file is not the record's own. True when a write was started.
  bool SaveIfChanged();
  void AbortLoad() { loading_ = false; }

  // While suspended no write starts: requests are dropped, a pending save is forgotten.
  void SetSuspended(bool on);
  bool suspended() const { return suspended_; }
  // Flush bounded by `limitSeconds` of real time; false when a write was still running then.
  bool FlushFor(double limitSeconds);

  bool running() const { return saver_ && saver_->running(); }
  bool pending() const { return pending_; }
  bool loading() const { return loading_; }

 private:
  void StartWrite();
  void FinishSaver();
  void EnsurePump();

  PlayerData* owner_;
  std::unique_ptr<ThreadSaver> saver_;  // the writer of the last write
  bool pending_ = false;
  bool loading_ = false;
  bool fileOwned_ = false;  // the file on disk came from this record's load or writes
  std::optional<std::string> fileJson_;     // the record the file holds, when known
  std::optional<std::string> writingJson_;  // the record the running write puts there
  bool suspended_ = false;
  eng::Engine* pumpEngine_ = nullptr;
  int pumpHook_ = 0;
};

}  // namespace Kelvane
