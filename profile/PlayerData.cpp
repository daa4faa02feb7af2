/*
 * Holds the player's record in memory and changes it: money, skins, experience, arenas and
 * leagues, along with the moves of legacy parts into the current balance. Gameplay changes end in
 * CallOnChanged, which stores the changed field's name in the preferences, raises the balance
 * version and then calls the listeners. GetUpload turns the stored names into the JSON values for
 * the backend, and ResetChangedFields empties the list again. Saving is handed to the shared
 * LocalSaveState, while LoadLocal reads the file in a scratch record and copies it over this one
 * only after every check has passed.
 */
#include "profile/PlayerData.h"

#include <chrono>

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "core/Core.h"
#include "core/Localization.h"
#include "core/Utils.h"
#include "data/GameSettings.h"
#include "data/WorldsData.h"
#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/LocalSave.h"
#include "profile/RecordChecks.h"
#include "profile/StringCipher.h"

namespace Kelvane {

namespace {

// Indexed by the numeric value of PlayerDataField, so the order must follow the enum. The names
// are also what the preferences keep: a renamed entry would make an already stored name unknown,
// and LoadChangedFields would drop that pending change.
constexpr const char* kFieldNames[] = {"None", "PlayerName", "Depricated1", "Equip", "Depricated2", "Balance"};

// First occurrences kept, order kept; linear in the list (a save may hold a long one).
template <typename T>
void RemoveDuplicates(std::vector<T>& list) {
  std::unordered_set<T> seen;
  seen.reserve(list.size());
  std::vector<T> out;
  out.reserve(list.size());
  // The set takes its own copy of the value before the original is moved out, so the later
  // look-ups stay valid. For example 3, 1, 3, 2 becomes 3, 1, 2.
  for (auto& v : list)
    if (seen.insert(v).second) out.push_back(std::move(v));
  list = std::move(out);
}

bool Contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// Null while no game data is held, so callers test it before use.
const GameData* Data() { return Core::GameData.get(); }

// An amount after a gain: held within what a stored record may hold (never below 0, never above
// the limit), so that a record the game changed is always one the next start can load.
int64_t AddAmount(int64_t amount, int64_t gain) {
  // A negative gain works too: 30 with a gain of -50 gives -20, which is held at 0.
  return std::clamp(Utils::SaturatingAdd(amount, gain), int64_t{0}, RecordLimits::kMaxAmount);
}

}  // namespace

// A value outside the table gives an empty string; CallOnChanged takes that as nothing to list.
const char* PlayerDataFieldName(PlayerDataField field) {
  int i = static_cast<int>(field);
  if (i < 0 || i >= static_cast<int>(std::size(kFieldNames))) return "";
  return kFieldNames[i];
}

std::optional<PlayerDataField> PlayerDataFieldFromName(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(kFieldNames)); ++i)
    if (name == kFieldNames[i]) return static_cast<PlayerDataField>(i);
  return std::nullopt;
}

// The save state keeps a plain pointer back to this record, and LoadLocal holds a share of the
// state for as long as the routine lives.
PlayerData::PlayerData() : save_(std::make_shared<LocalSaveState>(this)) {}
PlayerData::~PlayerData() = default;

// ---- properties ---------------------------------------------------------------------------------

PlayerBalanceNew& PlayerData::NewBalance() {
  // Created on first access, so callers can rely on a balance being there. Merely reading through
  // this accessor therefore turns a missing BalanceSave into a present one.
  if (!BalanceSave) BalanceSave.emplace();
  return *BalanceSave;
}

int PlayerData::CurrentWeapon() const {
  if (!Equipment) return kDefaultWeaponId;
  auto id = Equipment->GetContentId(Equipment->wep);
  return id ? *id : kDefaultWeaponId;
}

// ---- life cycle ---------------------------------------------------------------------------------

