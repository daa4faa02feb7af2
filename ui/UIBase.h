#pragma once
// The base of every screen and popup: opening and closing (only through Show and Hide), the
// show animation, the open/closed flag and the events raised when a screen opens or closes.
//
// A screen initialises once: when its object is created, or at the first Show or Hide if that
// comes first (a screen under a closed parent may never have been woken). Initialising makes
// the screen fill its parent, marks it open, finds its canvas, canvas group and clip animation,
// and closes it again when `hideOnStart` is set.
//
// Show opens a closed screen: it activates the object (or, with AnimationType::CanvasEnable,
// enables the screen's canvas and leaves the object active), then either snaps to the shown
// look (`instaShow`) or plays the clip "SimpleShow" / "PopupShow", and raises onShow. Show on an
// open screen does nothing and raises nothing. Hide closes an open screen (no animation) and
// raises onHide. Subclasses that override Show/Hide call these to do the opening and closing.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Kelvane {

class UIBase : public eng::Behaviour {
 public:
  enum class AnimationType : int { Simple = 0, Popup = 1, CanvasEnable = 2 };
  using OnShow = eng::Event<>;
  using OnHide = eng::Event<>;

  // Names of the show clips played by Simple and Popup.
  static constexpr const char* kSimpleShowClip = "SimpleShow";
  static constexpr const char* kPopupShowClip = "PopupShow";

  // ---- set when the widget tree is built ----
  bool instaShow = false;    // open without animation
  bool hideOnStart = true;   // close as soon as the screen initialises
  AnimationType animType = AnimationType::Simple;

  // Raised at the end of every Show that opened the screen / every Hide that closed it.
  OnShow onShow;
  OnHide onHide;

  // ---- found when the screen initialises ----
  eng::Ref<eng::RectTransform> rt;
  eng::Ref<eng::ClipAnimation> anim;  // may be absent
  eng::Ref<eng::Canvas> cnv;
  eng::Ref<eng::CanvasGroup> cnvGroup;
  bool inited = false;

  // The screen is open.
  bool Active() const { return active_; }

  // Called once at start-up for every screen (by UICore::InitUIs).
  virtual void Init() {}
  virtual void Show();
  virtual void Hide();
  // True when the back key was used up by this screen (the state then stays). By default: while
  // the chest-opening screen is open, so no state is left in the middle of opening a chest.
  virtual bool BackAction();
  // Show when true, Hide when false.
  void SetActive(bool on);

 protected:
  void Awake() override;
  void Start() override {}
  void OnEnable() override {}
  // A screen whose object goes inactive is left fully transparent, so that its next show
  // animation starts from nothing.
  void OnDisable() override;
  void OnDestroy() override {}

  // The one-time initialisation (see above); nothing when it has already run.
  void InitOnce();

 private:
  // The look of a fully shown screen: opaque, interactable, unit scale.
  void SnapShown();
  bool active_ = false;
};

}  // namespace Kelvane
