#pragma once
// The persistent UI root and screen state machine (start-up hook: records the state only).
#include "platform/engine/Engine.h"
#include "ui/UIState.h"

namespace Kelvane {

class UICore : public eng::Behaviour {
 public:
  void InitReferences() { eng::GameObject::DontDestroyOnLoad(gameObject()); }
  void InitUIs() {}
  void PreLobbyInit() {}
  void SetState(UIState s) {
    state = s;
    onStateChanged.Invoke(s);
  }
  void HideQuit() {}
  void ShowRateUs() {}
  UIState state = UIState::Loading;
  eng::Event<UIState> onStateChanged;
};

}  // namespace Kelvane
