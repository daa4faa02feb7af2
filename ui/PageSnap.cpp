/*
 * Eases a page strip onto its nearest page after a swipe. OnEndDrag arms the snap; LateUpdate
 * waits until the glide is slow enough, then moves the strip a share of the remaining way each
 * frame until it arrives and disarms. Rectangles come in screen pixels, and measure supplies the
 * scale that turns them into interface units.
 */
#include "ui/PageSnap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Time.h"
#include "platform/ui/RectTransform.h"

namespace Kelvane {
namespace {

struct StripMeasure {
  float scale = 1;        // screen pixels per interface unit
  float scrollRange = 0;  // content width less the view's, interface units
};

StripMeasure measure(const eng::ScrollRect& s) {
  StripMeasure m;
  auto* view = eng::RectTransform::Of(s.gameObject());
  if (!view || !s.content || view->width() <= 0) return m;
  m.scale = view->WorldRect().width / view->width();
  if (m.scale <= 0) m.scale = 1;
  m.scrollRange = s.content->width() - view->width();
  return m;
}

}  // namespace

float PageSnap::NearestPagePosition() const {
  if (!scroll || !scroll->content) return 0;
  const StripMeasure m = measure(*scroll);
  if (m.scrollRange <= 0) return 0;
  const eng::Rect view = eng::RectTransform::Of(scroll->gameObject())->WorldRect();
  const eng::Rect content = scroll->content->WorldRect();
  const float viewHalf = view.width / m.scale / 2;
  float best = std::numeric_limits<float>::max(), position = scroll->horizontalNormalizedPosition();
  for (const auto& child : scroll->content->gameObject()->children()) {
    if (!child->activeSelf()) continue;
    const eng::Rect r = eng::RectTransform::Of(child.get())->WorldRect();
    const float distance = std::fabs(r.center().x - view.center().x);
    if (distance >= best) continue;
    best = distance;
    const float centreInContent = (r.center().x - content.x) / m.scale;
    // With a view 1000 wide over content 3000 wide the range is 2000, so a page centred at 1500
    // gives (1500 - 500) / 2000 = 0.5. A first page centred at 300 would give -0.1 and is held at
    // 0.
    position = std::clamp((centreInContent - viewHalf) / m.scrollRange, 0.0f, 1.0f);
  }
  return position;
}

void PageSnap::OnEndDrag(eng::PointerEventData&) { armed_ = true; }

void PageSnap::LateUpdate() {
  if (!scroll || scroll->dragging()) return;
  if (!armed_ || std::fabs(scroll->velocity.x) > kSettleSpeed) return;
  scroll->StopMovement();
  const float range = measure(*scroll).scrollRange;
  const float current = scroll->horizontalNormalizedPosition(), target = NearestPagePosition();
  if (range <= 0 || std::fabs(target - current) * range <= kArrived) {
    scroll->SetHorizontalNormalizedPosition(target);
    armed_ = false;
    return;
  }
  // The cap at 1 keeps a long frame (over 1/14 s) from carrying the strip past its target.
  const float share = std::min(1.0f, kEaseRate * eng::Time::unscaledDeltaTime());
  scroll->SetHorizontalNormalizedPosition(current + (target - current) * share);
}

}  // namespace Kelvane
