/*
 * Sends the analytics start call through NudSDKManager, or nothing when none exists.
 */
#include "bridge/DataTt.h"

#include "bridge/NudSDKManager.h"

void DataTt::Awake() { eng::GameObject::DontDestroyOnLoad(gameObject()); }

void DataTt::Start() {
  Instance = this;
  if (NudSDKManager::Instance) NudSDKManager::Instance->DataInit();
}
