#include "platform/prefs/PlayerPrefs.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/engine/Log.h"

namespace eng {

namespace {

// Stored in the "type" column.
enum : int { kTypeInt = 1, kTypeFloat = 2, kTypeString = 3 };

constexpr int kBusyTimeoutMs = 2000;

// Uses lstat, so a symbolic link whose target is gone still counts as an existing name.
bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Renames without ever replacing an existing file.
bool MoveNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two codes mean that the kernel or the filesystem does not support the no-replace flag.
  // Other errors, such as EEXIST, are real failures and stay in errno for the caller.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A hard link also fails with EEXIST when the target exists, so the fallback keeps the promise
  // not to replace. The old name goes only after the new one is in place.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// Moves the database and its journal companions to "<path>.corrupt-<n>" (first free n), keeping
// SQLite's naming so the set-aside copy can still be opened with its journal.
std::optional<std::string> MoveAside(const std::string& path) {
  // With "x.corrupt-1" already present, the database "x" goes to "x.corrupt-2" and its log to
  // "x.corrupt-2-wal".
  for (int n = 1; n < 10000; ++n) {
    std::string target = path + ".corrupt-" + std::to_string(n);
    if (PathExists(target)) continue;
    if (!MoveNoReplace(path, target)) {
      // Another process took the name between the check and the rename, so the next number is
      // tried.
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      std::string from = path + suffix;
      // A companion that cannot be moved is deleted, because SQLite would otherwise pair the old
      // journal with the new database created at this path.
      if (PathExists(from) && !MoveNoReplace(from, target + suffix)) ::unlink(from.c_str());
    }
    return target;
  }
  return std::nullopt;
}

// A default-constructed string_view has no data pointer; SQLite would bind that as NULL.
const char* TextData(std::string_view s) { return s.data() ? s.data() : ""; }

// The text is fetched before its size because fetching may convert the value, and the size must
// describe the converted form. Using the byte count keeps embedded zero bytes. NULL gives an empty
// string.
std::string ColumnText(sqlite3_stmt* stmt, int col) {
  const unsigned char* text = sqlite3_column_text(stmt, col);
  int bytes = sqlite3_column_bytes(stmt, col);
  if (!text || bytes <= 0) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PrefsStore

PrefsStore::~PrefsStore() { Close(); }

// Statements are finalized before their connection is closed, and the pointers are reset so that a
// second call does nothing. It also serves a half-finished open, where only some of them are set.
void PrefsStore::CloseDb() {
  if (setStmt_) sqlite3_finalize(setStmt_);
  if (deleteStmt_) sqlite3_finalize(deleteStmt_);
  setStmt_ = deleteStmt_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Makes a last attempt to write queued changes, with its own wait limit, then drops whatever is
// left. The flush must come first, since it needs the connection and the queue, and the error
// message needs the path.
void PrefsStore::Close() {
  if (db_ && !queue_.empty()) {
    sqlite3_busy_timeout(db_, kCloseWaitMs);
    const size_t queued = queue_.size();
    if (!FlushQueue())
      Log::Error("Preferences: " + std::to_string(queued) + " changes could not be written: the file " +
                 PrintableForLog(path_) + " stays locked by another process");
  }
  queue_.clear();
  CloseDb();
  path_.clear();
  cache_.clear();
}

// Without a connection, Set and Delete skip the database and change only the cache.
void PrefsStore::OpenInMemory() { Close(); }

// Leaves the SQLite code in lastCode_, which Open uses to tell a damaged file from a busy one.
bool PrefsStore::Exec(const char* sql, std::string* error) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
  if (rc == SQLITE_OK) return true;
  lastCode_ = rc;
  if (error) *error = msg ? msg : sqlite3_errstr(rc);
  sqlite3_free(msg);
  return false;
}

bool PrefsStore::Prepare(const char* sql, sqlite3_stmt** stmt, std::string* error) {
  int rc = sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr);
  if (rc == SQLITE_OK) return true;
  lastCode_ = rc;
  if (error) *error = sqlite3_errmsg(db_);
  return false;
}

bool PrefsStore::CheckFile(std::string* error) {
  // A damaged page can go unnoticed until it is read; check the file before trusting it.
  sqlite3_stmt* check = nullptr;
  if (!Prepare("PRAGMA quick_check", &check, error)) return false;
  int rc = sqlite3_step(check);
  std::string verdict = rc == SQLITE_ROW ? ColumnText(check, 0) : std::string();
  sqlite3_finalize(check);
  if (rc != SQLITE_ROW || verdict != "ok") {
    // A bad verdict arrives as an ordinary row, and SQLITE_ROW is no error code. It is recorded as
    // corruption so that Open moves the file aside.
    lastCode_ = rc == SQLITE_ROW ? SQLITE_CORRUPT : rc;
    if (error) *error = verdict.empty() ? sqlite3_errmsg(db_) : "integrity check: " + verdict;
    return false;
  }
  return true;
}

// Sets the output only on success. A missing table is a valid answer, as in a new database, and
// not an error.
bool PrefsStore::HasPrefsTable(bool* has, std::string* error) {
  sqlite3_stmt* stmt = nullptr;
  if (!Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", &stmt, error))
    return false;
  int rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    lastCode_ = rc;
    if (error) *error = sqlite3_errmsg(db_);
    return false;
  }
  *has = rc == SQLITE_ROW;
  return true;
}

bool PrefsStore::LoadAll(std::string* error) {
  int rc;
  sqlite3_stmt* stmt = nullptr;
  if (!Prepare("SELECT key, type, value FROM prefs", &stmt, error)) return false;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string key = ColumnText(stmt, 0);
    switch (sqlite3_column_int(stmt, 1)) {
      case kTypeInt:
        // Only the low 32 bits are kept: a stored 4294967301 loads as 5.
        cache_[key] = static_cast<std::int32_t>(sqlite3_column_int64(stmt, 2));
        break;
      case kTypeFloat:
        // SQLite stores NaN as NULL.
        cache_[key] = sqlite3_column_type(stmt, 2) == SQLITE_NULL
                          ? std::numeric_limits<float>::quiet_NaN()
                          : static_cast<float>(sqlite3_column_double(stmt, 2));
        break;
      case kTypeString:
        cache_[key] = ColumnText(stmt, 2);
        break;
      default:
        // The row is only left out of the cache; loading does not remove it from the table.
        Log::Warning("Preferences: key \"" + key + "\" has an unknown type and is ignored");
        break;
    }
  }
  sqlite3_finalize(stmt);
  // The loop also ends on a read error, and only SQLITE_DONE proves that every row was seen. A
  // partial cache is dropped so that it cannot pass for the full set.
  if (rc != SQLITE_DONE) {
    lastCode_ = rc;
    if (error) *error = sqlite3_errmsg(db_);
    cache_.clear();
    return false;
  }
  return true;
}

bool PrefsStore::OpenFile(const std::string& path, std::string* error) {
  lastCode_ = SQLITE_OK;
  cache_.clear();
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    lastCode_ = rc;
    if (error) *error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    CloseDb();
    return false;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);  // opening may wait longer than a write
  // Everything is read and checked before anything is written, so a file that turns out not to
  // be ours is left byte for byte as it was.
  bool hasTable = false;
  bool loaded = false;
  bool ok = CheckFile(error) && HasPrefsTable(&hasTable, error) && (loaded = !hasTable || LoadAll(error)) &&
            Exec("PRAGMA journal_mode=WAL", error) && Exec("PRAGMA synchronous=NORMAL", error) &&
            Exec("CREATE TABLE IF NOT EXISTS prefs("
                 "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                 error) &&
            Prepare("INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", &setStmt_,
                    error) &&
            Prepare("DELETE FROM prefs WHERE key = ?1", &deleteStmt_, error);
  if (!ok) {
    CloseDb();
    // Values read before a later step failed (a full disk refuses the journal) stay usable in
    // memory for this run.
    if (!loaded) cache_.clear();
    return false;
  }
  sqlite3_busy_timeout(db_, kWriteWaitMs);
  queue_.clear();
  path_ = path;
  return true;
}

bool PrefsStore::Open(const std::string& path) {
  Close();
  std::string error;
  if (OpenFile(path, &error)) return true;
  const int code = lastCode_ & 0xff;
  // Only a file that is not a database, a damaged one or one whose table is not ours is set
  // aside. A full disk, a read or write error, a file that cannot be opened or written, a lock
  // held by another process or memory that ran out say nothing about the file: it stays.
  const bool damaged = code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_ERROR;
  if (damaged && PathExists(path)) {
    if (auto moved = MoveAside(path)) {
      Log::Error("Preferences file " + PrintableForLog(path) + " could not be read (" + error + "); it was moved to " +
                 PrintableForLog(*moved) + " and a new one is created");
      std::string again;
      if (OpenFile(path, &again)) return true;
      error = again;
    } else {
      Log::Error("Preferences file " + PrintableForLog(path) + " could not be read (" + error +
                 ") nor moved aside; it is left as it is");
      Close();
      return false;
    }
  }
  // The file is sound but cannot be used for writing (a full disk cannot even hold the journal's
  // index): its values are still read, without writing anything, so this run keeps them.
  const bool readBack = !damaged && cache_.empty() && PathExists(path) && LoadReadOnly(path);
  Log::Error("Preferences could not be opened at " + PrintableForLog(path) + " (" + error +
             "); the file is left as it is and the preferences are kept in memory only" +
             (readBack ? " (its values were read)" : ""));
  // Close() would also drop the values already read from the file.
  queue_.clear();
  CloseDb();
  path_.clear();
  if (damaged) cache_.clear();
  return false;
}

bool PrefsStore::LoadReadOnly(const std::string& path) {
  // A URI, so the file can be opened as immutable: no lock, no journal, nothing written.
  std::string uri = "file:";
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char ch : path) {
    if (ch == '%' || ch == '?' || ch == '#' || ch < 0x20 || ch >= 0x7f) {
      uri += '%';
      uri += hex[ch >> 4];
      uri += hex[ch & 0xf];
    } else {
      uri += static_cast<char>(ch);
    }
  }
  uri += "?immutable=1";
  CloseDb();
  if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
    CloseDb();
    return false;
  }
  bool hasTable = false;
  const bool ok = CheckFile(nullptr) && HasPrefsTable(&hasTable, nullptr) && hasTable && LoadAll(nullptr);
  CloseDb();
  if (!ok) cache_.clear();
  return ok;
}

