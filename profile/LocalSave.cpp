/*
 * Saves and loads the player record on worker threads, so that disk work does not hold up the
 * caller. LocalSaveState turns the record into text on the calling thread and hands the finished
 * bytes to ThreadSaver, which runs one write at a time. Requests that arrive during a load or a
 * write become a single pending save, which Pump starts later from an engine hook or the next
 * call. FinishSaver collects each write's outcome and updates what is known about the file:
 * whether it may be written over and which text it holds. ThreadLoader reads the file into a
 * shared result that can outlive the loader.
 */
#include "profile/LocalSave.h"

#include <chrono>
#include <thread>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

#include <filesystem>
#include <system_error>

#include "platform/device/AtomicFile.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "profile/PlayerData.h"
#include "profile/StringCipher.h"

namespace Kelvane {

namespace fs = std::filesystem;

namespace {

// Looks at the path itself without following a symbolic link, so a link whose target is gone still
// counts as a file. A status that cannot be read counts as no file.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Temporary files of writes that a killed process left behind ("<path>.tmp-<pid>"); those of this
// process are left to the write that owns them.
void RemoveStaleTemporaries(const std::string& path) {
  std::error_code ec;
  fs::path p(path);
  const std::string prefix = p.filename().string() + ".tmp-";
  const std::string own = prefix + std::to_string(::getpid());
  for (const auto& entry : fs::directory_iterator(p.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && name != own) fs::remove(entry.path(), ec);
  }
}

}  // namespace

// ---- ThreadSaver --------------------------------------------------------------------------------

ThreadSaver::~ThreadSaver() { Join(); }

void ThreadSaver::Join() {
  if (_thread.joinable()) _thread.join();
}

// Waits for the previous write first: writes stay in order, and assigning over a joinable
// std::thread would terminate the program. The running flag is set before the thread starts, so
// the new write never looks finished too early.
void ThreadSaver::Save(std::string path, std::string bytes, bool setAsideFirst) {
  Join();
  outcome_.store(Outcome::Running, std::memory_order_relaxed);
  _threadRunning.store(true, std::memory_order_release);
  try {
    _thread = std::thread([this, path = std::move(path), bytes = std::move(bytes), setAsideFirst] {
      ThreadedWork(path, bytes, setAsideFirst);
    });
  } catch (const std::exception& e) {
    // A thread that cannot start is reported as a failed write and not thrown, so the caller
    // learns of it through the outcome as with any other failure.
    outcome_.store(Outcome::WriteFailed, std::memory_order_relaxed);
    _threadRunning.store(false, std::memory_order_release);
    eng::Log::Error(std::string("Cannot start the save writer: ") + e.what());
  }
}

void ThreadSaver::ThreadedWork(const std::string& path, const std::string& bytes, bool setAsideFirst) {
  if (BeforeWrite) BeforeWrite();
  Outcome result = Outcome::Written;
  bool write = true;
  // An existing file that was not loaded is moved away before the write. If that fails nothing is
  // written, since the write would replace the only copy.
  if (setAsideFirst && FileExists(path)) {
    std::string movedTo;
    if (eng::KeepAside(path, &movedTo)) {
      eng::Log::Warning("The save file that was not loaded is kept as " + eng::PrintableForLog(movedTo));
    } else {
      eng::Log::Error("The save file that was not loaded could not be set aside; it is not written over");
      result = Outcome::SetAsideFailed;
      write = false;
    }
  }
  if (write) {
    std::string err;
    if (!eng::WriteFileAtomic(path, bytes, &err)) {
      eng::Log::Error("Cannot write the save file: " + err);
      result = Outcome::WriteFailed;
    }
  }
  // The outcome is stored before the release store of the flag, so a thread that reads the cleared
  // flag with acquire also sees this outcome.
  outcome_.store(result, std::memory_order_relaxed);
  _threadRunning.store(false, std::memory_order_release);
}

// ---- ThreadLoader -------------------------------------------------------------------------------

ThreadLoader::~ThreadLoader() {
  if (!_thread.joinable()) return;
  if (running()) _thread.detach();  // the worker keeps its own share of the result
  else _thread.join();
}

// Polls every 200 microseconds. The result is the state at the end, so a read that finishes just
// as the time runs out still returns true.
bool ThreadLoader::WaitFor(double seconds) const {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (running() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  return !running();
}

// Call it only while _thread is not joinable, because nothing is joined here. Unlike
// ThreadSaver::Save, a failure to start the thread is passed on to the caller after the state is
// set to ReadFailed.
void ThreadLoader::Load(std::string path) {
  shared_->_threadRunning.store(true, std::memory_order_release);
  auto shared = shared_;
  try {
    _thread = std::thread([shared, path = std::move(path)] { ThreadedWork(path, *shared); });
  } catch (...) {
    shared_->outcome = Outcome::ReadFailed;
    shared_->_threadRunning.store(false, std::memory_order_release);
    throw;
  }
}

void ThreadLoader::ThreadedWork(const std::string& path, Shared& shared) {
  if (BeforeRead) BeforeRead();
  try {
    RemoveStaleTemporaries(path);
    // A missing file and an unreadable one are kept apart, so a new player can be told from a
    // record that exists but could not be read.
    if (!FileExists(path)) {
      shared.outcome = Outcome::NoFile;
    } else if (auto text = eng::ReadFile(path, PlayerData::kMaxSaveFileBytes)) {
      shared.result = std::move(*text);
      shared.outcome = Outcome::Read;
    } else {
      shared.outcome = Outcome::ReadFailed;
    }
  } catch (...) {
    shared.outcome = Outcome::ReadFailed;
  }
  shared._threadRunning.store(false, std::memory_order_release);
}

// ---- LocalSaveState -----------------------------------------------------------------------------

LocalSaveState::~LocalSaveState() {
  if (pumpHook_ && pumpEngine_ && pumpEngine_ == eng::Engine::Current()) pumpEngine_->RemoveHook(pumpHook_);
  if (saver_) saver_->Join();
}

// Suspending drops a pending save, and resuming does not bring it back.
void LocalSaveState::SetSuspended(bool on) {
  suspended_ = on;
  if (on) pending_ = false;
}

// Requests made during a load or a write collapse into one: three calls during a write lead to one
// further write, which holds the record as it is when that write starts.
void LocalSaveState::RequestSave() {
  if (suspended_) {
    eng::Log::Info("A save of the player record was skipped: saves are held during the progress reset");
    return;
  }
  Pump();
  if (loading_ || running()) {
    pending_ = true;
    EnsurePump();
    return;
  }
  StartWrite();
}

void LocalSaveState::FinishSaver() {
  if (!saver_ || saver_->running()) return;
  saver_->Join();
  // Takes back the ownership StartWrite assumed, so the next write tries again to set the file
  // aside.
  if (saver_->outcome() == ThreadSaver::Outcome::SetAsideFailed) fileOwned_ = false;
  if (writingJson_) {
    // What the file holds now: the written record, or nothing known after a failed write.
    if (saver_->outcome() == ThreadSaver::Outcome::Written) fileJson_ = std::move(writingJson_);
    else fileJson_.reset();
    writingJson_.reset();
  }
}

void LocalSaveState::Pump() {
  FinishSaver();
  if (pending_ && !loading_ && !running() && !suspended_) {
    pending_ = false;
    StartWrite();
  }
}

// The record becomes text before any state changes, so an exception here leaves the file's
// ownership and known contents as they were.
void LocalSaveState::StartWrite() {
  FinishSaver();  // the outcome of the last write first: it tells what the file holds
  std::string bytes;
  std::string json;
  try {
    json = eng::ToJsonText(*owner_);
    bytes = PlayerData::EncipherRecord(json);
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Cannot save the player record: ") + e.what());
    return;
  }
  const bool setAsideFirst = !fileOwned_;
  // Assumed in advance, because the worker either sets the old file aside or reports
  // SetAsideFailed, which FinishSaver turns back into false.
  fileOwned_ = true;
  if (!saver_) saver_ = std::make_unique<ThreadSaver>();
  else saver_->Join();
  // Kept apart from fileJson_ until the outcome is known; only a successful write makes it the
  // file's known text.
  writingJson_ = std::move(json);
  saver_->Save(PlayerData::SaveFilePath(), std::move(bytes), setAsideFirst);
}

// Blocks without a time limit. A round may start a write, hence the join after the loop. A save
// held back by a load or a suspension stays pending.
void LocalSaveState::Flush() {
  for (int round = 0; round < 2; ++round) {
    if (saver_) saver_->Join();
    FinishSaver();
    if (pending_ && !loading_ && !suspended_) {
      pending_ = false;
      StartWrite();
    }
  }
  if (saver_) saver_->Join();
  FinishSaver();
}

// One deadline covers both waits, the write under way and the pending one after it. On false a
// write is still running and carries on; if the first wait timed out, the pending save has not
// started. A negative limit counts as 0, which only checks.
bool LocalSaveState::FlushFor(double limitSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(std::max(0.0, limitSeconds)));
  auto waitForWriter = [&] {
    while (running()) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FinishSaver();
    return true;
  };
  if (!waitForWriter()) return false;
  if (pending_ && !loading_ && !suspended_) {
    pending_ = false;
    StartWrite();
  }
  return waitForWriter();
}

void LocalSaveState::DeleteFile() {
  pending_ = false;
  // A write still running could put the file back after its removal, so it is waited for first.
  // Removing a file that does not exist is no error and also ends in ownership.
  if (saver_) saver_->Join();
  FinishSaver();
  std::error_code ec;
  const std::string path = PlayerData::SaveFilePath();
  fs::remove(path, ec);
  if (ec) eng::Log::Error("Cannot delete the save file: " + ec.message());
  else fileOwned_ = true;  // nothing left to protect
}

// With `adopted` false the next write sets the existing file aside first. Pump comes last, so a
// save requested during the load already follows the new ownership.
void LocalSaveState::EndLoad(bool adopted, std::optional<std::string> fileJson) {
  loading_ = false;
  fileOwned_ = adopted;
  fileJson_ = std::move(fileJson);
  Pump();
}

bool LocalSaveState::SaveIfChanged() {
  Pump();
  // A file that was not adopted is left alone here; only an explicit RequestSave leads to
  // replacing it.
  if (suspended_ || loading_ || !fileOwned_ || pending_ || running()) return false;
  std::string json;
  try {
    json = eng::ToJsonText(*owner_);
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Cannot save the player record: ") + e.what());
    return false;
  }
  // When the file's text is unknown, as after a failed write, the record counts as changed and is
  // written.
  if (fileJson_ && *fileJson_ == json) return false;
  StartWrite();
  return true;
}

void LocalSaveState::EnsurePump() {
  eng::Engine* engine = eng::Engine::Current();
  if (!engine) return;  // without frames, pending saves go out with the next save or a flush
  if (pumpHook_ && pumpEngine_ == engine) return;
  // The hook holds only a weak reference, so it does not keep this object alive. Its id is known
  // only after AddHook returns, so the callback shares a cell filled in afterwards and uses it to
  // remove itself once the object is gone.
  std::weak_ptr<LocalSaveState> weak = weak_from_this();
  auto hookId = std::make_shared<int>(0);
  pumpHook_ = engine->AddHook(eng::EnginePhase::Input, [weak, hookId] {
    if (auto s = weak.lock()) s->Pump();
    else if (auto* e = eng::Engine::Current()) e->RemoveHook(*hookId);
  });
  *hookId = pumpHook_;
  pumpEngine_ = engine;
  // An engine that shuts down takes its hooks along; forget ours so the next engine gets one.
  engine->AddHook(eng::EnginePhase::Shutdown, [weak, engine] {
    if (auto s = weak.lock())
      if (s->pumpEngine_ == engine) {
        s->pumpEngine_ = nullptr;
        s->pumpHook_ = 0;
      }
  });
}

}  // namespace Kelvane