std::string PlayerData::ShownName() const {
  // Only the untouched default name is translated, and only for display. The stored name stays the
  // same in every language, so the comparison keeps working after a language switch.
  if (PlayerName == kDefaultName && Localization::Has("player_default_name")) return Localization::Get("player_default_name");
  return PlayerName;
}

// Sends no notification, so a fresh record is not listed as changed and its version stays 0. The
// legacy parts are not touched here.
void PlayerData::SetDefaults() {
  PlayerName = kDefaultName;
  BalanceSave = PlayerBalanceNew{};
  BalanceSave->lv = 0;
  BalanceSave->e = 0;
  Equipment = PlayerEquipment{};
}

void PlayerData::Init() {
  if (!Equipment) Equipment.emplace();
  Equipment->Init();
  Initialized = true;
}

// The legacy parts are copied as well, so the migrations can still run on a loaded record. The
// source is not const because NewBalance may have to create its balance. The save state and the
// changed-field list stay those of this record.
void PlayerData::CopyPlayerFrom(PlayerData& from) {
  PlayerName = from.PlayerName;
  CurrentSkin = from.CurrentSkin;
  Skins = from.Skins;
  QuestsProgress = from.QuestsProgress;
  Balance = from.Balance;
  Timers = from.Timers;
  Stats = from.Stats;
  Equipment = from.Equipment;
  BalanceSave = from.NewBalance();
  Version = from.Version;
}

// ---- migrations ---------------------------------------------------------------------------------

void PlayerData::BalanceMigration() {
  if (!Balance) return;
  PlayerBalanceNew& b = NewBalance();
  // The flag m lets the legacy amounts be added only once; a second run would count the money and
  // keys twice.
  if (b.m != 0) return;
  const PlayerBalance& old = *Balance;
  // Amounts are summed, so anything already earned in the new record is kept: 100 here and 250 in
  // the old record give 350. Level, experience and the social reward below are replaced instead.
  b.sm = AddAmount(b.sm, old.sm);
  b.hm = AddAmount(b.hm, old.hm);
  b.k1 = AddAmount(b.k1, old.k1);
  b.k2 = AddAmount(b.k2, old.k2);
  b.lv = old.lv;
  b.e = old.exp;
  b.i = old.inst;
  // The flags are only ever switched on here, and the trophy-road counters only move up. An old
  // record without a purchase cannot take away one the new record already holds.
  if (old.NoAds()) b.na = 1;
  if (old.NoAds2()) b.c = 1;
  if (old.lfrt > b.y) b.y = old.lfrt;
  if (old.lvrt > b.x) b.x = old.lvrt;
  if (old.vip == 1) b.z = 1;
  b.a = old.completeAranas;
  b.l = old.currentLeague;
  b.m = 1;
  // A 0 or an empty list means the old record had no skin data, and the values of the new balance
  // then stay.
  if (CurrentSkin != 0) b.cs = CurrentSkin;
  if (Skins && !Skins->empty()) b.ss = Skins;
  // The version carries on from the legacy one, and the notification below adds 1: a Version of 41
  // ends as 42.
  b.v = Version;
  // The sources are emptied before the notification, so listeners already see the finished record.
  CurrentSkin = 0;
  Skins.reset();
  Balance.reset();
  CallOnChanged(PlayerDataField::Balance);
}

// Skins() creates the list as [1] when it is missing, so after this call the record has a skin
// list. Nothing is notified.
void PlayerData::RemoveDuplicateSkins() { RemoveDuplicates(NewBalance().Skins()); }

void PlayerData::WriteAppVersion(const std::string& appVersion) { NewBalance().vv = appVersion; }

void PlayerData::OptimizeEquipment() {
  if (!Equipment) return;
  Equipment->OptimizeItems();
  Equipment->DropMalformedItems();
  Equipment->OptimizeIds();
  Equipment->CheckCurrentEquip();
}

void PlayerData::StartupMigrations(const std::string& appVersion) {
  RemoveDuplicateSkins();
  WriteAppVersion(appVersion);
  OptimizeEquipment();
}

