/*
 * Carries the game from waking to the lobby or a match, then keeps the player record saved.
 * Start-up is a chain of coroutines and callbacks: panels, preload scene, static data and local
 * record, a bounded wait for ads, the remaining services, then login, after which the first screen
 * is picked. Later stages rely on what earlier ones put in the static registry, so their order
 * matters. Record changes raise a request that the per-frame handler turns into a delayed save,
 * while direct saves write the local file at once.
 */
#include "core/Core.h"

#include <algorithm>

#include "bridge/NudSDKManager.h"
#include "core/AudioManager.h"
#include "core/GlobalEvents.h"
#include "core/InputManager.h"
#include "core/Localization.h"
#include "core/PoolController.h"
#include "core/ScenesLoader.h"
#include "core/TimeManager.h"
#include "data/Equipment.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "data/DataAssets.h"
#include "data/StaticData.h"
#include "data/WeaponsData.h"
#include "match/GameCore.h"
#include "match/PUNConnection.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/EnergyManager.h"
#include "profile/MinerManager.h"
#include "profile/PlayerData.h"
#include "profile/QuestsManager.h"
#include "services/ApplovinManager.h"
#include "services/AuthManager.h"
#include "services/LeaderboardsManager.h"
#include "services/PeriodicAds.h"
#include "ui/LobbyAutoActions.h"
#include "ui/UICore.h"

