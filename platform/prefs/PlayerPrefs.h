#pragma once
// The key-value preferences store: small settings and flags of 32-bit integers, floats and
// strings, kept in the SQLite file "prefs.sqlite" of the data directory.
//
// A key holds one value of one type. Setting a value of another type replaces it; reading a key
// with another type than it holds gives the caller's default (as does reading an absent key).
//
// Every set and delete is written through at once as its own transaction (WAL journal,
// synchronous=NORMAL), so a value that was set survives the process being killed right after.
// Reads come from an in-memory copy loaded when the store opens.
//
// A file locked by another process never stalls the caller for long: a write waits at most
// kWriteWaitMs for the lock; when it is still taken, the change is kept in memory and queued,
// later changes join the queue without touching the file, and the queue is written in one
// transaction at the first change after kRetryAfterMs (and at Close, which waits up to
// kCloseWaitMs). Reads always see the newest values.
//
// A file that cannot be opened or read as a preferences database is never written over: it is
// renamed to "prefs.sqlite.corrupt-<n>" (with its -wal/-shm companions), an error line is logged
// and a fresh file is created in its place.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

using PrefValue = std::variant<std::int32_t, float, std::string>;

// One preferences database. Not thread-safe by itself; PlayerPrefs serialises access.
class PrefsStore {
 public:
  PrefsStore() = default;
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // Opens (or creates) the database file at `path`, setting an unreadable file aside first.
  // Returns false only when no usable file could be made; the store then works in memory.
  bool Open(const std::string& path);
  // A store that lives only in memory (nothing is written to disk).
  void OpenInMemory();
  void Close();

  bool IsPersistent() const { return db_ != nullptr; }
  const std::string& Path() const { return path_; }  // empty when in memory

  const PrefValue* Find(std::string_view key) const;
  // False when the value could not be written to the file (it is still kept in memory and
  // an error line is logged).
  bool Set(std::string_view key, PrefValue value);
  bool Delete(std::string_view key);
  bool DeleteAll();
  // Changes kept in memory while the file was locked (0 when everything is on disk).
  size_t QueuedChanges() const { return queue_.size(); }

  static constexpr int kWriteWaitMs = 50;
  static constexpr int kRetryAfterMs = 1000;
  static constexpr int kCloseWaitMs = 1000;
  std::vector<std::string> Keys() const;
  size_t Size() const { return cache_.size(); }

 private:
  bool OpenFile(const std::string& path, std::string* error);
  bool Exec(const char* sql, std::string* error);
  bool Prepare(const char* sql, sqlite3_stmt** stmt, std::string* error);
  bool CheckFile(std::string* error);
  bool HasPrefsTable(bool* has, std::string* error);
  bool LoadAll(std::string* error);
  // Reads the values of a sound file that cannot be written, writing nothing.
  bool LoadReadOnly(const std::string& path);
  void CloseDb();
  // One change as the file receives it.
  struct Change {
    enum Kind { SetValue, DeleteKey, DeleteEverything } kind;
    std::string key;
    PrefValue value;
  };
  bool BindAndStep(const Change& c, int* code);
  // Writes a change now, or queues it while the file is locked (see above).
  bool Write(Change change);
  bool FlushQueue();
  void Queue(Change change);

  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  sqlite3* db_ = nullptr;
  sqlite3_stmt* setStmt_ = nullptr;
  sqlite3_stmt* deleteStmt_ = nullptr;
  int lastCode_ = 0;  // SQLite result code of the last failure while opening
  std::vector<Change> queue_;  // changes not yet on disk, in order
  std::chrono::steady_clock::time_point retryAt_{};
  std::string path_;
  std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>> cache_;
};

// The static preferences API used throughout the game. Before Open, and after Close, an empty
// in-memory store is used, so code that runs early and tests work without a data directory.
// All functions are thread-safe.
class PlayerPrefs {
 public:
  // Opens "<dataDir>/prefs.sqlite". Keys set in the in-memory store before Open are written into
  // the file (they are the newer values). Returns false when the file could not be used (the
  // store then stays in memory).
  static bool Open(const std::string& dataDir);
  // Closes the file; the store becomes a new, empty in-memory store.
  static void Close();
  static bool IsPersistent();
  static std::string Path();

  static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetInt(std::string_view key, std::int32_t value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Every set is already written through; kept for callers that save explicitly.
  static void Save();

  static std::vector<std::string> Keys();

  static constexpr const char* kFileName = "prefs.sqlite";
};

}  // namespace eng
