/*
 * Simulates a publisher's ad SDK behind the Java bridge: it records the static calls made to its
 * class and answers ad requests with JSON messages. A request either starts the single shown ad or
 * schedules a failure; a per-frame hook closes the ad when its time is up and passes due answers
 * to the bridge. Everything shares one static state, which Install resets and connects to the
 * current engine, so Install has to come before the class is used.
 */
#include "platform/sdk/PublisherSdk.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/android/JavaBridge.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace eng::sdk {
namespace {

// The callbackObj numbers of the SDK's answers.
constexpr int kCallbackInterstitial = 1;
constexpr int kCallbackReward = 2;

struct Scheduled {
  // A point on the clock of now(), not a delay.
  double due = 0;  // unscaled seconds
  std::string method, text;
};

struct ShownAd {
  AdKind kind = AdKind::Rewarded;
  std::string position;
  double start = 0;
  double length = 0;
};

struct State {
  AdsMode mode = AdsMode::AutoReward;
  std::string className = PublisherSdk::kDefaultClassName;
  std::string receiver = PublisherSdk::kDefaultReceiver;
  double adSeconds = 1.0;
  double failSeconds = 0.25;
  std::vector<SdkCall> calls;
  std::vector<Scheduled> scheduled;
  std::optional<ShownAd> ad;
  // Kept apart from the registration, so leaving Absent mode can register the same object again.
  std::shared_ptr<android::JavaClass> cls;
  Engine* engine = nullptr;
  std::vector<int> hooks;
};
State& S() {
  static State s;
  return s;
}

double now() { return Time::realtimeAsDouble(); }  // unscaled: ads play on while the game is paused

void schedule(double delay, const char* method, std::string text) {
  S().scheduled.push_back({now() + delay, method, std::move(text)});
}

void answerFailed(const std::string& position, int callbackObj, const char* why) {
  schedule(S().failSeconds, PublisherSdk::kAnswerMethod,
           PublisherSdk::AnswerText("onAdFailed", position, callbackObj, why));
}

// An ad request in the current mode.
void requestAd(AdKind kind, const std::string& position) {
  State& s = S();
  // Full-screen ads share the interstitial number, although their reward-style request has its own
  // kind.
  int callbackObj = kind == AdKind::Rewarded ? kCallbackReward : kCallbackInterstitial;
  switch (s.mode) {
    case AdsMode::Fail: answerFailed(position, callbackObj, "no fill"); return;
    case AdsMode::AutoReward: break;
    default: return;  // silent and raw answer nothing by themselves (absent is never called)
  }
  // One ad at a time: a second request fails after failSeconds and leaves the showing ad
  // untouched.
  if (s.ad) {
    answerFailed(position, callbackObj, "an ad is already showing");
    return;
  }
  // The length is copied, so a later SetAdSeconds affects only ads that start afterwards.
  s.ad = ShownAd{kind, position, now(), s.adSeconds};
}

// The shown ad has run its time: it closes and the SDK reports.
void finishAd(const ShownAd& ad) {
  // A rewarded ad gives two answers, success and then reward, and tick keeps that order. A
  // full-screen ad reports its success through the native answer method instead of the usual one.
  switch (ad.kind) {
    case AdKind::Rewarded:
      schedule(0, PublisherSdk::kAnswerMethod, PublisherSdk::AnswerText("onAdSuccess", ad.position, kCallbackReward));
      schedule(0, PublisherSdk::kAnswerMethod, PublisherSdk::AnswerText("onReward", ad.position, kCallbackReward));
      break;
    case AdKind::FullScreen:
      schedule(0, PublisherSdk::kNativeAnswerMethod,
               PublisherSdk::AnswerText("onAdSuccess", ad.position, kCallbackInterstitial));
      break;
    case AdKind::Interstitial:
      schedule(0, PublisherSdk::kAnswerMethod,
               PublisherSdk::AnswerText("onAdSuccess", ad.position, kCallbackInterstitial));
      break;
  }
}

void onCall(const std::string& method, const std::vector<std::string>& args) {
  // Recorded before the dispatch and in whatever mode is set, so calls that get no answer are
  // counted too.
  S().calls.push_back({method, args, Time::frameCount(), Time::timeAsDouble()});
  // The first argument is the ad position; a call without arguments uses an empty one.
  std::string first = args.empty() ? std::string() : args.front();
  if (method == "showRewardAd") requestAd(AdKind::Rewarded, first);
  else if (method == "fullRewardAd") requestAd(AdKind::FullScreen, first);
  else if (method == "showInterstitialAd") requestAd(AdKind::Interstitial, first);
  // Banners, login, permissions, the exit dialog and analytics show nothing here and answer
  // nothing.
}

class SimulatedProxyClass : public android::JavaClass {
 public:
  void CallStatic(const std::string& method, const std::vector<std::string>& args) override { onCall(method, args); }
};

// Once per frame, before the bridge delivers: ends the shown ad and hands due answers over.
void tick() {
  State& s = S();
  double t = now();
  // An ad started at 10.0 with length 1.0 closes in the first tick at or after 11.0, so a long
  // frame makes it run over.
  if (s.ad && t - s.ad->start >= s.ad->length) {
    // Copied because the reset destroys the original that finishAd would otherwise read.
    ShownAd ad = *s.ad;
    s.ad.reset();
    finishAd(ad);
  }
  if (s.scheduled.empty()) return;
  std::vector<Scheduled> due;
  // Moves due answers to the front and keeps the order in which they were scheduled. With due
  // times 5, 9 and 5 at t = 6, the first and third go out and the second waits.
  auto split = std::stable_partition(s.scheduled.begin(), s.scheduled.end(),
                                     [t](const Scheduled& a) { return a.due <= t; });
  due.assign(std::make_move_iterator(s.scheduled.begin()), std::make_move_iterator(split));
  // The due answers leave the list before anything is sent, so the loop below doesn't walk a list
  // that a new request could change.
  s.scheduled.erase(s.scheduled.begin(), split);
  for (Scheduled& a : due) android::JavaBridge::SendMessage(s.receiver, a.method, std::move(a.text));
}

void registerClass() {
  State& s = S();
  // Absent mode registers a null class under the name instead of the simulated one.
  android::JavaBridge::RegisterClass(s.className, s.mode == AdsMode::Absent ? nullptr : s.cls);
}

}  // namespace

