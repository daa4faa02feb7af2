#pragma once
// The match's part of the scenes: the set-up that turns a built arena into a match scene, and
// the object templates the match instantiates and pools.
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Scene.h"

namespace Kelvane {

struct ArenaLayout;

// Attaches the match components to a built arena: on "GameCore" GameStates, BotsManager,
// BonusesSpawner (with the "Corners" of the gem grid) and GameCore (which wakes last and sets
// the match up); SpawnPoints on "SpawnPoints", WayPoints on "WayPoints", the ring on "Ring" (its
// values and centre choices from the layout), PlayerTeleportPoint on "Island/Teleport" (with its
// figures and labels, on the start island's look), NextArenaTeleport on
// "Island/NextArenaTeleport", MapColor on "Floor", BloodEffect on "BloodEffect" and an
// "OfflineMode" marker.
void SetUpMatchScene(const ArenaLayout& layout);
// The pickups' part of it: Trap (with the layout's damage) on every "Traps" child, PowerUp (quad
// damage, regeneration and haste at equal chances, 20 s each, a look per option) on every
// "PowerUps" child, the bonus-point markers on the island's points and the tags of the labels
// their grants hide.
void SetUpMatchPickups(const ArenaLayout& layout);
// Makes SetUpMatchScene the arena scenes' match set-up.
void InstallMatchSetUp();

// Registers every template the match and the shipped data name: the player and the bot, the
// skin and weapon models, the thrown weapons, gems, the health item, the orbiting weapon and the
// effects. Their components are placeholders until the Parts that own them fill them in.
void RegisterMatchTemplates();
// The fighters' looks among them (scenes/match/FighterLooks.cpp): skin and weapon models, thrown
// weapons, weapon level effects and explosions, by template name.
void AddFighterLooks(std::vector<std::pair<std::string, eng::Templates::Builder>>& out);
// The names RegisterMatchTemplates registers.
const std::vector<std::string>& MatchTemplateNames();

}  // namespace Kelvane