// The pointer leads into the cache, so use it before the next change to the store. Null means that
// the key is absent.
const PrefValue* PrefsStore::Find(std::string_view key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : &it->second;
}

namespace {
bool Locked(int code) {
  code &= 0xff;
  return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}
}  // namespace

// Runs one change and reports the raw SQLite code through the pointer. Success is SQLITE_OK for
// the full deletion but SQLITE_DONE for a stepped statement, so callers should rely on the
// returned bool.
bool PrefsStore::BindAndStep(const Change& c, int* code) {
  sqlite3_stmt* stmt = nullptr;
  if (c.kind == Change::DeleteEverything) {
    *code = sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr);
    return *code == SQLITE_OK;
  }
  if (c.kind == Change::DeleteKey) {
    stmt = deleteStmt_;
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
    sqlite3_bind_text(stmt, 1, TextData(c.key), static_cast<int>(c.key.size()), SQLITE_TRANSIENT);
  } else {
    stmt = setStmt_;
    sqlite3_bind_text(stmt, 1, TextData(c.key), static_cast<int>(c.key.size()), SQLITE_TRANSIENT);
    if (auto* i = std::get_if<std::int32_t>(&c.value)) {
      sqlite3_bind_int(stmt, 2, kTypeInt);
      sqlite3_bind_int(stmt, 3, *i);
    } else if (auto* f = std::get_if<float>(&c.value)) {
      sqlite3_bind_int(stmt, 2, kTypeFloat);
      // Every float fits a double exactly, so the cast back on loading restores the same value.
      // NaN is stored as NULL, which loading turns back into NaN.
      sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
    } else {
      const std::string& text = std::get<std::string>(c.value);
      sqlite3_bind_int(stmt, 2, kTypeString);
      sqlite3_bind_text(stmt, 3, TextData(text), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
  }
  *code = sqlite3_step(stmt);
  // The statement is shared by later writes, so it is reset even after a failure; the result code
  // was saved before this.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return *code == SQLITE_DONE;
}

// Setting a, b and then a again leaves b and the newer a. A queued full deletion stays ahead of
// later sets, so replaying in order first empties the table and then adds the new values.
void PrefsStore::Queue(Change change) {
  // Only the newest change of a key matters; a deletion of everything supersedes the rest.
  if (change.kind == Change::DeleteEverything) queue_.clear();
  else std::erase_if(queue_, [&](const Change& q) { return q.kind != Change::DeleteEverything && q.key == change.key; });
  queue_.push_back(std::move(change));
}

bool PrefsStore::FlushQueue() {
  if (queue_.empty()) return true;
  // IMMEDIATE takes the write lock at the start, so a lock held elsewhere normally shows here,
  // before any change is replayed.
  int code = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  bool ok = code == SQLITE_OK;
  for (size_t i = 0; ok && i < queue_.size(); ++i) ok = BindAndStep(queue_[i], &code);
  if (ok) {
    code = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    ok = code == SQLITE_OK;
  }
  // All or nothing: after any failure the transaction is rolled back and the whole queue is kept
  // for the next attempt. The rollback's own result is ignored, so the code still names the first
  // failure.
  if (!ok) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    retryAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRetryAfterMs);
    if (!Locked(code)) Log::Error(std::string("Preferences: could not write kept changes: ") + sqlite3_errstr(code));
    return false;
  }
  Log::Info("Preferences: the file is free again; " + std::to_string(queue_.size()) + " kept changes were written");
  queue_.clear();
  return true;
}

