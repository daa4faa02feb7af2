#pragma once
// A horizontal strip of pages (the content's children): once a swipe is let go and its glide has
// slowed, the strip eases until the page nearest the view's middle stands in the middle (at the
// strip's ends, as near as the strip goes). Anything else that moves the strip (a tab, a show)
// is left alone: only a swipe arms the snap.
#include "platform/engine/GameObject.h"
#include "platform/ui/Widgets.h"

namespace Kelvane {

class PageSnap : public eng::Behaviour, public eng::IEndDragHandler {
 public:
  static constexpr float kSettleSpeed = 400;  // interface units per second: slower glides give way
  static constexpr float kEaseRate = 14;      // share of the way left covered per second
  static constexpr float kArrived = 0.5f;     // interface units

  eng::Ref<eng::ScrollRect> scroll;

  // The normalized position that centres the page nearest the view's middle now.
  float NearestPagePosition() const;
  // Drops a pending snap (another control takes the strip over).
  void Cancel() { armed_ = false; }
  bool snapping() const { return armed_; }
  void OnEndDrag(eng::PointerEventData& e) override;

 protected:
  void LateUpdate() override;
  void OnDisable() override { armed_ = false; }

 private:
  bool armed_ = false;
};

}  // namespace Kelvane
