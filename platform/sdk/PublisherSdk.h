#pragma once
// The publisher's ad SDK, simulated: the Java proxy class that the game's bridge calls
// ("showRewardAd", "fullRewardAd", "showInterstitialAd", "showBannerAd", "Login", "Permissions",
// "exitGame", "OppoMaster", "GameEvent", "TtDataInit"), with the JSON answers the real one sends
// back to the bridge object:
//   {"function": "onReward", "message": "...", "position": "<ad position>", "callbackObj": 2}
// Answers travel through the Java bridge, so they arrive between frames on the main thread.
//
// Modes (the game's option "--ads MODE", or SetMode in tests):
// - absent: no class is registered: the bridge finds no SDK (its rewarded request shows a toast);
// - auto (the default): a rewarded ad is shown for AdSeconds() of unscaled time (the interface
//   draws a full-screen panel marked as a simulated ad while ShowingAd() holds), then
//   "onAdSuccess" and "onReward" arrive; full-screen ads and interstitials show the same panel
//   and answer "onAdSuccess" only (full-screen ads through "NativeCallGame");
// - fail: every ad request is answered "onAdFailed" after FailSeconds();
// - silent: requests are logged and never answered;
// - raw: nothing is answered by itself; tests send any text with Send (invalid JSON, repeats,
//   answers nobody asked for).
// Every static call is recorded with the frame and the game time it was made in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::sdk {

enum class AdsMode { Absent, AutoReward, Fail, Silent, Raw };

// "absent", "auto", "fail", "silent", "raw".
const char* AdsModeName(AdsMode mode);
std::optional<AdsMode> ParseAdsMode(std::string_view text);

struct SdkCall {
  std::string method;
  std::vector<std::string> args;
  int64_t frame = 0;      // Time::frameCount() when the call was made
  double gameTime = 0;    // Time::timeAsDouble() when the call was made
};

enum class AdKind { Rewarded, FullScreen, Interstitial };

// The ad the simulated SDK is showing now.
struct AdView {
  AdKind kind = AdKind::Rewarded;
  std::string position;
  double shownFor = 0;  // unscaled seconds since it appeared
  double length = 0;    // unscaled seconds it stays
};

class PublisherSdk {
 public:
  // The proxy class's fully qualified name and the game object its answers are addressed to.
  static constexpr const char* kDefaultClassName = "com.kelvane.publisher.SdkProxy";
  static constexpr const char* kDefaultReceiver = "NudSDKManager";
  static constexpr const char* kAnswerMethod = "AndroidCallGame";
  static constexpr const char* kNativeAnswerMethod = "NativeCallGame";

  // Installs the Java bridge on the current engine, then the simulated SDK in `mode`: its
  // per-frame step, and its class unless the mode is absent. Clears the call log, the pending
  // answers and the settings below.
  static void Install(AdsMode mode = AdsMode::AutoReward);
  // Switches the mode at once (registers or removes the class; answers already scheduled still
  // arrive). A bridge keeps the class it found when it was created.
  static void SetMode(AdsMode mode);
  static AdsMode mode();

  // ---- settings ----
  static const std::string& className();
  static void SetClassName(const std::string& name);
  static const std::string& receiverObject();
  static void SetReceiverObject(const std::string& name);
  static double AdSeconds();  // default 1
  static void SetAdSeconds(double s);
  static double FailSeconds();  // default 0.25
  static void SetFailSeconds(double s);

  // ---- the call log ----
  static std::vector<SdkCall> Calls();
  static int CallCount(std::string_view method);
  static void ClearCalls();

  // ---- answers ----
  // Sends `text` to the receiver object's `method`, as the Java side would (any mode).
  static void Send(std::string text, const std::string& method = kAnswerMethod);
  // The JSON text of one answer.
  static std::string AnswerText(const std::string& function, const std::string& position, int callbackObj,
                                const std::string& message = {});
  // Answers scheduled but not yet sent.
  static size_t scheduled();

  // ---- what the screen shows ----
  static std::optional<AdView> ShowingAd();
};

}  // namespace eng::sdk