// The old top-level progress replaces whatever the balance held. The source is then emptied, so a
// repeated call does nothing; the timers and statistics migrations follow the same pattern.
void PlayerData::QuestsMigration() {
  if (!QuestsProgress) return;
  NewBalance().q = std::move(*QuestsProgress);
  QuestsProgress.reset();
}

void PlayerData::TimersMigration() {
  if (!Timers) return;
  NewBalance().Timers() = *Timers;  // all eight fields
  Timers.reset();
}

void PlayerData::StatsMigration() {
  if (!Stats) return;
  PlayerStatsLight& s = NewBalance().Stats();
  // The counters are overwritten, not added, unlike the money in BalanceMigration.
  s.g = Stats->GamesPlayed;
  s.a = Stats->Chest1Opened;
  s.b = Stats->Chest2Opened;
  s.p = Stats->purchasedProducts;
  Stats.reset();
  OptimizeStats();
}

void PlayerData::OptimizeStats() {
  // Goes to the field directly, so a missing product list stays missing and is not turned into an
  // empty one.
  auto& p = NewBalance().Stats().p;
  if (p) RemoveDuplicates(*p);
}

// ---- change protocol ----------------------------------------------------------------------------

void PlayerData::LoadChangedFields() {
  if (changedFields_) return;
  // Set before anything is read, so that each early return below leaves a usable empty list and
  // the preferences are read only once.
  changedFields_.emplace();
  if (!eng::PlayerPrefs::HasKey(kChangedFieldsKey)) return;
  // A key of another type reads as the default; two different defaults tell it apart.
  std::string text = eng::PlayerPrefs::GetString(kChangedFieldsKey, "\x01");
  if (text != eng::PlayerPrefs::GetString(kChangedFieldsKey, "\x02")) {
    eng::Log::Warning("The changed-field list could not be read; it starts empty");
    eng::PlayerPrefs::DeleteKey(kChangedFieldsKey);
    return;
  }
  // The known names are kept (each once, in their order); anything else is dropped.
  std::vector<std::string> list;
  size_t dropped = 0;
  size_t start = 0;
  // An empty text yields no pieces at all. "Equip,Foo,Equip" keeps one Equip and counts one
  // dropped name; a repeated known name is skipped without being counted. A trailing comma gives
  // an empty piece, which counts as unknown.
  while (start <= text.size() && !text.empty()) {
    size_t comma = text.find(',', start);
    std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!PlayerDataFieldFromName(piece)) ++dropped;
    else if (std::find(list.begin(), list.end(), piece) == list.end()) list.push_back(piece);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  *changedFields_ = std::move(list);
  // With nothing unknown in it the stored text is left as it is, even if it repeats a name.
  if (dropped == 0) return;
  eng::Log::Warning("The changed-field list held " + std::to_string(dropped) +
                    " unknown names; they are dropped and the known ones kept");
  if (changedFields_->empty()) eng::PlayerPrefs::DeleteKey(kChangedFieldsKey);
  else StoreChangedFields();
}

void PlayerData::StoreChangedFields() {
  // The comma is the separator LoadChangedFields splits on, so no field name may contain one.
  std::string joined;
  for (size_t i = 0; i < changedFields_->size(); ++i) {
    if (i) joined += ",";
    joined += (*changedFields_)[i];
  }
  eng::PlayerPrefs::SetString(kChangedFieldsKey, joined);
}

std::vector<std::string>& PlayerData::GetChangedFields() {
  LoadChangedFields();
  return *changedFields_;
}

// The order matters: the name is stored first, then the version goes up, and the listeners run
// last, so they see both. A field listed already is not written again, but the version still rises
// and the listeners are still called.
void PlayerData::CallOnChanged(PlayerDataField field) {
  LoadChangedFields();
  std::string name = PlayerDataFieldName(field);
  if (!name.empty() && std::find(changedFields_->begin(), changedFields_->end(), name) == changedFields_->end()) {
    changedFields_->push_back(name);
    StoreChangedFields();
  }
  // A version at the top of the range a stored record may hold stays there rather than wrapping.
  NewBalance().v = std::min(Utils::SaturatingAdd(NewBalance().v, 1), RecordLimits::kMaxVersion);
  OnChanged.Invoke(field);
}

