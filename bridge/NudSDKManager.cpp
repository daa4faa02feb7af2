#include "bridge/NudSDKManager.h"
#include "bridge/PelkTimeUtils.h"

#include <nlohmann/json.hpp>

#include "bridge/GameTools.h"
#include "core/Localization.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "ui/UIAdsLoading.h"

namespace {

constexpr const char* kFirstTimeKey = "FirstTime_Pelk";
constexpr float kInterstitialCd = 60;
constexpr float kRewardCd = 2;

// Reads one answer; nullopt when it is not a JSON object. Fields of another type keep their
// defaults.
std::optional<NudSDKManager::Message> parseMessage(const std::string& text) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  NudSDKManager::Message m;
  auto str = [&](const char* key, std::string& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string()) out = it->get<std::string>();
  };
  str("function", m.function);
  str("message", m.message);
  str("position", m.position);
  auto cb = j.find("callbackObj");
  if (cb != j.end() && cb->is_number_integer()) m.callbackObj = cb->get<int>();
  return m;
}

}  // namespace

// ---- creation --------------------------------------------------------------------------------

std::string NudSDKManager::NoAdsToast() {
  return Kelvane::Localization::Has("no_ads_toast") ? Kelvane::Localization::Get("no_ads_toast")
                                                    : "No ads available right now!";
}

void NudSDKManager::Awake() {
  // The first-run stamp: written once, on the very first start, and never again.
  eng::Log::Info("-----Now:" + std::to_string(PelkTimeUtils::Now()));
  int stored = eng::PlayerPrefs::GetInt(kFirstTimeKey, 0);
  eng::Log::Info("-----t:" + std::to_string(stored));
  if (stored == 0) {
    eng::Log::Info("-----\xe5\x87\x86\xe5\xa4\x87\xe4\xbf\x9d\xe5\xad\x98:" + std::to_string(PelkTimeUtils::Now()));
    eng::PlayerPrefs::SetInt(kFirstTimeKey, PelkTimeUtils::Now());
    eng::PlayerPrefs::Save();
    eng::Log::Info("-----\xe4\xbf\x9d\xe5\xad\x98\xe5\xae\x8c\xe6\xaf\x95:" +
                   std::to_string(eng::PlayerPrefs::GetInt(kFirstTimeKey, 0)));
  }

  Instance = this;
  eng::GameObject::DontDestroyOnLoad(gameObject());
  androidClass = eng::android::JavaBridge::FindClass(JavaClassName);
  // A new bridge starts with nothing pending.
  RewardAction = nullptr;
  musicResumeAction = nullptr;
  isFullShowTime = false;

  eng::Ref<NudSDKManager> self = this;
  const std::string& name = gameObject()->name();
  eng::android::JavaBridge::SetReceiver(
      name, "AndroidCallGame", [self](const std::string& m) { if (self) self->AndroidCallGame(m); }, this);
  eng::android::JavaBridge::SetReceiver(
      name, "NativeCallGame", [self](const std::string& m) { if (self) self->NativeCallGame(m); }, this);

  // The interface's rewarded-ad door hands its requests to this bridge.
  Kelvane::UIAdsLoading::ShowReward = [](const std::string& position, Action onReward) {
    if (Instance) Instance->ShowReward(position, std::move(onReward), {});
    else eng::Log::Warning("NudSDKManager: the bridge is gone; no rewarded ad for " + eng::PrintableForLog(position));
  };
}

void NudSDKManager::OnDestroy() {
  if (Instance.get() != this && Instance) return;
  Kelvane::UIAdsLoading::ShowReward = nullptr;
  RewardAction = nullptr;
  musicResumeAction = nullptr;
  isFullShowTime = false;
}

// ---- each frame --------------------------------------------------------------------------------

void NudSDKManager::Update() {
  if (eng::Device::Platform() == eng::RuntimePlatform::Android && eng::Input::GetKeyDown(eng::KeyCode::Escape))
    GameQuit();
  ShowInterstitialCdFunction();
  ShowShowReward();
  timeCd();
}

namespace {
// One lock's clock: it runs up to `length` seconds of game time, then the lock is off.
void runLock(float& clock, float length, bool& locked) {
  if (clock < length) {
    clock += eng::Time::deltaTime();
  } else {
    locked = false;
    clock = length;
  }
}
}  // namespace

void NudSDKManager::ShowInterstitialCdFunction() { runLock(current, kInterstitialCd, ShowInterstitialCd); }

void NudSDKManager::ShowShowReward() { runLock(RewardAdcurrent, kRewardCd, showRewardAdCd); }

void NudSDKManager::timeCd() {
  if (FullCdTime > currentTime) {
    currentTime += eng::Time::deltaTime();
  } else {
    IsCd = true;
    currentTime = FullCdTime;
  }
}

// ---- requests ----------------------------------------------------------------------------------

void NudSDKManager::call(const char* method, std::vector<std::string> args) {
  if (androidClass) androidClass->CallStatic(method, args);
}