// Returns true only when the change reached the database. While older changes wait, a new one must
// not overtake them: with a=1 queued, writing a=2 directly would let a later flush put 1 back.
bool PrefsStore::Write(Change change) {
  if (!queue_.empty()) {
    // The file was locked a moment ago: join the queue and try again only now and then, so
    // that a lock held elsewhere costs the caller at most one short wait a second.
    Queue(std::move(change));
    if (std::chrono::steady_clock::now() < retryAt_) return false;
    return FlushQueue();
  }
  int code = SQLITE_OK;
  if (BindAndStep(change, &code)) return true;
  if (Locked(code)) {
    Log::Warning("Preferences: the file " + PrintableForLog(path_) +
                 " is locked by another process; changes are kept and written once it is free");
    // The queue starts here, and its being non-empty is what sends later writes through the retry
    // path above.
    retryAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRetryAfterMs);
    Queue(std::move(change));
    return false;
  }
  // Errors other than a lock are not queued, so this change lives only in the cache.
  Log::Error(std::string("Preferences: could not write \"") + PrintableForLog(change.key) +
             "\": " + sqlite3_errmsg(db_));
  return false;
}

// The cache takes the value even when the write fails, so later reads see it at once. False
// therefore means "not in the file yet", not "rejected". Without a database the result is true.
bool PrefsStore::Set(std::string_view key, PrefValue value) {
  bool written = true;
  // The value is copied here because the cache needs it afterwards.
  if (db_) written = Write(Change{Change::SetValue, std::string(key), value});
  auto it = cache_.find(key);
  if (it != cache_.end()) it->second = std::move(value);
  else cache_.emplace(std::string(key), std::move(value));
  return written;
}