bool PlayerData::EquipmentTooLargeToUpload(size_t* length) {
  // A missing inventory counts as 4 characters, the length of the "null" that GetUpload would
  // send. The limit itself already counts as too large, matching the strict comparison there.
  size_t n = Equipment ? eng::ToJsonText(*Equipment).size() : 4;
  if (length) *length = n;
  return n >= kMaxEquipmentUploadChars;
}

void PlayerData::ResetChangedFields() {
  LoadChangedFields();
  const std::string equip = PlayerDataFieldName(PlayerDataField::Equip);
  // GetUpload leaves an oversized inventory out, so its entry has to survive the reset; otherwise
  // that change would no longer be known as unsent.
  bool keepEquip = std::find(changedFields_->begin(), changedFields_->end(), equip) != changedFields_->end() &&
                   EquipmentTooLargeToUpload();
  changedFields_->clear();
  if (keepEquip) {
    changedFields_->push_back(equip);
    StoreChangedFields();
  } else {
    eng::PlayerPrefs::DeleteKey(kChangedFieldsKey);
  }
}

void PlayerData::ClearChangedFields() {
  // Replaces the list with an empty one without reading the stored names, and unlike
  // ResetChangedFields it drops an oversized inventory as well.
  changedFields_.emplace();
  eng::PlayerPrefs::DeleteKey(kChangedFieldsKey);
}

std::optional<PlayerDataUpload> PlayerData::GetUpload() {
  LoadChangedFields();
  // No value means nothing is listed. A result with an empty value map is a different case: the
  // only listed change was the inventory, and it did not fit.
  if (changedFields_->empty()) return std::nullopt;
  auto listed = [&](PlayerDataField f) {
    return std::find(changedFields_->begin(), changedFields_->end(), PlayerDataFieldName(f)) != changedFields_->end();
  };
  PlayerDataUpload up;
  if (listed(PlayerDataField::Balance)) up.values[NEW_BALANCE] = eng::ToJsonText(NewBalance());
  if (listed(PlayerDataField::Equip)) {
    std::string text = Equipment ? eng::ToJsonText(*Equipment) : std::string("null");
    if (text.size() < kMaxEquipmentUploadChars) {
      up.values[EQUIPMENT] = std::move(text);
    } else {
      eng::Log::Warning("The inventory is too large to upload (" + std::to_string(text.size()) +
                        " characters); it stays listed as changed");
      up.leftOut.push_back(PlayerDataFieldName(PlayerDataField::Equip));
    }
  }
  return up;
}

// The names in leftOut are lost here; a caller that must know about an oversized inventory needs
// GetUpload.
std::optional<std::map<std::string, std::string>> PlayerData::GetDict() {
  auto up = GetUpload();
  if (!up) return std::nullopt;
  return std::move(up->values);
}

// ---- money --------------------------------------------------------------------------------------

int64_t PlayerData::GetMoney(MoneyType type) {
  PlayerBalanceNew& b = NewBalance();
  switch (type) {
    case MoneyType::Soft: return b.sm;
    case MoneyType::Hard: return b.hm;
    case MoneyType::Key1: return b.k1;
    case MoneyType::Key2: return b.k2;
    case MoneyType::Energy: return b.Energy();
    default: return 0;
  }
}

void PlayerData::AddMoney(MoneyType type, int64_t number, std::string_view, std::string_view) {
  PlayerBalanceNew& b = NewBalance();
  switch (type) {
    case MoneyType::Soft: b.sm = AddAmount(b.sm, number); break;
    case MoneyType::Hard: b.hm = AddAmount(b.hm, number); break;
    case MoneyType::Key1: b.k1 = AddAmount(b.k1, number); break;
    case MoneyType::Key2: b.k2 = AddAmount(b.k2, number); break;
    case MoneyType::Energy: b.SetEnergy(AddAmount(b.Energy(), number)); break;
    default: break;  // Offer and unknown kinds store nothing
  }
  // Runs for kinds that store nothing too, so the version rises and the listeners are called even
  // then.
  CallOnChanged(PlayerDataField::Balance);
}

