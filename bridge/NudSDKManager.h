#pragma once
// The game's one door to the publisher's SDK (rewarded, full-screen, interstitial and banner
// ads, the publisher's login, runtime permissions, the exit dialog, analytics). Every request is
// one static call on the SDK's Java proxy class; every answer comes back as a JSON text sent by
// the Java side to this object's "AndroidCallGame" or "NativeCallGame" between frames.
//
// Reward requests: ShowReward(position, onReward, {}) asks for a rewarded ad. At most one
// request is pending; `onReward` runs once, and only when the SDK answers "onReward" for it.
// A request less than 2 s after the last one that went to the SDK is dropped and changes
// nothing (the earlier request stays pending). Without the SDK a toast says there is no ad and
// nothing is paid. Reward actions may run long after the request (or never): capture engine
// objects as Ref<T>, never as raw pointers.
//
// Cool-downs run on scaled game time (they stand still while the time scale is 0): rewarded 2 s,
// interstitial 60 s, full-screen 180 s after creation and after the last rewarded request or
// full-screen ad (and only once the preference "FullAd" is set).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/Constants.h"
#include "bridge/UserInfo.h"
#include "platform/android/JavaBridge.h"
#include "platform/engine/Engine.h"

class NudSDKManager : public eng::Behaviour {
 public:
  using Action = std::function<void()>;

  // One answer of the SDK (fields read by name; only `function` is acted on).
  struct Message {
    std::string function;
    std::string message;
    std::string position;
    int callbackObj = 0;
  };

  static inline eng::Ref<NudSDKManager> Instance;
  // The SDK's Java proxy class (a setting; read when the bridge is created).
  static inline std::string JavaClassName = Mox::Constants::JAVA_CLASS;
  // The toast shown when a rewarded ad is asked for and there is no SDK, in the player's
  // language ("No ads available right now!").
  static std::string NoAdsToast();

  // ---- state ----
  eng::android::JavaClassHandle androidClass;  // null: no SDK
  std::optional<Message> message;                // the last answer received
  static inline Action RewardAction;             // paid on the next "onReward"
  static inline Action musicResumeAction;        // run once after the next "NativeCallGame" answer
  float current = 60;                            // interstitial clock, s
  bool ShowInterstitialCd = false;
  float RewardAdcurrent = 2;                     // rewarded clock, s
  bool showRewardAdCd = false;
  eng::Ref<eng::GameObject> AdTips;              // the loading tip shown around a full-screen ad
  float FullCdTime = 180;                        // full-screen cool-down length, s
  bool IsCd = false;                             // true: a full-screen ad may be shown
  float currentTime = 0;                         // full-screen clock, s
  bool IsShowLoadTips = false;                   // whether the 1 s + 3 s tip wait runs first
  static inline bool isFullShowTime = false;     // true while the tip wait runs

  // ---- requests ----
  void ShowReward(const std::string& position, Action AdRewardEvent, Action musicResumeEvent = {});
  void ShowFullReward(const std::string& position, Action musicResumeEvent = {}, Action musicPauseEvent = {});
  void ShowInterstitial(const std::string& position);
  void ShowBanner(const std::string& position);
  void Login();
  void Permissions();
  void GameQuit();
  void OppoMaster();
  void GameEvent(const std::string& Event);
  void DataInit();
  void InitSDK() {}

  // ---- answers (the Java side addresses them by this object's name and these method names) ----
  void AndroidCallGame(const std::string& msg);
  void NativeCallGame(const std::string& msg);

  // The three cool-down steps of the frame update, one by one.
  void ShowInterstitialCdFunction();
  void ShowShowReward();
  void timeCd();

  // True while a full-screen request waits through its tips (a second request is refused).
  bool fullScreenRunning() const { return fullRunning_; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void call(const char* method, std::vector<std::string> args = {});
  eng::Routine fullScreenRoutine(eng::Ref<NudSDKManager> self);
  bool fullRunning_ = false;
};

// Analytics and ad callbacks of the publisher's SDK kit that the game does not use.
class IAdCallback {
 public:
  virtual ~IAdCallback() = default;
  virtual void OnAdFailed(const std::string& position, const std::string& msg) = 0;
  virtual void OnAdSuccess(const std::string& position, const std::string& msg) = 0;
  virtual void OnReward(const std::string& position, const std::string& msg) = 0;
};

// A banner timer that shows nothing: its clock runs to `time` and starts again.
class CallBanner : public eng::Behaviour {
 public:
  float time = 15;
  float current = 0;

 protected:
  void Update() override {
    current += eng::Time::deltaTime();
    if (current >= time) current = 0;
  }
};