// The deletion is sent even for a key missing from the cache, which also removes a row that
// loading ignored for its unknown type.
bool PrefsStore::Delete(std::string_view key) {
  bool written = true;
  if (db_) written = Write(Change{Change::DeleteKey, std::string(key), PrefValue{}});
  auto it = cache_.find(key);
  if (it != cache_.end()) cache_.erase(it);
  return written;
}

bool PrefsStore::DeleteAll() {
  bool written = true;
  if (db_) written = Write(Change{Change::DeleteEverything, std::string(), PrefValue{}});
  cache_.clear();
  return written;
}

std::vector<std::string> PrefsStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(cache_.size());
  for (const auto& [k, v] : cache_) keys.push_back(k);
  return keys;
}

// ---------------------------------------------------------------------------------------------
// PlayerPrefs

namespace {

// The mutex guards every use of the store, which does no locking of its own.
struct Global {
  std::mutex mu;
  PrefsStore store;  // in memory until Open
};

// Built on first use, so other static objects may call in during startup. Its destruction at exit
// closes the store, which gives queued changes their last chance.
Global& G() {
  static Global g;
  return g;
}

}  // namespace

// The early values must be copied out before the store opens, because opening begins by clearing
// the cache.
bool PlayerPrefs::Open(const std::string& dataDir) {
  auto& g = G();
  std::lock_guard<std::mutex> lock(g.mu);
  // Values set before the file was opened are newer than the file's; keep them.
  std::vector<std::pair<std::string, PrefValue>> early;
  if (!g.store.IsPersistent()) {
    for (const std::string& k : g.store.Keys()) early.emplace_back(k, *g.store.Find(k));
  }
  std::error_code ec;
  // A failure here is not reported directly; it shows up when the database cannot be opened.
  std::filesystem::create_directories(dataDir.empty() ? "." : dataDir, ec);
  std::string dir = dataDir.empty() ? "." : dataDir;
  // The directory is never empty at this point, so back() is valid: "data" becomes "data/", and an
  // empty argument becomes "./".
  if (dir.back() != '/') dir += '/';
  bool ok = g.store.Open(dir + kFileName);
  // Runs after loading so that early values win: 7 set early replaces 5 from the file. If opening
  // failed, this puts them back into the emptied cache.
  for (auto& [k, v] : early) g.store.Set(k, std::move(v));
  if (!early.empty())
    Log::Info("Preferences: " + std::to_string(early.size()) +
              " keys set before the store was opened were kept");
  return ok;
}