bool PlayerData::EnoughMoney(MoneyType type, int64_t number) {
  switch (type) {
    case MoneyType::Soft:
    case MoneyType::Hard:
    case MoneyType::Key1:
    case MoneyType::Key2:
    case MoneyType::Energy: return GetMoney(type) >= number;
    // Kinds without a stock are refused outright. Going through GetMoney would give 0 for them,
    // and a price of 0 would then pass.
    default: return false;
  }
}

bool PlayerData::SpendMoney(MoneyType type, int64_t number, std::string_view, std::string_view) {
  // The test comes before any change, so a refused purchase leaves the amounts and the version
  // alone and notifies nobody.
  if (!EnoughMoney(type, number)) return false;
  PlayerBalanceNew& b = NewBalance();
  switch (type) {
    case MoneyType::Soft: b.sm = Utils::SaturatingSub(b.sm, number); break;
    case MoneyType::Hard: b.hm = Utils::SaturatingSub(b.hm, number); break;
    case MoneyType::Key1: b.k1 = Utils::SaturatingSub(b.k1, number); break;
    case MoneyType::Key2: b.k2 = Utils::SaturatingSub(b.k2, number); break;
    case MoneyType::Energy: b.SetEnergy(Utils::SaturatingSub(b.Energy(), number)); break;
    default: return false;
  }
  CallOnChanged(PlayerDataField::Balance);
  return true;
}

// ---- skins --------------------------------------------------------------------------------------

bool PlayerData::HasSkin(int skinId) { return Contains(NewBalance().Skins(), skinId); }

void PlayerData::ChooseSkin(int skinId) {
  // A skin that is not owned is ignored silently; the current one stays.
  if (!HasSkin(skinId)) return;
  NewBalance().cs = skinId;
  CallOnChanged(PlayerDataField::Balance);
}

void PlayerData::UnlockSkin(int skinId, std::string_view) {
  if (HasSkin(skinId)) return;
  NewBalance().Skins().push_back(skinId);
  CallOnChanged(PlayerDataField::Balance);
}

// ---- experience ---------------------------------------------------------------------------------

void PlayerData::AddExp(int number) {
  static const LevelsData kNoLevels;
  // The empty static table stands in while no game data is held; being static, it outlives the
  // reference.
  const LevelsData& levels = Data() ? Data()->Levels : kNoLevels;
  PlayerBalanceNew& b = NewBalance();
  int target = levels.GetExpForLevel(b.lv + 1);
  // Called before anything changes, with the old level and experience, the gain and the old
  // target.
  if (ShowLevelUp) ShowLevelUp(b.lv, b.e, number, target);
  // Added in 64 bits, so a large gain ends at INT_MAX instead of overflowing the int.
  b.e = static_cast<int>(std::clamp<int64_t>(int64_t{b.e} + number, 0, INT_MAX));
  // One gain can pass several levels. With targets of 50 and then 100, 30 experience plus 60 gives
  // 90: the level rises once, 40 remain, and 40 is below 100, so the loop ends.
  while (b.e >= target) {
    if (target <= 0) {
      // A level that needs no experience would level up without end.
      eng::Log::Error("The experience table asks " + std::to_string(target) + " for level " +
                      std::to_string(b.lv + 1) + "; levelling stops");
      break;
    }
    b.lv += 1;
    b.e -= target;
    target = levels.GetExpForLevel(b.lv + 1);
    for (const Reward& grant : LevelUpGrants(b.lv)) {
      switch (grant.type) {
        case RewardType::Key1: b.k1 += grant.number; break;
        case RewardType::Key2: b.k2 += grant.number; break;
        case RewardType::Energy: b.SetEnergy(b.Energy() + grant.number); break;
        default: break;
      }
    }
  }
  CallOnChanged(PlayerDataField::Balance);
}

