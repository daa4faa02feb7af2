#pragma once
// The one player record: name, balance record, inventory and the legacy parts kept only so that
// older saves and backend copies can be migrated; the money, experience, skin and arena rules;
// the change protocol; and the local save file.
//
// Change protocol: every completed change ends with CallOnChanged(field), which lists the
// field's name once in the persistent changed-field list (preference "changedFields", joined
// with ","), adds 1 to the version and raises OnChanged. Amounts and the version stay within
// what a stored record may hold (RecordChecks.h): a gain never takes money below 0 or past the
// limit, the version stops at its top. The upload sends the parts the list
// names (GetDict).
//
// Local save: the file "debug_symbols" in the data directory holds the whole record as JSON,
// enciphered with StringCipher, as Base64 text. Serialising, enciphering, deciphering and
// parsing run on the main thread; reading and writing the file each run on a worker thread.
// - At most one write runs at a time. A save asked for while one runs is not dropped: one
//   pending save is kept and written, with the record as it is then, as soon as the running
//   write has ended (checked at the start of every frame, and by FlushLocalSave).
// - Saves asked for while the start-up load runs are held and written once it has ended, so a
//   write never races the read.
// - The file is replaced atomically (temporary file in the same folder, flushed, renamed); a
//   failed write is logged and the previous file stays.
// - A file that this run's load did not take into the record (it could not be read, deciphered
//   or parsed, the read did not end in time, or no load ran) is kept aside as
//   "debug_symbols.bad-<UTC stamp>" by the first save of the run, before the new file replaces
//   it; it is never written over. (It gets a second name first, so at no moment is there no
//   save file.)
//
// Everything here runs on the main thread; workers only see finished bytes and a path, and
// publish their state through atomics (release on the worker, acquire on the main thread).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataCommon.h"
#include "data/GameData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Json.h"
#include "profile/PlayerBalance.h"
#include "profile/PlayerEquipment.h"
#include "profile/QuestsProgress.h"

namespace Kelvane {

// The coarse change categories, stored by name in the changed-field list.
enum class PlayerDataField : int { None = 0, PlayerName = 1, Depricated1 = 2, Equip = 3, Depricated2 = 4, Balance = 5 };

// "None", "PlayerName", "Depricated1", "Equip", "Depricated2", "Balance"; "" for other values.
const char* PlayerDataFieldName(PlayerDataField field);
std::optional<PlayerDataField> PlayerDataFieldFromName(std::string_view name);

// What an upload sends: backend key to JSON text, and the listed parts that could not be
// included (their names stay in the changed-field list).
struct PlayerDataUpload {
  std::map<std::string, std::string> values;
  std::vector<std::string> leftOut;
  bool complete() const { return leftOut.empty(); }
};

class LocalSaveState;

class PlayerData {
 public:
  PlayerData();
  ~PlayerData();
  PlayerData(const PlayerData&) = delete;
  PlayerData& operator=(const PlayerData&) = delete;

  // ---- backend keys ----
  static constexpr const char* PLAYER_NAME = "PlayerName";
  static constexpr const char* CURRENT_SKIN = "CurrentSkin";
  static constexpr const char* SKINS = "Skins";
  static constexpr const char* EQUIPMENT = "Equipment";
  static constexpr const char* QUESTS_PROGRESS = "QuestsProgress";
  static constexpr const char* BALANCE = "Balance";
  static constexpr const char* NEW_BALANCE = "NewBalance";
  static constexpr const char* TIMERS = "Timers";
  static constexpr const char* STATS = "Stats";
  static constexpr const char* VERSION = "Version";

  // The preference that keeps the changed-field list.
  static constexpr const char* kChangedFieldsKey = "changedFields";
  // The save file's name in the data directory.
  static constexpr const char* kSaveFileName = "debug_symbols";
  // A save file larger than this is not read (the largest record the value checks allow is far
  // smaller); it is treated as unreadable and kept aside.
  static constexpr size_t kMaxSaveFileBytes = 64u << 20;
  // A stored name is cut to this many bytes (at a character's start) when it is read: the
  // name shown is far shorter, and a huge one would be carried through every save.
  static constexpr size_t kMaxPlayerNameBytes = 256;
  static std::string BoundedName(std::string name);
  // Equipment JSON of this many characters or more is not uploaded.
  static constexpr size_t kMaxEquipmentUploadChars = 4000;
  // The content id CurrentWeapon answers when no weapon is worn.
  static constexpr int kDefaultWeaponId = 24;
  // The start-up load polls once a second, at most this many times.
  static constexpr int kLoadPollSeconds = 3;
  // A read still under way after the polls also gets this much wall-clock time since the load
  // began (game time can run far ahead of the disk in headless runs). Seconds.
  static inline double LoadWallClockLimit = 3.0;
  // At each poll the reader gets up to this much wall-clock time to finish, so a quick read is
  // always seen by the first poll, however fast frames go. Seconds.
  static inline double LoadPollGrace = 0.25;