// Values set after this stay in memory, and a later Open carries them over as early values.
void PlayerPrefs::Close() {
  auto& g = G();
  std::lock_guard<std::mutex> lock(g.mu);
  g.store.Close();
}

bool PlayerPrefs::IsPersistent() {
  auto& g = G();
  std::lock_guard<std::mutex> lock(g.mu);
  return g.store.IsPersistent();
}

std::string PlayerPrefs::Path() {
  auto& g = G();
  std::lock_guard<std::mutex> lock(g.mu);
  return g.store.Path();
}

// The stored type must match, and nothing is converted: a key saved as the float 3.0 gives the
// default here.
std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
  auto& g = G();
  std::lock_guard<std::mutex> lock(g.mu);
  const PrefValue* v = g.store.Find(key);
  const auto* i = v ? std::get_if<std::int32_t>(v) : nullptr;
  return i ? *i : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  auto& g = G();
  std::lock_guard<std::mutex> lock(g.mu);
  const PrefValue* v = g.store.Find(key);
  const auto* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : defaultValue;
}

// Returns a copy made under the lock, so another thread's change cannot affect the caller's
// string.
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  auto& g = G();
  std::lock_guard<std::mutex> lock(g.mu);
  const PrefValue* v = g.store.Find(key);
  const auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(defaultValue);
}

// The write result is dropped. The new value can be read at once, even if its write was queued or
// failed.
void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) {
  auto& g = G();
  std::lock_guard<std::mutex> lock(g.mu);
  g.store.Set(key, value);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
  auto& g = G();
  std::lock_guard<std::mutex> lock(g.mu);
  g.store.Set(key, value);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  auto& g = G();
  std::lock_guard<std::mutex> lock(g.mu);
  // The view is turned into an owned string, since the cache and the queue outlive the caller's
  // text.
  g.store.Set(key, std::string(value));
}

// True for a value of any type, so a typed getter may still return its default for this key.
bool PlayerPrefs::HasKey(std::string_view key) {
  auto& g = G();
  std::lock_guard<std::mutex> lock(g.mu);
  return g.store.Find(key) != nullptr;
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  auto& g = G();
  std::lock_guard<std::mutex> lock(g.mu);
  g.store.Delete(key);
}

void PlayerPrefs::DeleteAll() {
  auto& g = G();
  std::lock_guard<std::mutex> lock(g.mu);
  g.store.DeleteAll();
}

// Nothing to do: each change is written when it is made, and those held back by a lock are retried
// by later changes or by Close.
void PlayerPrefs::Save() {}

std::vector<std::string> PlayerPrefs::Keys() {
  auto& g = G();
  std::lock_guard<std::mutex> lock(g.mu);
  return g.store.Keys();
}

}  // namespace eng