std::vector<Reward> PlayerData::LevelUpGrants(int level) {
  std::vector<Reward> out;
  // Levels count from 0, so the second kind of key comes at levels 4, 9, 14 and so on; the others
  // give the first kind.
  const bool fifth = (level + 1) % 5 == 0;
  out.push_back(Reward{fifth ? RewardType::Key2 : RewardType::Key1, 1, 0, false});
  const GameSettings* settings = Core::GameSettings.get();
  if (settings && settings->Energy.EnableEnergy && settings->Energy.LevelUpReward > 0)
    out.push_back(Reward{RewardType::Energy, settings->Energy.LevelUpReward, 0, false});
  return out;
}

std::vector<LevelUpReward> PlayerData::GetNextLevelRewards() {
  std::vector<LevelUpReward> out;
  if (!Data()) return out;
  const int lv = NewBalance().lv;
  for (const SkinData& skin : Data()->Skins) {
    // Leaves out skins already owned, skins sold only as an offer and skins whose level lock has
    // been reached.
    if (HasSkin(skin.id) || skin.price.priceType == MoneyType::Offer || lv >= skin.levelLock) continue;
    LevelUpReward r;
    r.level = skin.levelLock;
    r.reward.type = RewardType::SkinUnlock;
    r.reward.valueInt = skin.id;
    r.reward.number = 0;
    out.push_back(r);
  }
  // Stable, so skins unlocked at the same level keep the order of the data table.
  std::stable_sort(out.begin(), out.end(), [](const LevelUpReward& a, const LevelUpReward& b) { return a.level < b.level; });
  return out;
}

// ---- arenas and leagues -------------------------------------------------------------------------

bool PlayerData::CompleteArana(int arenaId) {
  auto& done = NewBalance().completeAranas();
  bool added = false;
  if (!Contains(done, arenaId)) {
    done.push_back(arenaId);
    // May move the player to the next league, which empties the very list `done` refers to and
    // sends its own notification. The version then rises by two in this call.
    CheckLeagueComplete();
    added = true;
  }
  CallOnChanged(PlayerDataField::Balance);
  return added;
}

int PlayerData::CurrentLeagueIndex() {
  // The stored index is held to the leagues the data has, so a table with fewer leagues does not
  // lead outside it. Without data the stored value is returned unchanged.
  const int stored = NewBalance().l;
  return Data() ? Data()->Worlds.ClampLeagueIndex(stored) : stored;
}

bool PlayerData::CheckLeagueComplete() {
  if (!Data()) return false;
  const WorldsData& worlds = Data()->Worlds;
  PlayerBalanceNew& b = NewBalance();
  const int leagues = static_cast<int>(worlds.leagues.size());
  if (leagues == 0) return false;
  const int current = CurrentLeagueIndex();
  const auto& done = b.completeAranas();
  // A single open arena ends the check. A league without arenas counts as complete.
  for (const WorldData& w : worlds.leagues[static_cast<size_t>(current)].worlds)
    for (const ArenaData& a : w.arenas)
      if (!Contains(done, a.id)) return false;
  // With three leagues, index 1 moves on to 2; at index 2 the test is 3 >= 3, and the list of
  // completed arenas is kept.
  if (current + 1 >= leagues) return false;  // the last league stays as it is
  b.l = current + 1;
  // The list covers the current league only, so it starts empty in the new one.
  b.completeAranas().clear();
  if (ShowRewardPopup) {
    Reward r;
    r.type = RewardType::LeagueUnlock;
    r.valueInt = b.l;
    ShowRewardPopup(r);
  }
  CallOnChanged(PlayerDataField::Balance);
  return true;
}

bool PlayerData::IsArenaComplete(int arenaId) { return Contains(NewBalance().completeAranas(), arenaId); }

