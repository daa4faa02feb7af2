#pragma once
// The publisher SDK's names and numbers: the Java proxy class, its method names, the answer
// kinds and the callback object numbers. The analytics and placement ids are publisher-account
// configuration; the values here are placeholders of the right shape until the account's own
// are filled in (nothing in the game reads them: the Java side holds the live ones).
#include <string>

namespace Mox {

class Constants {
 public:
  // ---- account configuration ----
  static inline std::string TD_APP_ID = "00000000000000000000000000000000";  // analytics app (32 upper-case hex)
  static inline std::string TD_CHANNEL = "kelvane";                           // analytics channel
  static inline std::string BANNER_AD_POSTION = "00000000000000000000000000000001";
  static inline std::string INTERSTITIAL_AD_POSTION_SOUND = "00000000000000000000000000000002";
  static inline std::string INTERTSTIAL_AD_POSTION_HOME = "00000000000000000000000000000003";
  static inline std::string INTERTSTITAL_AD_POSTION_AGIAN = "00000000000000000000000000000004";
  static inline std::string FULL_AD_POSTION_PAUSE = "00000000000000000000000000000005";
  static inline std::string FULLVIDEOL_AD_POSTION_FAILED = "00000000000000000000000000000006";
  static inline std::string FULLVIDEO_AD_POSTION_SUCCESS = "00000000000000000000000000000007";
  static inline std::string REWARDS_AD_POSTION_NEXTLEVEL = "00000000000000000000000000000008";

  // ---- the Java side ----
  // The proxy class's fully qualified name (a setting: the bridge reads NudSDKManager::JavaClassName).
  static constexpr const char* JAVA_CLASS = "com.kelvane.publisher.SdkProxy";
  static constexpr const char* JAVA_CALLBAK_FUNCTION_ON_AD_FAILED = "onAdFailed";
  static constexpr const char* JAVA_CALLBAK_FUNCTION_ON_AD_SUCCESS = "onAdSuccess";
  static constexpr const char* JAVA_CALLBAK_FUNCTION_ON_AD_REWARD = "onReward";
  static constexpr const char* JAVA_FUNCTION_INIT_SDK = "initSDK";
  static constexpr const char* JAVA_FUNCTION_GAME_OBJECT = "";
  static constexpr const char* JAVA_FUNCTION_ON_JAVA_CALL_BACK = "OnJavaCallback";
  static constexpr const char* JAVA_FUNCTION_SHOW_BANNER = "showBannerAd";
  static constexpr const char* JAVA_FUNCTION_SHOW_INTERSTITIAL = "showInterstitialAd";
  static constexpr const char* JAVA_FUNCTION_SHOW_REWARD = "showRewardAd";
  static constexpr const char* JAVA_FUNCTION_SHOW_FULLREWARD = "fullRewardAd";
  // (The bridge's login call is "Login"; this lower-case name is the Java side's old one.)
  static constexpr const char* JAVA_FUNCTION_LOGIN = "login";
  static constexpr const char* JAVA_FUNCTION_EXIT_GAME = "exitGame";

  static constexpr int CALLBACK_OBJ_BANNER = 0;
  static constexpr int CALLBACK_OBJ_INTERSTITIAL = 1;
  static constexpr int CALLBACK_OBJ_REWARD = 2;
  static constexpr int CALLBACK_OBJ_SPLASH = 3;
  static constexpr int CALLBACK_OBJ_PERMISSION = 4;
  static constexpr int CALLBACK_OBJ_GAMECENTER = 5;
};

}  // namespace Mox
