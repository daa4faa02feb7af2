/*
 * Builds the reward strip once from campaign data, then on each showing scrolls it towards a
 * target and keeps the VIP parts in step with the player record. Init numbers the arenas in one
 * running sequence across worlds and leagues, and HasNotTakenRewards walks the same sequence, so
 * both must keep the same order. Show clears the old target, lays the strip out and lets the
 * columns react; a target handed over through SetTargetItem is then followed by Update until it is
 * dropped. The player-change subscription lasts from Show to Hide.
 */
#include "ui/UITrophyRoad.h"

#include <algorithm>
#include <cmath>

#include "core/Core.h"
#include "data/GameData.h"
#include "platform/engine/Time.h"
#include "ui/UICore.h"
#include "ui/UIUnlockVip.h"

namespace Kelvane {

void UITrophyRoad::Init() {
  if (eng::Transform* p = transform()->parent()) cnvtr = p->gameObject()->GetComponentInParent<eng::Canvas>();
  if (backBtn) backBtn->onClick.Add(this, &UITrophyRoad::Hide);
  if (activateVipBtn)
    activateVipBtn->onClick.Add([] {
      if (Core::UI && Core::UI->unlockVip) Core::UI->unlockVip->Show();
    }, this);
  worldsUIs.clear();
  if (!layout || !makeLeague || !makeWorld || !Core::GameData) return;
  const WorldsData& worlds = Core::GameData->Worlds;
  // Every column gets as many slots as the longest world has arenas: with worlds of 5 and 8
  // arenas, both are made with 8.
  size_t longest = 0;
  for (const LeagueData& l : worlds.leagues)
    for (const WorldData& w : l.worlds) longest = std::max(longest, w.arenas.size());
  const int leagues = std::min(kLeagues, static_cast<int>(worlds.leagues.size()));
  if (leagues < kLeagues)
    eng::Log::Error("UITrophyRoad: the campaign has " + std::to_string(worlds.leagues.size()) + " leagues, the road " +
                    std::to_string(kLeagues));
  // Index on the road of a column's first reward, running on across leagues: worlds of 5, 8 and 4
  // arenas start at 0, 5 and 13.
  int rewardStartIndex = 0;
  for (int li = 0; li < leagues; ++li) {
    if (TrophyRoadLeague* header = makeLeague(layout->gameObject())) header->Init(li);
    for (const WorldData& w : worlds.leagues[static_cast<size_t>(li)].worlds) {
      TrophyRoadWorld* column = makeWorld(layout->gameObject(), longest);
      if (!column) continue;
      column->Init(w, rewardStartIndex, li, this);
      worldsUIs.emplace_back(column);
      rewardStartIndex += static_cast<int>(w.arenas.size());
    }
  }
}

void UITrophyRoad::Show() {
  UIBase::Show();
  // Cleared before the columns' onShown, so a target left from the last showing is dropped while
  // one set during that call survives.
  targetItem_ = nullptr;
  const bool vip = Core::Player.NewBalance().VipActive();
  if (activateVipBtn) activateVipBtn->gameObject()->SetActive(!vip);
  // The columns' positions (and so the target's) are known once the strip is laid out.
  if (layout) eng::RunLayout(layout->gameObject());
  for (const auto& column : worldsUIs)
    if (column) column->onShown();
  // The flag keeps a second Show without a Hide between them from adding the handler twice.
  if (!subscribed_) {
    Core::Player.OnChanged.Add(this, &UITrophyRoad::onPlayerChanged);
    subscribed_ = true;
  }
  // Called by hand because the VIP line's opacity is set only in this handler; the field argument
  // is ignored.
  onPlayerChanged(PlayerDataField::None);
}

void UITrophyRoad::Hide() {
  UIBase::Hide();
  if (subscribed_) Core::Player.OnChanged.Remove(this, &UITrophyRoad::onPlayerChanged);
  subscribed_ = false;
}

void UITrophyRoad::onPlayerChanged(PlayerDataField) {
  const bool vip = Core::Player.NewBalance().VipActive();
  if (activateVipBtn) activateVipBtn->gameObject()->SetActive(!vip);
  if (vipLine) vipLine->alpha = vip ? 1.0f : kClosedVipLineAlpha;
}

void UITrophyRoad::Update() {
  eng::RectTransform* target = targetItem_.get();
  if (!target || !scroll || !layout) return;
  eng::Vector3 corners[4];
  target->GetWorldCorners(corners);
  const float x = corners[0].x, width = corners[2].x - corners[0].x;
  const float screenWidth = eng::UiScreen::Size().x;
  // The last argument is the shift that brings the target's middle to the screen's middle; it is
  // negative when the target lies to the right.
  const float a = glideShift(x, x + width, screenWidth * 0.5f - x - width * 0.5f);
  const float canvasWidth = cnvtr ? eng::RectTransform::Of(cnvtr->gameObject())->width() : screenWidth;
  const float contentWidth = std::max(1.0f, layout->width());
  // World corners are in screen pixels but the content width is in canvas units: a 1000-unit
  // canvas on a 2000-pixel screen gives 0.5.
  const float unitsPerPixel = canvasWidth > 0 && screenWidth > 0 ? canvasWidth / screenWidth : 1.0f;
  // A negative shift raises the position: -200 pixels at ratio 1, content 4000 wide and a 0.016 s
  // frame add 200 / 4000 * 0.016 * 10 = 0.008.
  const float position = scroll->horizontalNormalizedPosition() +
                         (1 / contentWidth) * (a * unitsPerPixel) * eng::Time::deltaTime() * -kGlideSpeed;
  // The strip never moves past its ends (the view stops gliding there).
  scroll->SetHorizontalNormalizedPosition(std::clamp(position, 0.0f, 1.0f));
  // Tests the unclamped position, since the clamped one could not show that an end was passed.
  if (position > 1 || position < 0 || std::fabs(a) < 1) targetItem_ = nullptr;
}

float UITrophyRoad::glideShift(float targetLeft, float targetRight, float centring) const {
  // A league header (its name and the VIP and free tags) is never left cut by the view's left
  // edge: the road shows it whole, or not at all, where the target stays in view either way.
  const eng::Rect view = eng::RectTransform::Of(scroll->gameObject())->WorldRect();
  // True if the target is wholly in view after the shift, with half a pixel allowed for rounding.
  const auto fits = [&](float shift) {
    return targetLeft + shift >= view.x - 0.5f && targetRight + shift <= view.x + view.width + 0.5f;
  };
  for (const auto& child : layout->gameObject()->children()) {
    if (!child->activeSelf() || !child->GetComponent<TrophyRoadLeague>()) continue;
    const eng::Rect h = eng::RectTransform::Of(child.get())->WorldRect();
    // Passes only headers that centring would cut. With the view's left edge at 0, a header at 100
    // that is 300 wide and a centring of -200, it would span -100 to 200; the alternatives are
    // then -100 (header in) and -400 (header out).
    if (!(h.x + centring < view.x && h.x + h.width + centring > view.x)) continue;
    if (fits(view.x - h.x)) return view.x - h.x;                       // the whole header in
    if (fits(view.x - h.x - h.width)) return view.x - h.x - h.width;  // the header out
  }
  return centring;
}

bool UITrophyRoad::HasNotTakenRewards() {
  if (!Core::GameData) return false;
  const WorldsData& worlds = Core::GameData->Worlds;
  const TrophyRoadData& road = Core::GameData->TrophyRoad;
  PlayerBalanceNew& b = Core::Player.NewBalance();
  // Both values work as the index of the next reward to take: at 2, rewards 0 and 1 are gone and
  // reward 2 is still due.
  const int y = b.TrophyRoadLastFreeRewardTaken(), x = b.TrophyRoadLastVipRewardTaken();
  const bool vip = b.VipActive();
  const int leagues = std::min(kLeagues, static_cast<int>(worlds.leagues.size()));
  int r = 0;
  for (int li = 0; li < leagues; ++li)
    for (const WorldData& w : worlds.leagues[static_cast<size_t>(li)].worlds)
      for (const ArenaData& a : w.arenas) {
        // Arenas count in road order, so the first incomplete one ends the search even if a later
        // one is complete.
        if (!Core::Player.IsArenaComplete(a.id, li)) return false;
        const bool freeLeft = y < r + 1 && r < static_cast<int>(road.freeRewards.size());
        const bool vipLeft = vip && x < r + 1 && r < static_cast<int>(road.vipRewards.size());
        if (freeLeft || vipLeft) return true;
        ++r;
      }
  return false;
}

}  // namespace Kelvane
