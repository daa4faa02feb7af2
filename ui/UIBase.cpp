/*
 * Opens and closes screens by activating the object or, for CanvasEnable, by switching the canvas
 * alone. The active_ flag makes a repeated Show or Hide return early without raising an event.
 * Both run InitOnce first, so they also work on a screen that was never woken.
 */
#include "ui/UIBase.h"

#include "core/Core.h"
#include "ui/UICore.h"
#include "ui/UIOpenCase.h"

namespace Kelvane {

void UIBase::Awake() { InitOnce(); }

void UIBase::InitOnce() {
  if (inited) return;
  // Set before the Hide below, which calls InitOnce again and would otherwise recurse without end.
  inited = true;
  rt = eng::RectTransform::Of(gameObject());
  if (rt) {
    // The screen fills its parent (within its anchors).
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
  }
  // Marked open before hideOnStart is handled, because Hide returns early on a closed screen and
  // would leave the object active.
  active_ = true;
  cnvGroup = GetComponent<eng::CanvasGroup>();
  // Must be found before Hide, which switches this canvas off for CanvasEnable screens.
  cnv = GetComponent<eng::Canvas>();
  if (hideOnStart) Hide();
  anim = GetComponent<eng::ClipAnimation>();
}

void UIBase::OnDisable() {
  if (cnvGroup) cnvGroup->alpha = 0;
}

void UIBase::SnapShown() {
  if (cnvGroup) {
    cnvGroup->alpha = 1;
    cnvGroup->interactable = true;
  }
  transform()->SetLocalScale(eng::Vector3::one());
}

void UIBase::Show() {
  InitOnce();
  if (active_) return;
  if (animType == AnimationType::CanvasEnable) {
    if (cnv) cnv->SetEnabled(true);
  } else {
    // Waking the object here cannot close it again through hideOnStart, since InitOnce has already
    // run.
    gameObject()->SetActive(true);
  }
  active_ = true;
  if (instaShow) {
    SnapShown();
  } else {
    switch (animType) {
      case AnimationType::Simple:
      case AnimationType::Popup: {
        const char* clip = animType == AnimationType::Simple ? kSimpleShowClip : kPopupShowClip;
        // Without its clip a screen would stay as transparent as its last hide left it.
        if (!anim || !anim->Play(clip)) SnapShown();
        break;
      }
      case AnimationType::CanvasEnable:
        if (cnv) cnv->SetEnabled(true);
        break;
    }
  }
  onShow.Invoke();
}

void UIBase::Hide() {
  InitOnce();
  if (!active_) return;
  if (animType == AnimationType::CanvasEnable) {
    if (cnv) cnv->SetEnabled(false);
  } else {
    gameObject()->SetActive(false);
  }
  active_ = false;
  onHide.Invoke();
}

bool UIBase::BackAction() {
  UICore* ui = Core::UI.get();
  return ui && ui->openCase && ui->openCase->Active();
}

void UIBase::SetActive(bool on) {
  if (on) Show();
  else Hide();
}

}  // namespace Kelvane