const char* AdsModeName(AdsMode mode) {
  switch (mode) {
    case AdsMode::Absent: return "absent";
    case AdsMode::AutoReward: return "auto";
    case AdsMode::Fail: return "fail";
    case AdsMode::Silent: return "silent";
    case AdsMode::Raw: return "raw";
  }
  return "auto";
}

std::optional<AdsMode> ParseAdsMode(std::string_view text) {
  // Matching goes through AdsModeName, so the spellings are kept in one place; a new mode must
  // also join this list. The match is exact: "Auto" gives nullopt.
  for (AdsMode m : {AdsMode::Absent, AdsMode::AutoReward, AdsMode::Fail, AdsMode::Silent, AdsMode::Raw})
    if (text == AdsModeName(m)) return m;
  return std::nullopt;
}

void PublisherSdk::Install(AdsMode mode) {
  // Running this first is what puts the bridge's delivery hook ahead of tick.
  android::JavaBridge::Install();
  State& s = S();
  s.mode = mode;
  s.className = kDefaultClassName;
  s.receiver = kDefaultReceiver;
  s.adSeconds = 1.0;
  s.failSeconds = 0.25;
  s.calls.clear();
  s.scheduled.clear();
  s.ad.reset();
  // Must exist before registerClass, which would otherwise register a null class in every mode.
  s.cls = std::make_shared<SimulatedProxyClass>();
  registerClass();
  Engine* e = Engine::Current();
  // A repeated Install on the same engine resets the state but adds no hooks, or tick would run
  // twice a frame. Without an engine nothing is hooked, and a later Install has to do it.
  if (!e || (s.engine == e && !s.hooks.empty())) return;
  s.hooks.clear();
  s.engine = e;
  // Added after the bridge's delivery hook, so an answer handed over here arrives in the
  // next frame: never in the frame of the call, however short the delay.
  s.hooks.push_back(e->AddHook(EnginePhase::Input, [] { tick(); }));
  // Forgetting the engine lets the next Install hook a new one, even if it is created at the same
  // address. Recorded calls and settings survive the shutdown.
  s.hooks.push_back(e->AddHook(EnginePhase::Shutdown, [] {
    State& st = S();
    st.hooks.clear();
    st.engine = nullptr;
    st.scheduled.clear();
    st.ad.reset();
  }));
}

void PublisherSdk::SetMode(AdsMode mode) {
  // Only later requests see the new mode. An ad already showing still finishes and reports, and
  // scheduled answers still go out.
  S().mode = mode;
  registerClass();
}

AdsMode PublisherSdk::mode() { return S().mode; }

const std::string& PublisherSdk::className() { return S().className; }
void PublisherSdk::SetClassName(const std::string& name) {
  // The old name is given a null class before it is overwritten; afterwards it would no longer be
  // known here.
  android::JavaBridge::RegisterClass(S().className, nullptr);
  S().className = name;
  registerClass();
}
const std::string& PublisherSdk::receiverObject() { return S().receiver; }
// The receiver is read when an answer is sent, so answers already scheduled go to the new object.
void PublisherSdk::SetReceiverObject(const std::string& name) { S().receiver = name; }
double PublisherSdk::AdSeconds() { return S().adSeconds; }
// Negative values become 0, which closes an ad at the next tick that sees it.
void PublisherSdk::SetAdSeconds(double s) { S().adSeconds = std::max(0.0, s); }
double PublisherSdk::FailSeconds() { return S().failSeconds; }
void PublisherSdk::SetFailSeconds(double s) { S().failSeconds = std::max(0.0, s); }

std::vector<SdkCall> PublisherSdk::Calls() { return S().calls; }

int PublisherSdk::CallCount(std::string_view method) {
  return static_cast<int>(
      std::count_if(S().calls.begin(), S().calls.end(), [&](const SdkCall& c) { return c.method == method; }));
}

void PublisherSdk::ClearCalls() { S().calls.clear(); }

void PublisherSdk::Send(std::string text, const std::string& method) {
  // Goes straight to the bridge in any mode, past the schedule and its delays.
  android::JavaBridge::SendMessage(S().receiver, method, std::move(text));
}

std::string PublisherSdk::AnswerText(const std::string& function, const std::string& position, int callbackObj,
                                     const std::string& message) {
  // Keys come out sorted: a failure for "shop" with number 1 reads
  // {"callbackObj":1,"function":"onAdFailed","message":"no fill","position":"shop"}.
  nlohmann::json j = {
      {"function", function}, {"message", message}, {"position", position}, {"callbackObj", callbackObj}};
  // Invalid UTF-8 in a position or message is replaced with U+FFFD; the default handler would
  // throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Counts answers still waiting here, not those already with the bridge or those a showing ad will
// produce.
size_t PublisherSdk::scheduled() { return S().scheduled.size(); }

std::optional<AdView> PublisherSdk::ShowingAd() {
  const State& s = S();
  if (!s.ad) return std::nullopt;
  // The elapsed time can pass the length until the next tick closes the ad.
  return AdView{s.ad->kind, s.ad->position, now() - s.ad->start, s.ad->length};
}

}  // namespace eng::sdk