void NudSDKManager::ShowReward(const std::string& position, Action AdRewardEvent, Action /*musicResumeEvent*/) {
  // A request inside the lock goes nowhere, so it must not take over the pending reward either:
  // the ad already on its way pays the action that asked for it.
  if (showRewardAdCd) {
    eng::Log::Info("NudSDKManager: rewarded ad for " + eng::PrintableForLog(position) +
                   " dropped (less than 2 s after the last one)");
    return;
  }
  RewardAction = std::move(AdRewardEvent);
  showRewardAdCd = true;
  RewardAdcurrent = 0;
  currentTime = 0;
  IsCd = false;
  if (androidClass) call("showRewardAd", {position});
  else Mox::GameTools::AndroidToast(NoAdsToast());
}

void NudSDKManager::ShowFullReward(const std::string& /*position*/, Action musicResumeEvent,
                                   Action /*musicPauseEvent*/) {
  if (eng::PlayerPrefs::GetInt("FullAd", 0) == 0) {
    currentTime = 0;  // the clock goes back; a cool-down that has run out stays run out
    return;
  }
  musicResumeAction = std::move(musicResumeEvent);
  if (!IsCd) return;
  // One full-screen ad at a time: a second request during the tip wait makes no second call.
  if (fullRunning_) return;
  if (!AdTips && IsShowLoadTips) {
    eng::GameObject* tips = eng::GameObject::Find("LoadTips");
    eng::Transform* bg = tips ? tips->transform()->Find("BG") : nullptr;
    if (bg) AdTips = bg->gameObject();
    else eng::Log::Warning("NudSDKManager: there is no \"LoadTips\" object with a \"BG\" child; the tips are skipped");
  }
  fullRunning_ = true;
  StartCoroutine(fullScreenRoutine(this));
  eng::Log::Info(std::string("\xe5\x85\xa8\xe5\xb1\x8f\xe8\xa7\x86\xe9\xa2\x91\xef\xbc\x81") +
                 (IsShowLoadTips ? "True" : "False"));
}

eng::Routine NudSDKManager::fullScreenRoutine(eng::Ref<NudSDKManager> self) {
  if (self->IsShowLoadTips && self->AdTips) {
    isFullShowTime = true;
    co_await eng::WaitSeconds(1);
    if (!self) co_return;
    if (self->AdTips) self->AdTips->SetActive(false);
    co_await eng::WaitSeconds(3);
    if (!self) co_return;
    if (self->AdTips) self->AdTips->SetActive(false);
    isFullShowTime = false;
  }
  if (self->androidClass) {
    self->call("fullRewardAd", {"2"});
    self->IsCd = false;
    self->currentTime = 0;
  }
  self->fullRunning_ = false;
}

void NudSDKManager::ShowInterstitial(const std::string& position) {
  if (ShowInterstitialCd || !androidClass) return;
  ShowInterstitialCd = true;
  current = 0;
  eng::Log::Info("\xe6\x8f\x92\xe5\xb1\x8f");
  call("showInterstitialAd", {position});
}

void NudSDKManager::ShowBanner(const std::string& position) { call("showBannerAd", {position}); }
void NudSDKManager::Login() { call("Login"); }
void NudSDKManager::Permissions() { call("Permissions"); }
void NudSDKManager::GameQuit() { call("exitGame"); }
void NudSDKManager::OppoMaster() { call("OppoMaster"); }
void NudSDKManager::GameEvent(const std::string& Event) { call("GameEvent", {Event}); }
void NudSDKManager::DataInit() { call("TtDataInit"); }

// ---- answers -------------------------------------------------------------------------------------

void NudSDKManager::AndroidCallGame(const std::string& msg) {
  // Only the answer's kind is logged: its message may carry account data.
  std::optional<Message> parsed = parseMessage(msg);
  if (!parsed) {
    eng::Log::Warning("NudSDKManager: an answer that is not a JSON object was ignored (" +
                      std::to_string(msg.size()) + " bytes)");
    return;
  }
  message = std::move(parsed);
  eng::Log::Info("function:" + eng::PrintableForLog(message->function));
  if (message->function != Mox::Constants::JAVA_CALLBAK_FUNCTION_ON_AD_REWARD) return;
  // The pending reward is taken before it runs: it pays once, and a repeated or unrequested
  // "onReward" finds nothing to pay.
  Action reward = std::move(RewardAction);
  RewardAction = nullptr;
  if (!reward) eng::Log::Info("NudSDKManager: \"onReward\" without a pending rewarded ad; nothing is paid");
  try {
    if (reward) reward();
  } catch (...) {
    eng::Time::SetTimeScale(1);
    throw;
  }
  eng::Time::SetTimeScale(1);
}

void NudSDKManager::NativeCallGame(const std::string& msg) {
  AndroidCallGame(msg);
  // The music comes back once, after the answer to the request that set it.
  Action resume = std::move(musicResumeAction);
  musicResumeAction = nullptr;
  if (resume) resume();
}
