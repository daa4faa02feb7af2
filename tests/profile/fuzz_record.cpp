// libFuzzer target for the record loader after the cipher: arbitrary text goes straight to the
// JSON parse, the record read and the value checks (no key derivation per input, so it runs
// thousands of inputs a second, long ones included). A record that is accepted must write JSON
// that is accepted again and reads back to the same record, and the start-up migrations and the
// upload map must work on it.
//
// Seed: KV_FUZZ_SAVE_TO_JSON=<a save file> KV_FUZZ_JSON_OUT=<file> writes the save's JSON to
// <file> at start (scripts/fuzz turns a save of a real run into a seed this way).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/device/AtomicFile.h"
#include "platform/engine/Json.h"
#include "platform/engine/Log.h"
#include "profile/PlayerData.h"
#include "profile/StringCipher.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetEcho(false);
  const char* from = std::getenv("KV_FUZZ_SAVE_TO_JSON");
  const char* to = std::getenv("KV_FUZZ_JSON_OUT");
  if (from && to) {
    auto file = eng::ReadFile(from, Kelvane::PlayerData::kMaxSaveFileBytes);
    auto json = file ? Kelvane::StringCipher::TryDecrypt(*file, Kelvane::SavePassPhrase::Get()) : std::nullopt;
    if (!json) std::abort();
    std::ofstream(to, std::ios::binary) << *json;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Kelvane::PlayerData record;
  std::string error;
  if (!Kelvane::PlayerData::ParseRecordJson(text, record, &error)) return 0;

  const std::string json = eng::ToJsonText(record);
  Kelvane::PlayerData again;
  if (!Kelvane::PlayerData::ParseRecordJson(json, again, &error) || eng::ToJsonText(again) != json) std::abort();

  record.BalanceMigration();
  record.StartupMigrations("fuzz");
  record.QuestsMigration();
  record.TimersMigration();
  record.StatsMigration();
  record.CheckLeagueComplete();
  record.OptimizeStats();
  record.Init();
  (void)record.CurrentWeapon();
  (void)record.GetUpload();
  (void)record.NewBalance().QuestsProgress().Progress();
  const std::string migrated = eng::ToJsonText(record);
  Kelvane::PlayerData reread;
  if (!eng::JsonTryReadText(migrated, reread) || eng::ToJsonText(reread) != migrated) std::abort();
  record.ClearChangedFields();
  return 0;
}
