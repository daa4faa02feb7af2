/*
 * Drives the start panel as a chain of coroutines that show and hide its objects. Start picks the
 * road by the stored "FirstPlay"; both roads lead to toMainScene, which raises StartLoad and asks
 * the SDK to log in. TimrUP advances the bar only while StartLoad is set and LoadScene has
 * supplied an operation.
 */
#include "bridge/UserInfo.h"

#include <cmath>

#include "bridge/NudSDKManager.h"
#include "core/Localization.h"
#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"

namespace Mox {
namespace {
// An unset reference is skipped, so a scene may leave some of the panels out.
void show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
}  // namespace

void UserInfo::Start() { StartCoroutine(startRoutine()); }

eng::Routine UserInfo::startRoutine() {
  co_await eng::WaitSeconds(1);
  show(jiankangImage, false);
  int firstPlay = eng::PlayerPrefs::GetInt("FirstPlay", 0);
  show(UserPanel, true);
  if (firstPlay != 0) {
    show(privacyPanel, false);
    show(sliderObj, true);
    StartLoad = true;
    co_await toMainScene();
  } else {
    show(privacyPanel, true);
    StartLoad = false;
  }
}

void UserInfo::UserAccect() { StartCoroutine(accept()); }

eng::Routine UserInfo::accept() {
  show(privacyPanel, false);
  co_await eng::WaitSeconds(0.5f);
  show(Permissions, true);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
}

void UserInfo::PermissionsButton() {
  // The permission request goes out before the login that toMainScene makes; with no SDK manager
  // both are skipped and the bar still shows.
  if (NudSDKManager::Instance) NudSDKManager::Instance->Permissions();
  StartCoroutine(toMainScene());
}

eng::Routine UserInfo::toMainScene() {
  show(UserPanel, true);
  show(Permissions, false);
  show(sliderObj, true);
  StartLoad = true;
  if (NudSDKManager::Instance) NudSDKManager::Instance->Login();
  co_await eng::NextFrame();
}

void UserInfo::OpenUrl() { eng::Device::OpenURL(PrivacyPolicyUrl); }

void UserInfo::Quit() { eng::Device::Quit(); }

void UserInfo::TimrUP() {
  if (!StartLoad || !async || allowSceneActivation) return;
  // Each call is one percent, whatever the time between calls: from 0, the 99th call jumps the
  // text to 100% and ends the counting.
  curentNum += 1;
  if (sliderText) {
    const std::string percent = std::to_string(std::lround(curentNum));
    sliderText->SetText(Kelvane::Localization::Has("loading_progress")
                            ? Kelvane::Localization::Get("loading_progress", {percent})
                            : "Loading: " + percent + "%");
  }
  if (slider) slider->SetValue(curentNum / 100);
  if (curentNum >= 99) {
    if (sliderText) sliderText->SetText("100%");
    if (slider) slider->SetValue(1);
    allowSceneActivation = true;
  }
}

void UserInfo::LoadScene(const std::string& NAME) {
  allowSceneActivation = false;
  async = eng::SceneManager::LoadSceneAsync(NAME);
}

}  // namespace Mox
