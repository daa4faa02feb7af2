#include "ui/UIBack.h"

#include "core/Core.h"
#include "ui/UICore.h"

namespace Kelvane {

void UIBack::Awake() {
  UIBase::Awake();
  if (btnBack) btnBack->onClick.Add(this, &UIBack::onBack);
}

void UIBack::onBack() {
  if (blocked) return;
  // The delay runs on Core; without it a pending flag would never clear again.
  if (!Core::Instance) {
    eng::Log::Error("UIBack: Core is not running");
    return;
  }
  blocked = true;
  eng::Ref<UIBack> self = this;
  Core::WaitBefore(kBackDelay, std::function<void()>([self] {
    if (Core::UI) Core::UI->BackAction();
    if (self) self->blocked = false;
  }));
}

}  // namespace Kelvane
