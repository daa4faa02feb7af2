#include "bridge/NudSDKManager.h"

void NudSDKManager::Awake() {
  Instance = this;
  eng::GameObject::DontDestroyOnLoad(gameObject());
}
void NudSDKManager::Login() { eng::Log::Info("NudSDKManager.Login"); }
void NudSDKManager::Permissions() { eng::Log::Info("NudSDKManager.Permissions"); }
