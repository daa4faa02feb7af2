/*
 * Logs the player in, decides by version number whether the cloud or the local record counts, and
 * sends later changes up. Authenticate leads through loginWith and, when a reset is pending, the
 * removal of the cloud copy, to readAndMerge and processUserData; completeAuth closes the attempt.
 * Only a finished merge sets merged_, and SavePlayerData uploads nothing before that, because the
 * cloud copy could be newer than the local one. These steps share one record, Core::Player. Stored
 * values that cannot be read count as absent, and answers check that the service still exists
 * before they touch it.
 */
#include "services/AuthManager.h"

#include <charconv>
#include <random>

#include "core/Core.h"
#include "platform/backend/Backend.h"
#include "platform/device/Device.h"
#include "platform/engine/Json.h"
#include "platform/engine/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"
#include "profile/RecordChecks.h"
#include "profile/ResetProcess.h"
#include "services/TickStamp.h"

namespace Kelvane {
namespace {

// from_chars reports overflow as an error but stops quietly at the first character that does not
// fit, so the end pointer is checked too: "12" gives 12, while "12x", " 12" and "" fail. After a
// failure out may hold a partial number ("12x" leaves 12) and must not be used.
template <typename T>
bool ParseInt(std::string_view s, T& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

void LogUnreadable(const std::string& key, const std::string& why) {
  eng::Log::Warning("The stored value of \"" + key + "\" cannot be read (" + eng::PrintableForLog(why) +
                    "); it is treated as absent");
}

// The save's own value checks of each part (a part read from the cloud that the save would refuse
// would make every later start set the local save aside).
template <typename T>
bool CheckPart(const T& value, std::string* why) {
  return CheckRecordValues(value, why);
}
bool CheckPart(const QuestsProgress& value, std::string* why) { return CheckRecordValues(value, why, "QuestsProgress"); }

// One stored part read with the record's own JSON reader and checked with the save's value
// checks; nullopt (logged) when it does not fit.
template <typename T>
std::optional<T> ReadPart(const eng::UserData& data, const std::string& key) {
  auto it = data.find(key);
  if (it == data.end()) return std::nullopt;
  if (it->second.size() > AuthManager::kMaxStoredValueBytes) {
    LogUnreadable(key, "too long");
    return std::nullopt;
  }
  std::string why;
  auto json = eng::JsonParse(it->second, &why);
  // Valid JSON is not enough. RemoveLegacyFields stores the text null for missing equipment; it
  // parses but is no object, so it ends here as absent.
  if (!json || !json->is_object()) {
    LogUnreadable(key, json ? "not a JSON object" : why);
    return std::nullopt;
  }
  T value{};
  if (!eng::JsonTryRead(*json, value, &why) || !CheckPart(value, &why)) {
    LogUnreadable(key, why);
    return std::nullopt;
  }
  return value;
}

// A whole number that `check` accepts.
template <typename T>
std::optional<T> ReadNumber(const eng::UserData& data, const std::string& key, bool (*check)(int64_t, std::string*)) {
  auto it = data.find(key);
  if (it == data.end()) return std::nullopt;
  T v{};
  std::string why;
  if (!ParseInt(it->second, v)) {
    LogUnreadable(key, "not a whole number");
    return std::nullopt;
  }
  if (!check(v, &why)) {
    LogUnreadable(key, why);
    return std::nullopt;
  }
  return v;
}

// Splits at commas and gives all or nothing: "3,7,12" becomes three ids, but "3,,7", "3," and an
// empty value each contain an empty piece, which ParseInt refuses, and the whole list counts as
// absent.
std::optional<std::vector<int>> ReadSkinList(const eng::UserData& data, const std::string& key) {
  auto it = data.find(key);
  if (it == data.end()) return std::nullopt;
  std::vector<int> skins;
  std::string_view rest = it->second;
  for (;;) {
    size_t comma = rest.find(',');
    int id = 0;
    if (!ParseInt(rest.substr(0, comma), id)) {
      LogUnreadable(key, "not a list of whole numbers");
      return std::nullopt;
    }
    skins.push_back(id);
    // npos + 1 is 0, so without this exit nothing would be removed below and the last id would be
    // read again for ever.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  std::string why;
  if (!CheckSkinList(skins, &why)) {
    LogUnreadable(key, why);
    return std::nullopt;
  }
  return skins;
}

// Each way out of SavePlayerData calls this once; a new early return there needs it too, or Core
// is not told that its save has ended.
void FinishSave() {
  if (Core::Instance) Core::Instance->SaveFinished();
}

}  // namespace

const std::vector<std::string>& AuthManager::LegacyKeys() {
  static const std::vector<std::string> keys = {PlayerData::STATS,       PlayerData::BALANCE, PlayerData::TIMERS,
                                                PlayerData::CURRENT_SKIN, PlayerData::SKINS,   PlayerData::QUESTS_PROGRESS,
                                                PlayerData::VERSION};
  return keys;
}

// Three current keys followed by the seven legacy ones. removeRecord empties exactly this list, so
// a key missing here would survive a reset in the cloud.
const std::vector<std::string>& AuthManager::RecordKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k = {PlayerData::NEW_BALANCE, PlayerData::EQUIPMENT, PlayerData::PLAYER_NAME};
    for (const std::string& legacy : LegacyKeys()) k.push_back(legacy);
    return k;
  }();
  return keys;
}

bool AuthManager::IsClientLoggedIn() {
  AuthManager* a = Instance.get();
  return a && a->client_ && a->client_->IsLoggedIn();
}

void AuthManager::Awake() {
  Instance = this;
  client_ = MakeClient ? MakeClient() : eng::Backend::MakeClient(eng::Device::DataDir());
  if (client_) client_->AttachToEngine();
  // The progress reset empties the record's keys through this service's client.
  ResetProcess::RemoveBackendKeys = [](const std::vector<std::string>&, std::function<void(bool)> done) {
    // Looks the service up when the reset runs instead of holding on to this one, because the hook
    // stays set after OnDestroy. The key list passed in is ignored; RecordKeys decides what is
    // emptied.
    AuthManager* a = Instance.get();
    if (!a || !a->client_) return done(false);
    a->removeRecord(std::move(done));
  };
}

bool AuthManager::ResetPending() { return eng::Backend::ResetPending(eng::Device::DataDir()); }

bool AuthManager::SetResetPending(bool pending, std::string* error) {
  return eng::Backend::SetResetPending(eng::Device::DataDir(), pending, error);
}

void AuthManager::removeRecord(std::function<void(bool removed)> done) {
  std::map<std::string, std::optional<std::string>> empty;
  for (const std::string& k : RecordKeys()) empty[k] = std::nullopt;
  client_->UpdateUserData(
      empty, {}, [done] { done(true); },
      [done](const eng::BackendError& e) {
        eng::Log::Warning("The backend copy could not be emptied for the reset: " + e.message);
        done(false);
      });
}

void AuthManager::OnDestroy() {
  if (client_) client_->DetachFromEngine();
  client_.reset();
  // Another instance may have taken the place by now; it stays registered.
  if (Instance.get() == this) Instance = nullptr;
}

// ---- login ---------------------------------------------------------------------------------------

void AuthManager::raiseLater(bool success) {
  // Reports the result a frame later, because Authenticate calls this before it returns: its
  // caller can still subscribe to OnAuthComplete afterwards. The reference is tested when the
  // frame comes, as the service may be gone by then.
  eng::Ref<AuthManager> self = this;
  auto raise = [self, success] {
    if (self) self->completeAuth(success);
  };
  // Without a Core, a coroutine does the waiting. It takes the callback as a parameter, which is
  // copied into the coroutine frame; a capture would belong to the temporary lambda and be gone
  // when the coroutine resumes.
  if (Core::Instance) Core::WaitFrameBefore(1, raise);
  else StartCoroutine([](std::function<void()> f) -> eng::Routine {
         co_await eng::NextFrame();
         f();
       }(raise));
}

// Drops a second completion of the same attempt. The mark is cleared before the event, so a
// handler may call Authenticate again at once.
void AuthManager::completeAuth(bool success) {
  if (!authPending_) return;
  authPending_ = false;
  OnAuthComplete.Invoke(success);
}

void AuthManager::Authenticate() {
  if (authPending_) {
    eng::Log::Warning("A login is already under way");
    return;
  }
  authPending_ = true;
  if (!client_) {
    eng::Log::Error("There is no backend client; the game goes on offline");
    return raiseLater(false);
  }
  std::string why;
  auto credential = eng::Backend::Credential(eng::Device::DataDir(), &why);
  if (!credential) {
    eng::Log::Error("The backend credential is not available: " + why);
    return raiseLater(false);
  }
  loginWith(*credential);
}

void AuthManager::loginWith(const std::string& credential) {
  eng::Ref<AuthManager> self = this;
  client_->LoginWithDevice(
      credential, true, eng::Backend::CountryFromLocale(),
      [self](const std::string& playerId) {
        if (!self) return;
        self->PlayFabUserId = playerId;
        eng::Log::Info("login success " + playerId);
        if (!ResetPending()) return self->readAndMerge(playerId);
        // A reset that has not reached the backend: its cloud copy goes before anything is read,
        // or the merge would bring the old progress back.
        self->removeRecord([self, playerId](bool removed) {
          if (!self) return;
          if (!removed) {
            eng::Log::Error("The cloud copy of a reset record could not be removed; the game goes on offline");
            // Nothing was read, so this attempt does not set merged_, and the reset mark stays:
            // the next login tries the removal again.
            return self->completeAuth(false);
          }
          SetResetPending(false);
          eng::Log::Info("The cloud copy of the reset record was removed");
          self->readAndMerge(playerId);
        });
      },
      [self](const eng::BackendError& e) {
        if (self) self->onLoginError(&e);
      });
}

void AuthManager::readAndMerge(const std::string& playerId) {
  eng::Ref<AuthManager> self = this;
  client_->GetUserData(
      playerId,
      [self](const eng::UserDataResult& result) {
        if (!self) return;
        eng::Log::Info("Got user data success");
        bool ok = self->processUserData(&result);
        if (!ok) eng::Log::Error("Process user data error");
        self->completeAuth(ok);
      },
      [self](const eng::BackendError& e) {
        if (!self) return;
        eng::Log::Info("Got error retrieving user data:");
        self->onLoginError(&e);
      });
}

void AuthManager::onLoginError(const eng::BackendError* error) {
  if (error) eng::Log::Error(error->report);
  completeAuth(false);
}

void AuthManager::onGameCenterAuth(bool success, const std::string& gameServicePlayerId) {
  // completeAuth does nothing unless an attempt is marked as pending, so the mark has to come
  // before the failure exit.
  authPending_ = true;
  if (!success || !client_) return onLoginError(nullptr);
  loginWith(gameServicePlayerId);
}

// ---- merge ---------------------------------------------------------------------------------------

bool AuthManager::processUserData(const eng::UserDataResult* result) {
  // An answer without data fails before anything is changed. An empty set of keys is different: it
  // passes as version 0 and still counts as merged.
  if (!result || !result->data) return false;
  const eng::UserData& d = *result->data;
  PlayerData& player = Core::Player;

  // The cloud version stays 0 when no key gives one, and the new balance's v replaces the legacy
  // number when both can be read. With legacy 7, new balance 12 and local 10, the cloud copy is
  // taken; were the new balance unreadable, 7 would lose to 10. Equal versions keep the local
  // record.
  int64_t v = 0;
  if (d.count(PlayerData::VERSION)) {
    NeedMigrationUpdate = true;
    if (auto legacy = ReadNumber<int64_t>(d, PlayerData::VERSION, CheckRecordVersion)) v = *legacy;
  }
  auto newBalance = ReadPart<PlayerBalanceNew>(d, PlayerData::NEW_BALANCE);
  if (newBalance) v = newBalance->v;

  const int64_t local = player.VersionNew();
  if (v > local) {
    eng::Log::Info("Cloud copy version " + std::to_string(v) + " is newer than the local " + std::to_string(local) +
                   "; the cloud copy is taken");
    // Marks the migration as needed once the legacy key is there, even if its value then proves
    // unreadable.
    auto legacyPresent = [&](const char* key) {
      if (!d.count(key)) return false;
      NeedMigrationUpdate = true;
      return true;
    };
    // A copy with only legacy keys has no new balance to bring its version along, so the version
    // is set by itself. The parts below are replaced separately: one that is absent or refused
    // keeps its local value while the others are taken.
    player.SetVersionNew(v);
    if (auto it = d.find(PlayerData::PLAYER_NAME); it != d.end()) player.PlayerName = PlayerData::BoundedName(it->second);
    if (legacyPresent(PlayerData::CURRENT_SKIN))
      if (auto skin = ReadNumber<int>(d, PlayerData::CURRENT_SKIN, CheckCurrentSkin)) player.CurrentSkin = *skin;
    if (newBalance) player.SetNewBalance(*newBalance);
    if (legacyPresent(PlayerData::BALANCE))
      if (auto b = ReadPart<PlayerBalance>(d, PlayerData::BALANCE)) player.Balance = std::move(*b);
    if (legacyPresent(PlayerData::TIMERS))
      if (auto t = ReadPart<PlayerTimers>(d, PlayerData::TIMERS)) player.Timers = std::move(*t);
    if (legacyPresent(PlayerData::STATS))
      if (auto s = ReadPart<PlayerStats>(d, PlayerData::STATS)) player.Stats = std::move(*s);
    if (auto e = ReadPart<PlayerEquipment>(d, PlayerData::EQUIPMENT)) player.Equipment = std::move(*e);
    if (legacyPresent(PlayerData::QUESTS_PROGRESS))
      if (auto q = ReadPart<QuestsProgress>(d, PlayerData::QUESTS_PROGRESS)) player.QuestsProgress = std::move(*q);
    if (legacyPresent(PlayerData::SKINS))
      if (auto s = ReadSkinList(d, PlayerData::SKINS)) player.Skins = std::move(*s);
  } else {
    eng::Log::Info("Cloud copy version " + std::to_string(v) + ", local version " + std::to_string(local) +
                   ": the local record stays");
  }
  player.Init();
  player.CallOnChanged(PlayerDataField::None);
  // Set whichever side won: the two copies have been compared, so SavePlayerData may upload from
  // now on.
  merged_ = true;
  return true;
}

// ---- upload --------------------------------------------------------------------------------------

int64_t AuthManager::lastSaveDataOnServer() {
  // A missing stamp is written as now, so a first run counts as just uploaded and even asking
  // savedOnServer can write the preference. A stamp that is there but unreadable gives 0.
  if (!eng::PlayerPrefs::HasKey(kUploadStampKey)) setLastSaveDataOnServer(eng::Clock::UtcNowTicks());
  return TickStamp{kUploadStampKey}.Read().value_or(0);
}

void AuthManager::setLastSaveDataOnServer(int64_t ticks) { TickStamp{kUploadStampKey}.Write(ticks); }

bool AuthManager::savedOnServer() {
  const int64_t stamp = lastSaveDataOnServer();
  return TickStamp{kUploadStampKey}.Age(stamp, eng::Clock::UtcNowTicks()) < kUploadGateTicks;
}

void AuthManager::setSavedOnServer(bool saved) {
  if (saved) setLastSaveDataOnServer(eng::Clock::UtcNowTicks());
}

void AuthManager::SavePlayerData() {
  PlayerData& player = Core::Player;
  player.SaveLocal();
  // From here on nothing waits: a change made while an upload runs is saved locally at once.
  if (!IsClientLoggedIn()) {
    eng::Log::Warning("You are trying to save user data without user login");
    return FinishSave();
  }
  // Checked apart from the login, because a login can succeed and the read after it still fail.
  if (!merged_) {
    eng::Log::Warning("The cloud copy was not read in this run; the record is saved on this device only");
    return FinishSave();
  }
  if (uploadInFlight_) {
    eng::Log::Warning("An upload of user data is under way; these changes stay listed for a later one");
    return FinishSave();
  }
  if (savedOnServer()) {
    // Whole hours, rounded down: an upload 10.5 hours ago leaves 37.5, logged as 37, and the last
    // hour before the gate opens is logged as 0.
    const int64_t hours = (lastSaveDataOnServer() + kUploadGateTicks - eng::Clock::UtcNowTicks()) / kHourTicks;
    eng::Log::Warning("Save data after " + std::to_string(hours) + " hours");
    return FinishSave();
  }
  if (player.GetChangedFields().empty()) {
    eng::Log::Warning("You are trying to save empty data");
    return FinishSave();
  }
  auto upload = player.GetUpload();
  if (!upload) {
    eng::Log::Warning("Data is empty");
    return FinishSave();
  }
  std::map<std::string, std::optional<std::string>> values;
  for (auto& [key, text] : upload->values) values[key] = std::move(text);
  uploadInFlight_ = true;
  // Tells the answer whether the record has moved on. Sent at version 20 and still at 20, the
  // change list is cleared; at 21 the whole list stays, including the parts just sent, and waits
  // for the next upload.
  const int64_t sentVersion = player.VersionNew();
  eng::Ref<AuthManager> self = this;
  client_->UpdateUserData(
      values, {},
      [self, sentVersion] {
        if (!self) return;
        self->uploadInFlight_ = false;
        eng::Log::Info("Successfully updated user data");
        self->setSavedOnServer(true);
        // Parts changed while the upload ran were not in it: they stay listed.
        if (Core::Player.VersionNew() == sentVersion) Core::Player.ResetChangedFields();
      },
      [self](const eng::BackendError& e) {
        if (!self) return;
        // Neither the stamp nor the change list is touched, so the next SavePlayerData can try
        // again without waiting for the gate.
        self->uploadInFlight_ = false;
        eng::Log::Info("Got error setting user data Ancestor to Redudu");
        eng::Log::Info(e.report);
      });
  FinishSave();
}

// ---- name ----------------------------------------------------------------------------------------

namespace {
// The length in bytes of the UTF-8 sequence starting with `b` (1 for a stray byte).
size_t SequenceLength(unsigned char b) {
  if (b >= 0xF0 && b <= 0xF7) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}
}  // namespace

// Steps by lead byte and does not check the bytes that follow it. A four-byte sequence needs a
// surrogate pair in UTF-16: a, é and an emoji take 1 + 2 + 4 bytes but 1 + 1 + 2 = 4 units. The
// min keeps a sequence cut off at the end inside the text.
size_t AuthManager::Utf16Length(std::string_view s) {
  size_t units = 0;
  for (size_t i = 0; i < s.size();) {
    size_t n = std::min(SequenceLength(static_cast<unsigned char>(s[i])), s.size() - i);
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

// Stops before the first character that would pass the limit, so the result can be one unit short:
// 23 letters and an emoji with a limit of 24 would make 25, and only the 23 letters stay.
std::string AuthManager::CutToUtf16Units(std::string_view s, size_t maxUnits) {
  size_t units = 0, i = 0;
  while (i < s.size()) {
    size_t n = std::min(SequenceLength(static_cast<unsigned char>(s[i])), s.size() - i);
    size_t u = n == 4 ? 2 : 1;
    if (units + u > maxUnits) break;
    units += u;
    i += n;
  }
  return std::string(s.substr(0, i));
}

void AuthManager::UpdatePlayerName() {
  std::string& name = Core::Player.PlayerName;
  if (name.empty()) {
    // Player# and four to seven digits make 11 to 14 units, so the length rules below leave a
    // generated name alone.
    std::mt19937 rng(std::random_device{}());
    name = "Player#" + std::to_string(std::uniform_int_distribution<int>(1000, 9'999'998)(rng));
  }
  // A name ends up with at least three units: "Jo" becomes "Joxxx".
  if (Utf16Length(name) <= 2) name += "xxx";
  if (Utf16Length(name) > kMaxNameUnits) name = CutToUtf16Units(name, kMaxNameUnits);
  if (IsClientLoggedIn()) {
    // Two separate requests: one sets the display name, the other the record's own key, which
    // processUserData reads. Neither waits for the 48-hour gate or moves its stamp.
    client_->UpdateDisplayName(
        name, [](const std::string&) { eng::Log::Info("User name updated"); },
        [](const eng::BackendError& e) { eng::Log::Error(e.report); });
    client_->UpdateUserData(
        {{PlayerData::PLAYER_NAME, name}}, {}, [] { eng::Log::Info("Successfully updated user data"); },
        [](const eng::BackendError& e) {
          eng::Log::Info("Got error setting user data Ancestor to Redudu");
          eng::Log::Info(e.report);
        });
  }
  Core::Player.SaveLocal();
}

// ---- legacy keys ---------------------------------------------------------------------------------

void AuthManager::RemoveLegacyFields() {
  if (!IsClientLoggedIn()) return;
  PlayerData& player = Core::Player;
  // The current records travel in the same update that removes the legacy keys, not in a later
  // one. VERSION is among the keys that go; processUserData then has the version from the new
  // balance alone.
  std::map<std::string, std::optional<std::string>> values = {
      {PlayerData::NEW_BALANCE, eng::ToJsonText(player.NewBalance())},
      {PlayerData::EQUIPMENT, player.Equipment ? eng::ToJsonText(*player.Equipment) : std::string("null")}};
  client_->UpdateUserData(
      values, LegacyKeys(), [] { eng::Log::Info("Old fields removed"); },
      [](const eng::BackendError& e) { eng::Log::Warning("Old fields cannot be removed because of " + e.message); });
}

std::string AuthManager::GetDeviceId() { return eng::Device::DeviceId(); }

}  // namespace Kelvane