bool PlayerData::IsArenaComplete(int arenaId, int leagueId) {
  const int current = CurrentLeagueIndex();
  if (leagueId == current) return IsArenaComplete(arenaId);
  // Completed arenas of past leagues are no longer listed, but a league is left only once all its
  // arenas are done, so earlier leagues count as complete and later ones do not.
  return leagueId < current;
}

bool PlayerData::IsArenaUnlocked(int arenaId) {
  if (!Data()) return false;
  const ArenaData* arena = Data()->Worlds.GetArena(CurrentLeagueIndex(), arenaId);
  if (!arena) return false;
  // An unlock id of 0 means the arena is open from the start; otherwise the named arena must be
  // complete in the current league.
  if (arena->unlockArenaId == 0) return true;
  return IsArenaComplete(arena->unlockArenaId);
}

int PlayerData::CompleteArenasNumber(int worldId) {
  if (!Data()) return 0;
  const WorldData* world = Data()->Worlds.GetWorld(CurrentLeagueIndex(), worldId);
  if (!world) return 0;
  int n = 0;
  for (const ArenaData& a : world->arenas)
    if (IsArenaComplete(a.id)) ++n;
  return n;
}

// ---- local save ---------------------------------------------------------------------------------

std::string PlayerData::SaveFilePath() { return eng::Device::DataPath(kSaveFileName); }

std::string PlayerData::ToSaveText() { return EncipherRecord(eng::ToJsonText(*this)); }

std::string PlayerData::EncipherRecord(std::string_view json) { return StringCipher::Encrypt(json, SavePassPhrase::Get()); }

// On failure `into` may already be partly filled, so callers should pass a scratch record. `error`
// may be null and is written only on failure.
bool PlayerData::ParseSaveText(std::string_view text, PlayerData& into, std::string* error) {
  std::string reason;
  auto plain = StringCipher::TryDecrypt(text, SavePassPhrase::Get(), &reason);
  if (!plain) {
    if (error) *error = reason;
    return false;
  }
  return ParseRecordJson(*plain, into, error);
}

std::string PlayerData::BoundedName(std::string name) {
  if (name.size() <= kMaxPlayerNameBytes) return name;
  // Steps back over UTF-8 continuation bytes, so no character is split: if the limit falls on the
  // second byte of a three-byte character, that whole character is dropped.
  size_t cut = kMaxPlayerNameBytes;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
  name.resize(cut);
  return name;
}

bool PlayerData::ParseRecordJson(std::string_view json, PlayerData& into, std::string* error) {
  std::string reason;
  auto parsed = eng::JsonParse(json, &reason);
  if (!parsed) {
    if (error) *error = "the record is not JSON: " + reason;
    return false;
  }
  if (!parsed->is_object()) {
    if (error) *error = "the record is not a JSON object";
    return false;
  }
  if (!eng::JsonTryRead(*parsed, into, &reason)) {
    if (error) *error = "the record does not fit: " + reason;
    return false;
  }
  // Runs after the fields are read, so a record can have the right types and still be refused for
  // its values.
  if (!CheckRecordValues(into, &reason)) {
    if (error) *error = "the record holds a value out of range: " + reason;
    return false;
  }
  // A name that is too long is shortened rather than refused, so it does not cost the player the
  // whole record.
  into.PlayerName = BoundedName(std::move(into.PlayerName));
  return true;
}

void PlayerData::SaveLocal() { save_->RequestSave(); }
bool PlayerData::IsSaveRunning() const { return save_->running(); }
bool PlayerData::IsSavePending() const { return save_->pending(); }
bool PlayerData::IsLoading() const { return save_->loading(); }
void PlayerData::FlushLocalSave() { save_->Flush(); }
bool PlayerData::FlushLocalSave(double limitSeconds) { return save_->FlushFor(limitSeconds); }
bool PlayerData::SaveIfChanged() { return save_->SaveIfChanged(); }
void PlayerData::SetSavesSuspended(bool suspended) { save_->SetSuspended(suspended); }
bool PlayerData::SavesSuspended() const { return save_->suspended(); }
void PlayerData::DeleteLocalSave() { save_->DeleteFile(); }

