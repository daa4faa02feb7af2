#pragma once
// The one player record (start-up hook: the record's parts come with their own code).
#include <cstdint>
#include <string>

#include "platform/engine/Engine.h"

namespace Kelvane {

enum class PlayerDataField : int { None = 0, PlayerName = 1, Depricated1 = 2, Equip = 3, Depricated2 = 4, Balance = 5 };

class PlayerData {
 public:
  void SetDefaults() {}
  void Init() {}
  // Loads the local copy into this record; ends once loaded or given up.
  eng::Routine LoadLocal();
  void BalanceMigration() {}
  void QuestsMigration() {}
  void TimersMigration() {}
  void StatsMigration() {}
  void CheckLeagueComplete() {}
  void OptimizeStats() {}
  void StartupMigrations(const std::string& /*appVersion*/) {}
  int64_t VersionNew() const { return version; }
  void CallOnChanged(PlayerDataField field) { OnChanged.Invoke(field); }
  // Raised after every completed change.
  eng::Event<PlayerDataField> OnChanged;
  int64_t version = 0;
};

inline eng::Routine PlayerData::LoadLocal() { co_await eng::WaitSeconds(1.0f); }

}  // namespace Kelvane
