/*
 * Fills the trophy road's headers and columns from the game data and pays out rewards on tap. Init
 * binds a column to a world, sets up its slots and buttons, and ends in updateUI, which derives
 * the marks and lights from the player's balance. A claim pays the reward, advances that track's
 * counter and announces the balance change; enabled columns listen for this and run updateUI
 * again, which moves the light on. Title lines are laid out separately in LateUpdate, driven by
 * the needUpdate countdown.
 */
#include "ui/TrophyRoadParts.h"

#include <algorithm>

#include "core/Core.h"
#include "core/Localization.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "platform/engine/Scene.h"
#include "ui/UITrophyRoad.h"

namespace Kelvane {
namespace {

PlayerBalanceNew& balance() { return Core::Player.NewBalance(); }

// Null stands for an index outside the list, so a slot without content and a claim without a
// reward are caught by the same null check.
const Reward* rewardAt(const std::vector<Reward>& list, int r) {
  return r >= 0 && r < static_cast<int>(list.size()) ? &list[static_cast<size_t>(r)] : nullptr;
}
const std::vector<Reward>* freeRewards() { return Core::GameData ? &Core::GameData->TrophyRoad.freeRewards : nullptr; }
const std::vector<Reward>* vipRewards() { return Core::GameData ? &Core::GameData->TrophyRoad.vipRewards : nullptr; }

template <typename T>
void setShown(T* c, bool on) {
  if (!c) return;
  if constexpr (std::is_same_v<T, eng::GameObject>) c->SetActive(on);
  else c->gameObject()->SetActive(on);
}

// A part list may be shorter than the slot count: the missing entry comes back as null, which
// setShown and the other callers skip.
template <typename T>
T* at(const std::vector<eng::Ref<T>>& v, size_t i) {
  return i < v.size() ? v[i].get() : nullptr;
}

bool isMoney(RewardType t) {
  return t == RewardType::MoneySoft || t == RewardType::MoneyHard || t == RewardType::Key1 || t == RewardType::Key2;
}

std::string translate(const std::string& key) { return Localization::Get(key); }

}  // namespace

// ---- league header ------------------------------------------------------------------------------

void TrophyRoadLeague::Init(int league) {
  leagueId = league;
  for (size_t i = 0; i < bgs.size(); ++i)
    if (bgs[i]) bgs[i]->SetActive(static_cast<int>(i) == leagueId);
  writeName();
  // The flag keeps a repeated Init from subscribing twice, and tells OnDestroy whether there is
  // anything to remove.
  if (!subscribed_) {
    Localization::OnLanguageChanged.Add(this, &TrophyRoadLeague::writeName);
    subscribed_ = true;
  }
}

void TrophyRoadLeague::writeName() {
  if (nameField) nameField->SetText(GameSettings::GetLeagueLocalization(leagueId, translate));
}

void TrophyRoadLeague::OnEnable() {
  eng::Scene* scene = eng::SceneManager::GetActiveScene();
  if (!scene || scene->name() != "Lobby") return;
  PlayerBalanceNew& b = balance();
  // With the player in league 2, the headers of leagues 0, 1 and 2 pass the first test and league
  // 3 does not. An empty list of completed arenas hides the mark even on the current league's
  // header.
  if (progressComplete) progressComplete->SetActive(Core::Player.CurrentLeagueIndex() >= leagueId && !b.completeAranas().empty());
}

void TrophyRoadLeague::OnDestroy() {
  if (subscribed_) Localization::OnLanguageChanged.Remove(this, &TrophyRoadLeague::writeName);
  subscribed_ = false;
}

// ---- world column -------------------------------------------------------------------------------

void TrophyRoadWorld::Init(const WorldData& world, int startIndex, int league, UITrophyRoad* road) {
  data = world;
  rewardStartIndex = startIndex;
  leagueIndex = league;
  road_ = road;
  const size_t n = data.arenas.size();
  if (n > SlotCount())
    eng::Log::Error("TrophyRoadWorld: world " + std::to_string(data.id) + " has " + std::to_string(n) +
                    " arenas and the column " + std::to_string(SlotCount()) + " slots; the rest are not shown");
  // The width follows the number of arenas, not of slots: 5 arenas ask for 800 units.
  if (layoutel) layoutel->preferredWidth = static_cast<float>(n) * kArenaWidth;
  writeName();
  if (!langSubscribed_) {
    Localization::OnLanguageChanged.Add(this, &TrophyRoadWorld::writeName);
    langSubscribed_ = true;
  }
  // Goes over all slots, not just the used ones, so that those past the world's last arena are
  // hidden.
  for (size_t i = 0; i < SlotCount(); ++i) {
    const bool used = i < n;
    for (Track* t : {&free, &vip}) {
      setShown(at(t->icons, i), used);
      setShown(at(t->names, i), used);
      setShown(at(t->lights, i), used);
      setShown(at(t->taken, i), used);
      setShown(at(t->buttons, i), used);
      setShown(at(t->quality, i), used);
    }
    setShown(at(arenas, i), used);
    setShown(at(progress, i), used);
  }
  setShown(firstArenaRomb.get(), data.id > 1);
  for (const auto& line : lines) setShown(line.get(), false);
  const auto* freeList = freeRewards();
  const auto* vipList = vipRewards();
  for (size_t i = 0; i < n && i < SlotCount(); ++i) {
    const int r = rewardStartIndex + static_cast<int>(i);
    const int arenaId = data.arenas[i].id;
    if (eng::Button* b = at(free.buttons, i)) b->onClick.Add([this, r, arenaId] { ClaimFree(r, arenaId); }, this);
    if (eng::Button* b = at(vip.buttons, i)) b->onClick.Add([this, r, arenaId] { ClaimVip(r, arenaId); }, this);
    fillSlot(free, i, freeList ? rewardAt(*freeList, r) : nullptr);
    fillSlot(vip, i, vipList ? rewardAt(*vipList, r) : nullptr);
    if (!lines.empty()) {
      // Arena i lights connector i - 1, clamped to the list. Three arenas show connectors 0 and 1;
      // a single arena still shows connector 0.
      const int last = static_cast<int>(lines.size()) - 1;
      setShown(lines[static_cast<size_t>(std::clamp(static_cast<int>(i) - 1, 0, last))].get(), true);
    }
  }
  // Has to come last: the slot loop switched on the lights and taken marks of all used slots, and
  // this call cuts them down to the player's real progress.
  updateUI();
}

void TrophyRoadWorld::fillSlot(Track& track, size_t i, const Reward* reward) {
  eng::Image* icon = at(track.icons, i);
  eng::Text* name = at(track.names, i);
  eng::Image* money = at(track.moneyIcons, i);
  eng::Image* quality = at(track.quality, i);
  if (!reward) {
    // No reward for this arena (short content): an empty slot.
    if (icon) icon->gameObject()->SetActive(false);
    if (name) name->gameObject()->SetActive(false);
    if (quality) quality->gameObject()->SetActive(false);
    return;
  }
  const GameSettings* settings = Core::GameSettings.get();
  if (icon) icon->SetSprite(reward->icon());
  if (name) name->SetText(std::to_string(reward->number));
  if (money && settings) money->SetSprite(settings->Icons.GetMoneyIcon(reward->type));
  if (quality && settings) quality->SetSprite(settings->Icons.GetBackgroundByQuality(reward->Quality()));
  // A slot shows either an amount or an item: money and keys show the number and hide icon and
  // quality background, other rewards do the reverse.
  const bool m = isMoney(reward->type);
  if (name) name->gameObject()->SetActive(m);
  if (icon) icon->gameObject()->SetActive(!m);
  if (quality) quality->gameObject()->SetActive(!m);
}

void TrophyRoadWorld::writeName() {
  if (worldName) worldName->SetText(Localization::Get(WorldsData::GetWorlNameKey(data.id)));
  // A new text can change the title's width, so the side lines are measured again in the next two
  // late frames.
  needUpdate = 2;
}

void TrophyRoadWorld::considerTarget(eng::GameObject* light, size_t i) {
  // The first lit reward wins, since an existing target is never replaced here. A light under a
  // hidden parent does not count, so a refresh of a hidden column picks nothing.
  if (!road_ || road_->targetItem() || !light || !light->activeInHierarchy()) return;
  if (eng::RectTransform* p = at(progress, i)) road_->SetTargetItem(p);
}

void TrophyRoadWorld::updateUI() {
  PlayerBalanceNew& b = balance();
  const bool vipOn = b.VipActive();
  const int y = b.TrophyRoadLastFreeRewardTaken(), x = b.TrophyRoadLastVipRewardTaken();
  if (vipGroup) vipGroup->alpha = vipOn ? 1.0f : kClosedVipAlpha;
  for (size_t i = 0; i < data.arenas.size() && i < SlotCount(); ++i) {
    // With rewardStartIndex 4 and y = 5, slot 0 (r = 4) is marked taken, slot 1 (r = 5) is lit if
    // its arena is complete, and slot 2 (r = 6) gets neither. The VIP track works the same way
    // with x, but lights up only while it is open.
    const int r = rewardStartIndex + static_cast<int>(i);
    const bool complete = Core::Player.IsArenaComplete(data.arenas[i].id, leagueIndex);
    setShown(at(progress, i), complete);
    setShown(at(free.taken, i), r < y);
    eng::GameObject* freeLight = at(free.lights, i);
    setShown(freeLight, complete && r == y);
    considerTarget(freeLight, i);
    setShown(at(vip.taken, i), r < x);
    eng::GameObject* vipLight = at(vip.lights, i);
    setShown(vipLight, vipOn && r == x && complete);
    considerTarget(vipLight, i);
  }
  needUpdate = 2;
}

void TrophyRoadWorld::LateUpdate() {
  if (needUpdate <= 0) return;
  --needUpdate;
  if (!worldName || !layoutel) return;
  eng::RectTransform* title = eng::RectTransform::Of(worldName->gameObject());
  const float w = title ? title->width() : 0;
  eng::RectTransform* own = eng::RectTransform::Of(gameObject());
  // The left line is always 80 - 10 - 30 = 40 units. For a column 800 wide and a title of 200, the
  // right one is 800 - 80 - 200 - 10 - 30 = 480. Clamping at zero keeps a long title from
  // producing a negative size.
  const float widths[2] = {std::max(0.0f, kTitleLeft - kLineGap - kLineMargin),
                           std::max(0.0f, (own ? own->width() : 0) - kTitleLeft - w - kLineGap - kLineMargin)};
  for (int k = 0; k < 2; ++k) {
    eng::RectTransform* line = worldLines[k].get();
    if (!line) continue;
    line->SetSizeDelta({widths[k], line->sizeDelta().y});
    line->SetAnchoredPosition({k == 0 ? -kLineGap : kLineGap, line->anchoredPosition().y});
  }
}

void TrophyRoadWorld::OnEnable() {
  if (subscribed_) return;
  Core::Player.OnChanged.Add(this, &TrophyRoadWorld::onPlayerChanged);
  subscribed_ = true;
}

void TrophyRoadWorld::OnDisable() {
  if (!subscribed_) return;
  Core::Player.OnChanged.Remove(this, &TrophyRoadWorld::onPlayerChanged);
  subscribed_ = false;
}

// The language subscription lasts until destruction, unlike the player one, which ends on disable;
// a hidden column therefore still gets its title translated.
void TrophyRoadWorld::OnDestroy() {
  if (langSubscribed_) Localization::OnLanguageChanged.Remove(this, &TrophyRoadWorld::writeName);
  langSubscribed_ = false;
}

void TrophyRoadWorld::ClaimFree(int r, int arenaId) {
  PlayerBalanceNew& b = balance();
  const auto* list = freeRewards();
  const Reward* reward = list ? rewardAt(*list, r) : nullptr;
  // The index captured by the button must equal the live counter, so a second tap on the same slot
  // does nothing once the first has advanced it.
  if (!reward || r != b.TrophyRoadLastFreeRewardTaken() || !Core::Player.IsArenaComplete(arenaId, leagueIndex)) return;
  reward->Take(true, "trophy_road");
  // Taking the reward may have changed the record: read it again.
  PlayerBalanceNew& after = balance();
  after.SetTrophyRoadLastFreeRewardTaken(after.TrophyRoadLastFreeRewardTaken() + 1);
  // Must follow the counter update, because listeners such as updateUI read the counter while
  // handling this call.
  Core::Player.CallOnChanged(PlayerDataField::Balance);
}

// Same steps as the free claim, with a separate counter: the tracks advance independently, and one
// may be ahead of the other.
void TrophyRoadWorld::ClaimVip(int r, int arenaId) {
  PlayerBalanceNew& b = balance();
  const auto* list = vipRewards();
  const Reward* reward = list ? rewardAt(*list, r) : nullptr;
  if (!reward || !b.VipActive() || r != b.TrophyRoadLastVipRewardTaken() ||
      !Core::Player.IsArenaComplete(arenaId, leagueIndex))
    return;
  reward->Take(true, "trophy_road_vip");
  PlayerBalanceNew& after = balance();
  after.SetTrophyRoadLastVipRewardTaken(after.TrophyRoadLastVipRewardTaken() + 1);
  Core::Player.CallOnChanged(PlayerDataField::Balance);
}

}  // namespace Kelvane