namespace {
// Ends the "load running" state however the routine ends (also when its host is destroyed).
struct LoadScope {
  std::shared_ptr<LocalSaveState> state;
  bool ended = false;
  // Without this, a routine destroyed halfway would leave the state marked as loading, and the
  // saves held back for the load would stay held.
  ~LoadScope() {
    if (!ended && state) state->AbortLoad();
  }
};
}  // namespace

eng::Routine PlayerData::LoadLocal() {
  std::shared_ptr<LocalSaveState> state = save_;
  // A write of this run ends before the file is read, so reader and writer never overlap.
  // Saves asked for from here on are held until the load has ended.
  while (state->running()) co_await eng::NextFrame();
  LoadScope scope{state};
  state->BeginLoad();
  ThreadLoader loader;
  bool started = true;
  // Starting a thread can throw. The failure is logged, and the routine still goes on to EndLoad
  // at the bottom.
  try {
    loader.Load(SaveFilePath());
  } catch (const std::exception& e) {
    started = false;
    eng::Log::Error(std::string("Cannot start reading the save file: ") + e.what());
  }
  auto wallStart = std::chrono::steady_clock::now();
  int waited = 0;
  // The body runs at least once, so a load takes at least one second of game time, even with a
  // finished read or a worker that did not start.
  do {
    co_await eng::WaitSeconds(1.0f);
    waited += 1;
    if (started) loader.WaitFor(LoadPollGrace);
  } while (started && loader.running() && waited < kLoadPollSeconds);
  // The polls count game time; a headless run steps game time far faster than the disk reads,
  // so a read still under way also gets up to the same bound in wall-clock time.
  while (started && loader.running() &&
         std::chrono::steady_clock::now() - wallStart < std::chrono::duration<double>(LoadWallClockLimit))
    co_await eng::NextFrame();

  // Stays false on every path that did not take over the file's content, so the file is not
  // treated as this record's own. A missing file is the exception, as there is nothing to keep.
  bool adopted = false;
  std::optional<std::string> fileJson;  // the record the file holds, as this build writes it
  if (!started) {
    adopted = false;
  } else if (loader.running()) {
    eng::Log::Warning("The save file was not read in time; the game goes on with a fresh record and keeps the file");
  } else {
    switch (loader.outcome()) {
      case ThreadLoader::Outcome::NoFile: adopted = true; break;
      case ThreadLoader::Outcome::ReadFailed: eng::Log::Error("Cannot read the save file"); break;
      case ThreadLoader::Outcome::Read: {
        const std::string& text = loader.result();
        if (text.empty()) {
          eng::Log::Warning("The save file is empty");
          break;
        }
        // Parsed into a scratch record, so a damaged file leaves the running record as it was.
        PlayerData loaded;
        std::string error;
        if (!ParseSaveText(text, loaded, &error)) {
          eng::Log::Error("Cannot load the save file: " + error);
        } else if (!loaded.BalanceSave && !loaded.Balance) {
          // No save of the game lacks its balance: this is not the player's record.
          eng::Log::Error("The save file holds a record with none of its parts (no balance); the game goes on "
                          "with a fresh record and the file is kept aside");
        } else {
          // Taken before the copy: CopyPlayerFrom calls NewBalance on the loaded record, which
          // would add a BalanceSave to one holding only the legacy balance, and the text would no
          // longer match the file.
          fileJson = eng::ToJsonText(loaded);
          CopyPlayerFrom(loaded);
          adopted = true;
        }
        break;
      }
      case ThreadLoader::Outcome::Running: break;
    }
  }
  // The normal end goes through EndLoad, so the scope's destructor must not abort the load as
  // well.
  scope.ended = true;
  state->EndLoad(adopted, std::move(fileJson));
}

}  // namespace Kelvane