namespace Kelvane {

// The object is never deleted, so the reference stays usable while other statics are destroyed at
// exit. It is bound during this file's static initialisation, so static initialisers elsewhere
// must not touch it.
PlayerData& Core::Player = *new PlayerData();

namespace {
// Parameters of these coroutines are taken by value: the frame keeps its own copy across the wait,
// where a reference to the caller's function would dangle after the first suspension.
eng::Routine delayedAction(float seconds, std::function<void()> action) {
  co_await eng::WaitSeconds(seconds);
  if (action) action();
}
eng::Routine delayedRoutine(float seconds, std::function<eng::Routine()> routine) {
  co_await eng::WaitSeconds(seconds);
  if (routine) co_await routine();
}
eng::Routine frameDelayedAction(int frames, std::function<void()> action) {
  co_await eng::WaitFrames(frames);
  if (action) action();
}
eng::Routine runThen(eng::Routine body, std::function<void()> done) {
  co_await std::move(body);
  if (done) done();
}
// When this returns false the callers drop the work; nothing is queued for a Core that wakes
// later.
bool requireCore(const char* what) {
  if (Core::Instance) return true;
  eng::Log::Error(std::string(what) + ": Core is not running");
  return false;
}
}  // namespace

// ---- delays and routines ---------------------------------------------------------------------

void Core::WaitBefore(float seconds, std::function<void()> action) {
  if (!requireCore("WaitBefore")) return;
  Instance->StartCoroutine(delayedAction(seconds, std::move(action)));
}

// A lambda that returns a routine converts to both function types, so callers must name the
// std::function they mean to pick this overload.
void Core::WaitBefore(float seconds, std::function<eng::Routine()> routine) {
  if (!requireCore("WaitBefore")) return;
  Instance->StartCoroutine(delayedRoutine(seconds, std::move(routine)));
}

void Core::WaitFrameBefore(int frames, std::function<void()> action) {
  // Zero or fewer frames runs the action inside the call, before the caller's next statement, and
  // needs no Core.
  if (frames <= 0) {
    if (action) action();
    return;
  }
  if (!requireCore("WaitFrameBefore")) return;
  Instance->StartCoroutine(frameDelayedAction(frames, std::move(action)));
}

void Core::StartCoroutineGlobal(eng::Routine routine) {
  if (!requireCore("StartCoroutineGlobal")) return;
  Instance->StartCoroutine(std::move(routine));
}

// ---- A. wake ---------------------------------------------------------------------------------

void Core::Awake() {
  Mox::UserInfo::StartLoad = true;  // the start panel's bar runs until start-up has loaded
  eng::Device::SetRunInBackground(false);
  eng::Device::SetKeepScreenAwake(true);
  Player.SetDefaults();
  GameData = Kelvane::GameData::Load();
  WeaponsData = Kelvane::WeaponsData::Load();
  GameSettings = Kelvane::GameSettings::Load();
  Equipment = EquipmentData::Load();
  if (!GameData || !WeaponsData || !GameSettings || !Equipment)
    eng::Log::Fatal("Static data could not be loaded: the game cannot start");
  // Must come before the first CreateInstance, which parents the new service under Instance; with
  // no Instance the loader would be created without a parent.
  Instance = this;
  eng::GameObject::DontDestroyOnLoad(gameObject());
  Loader = CreateInstance<ScenesLoader>();
  // The key is looked up before the next line writes it; in the other order no start would ever
  // count as a first launch.
  FirstLaunch = !eng::PlayerPrefs::HasKey("fs");
  eng::PlayerPrefs::SetInt("fs", 1);
}

// ---- B, C, D. the start panels ---------------------------------------------------------------

void Core::Start() {
  // The reference is tested when the second is over, so a Core destroyed meanwhile is not called.
  WaitBefore(1.0f, std::function<void()>([self = eng::Ref<Core>(this)] {
    if (self) self->InitPermissionsPanel();
  }));
}

// With FirstPlay still 0 start-up stops at the privacy panel and goes on only through the buttons;
// any other value goes straight to LoadLevel.
void Core::InitPermissionsPanel() {
  int firstPlay = eng::PlayerPrefs::GetInt("FirstPlay", 0);
  if (UserPanel) UserPanel->SetActive(true);
  if (firstPlay == 0) {
    if (privacyPanel) privacyPanel->SetActive(true);
    return;
  }
  if (privacyPanel) privacyPanel->SetActive(false);
  LoadLevel();
}

// Moves from the privacy panel to the permissions panel. Nothing is stored yet, so a player who
// leaves here sees the privacy panel again on the next start.
void Core::UserAccect() {
  if (privacyPanel) privacyPanel->SetActive(false);
  if (Permissions) Permissions->SetActive(true);
}

void Core::PermissionsButton() {
  // The panel has done its job; left open it would cover every screen (it lives on Core).
  if (Permissions) Permissions->SetActive(false);
  if (NudSDKManager::Instance) NudSDKManager::Instance->Permissions();
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
  LoadLevel();
}

void Core::Quit() { eng::Device::Quit(); }

void Core::OpenUrl() { eng::Device::OpenURL(PrivacyPolicyUrl); }

void Core::LoadLevel() {
  // A second press of the permissions button must not start a second preload.
  if (preloadStarted_) return;
  // Set before the load begins and never cleared, so LoadLevel does its work once in the life of
  // this object.
  preloadStarted_ = true;
  if (NudSDKManager::Instance) NudSDKManager::Instance->Login();
  eng::Ref<Core> self = this;
  Loader->LoadScene(ScenesLoader::Preload, [self] {
    if (!self) return;
    // The follow-up hangs on runThen, not on the routine's own `done`, which is passed empty. The
    // ad wait therefore starts only after the first preload has run to its end.
    self->StartCoroutine(runThen(self->initPreload1({}), [self] {
      if (!self) return;
      self->StartCoroutine(self->waitForApplovin());
      Mox::UserInfo::StartLoad = false;
    }));
  });
}

// ---- E. first preload routine ----------------------------------------------------------------

eng::Routine Core::initPreload1(std::function<void()> done) {
  // Ads start initialising first, so the loading below runs during the time that waitForApplovin
  // would otherwise spend waiting.
  Ads = CreateInstance<ApplovinManager>();
  Ads->Init();
  LocalSettings = std::make_unique<Kelvane::LocalSettings>();
  Localization = CreateInstance<Kelvane::Localization>();
  Localization->Init();
  co_await eng::WaitFrames(4);
  // Every template the data name must be registered (with the scenes) before the pools are
  // made; a name nothing registered gets no pool objects and is reported here.
  for (const std::string& name : DataTemplates::AllTemplateNames(*GameData, *WeaponsData, *GameSettings))
    if (!eng::Templates::Exists(name))
      eng::Log::Warning("The data name the template \"" + name + "\", which nothing registered");
  SceneCheck sceneInBuild = [](const std::string& name) { return eng::SceneManager::IsSceneInBuild(name); };
  InitStaticData(*GameData, *WeaponsData, *GameSettings, *Equipment, ResourceText(), sceneInBuild);
  // Content that breaks the rules the game relies on stops start-up here, with every problem.
  ContentRules::ValidateOrStop(*GameData, *WeaponsData, *GameSettings, sceneInBuild);
  co_await eng::WaitFrames(2);
  // The order matters: the local record is loaded, then migrated, then initialised, and only then
  // is the change handler attached. Changes made by those steps therefore do not reach
  // onPlayerDataChanged and request no save.
  co_await Player.LoadLocal();
  optimizationsAndMigrations();
  Player.Init();
  Player.OnChanged.Add(this, &Core::onPlayerDataChanged);
  co_await eng::WaitFrames(2);
  UI = eng::GameObject::FindObjectOfType<UICore>(true);
  co_await eng::WaitFrames(1);
  if (UI) UI->InitReferences();
  else eng::Log::Error("There is no UICore in the loaded scenes");
  co_await eng::WaitFrames(1);
  if (done) done();
}

// ---- F. ad wait --------------------------------------------------------------------------------

eng::Routine Core::waitForApplovin() {
  float waited = 0;
  while (!(Ads && Ads->initialized)) {
    waited += eng::Time::deltaTime();
    if (waited > 4.0f) break;
    co_await eng::NextFrame();
  }
  eng::Ref<Core> self = this;
  StartCoroutine(runThen(initPreload2({}), [self] {
    if (self) self->Connect();
  }));
}

// ---- G. second preload routine ---------------------------------------------------------------

eng::Routine Core::initPreload2(std::function<void()> done) {
  Auth = CreateInstance<AuthManager>();
  CreateInstance<InputManager>();
  CreateInstance<GlobalEvents>();
  Connection = CreateInstance<PUNConnection>();
  Audio = CreateInstance<AudioManager>();
  Leaderboards = CreateInstance<LeaderboardsManager>();
  Quests = CreateInstance<QuestsManager>();
  Time = CreateInstance<TimeManager>();
  LobbyAutoActions = CreateInstance<Kelvane::LobbyAutoActions>();
  Vibrator = CreateVibrator();
  PeriodicAds = CreateInstance<Kelvane::PeriodicAds>();
  EnergyManager = CreateInstance<Kelvane::EnergyManager>();
  MinerManager = CreateInstance<Kelvane::MinerManager>();
  co_await eng::WaitFrames(2);
  // Runs after the services above exist, so the screens can find them in the registry while they
  // initialise.
  if (UI) UI->InitUIs();
  co_await eng::WaitFrames(1);
  Audio->Init();
  co_await eng::WaitFrames(1);
  LobbyAutoActions->Init();
  co_await eng::WaitFrames(1);
  // Debounced saves begin only here. A request raised earlier keeps its flag and starts its
  // countdown with the first update after this.
  GlobalEvents::onUpdateDelta.Add(this, &Core::onUpdateDelta);
  if (done) done();
}

std::unique_ptr<IVibrator> Core::CreateVibrator() {
  switch (eng::Device::Platform()) {
    case eng::RuntimePlatform::IPhonePlayer: return std::make_unique<IOSVibrator>();
    case eng::RuntimePlatform::Android: return std::make_unique<AndroidVibrator>();
    default: return std::make_unique<OtherPlatformsVibrator>();
  }
}

// ---- H. migrations -----------------------------------------------------------------------------

void Core::optimizationsAndMigrations() {
  Player.BalanceMigration();
  Player.StartupMigrations(eng::Device::AppVersion());
  Player.QuestsMigration();
  Player.TimersMigration();
  Player.StatsMigration();
  Player.CheckLeagueComplete();
  Player.OptimizeStats();
}

// ---- I, J. login ---------------------------------------------------------------------------------

void Core::Connect() {
  connectedPlayfab = false;
  prevConnected = false;
  if (!Auth) {
    eng::Log::Error("Connect: there is no AuthManager");
    return;
  }
  // Subscribed before Authenticate is called, so an answer given inside that call is not missed.
  Auth->OnAuthComplete.Add(this, &Core::onAuthComplete);
  Auth->Authenticate();
  if (UI) UI->SetState(UIState::Loading);
}

// Needs both a successful login and an initialised clock; onAuthComplete starts the clock even
// when login fails, so the second alone proves nothing about the first.
bool Core::Connected() { return connectedPlayfab && Time && Time->Initialized; }

void Core::onAuthComplete(bool success) {
  // Unsubscribing here gives one run for each Connect; left attached, a second Connect would add
  // the handler again.
  if (Auth) Auth->OnAuthComplete.Remove(this, &Core::onAuthComplete);
  connectedPlayfab = success;
  if (Time) Time->Init();
  if (UI) UI->PreLobbyInit();
  // A record already past version 5 overrules the missing first-start key: VersionNew 6 skips the
  // tutorial, 5 leaves FirstLaunch as Awake set it.
  if (Player.VersionNew() > 5) FirstLaunch = false;
  optimizationsAndMigrations();
  checkOldFields();
  eng::Ref<Core> self = this;
  WaitBefore(0.2f, std::function<void()>([self] {
    if (!self) return;
    // A requested scene wins over the tutorial, and the tutorial over the lobby. StartScene and
    // FirstLaunch are read after the delay, so the values at that moment count.
    if (!StartScene.empty()) self->GoToStartScene();
    else if (FirstLaunch) self->GoToTheFirstEasyGame();
    else self->GoToLobby();
  }));
}

void Core::checkOldFields() {
  // Only with a logged-in backend client whose record still held legacy keys.
  if (!AuthManager::IsClientLoggedIn() || !Auth || !Auth->NeedMigrationUpdate) return;
  Auth->RemoveLegacyFields();
}

// ---- K. debounced save ---------------------------------------------------------------------

void Core::onPlayerDataChanged(PlayerDataField) {
  // Each change restarts the quarter second. Outside a match, changes at 0.0 s and 0.2 s give a
  // single save just after 0.45 s.
  savePlayerDataTimer = 0.25f;
  savePlayerDataRequest = true;
}

// Runs the save as a small state machine: held by a progress reset, in progress, or counting down.
// The countdown stands still while a save is in progress, so two saves started here do not overlap
// unless the first has timed out.
void Core::onUpdateDelta(float dt) {
  if (Player.SavesSuspended()) {
    savePlayerDataRequest = false;  // the progress reset runs: the old record is not saved
    return;
  }
  if (savePlayerDataInProgress) {
    // A save whose end never comes must not stop every later save.
    if (eng::Time::realtimeAsDouble() - saveStartedAt_ > kSaveTimeout) {
      eng::Log::Warning("The save of the player record did not finish in time; later saves go on");
      savePlayerDataInProgress = false;
    }
    return;
  }
  if (!savePlayerDataRequest) return;
  savePlayerDataTimer -= dt;
  // During a match the timer runs on below zero and the request stays set, so the save starts on
  // the first update after the match has gone.
  if (savePlayerDataTimer < 0 && !GameCore::IsHere()) {
    // The flags are set before the call because SaveFinished may answer from inside it; set
    // afterwards, they would mark a finished save as running until the timeout.
    savePlayerDataInProgress = true;
    savePlayerDataRequest = false;
    saveStartedAt_ = eng::Time::realtimeAsDouble();
    if (Auth) Auth->SavePlayerData();
    else savePlayerDataInProgress = false;
  }
}

// Up to two writes are waited for, each with the full limit, so the default of 2.0 s can block for
// about 4 s. A first wait that runs out skips the second check.
bool Core::SaveNow(double limitSeconds) {
  if (Player.SavesSuspended()) return true;
  if (Instance && Instance->savePlayerDataRequest) {
    Instance->savePlayerDataRequest = false;
    Player.SaveLocal();
  }
  if (!Player.FlushLocalSave(limitSeconds)) return false;
  // A counter changed without a notification asked for no save; the file gets it now.
  if (!Player.SaveIfChanged()) return true;
  return Player.FlushLocalSave(limitSeconds);
}

// Unlike SaveNow, this leaves the pending request alone, so the debounced save still follows.
bool Core::SaveRecordNow() {
  if (Player.SavesSuspended()) return true;
  Player.SaveLocal();
  if (Player.FlushLocalSave(kSaveNowLimit)) return true;
  eng::Log::Warning("The player record was still being written when a grant was marked as taken");
  return false;
}

void Core::GrantThenMark(const std::function<void()>& grant, const std::function<void()>& mark) {
  try {
    if (grant) grant();
  } catch (...) {
    SaveRecordNow();
    if (mark) mark();
    // Passes on the original exception, so the caller sees the grant's own failure after the
    // record and the mark have been dealt with.
    throw;
  }
  SaveRecordNow();
  if (mark) mark();
}

void Core::OnApplicationPause(bool paused) {
  if (!paused) return;
  if (!SaveNow()) eng::Log::Warning("The player record was still being written when the game was paused");
}

void Core::SaveFinished() {
  // Only the running save ends here: a change that came in meanwhile keeps its request and its
  // countdown, so it is written by the next save.
  savePlayerDataInProgress = false;
}

// ---- L, M, N. into a match or the lobby ------------------------------------------------------

void Core::GoToTheFirstEasyGame() {
  // The mode must be set before StartGame, because the routine it starts picks the scene from it.
  // FirstLaunch stays true for this match.
  GameCore::TargetGameMode = GameMode::IO;
  StartGame(false);
}

// The start-up way into the lobby; unlike LoadLobbyScene it also refreshes the daily quests,
// before the lobby screen is shown.
void Core::GoToLobby() {
  Loader->LoadScene(ScenesLoader::Lobby, [] {
    if (Quests) Quests->UpdateDailyQuests(Player.NewBalance().QuestsProgress());
    if (UI) UI->SetState(UIState::Lobby);
    if (Audio) Audio->PlayLobbyTheme();
  });
}

void Core::GoToStartScene() {
  const std::string scene = StartScene;
  // Cleared once copied, so a later login goes to the lobby or the tutorial and does not replay
  // the scene.
  StartScene.clear();
  // The arena that plays in that scene (its first choice) in the player's league, else any
  // arena that may; a scene no arena uses is played as an IO match.
  const LeagueData* league = GameData->Worlds.getLeague(Player.CurrentLeagueIndex());
  auto find = [&](auto&& plays) -> const ArenaData* {
    if (league)
      for (const WorldData& w : league->worlds)
        for (const ArenaData& a : w.arenas)
          if (plays(a.availableScenes)) return &a;
    return nullptr;
  };
  // Two passes, because a first choice anywhere in the league beats an earlier arena that merely
  // allows the scene. With arenas listing [A, B] and then [B], asking for B picks the second; a
  // single search would have taken the first.
  const ArenaData* arena = find([&](const std::vector<std::string>& s) { return !s.empty() && s.front() == scene; });
  if (!arena)
    arena = find([&](const std::vector<std::string>& s) { return std::find(s.begin(), s.end(), scene) != s.end(); });
  IsLastRequestedGameOnline = false;
  if (arena) {
    eng::Log::Info("Start scene " + scene + ": arena " + std::to_string(arena->id));
    GameCore::TargetGameMode = GameMode::Arena;
    GameCore::CurrentArenaData = *arena;
  } else {
    eng::Log::Info("Start scene " + scene + ": an IO match");
    GameCore::TargetGameMode = GameMode::IO;
  }
  // The tutorial's rules (free respawns, its end reloading the first arena) belong to the
  // tutorial match alone: a first start asked for a scene plays it by the scene's own rules.
  if (FirstLaunch) {
    FirstLaunch = false;
    eng::Log::Info("Start scene " + scene + " on a first start: played by its own rules, without the tutorial");
  }
  StartCoroutine(waitAndStartGame(scene));
}

void Core::StartGame(bool isOnline) {
  // Only remembered for later readers; the routine below plays offline whatever was asked.
  IsLastRequestedGameOnline = isOnline;
  if (!requireCore("StartGame")) return;
  // No save runs while the next match's scene is up: what the last screens paid (the reward
  // screen's payments, a level-up) goes to the file now.
  SaveRecordNow();
  Instance->StartCoroutine(waitAndStartGame({}));
}

// The scene name is taken by value because it is used after the wait, when the caller's string may
// be gone.
eng::Routine Core::waitAndStartGame(std::string scene) {
  bool isOnline = false;  // every match is played offline
  eng::Log::Info(std::string("Enter waitAndStartGame isOnline=") + (isOnline ? "True" : "False"));
  if (UI) UI->SetState(UIState::Loading);
  co_await eng::WaitSeconds(0.3f);
  if (Quests) Quests->ResetOneGameQuests();
  // Captures nothing and looks up Connection when it runs, so it stays valid after this routine
  // has ended and the scene has loaded.
  auto join = [] {
    if (Connection) Connection->JoinRoom();
  };
  if (scene.empty()) LoadGameScene(join);
  else LoadGameScene(scene, join);
}

// Reads TargetGameMode at the time of the call, so the mode has to be set before the load is asked
// for.
void Core::LoadGameScene(OnSceneLoaded callback) {
  std::string scene = GameCore::TargetGameMode == GameMode::Arena ? ScenesLoader::GetArenaLevel()
                                                                  : ScenesLoader::GetRandomLevel();
  LoadGameScene(scene, std::move(callback));
}

void Core::LoadGameScene(const std::string& sceneName, OnSceneLoaded callback) {
  if (!Loader) {
    eng::Log::Error("LoadGameScene: there is no scene loader");
    return;
  }
  Loader->LoadScene(
      sceneName,
      [callback] {
        if (callback) callback();
        if (Audio) Audio->PlayMatchTheme();
      },
      [sceneName] {
        // A match scene that cannot be loaded must not leave the loading screen up for ever.
        eng::Log::Error("The match scene " + sceneName + " cannot be loaded; back to the lobby");
        LoadLobbyScene();
      });
  if (UI) UI->SetState(UIState::Loading);
}

// The callback runs last, when the lobby screen and its music are already set, so it can open
// something on top of the lobby.
void Core::LoadLobbyScene(OnSceneLoaded callback) {
  if (UI) UI->HideQuit();
  if (UI) UI->SetState(UIState::Loading);
  if (!Loader) return;
  Loader->LoadScene(ScenesLoader::Lobby, [callback] {
    if (UI) UI->SetState(UIState::Lobby);
    if (Audio) Audio->PlayLobbyTheme();
    if (callback) callback();
  });
}

// ---- the R key ---------------------------------------------------------------------------------

void Core::Update() {
  if (eng::Input::GetKeyDown(eng::KeyCode::R) && UI) UI->ShowRateUs();
}

// ---- O. clearing the preferences -------------------------------------------------------------

void Core::DeleteAllPlayerPrefs() {
  // With "fs" gone the next Awake treats the start as a first launch; the FirstLaunch flag of the
  // running game is not changed.
  eng::PlayerPrefs::DeleteAll();
  for (const char* key :
       {"FirstTime_Pelk", "checkDay_Pelk", "Pelk_dailyReward", "Pelk_dailySecondReward", "exdxwq6drevxeeeee",
        "mvty34c87rtcb34sss343", "fs", "wuryebxew7t285b674rtvctew", "wyxdfbt73r6wetbcrn6twebc",
        "m874c3t74cn832756bx64r5v", "rateus", "right_panel_index", "79un06798um98yb3rt74cb3",
        "metv8y3498ctyb3rt74cb3", "rateusgood", "pp", "notifications", "rateuslasttime", "uny7ewrycnf7ecew",
        "dfgmrti8yn5tevggc", "weruxuewrtfbxre733", "offer_agressive_winter", "MissionHandShowTimes",
        "weutbev7tvbe33333333"})
    eng::PlayerPrefs::DeleteKey(key);
  // Covers the numbered keys from offer_time_0 to offer_time_99 and the same range of
  // offer_agressive_, 200 keys in all.
  for (int i = 0; i < 100; ++i) {
    eng::PlayerPrefs::DeleteKey("offer_time_" + std::to_string(i));
    eng::PlayerPrefs::DeleteKey("offer_agressive_" + std::to_string(i));
  }
}

}  // namespace Kelvane