  // ---- stored fields (JSON keys are the field names) ----
  std::string PlayerName;
  // The name a fresh profile gets; stored as it is, shown as the language's word for a player
  // while the player keeps it.
  static constexpr const char* kDefaultName = "\xe7\x8e\xa9\xe5\xae\xb6";  // "玩家"
  std::string ShownName() const;
  int CurrentSkin = 0;                          // legacy: moved into the balance record
  std::optional<std::vector<int>> Skins;        // legacy
  std::optional<PlayerEquipment> Equipment;     // the inventory and the worn slots
  std::optional<Kelvane::QuestsProgress> QuestsProgress;  // legacy place of the quest progress
  std::optional<PlayerBalance> Balance;         // legacy balance
  std::optional<PlayerBalanceNew> BalanceSave;  // the current balance (reach it through NewBalance)
  std::optional<PlayerTimers> Timers;           // legacy
  std::optional<PlayerStats> Stats;             // legacy
  int64_t Version = 0;                          // legacy version counter

  // ---- not stored ----
  // Raised after every completed change, on the caller's stack, subscribers in order.
  eng::Event<PlayerDataField> OnChanged;
  // False until Init has run once.
  bool Initialized = false;

  // ---- properties ----
  // The balance record, created empty when missing (never null).
  PlayerBalanceNew& NewBalance();
  void SetNewBalance(PlayerBalanceNew balance) { BalanceSave = std::move(balance); }
  int64_t VersionNew() { return NewBalance().v; }
  void SetVersionNew(int64_t v) { NewBalance().v = v; }
  // The weapon id of the worn weapon; kDefaultWeaponId without inventory or worn weapon.
  int CurrentWeapon() const;

  // ---- life cycle ----
  // Fresh values: name "玩家", a new balance record (level 0, experience 0, version 0), an empty
  // inventory. Legacy parts stay as they are.
  void SetDefaults();
  // Creates the inventory and its list when missing; sets Initialized.
  void Init();
  // Copies the stored parts of `from` into this record (the balance record is created when
  // `from` has none). Subscribers, Initialized, the save state and the changed-field list stay.
  void CopyPlayerFrom(PlayerData& from);

  // ---- migrations (each safe to run any number of times) ----
  void BalanceMigration();
  // Start-up steps between the balance migration and the quests migration:
  void RemoveDuplicateSkins();                         // owned skins without repeats, order kept
  void WriteAppVersion(const std::string& appVersion);  // "vv"
  void OptimizeEquipment();  // OptimizeItems, DropMalformedItems, OptimizeIds, CheckCurrentEquip
  // The three steps above, in that order.
  void StartupMigrations(const std::string& appVersion);
  void QuestsMigration();
  void TimersMigration();
  void StatsMigration();
  void OptimizeStats();

  // ---- change protocol ----
  void CallOnChanged(PlayerDataField field);
  // The live changed-field list (loaded from the preference on first use).
  std::vector<std::string>& GetChangedFields();
  // After an upload: empties the list and deletes the preference, except that "Equip" stays
  // listed while the inventory is too large to upload (it has not been sent).
  void ResetChangedFields();
  // Empties the list and deletes the preference, whatever it holds (progress reset).
  void ClearChangedFields();
  // The upload map, or nullopt when no change is listed. "NewBalance" when "Balance" is listed;
  // "Equipment" when "Equip" is listed and its JSON is shorter than kMaxEquipmentUploadChars
  // (a longer one is logged and reported in leftOut).
  std::optional<PlayerDataUpload> GetUpload();
  std::optional<std::map<std::string, std::string>> GetDict();

  // ---- money ----
  int64_t GetMoney(MoneyType type);
  void AddMoney(MoneyType type, int64_t number, std::string_view source = {}, std::string_view item = {});
  bool EnoughMoney(MoneyType type, int64_t number);
  bool EnoughMoney(const Price& price) { return EnoughMoney(price.priceType, price.priceValue); }
  bool SpendMoney(MoneyType type, int64_t number, std::string_view source = {}, std::string_view item = {});
  bool SpendMoney(const Price& price, std::string_view source = {}, std::string_view item = {}) {
    return SpendMoney(price.priceType, price.priceValue, source, item);
  }
  bool SpendFreeMoney(const Price& price, std::string_view source = {}, std::string_view item = {}) {
    return SpendMoney(price.priceType, 0, source, item);
  }

