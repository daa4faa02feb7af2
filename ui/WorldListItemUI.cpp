/*
 * Shows one world of the player's current league as a card and starts an arena match in it when
 * tapped. The lock, completion and arena count are read from the player record at each refresh, so
 * updateUI has to run after progress or league changes. A tap passes the state guards, pays energy
 * if that is enabled, then sets the arena and mode in GameCore before the lobby starts the match.
 * Update separately shrinks the card with its distance from the centre.
 */
#include "ui/WorldListItemUI.h"

#include <cmath>

#include "core/Core.h"
#include "core/Localization.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "match/GameCore.h"
#include "profile/EnergyManager.h"
#include "profile/PlayerData.h"
#include "ui/UICore.h"
#include "ui/UILobby.h"

namespace Kelvane {
namespace {

int currentLeague() { return Core::Player.CurrentLeagueIndex(); }

void setShown(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

// Without settings, energy counts as switched off and a game costs 0.
bool energyOn() { return Core::GameSettings && Core::GameSettings->Energy.EnableEnergy; }
int energyPerGame() { return Core::GameSettings ? Core::GameSettings->Energy.energyPerGame : 0; }

// "{0}" in `format` replaced by `arg` (a text without it is kept as it is).
std::string formatFirst(std::string format, const std::string& arg) {
  const std::string tag = "{0}";
  // The search resumes behind the inserted text, so an argument that itself contains the tag is
  // not expanded again, which would never end.
  for (size_t at = format.find(tag); at != std::string::npos; at = format.find(tag, at + arg.size()))
    format.replace(at, tag.size(), arg);
  return format;
}

}  // namespace

void WorldListItemUI::Awake() {
  if (btn) btn->onClick.Add(this, &WorldListItemUI::OnClick);
  rt = eng::RectTransform::Of(gameObject());
  eng::Transform* p = transform()->parent();
  rtParent = p ? eng::RectTransform::Of(p->gameObject()) : nullptr;
}

const WorldData* WorldListItemUI::World() const {
  return Core::GameData ? Core::GameData->Worlds.GetWorld(currentLeague(), worldId) : nullptr;
}

// A world absent from the current league, or one without arenas, counts as locked; otherwise its
// first arena alone decides.
bool WorldListItemUI::IsLocked() const {
  const WorldData* w = World();
  if (!w || w->arenas.empty()) return true;
  return !Core::Player.IsArenaUnlocked(w->arenas.front().id);
}

bool WorldListItemUI::IsComplete() const {
  // Endless-league cards never count as complete, so finishing their arenas does not block a tap.
  if (currentLeague() == kEndlessLeague) return false;
  const WorldData* w = World();
  if (!w) return false;
  return Core::Player.CompleteArenasNumber(worldId) == static_cast<int>(w->arenas.size());
}

void WorldListItemUI::Update() {
  if (!rt) return;
  // The card's place in its parent plus the parent's own scroll offset gives the distance from the
  // centre. At 0 the scale is 1; at a quarter of kScaleDistance it is 0.75, unless kMinScale is
  // larger.
  float x = rt->anchoredPosition().x + (rtParent ? rtParent->anchoredPosition().x : 0.0f);
  float s = std::clamp(1 - std::fabs(x / kScaleDistance), kMinScale, 1.0f);
  transform()->SetLocalScale({s, s, s});
}

void WorldListItemUI::updateUI() {
  // Makes the card tappable again after a match was started from it.
  started = false;
  const int league = currentLeague();
  const WorldData* w = World();
  const GameSettings* settings = Core::GameSettings.get();
  if (leagueImage && settings && !settings->Icons.leaguesBg.empty()) {
    const auto& badges = settings->Icons.leaguesBg;
    // Leagues beyond the badge list reuse the last badge: league 5 with three badges takes index
    // 2.
    leagueImage->SetSprite(badges[static_cast<size_t>(std::clamp(league, 0, static_cast<int>(badges.size()) - 1))]);
  }
  const int arenas = w ? static_cast<int>(w->arenas.size()) : 0;
  if (arenasNumberField)
    arenasNumberField->SetText(std::to_string(Core::Player.CompleteArenasNumber(worldId)) + " / " +
                               std::to_string(arenas));
  const bool locked = IsLocked(), done = IsComplete();
  setShown(lockedObject, locked);
  if (lockText) lockText->gameObject()->SetActive(locked);
  if (icon) icon->color = locked ? kLockedTint : eng::Color::white();
  setShown(arenasNumber, !locked && !done);
  setShown(complete, done);
  if (energyPriceNumberField) energyPriceNumberField->SetText(std::to_string(energyPerGame()));
  // The price shows only where a tap could start a paid game; the title's position follows the
  // same flag.
  const bool priceShown = energyOn() && !locked && !done;
  setShown(energyPriceContainer, priceShown);
  if (worldName) worldName->SetAnchoredPosition(priceShown ? kTitleWithEnergy : kTitleWithoutEnergy);
  // The lock names the world before this one; other cards keep their own text.
  if (lockText && worldId >= 2 && worldId <= 5)
    lockText->SetText(formatFirst(Localization::Get("unlock_world_text"),
                                  Localization::Get(WorldsData::GetWorlNameKey(worldId - 1))));
}

void WorldListItemUI::updateEnergyColor() {
  if (!energyPriceNumberField) return;
  // Exactly enough energy still counts as enough: at a price of 5, a balance of 4 gets the warning
  // colour and 5 stays white.
  energyPriceNumberField->color =
      Core::Player.NewBalance().Energy() < energyPerGame() ? kNoEnergyColor : eng::Color::white();
}

void WorldListItemUI::OnClick() {
  // These guards precede SpendEnergy, so a locked or complete world, or a second tap after a
  // start, costs nothing. An unlocked world also has a first arena, which StartGame needs.
  if (IsLocked() || IsComplete() || started) return;
  if (energyOn() && !(Core::EnergyManager && Core::EnergyManager->SpendEnergy())) return;
  StartGame();
}

void WorldListItemUI::StartGame() {
  const WorldData* w = World();
  if (!w || w->arenas.empty()) {
    eng::Log::Error("WorldListItemUI: world " + std::to_string(worldId) + " is not in the current league");
    return;
  }
  started = true;
  GameCore::CurrentArenaData = w->arenas.front();
  GameCore::TargetGameMode = GameMode::Arena;
  if (Core::UI && Core::UI->lobby) Core::UI->lobby->StartTheGame(false, false);
  else eng::Log::Error("WorldListItemUI: there is no lobby to start the match");
}

}  // namespace Kelvane
