#pragma once
// The one persistent object of the game: it drives start-up from "First" through "Preload" to
// the lobby (or the first tutorial match), holds the static service registry, hosts the delayed
// actions and global routines that must outlive a scene, the scene loads of a match and of the
// return to the lobby, the object pools, and the debounced save of the player record.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/LocalSettings.h"
#include "core/Vibrator.h"
#include "platform/engine/Engine.h"

namespace Kelvane {

class ScenesLoader;
class UICore;
class AuthManager;
class PUNConnection;
class AudioManager;
class LeaderboardsManager;
class QuestsManager;
class TimeManager;
class ApplovinManager;
class LobbyAutoActions;
class Localization;
class PeriodicAds;
class EnergyManager;
class MinerManager;
class PlayerData;
struct GameData;
struct WeaponsData;
struct GameSettings;
struct EquipmentData;
class PoolController;
enum class PlayerDataField : int;

// A callback run once a scene change has completed (may be empty).
using OnSceneLoaded = std::function<void()>;

class Core : public eng::Behaviour {
 public:
  // ---- the registry ----
  static inline bool FirstLaunch = false;
  static inline eng::Ref<Core> Instance;
  static inline eng::Ref<ScenesLoader> Loader;
  static inline eng::Ref<UICore> UI;
  static inline eng::Ref<AuthManager> Auth;
  static inline eng::Ref<PUNConnection> Connection;
  static inline eng::Ref<AudioManager> Audio;
  static inline eng::Ref<LeaderboardsManager> Leaderboards;
  static inline eng::Ref<QuestsManager> Quests;
  static inline eng::Ref<TimeManager> Time;
  static inline eng::Ref<ApplovinManager> Ads;
  static inline eng::Ref<Kelvane::LobbyAutoActions> LobbyAutoActions;
  static inline eng::Ref<Kelvane::Localization> Localization;
  static inline eng::Ref<Kelvane::PeriodicAds> PeriodicAds;
  static inline std::unique_ptr<IVibrator> Vibrator;
  static inline eng::Ref<Kelvane::EnergyManager> EnergyManager;
  static inline eng::Ref<Kelvane::MinerManager> MinerManager;
  // The one player record: made once, never replaced (loads and merges copy into it).
  static PlayerData& Player;
  static inline std::shared_ptr<Kelvane::GameData> GameData;
  static inline std::shared_ptr<Kelvane::WeaponsData> WeaponsData;
  static inline std::shared_ptr<Kelvane::GameSettings> GameSettings;
  static inline std::shared_ptr<EquipmentData> Equipment;
  static inline std::unique_ptr<Kelvane::LocalSettings> LocalSettings;
  static inline bool connectedPlayfab = false;
  static inline bool IsLastRequestedGameOnline = false;
  // A match scene to play once start-up is done, instead of the lobby or the tutorial (the
  // developer start "--scene <arena>"); empty for the normal start.
  static inline std::string StartScene;

  // ---- instance state ----
  std::map<std::string, eng::Ref<PoolController>> pools;
  int originalScreenWidth = 0, originalScreenHeight = 0;
  eng::Ref<eng::GameObject> UserPanel, Permissions, privacyPanel;
  bool savePlayerDataInProgress = false;
  bool savePlayerDataRequest = false;
  float savePlayerDataTimer = 0;
  bool prevConnected = false;

  // ---- delays and global routines (run on Core.Instance; never cancelled) ----
  static void WaitBefore(float seconds, std::function<void()> action);
  static void WaitBefore(float seconds, std::function<eng::Routine()> routine);
  static void WaitFrameBefore(int frames, std::function<void()> action);
  static void StartCoroutineGlobal(eng::Routine routine);
  // A service object under Core named exactly after T.
  template <typename T> static T* CreateInstance();

  // ---- scene changes ----
  static void StartGame(bool isOnline);
  static void LoadGameScene(OnSceneLoaded callback = {});
  static void LoadGameScene(const std::string& sceneName, OnSceneLoaded callback = {});
  static void LoadLobbyScene(OnSceneLoaded callback = {});

  // ---- pools ----
  static void CreatePool(const std::string& templateName, int number);
  static eng::GameObject* GetFromPool(const std::string& name);
  template <typename T> static T* GetFromPool(const std::string& name);
  static void ReturnToPool(eng::GameObject* obj);

  // ---- other operations ----
  static void DeleteAllPlayerPrefs();
  static std::unique_ptr<IVibrator> CreateVibrator();
  void Connect();
  static bool Connected();
  static bool CanStartTheGame() { return true; }
  static void forceOfflineMode() { StartGame(false); }
  void initFacebook() {}
  void InitCallback() {}
  // Buttons of scene "First".
  void UserAccect();
  void PermissionsButton();
  void Quit();
  void OpenUrl();
  // The address OpenUrl opens.
  static inline std::string PrivacyPolicyUrl = "https://example.org/privacy";

  // Called by the save when its work has ended (local write done, upload answered or skipped).
  void SaveFinished();
  // Writes a change still waiting for the debounced save (also one held back by a match) to the
  // local file now, or the record when it differs from what the file holds (a counter changed
  // without a notification), and waits for the write in flight, at most `limitSeconds` of real
  // time each. Run
  // when the run ends (quit, the end of a bounded run) and when the application is paused.
  // False when a write was still running when the time was up. Nothing is written while the
  // progress reset holds saves.
  static bool SaveNow(double limitSeconds = kSaveNowLimit);
  static constexpr double kSaveNowLimit = 2.0;
  // The rule for every grant that a preference mark guards ("taken", "spin used", the gift
  // stage): the grant reaches the disk first. Runs `grant` (changes of the player record), writes
  // the record to the save file and waits for the write (at most kSaveNowLimit of real time),
  // then runs `mark` (the preference writes). A process killed between the two keeps the grant;
  // a killed one before the write has neither. When `grant` throws after changing the record (a
  // reward popup that fails), the record is still written and the mark still set before the
  // exception goes on, so the grant is never paid again. The debounced save and its upload
  // still follow as for any change.
  static void GrantThenMark(const std::function<void()>& grant, const std::function<void()>& mark);
  // Writes the record to the save file now, whatever the debounced save holds, and waits for the
  // write; false when it was still running after kSaveNowLimit. Nothing is written while the
  // progress reset holds saves.
  static bool SaveRecordNow();
  // A save running longer than this (seconds of real time) is given up so that later saves run.
  static constexpr float kSaveTimeout = 30.0f;

  // The progress of start-up, for tests and the headless runner.
  bool preloadStarted() const { return preloadStarted_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

 private:
  void InitPermissionsPanel();
  void LoadLevel();
  eng::Routine initPreload1(std::function<void()> done);
  eng::Routine waitForApplovin();
  eng::Routine initPreload2(std::function<void()> done);
  void optimizationsAndMigrations();
  void onAuthComplete(bool success);
  void checkOldFields();
  void onPlayerDataChanged(PlayerDataField field);
  void onUpdateDelta(float dt);
  void GoToTheFirstEasyGame();
  void GoToLobby();
  void GoToStartScene();
  // `scene` empty: the scene of the target mode.
  static eng::Routine waitAndStartGame(std::string scene);
  bool preloadStarted_ = false;
  double saveStartedAt_ = 0;
};

template <typename T>
T* Core::CreateInstance() {
  eng::GameObject* go = eng::GameObject::Create(eng::TypeNameOf<T>(), Instance ? Instance->transform() : nullptr);
  return go->AddComponent<T>();
}

}  // namespace Kelvane