  // ---- skins ----
  bool HasSkin(int skinId);
  void ChooseSkin(int skinId);
  void UnlockSkin(int skinId, std::string_view source = {});

  // ---- experience ----
  // Adds experience and raises the level as far as it reaches. Every level reached grants its
  // LevelUpGrants in the same record change as the level itself (one change notification), so
  // the grants never depend on a screen and are never lost when the app ends meanwhile.
  void AddExp(int number);
  // What reaching stored level `level` grants: one chest key (Key2 when the shown level,
  // level + 1, is a multiple of 5, else Key1) and, while energy is switched on, the level-up
  // energy of the settings.
  static std::vector<Reward> LevelUpGrants(int level);
  std::vector<LevelUpReward> GetNextLevelRewards();

  // ---- arenas and leagues (current league of the campaign in Core::GameData) ----
  // The stored league held within the leagues of the campaign (a stored index past the table
  // reads as the last league); the stored value itself without loaded data. Every league
  // rule below uses this one index.
  int CurrentLeagueIndex();
  bool CompleteArana(int arenaId);
  bool CheckLeagueComplete();
  bool IsArenaComplete(int arenaId);
  bool IsArenaComplete(int arenaId, int leagueId);
  // An arena the current league lacks is not unlocked.
  bool IsArenaUnlocked(int arenaId);
  // 0 for a world the current league lacks.
  int CompleteArenasNumber(int worldId);

  // ---- screens the record opens (set by the interface; empty hooks do nothing) ----
  // The level-up popup, with the values from before the gain.
  static inline std::function<void(int level, int exp, int gained, int target)> ShowLevelUp;
  // The reward popup; left empty while the interface does not exist yet.
  static inline std::function<void(const Reward&)> ShowRewardPopup;

  // ---- local save ----
  // The save file's path in the data directory.
  static std::string SaveFilePath();
  // Writes the record to the save file on a worker thread; returns at once (see above).
  void SaveLocal();
  // Start-up load: reads the file on a worker thread, polls once a second (at least 1, at most
  // kLoadPollSeconds seconds) and copies a readable record into this one. Errors are logged;
  // the record then keeps its values.
  eng::Routine LoadLocal();
  bool IsSaveRunning() const;
  bool IsSavePending() const;
  bool IsLoading() const;
  // Blocks until the running write and any pending save have been written (or given up).
  void FlushLocalSave();
  // The same, waiting at most `limitSeconds` of real time for a write in flight (the end of the
  // run); false when a write was still running when the time was up.
  bool FlushLocalSave(double limitSeconds);
  // Writes the record when it differs from what its file holds (counters changed without a
  // notification); true when a write was started.
  bool SaveIfChanged();
  // The progress reset holds every save of the old record from its start until the record is
  // fresh again: while held, SaveLocal writes nothing, a pending save is dropped and the
  // debounced save of Core starts none.
  void SetSavesSuspended(bool suspended);
  bool SavesSuspended() const;
  // Drops a pending save, waits for a running write and deletes the save file (progress reset).
  void DeleteLocalSave();
  // The file's content for this record (JSON enciphered); throws on a cipher failure.
  std::string ToSaveText();
  // The save file's text of a record's JSON.
  static std::string EncipherRecord(std::string_view json);
  // Deciphers and parses a file's content into `into` (a fresh record); false with the reason.
  static bool ParseSaveText(std::string_view text, PlayerData& into, std::string* error = nullptr);
  // The part after the cipher: parses the record's JSON into `into` (a fresh record) and checks
  // its values (RecordChecks.h); false with the reason when it is not JSON, does not fit the
  // record or holds a value out of range.
  static bool ParseRecordJson(std::string_view json, PlayerData& into, std::string* error = nullptr);

  KV_JSON(PlayerData, PlayerName, CurrentSkin, Skins, Equipment, QuestsProgress, Balance, BalanceSave, Timers, Stats,
          Version)

 private:
  friend class LocalSaveState;
  void LoadChangedFields();
  void StoreChangedFields();
  bool EquipmentTooLargeToUpload(size_t* length = nullptr);

  std::optional<std::vector<std::string>> changedFields_;
  std::shared_ptr<LocalSaveState> save_;
};

}  // namespace Kelvane
