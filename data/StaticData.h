#pragma once
// The whole static data set as start-up builds it, the names of every object template the data
// refer to, and the content rules that the shipped data must keep.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/DataCommon.h"
#include "data/Equipment.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"

namespace Kelvane {

struct StaticData {
  std::shared_ptr<GameData> gameData;
  std::shared_ptr<WeaponsData> weaponsData;
  std::shared_ptr<GameSettings> gameSettings;
  std::shared_ptr<EquipmentData> equipmentData;
};

// Reads "Data/GameData", "Data/WeaponsData", "Data/GameSettings" and "Data/EquipmentData" from
// `text` and initialises them in start-up order (game data, weapons, settings). Broken content
// stops start-up (eng::FatalError).
StaticData LoadStaticData(const TextSource& text = ResourceText(), const SceneCheck& sceneExists = {});
// The initialisation step alone, in start-up order (game data, weapons, settings, the older
// equipment asset), on assets already loaded.
void InitStaticData(GameData& gameData, WeaponsData& weapons, GameSettings& settings, EquipmentData& equipment,
                    const TextSource& text = ResourceText(), const SceneCheck& sceneExists = {});

namespace DataTemplates {
// Every object template the data name, each once, in a fixed order: skin models, weapon models
// and projectiles, then the match templates (collectible points, level effects, explosions, gem
// pick-up effect, health item, punch effects, rotating weapon, power-up effect, player, bot).
std::vector<std::string> AllTemplateNames(const GameData& gameData, const WeaponsData& weapons,
                                          const GameSettings& settings);
}  // namespace DataTemplates

namespace DataSprites {
// Every sprite name the data use, each once, in a fixed order: money, keys, energy, medkit,
// chests, quality and league backgrounds, the empty cell, quest and world icons, skins, player
// icons, weapons, throw patterns, weapon abilities, armour and rings, perks.
std::vector<std::string> AllSpriteNames(const GameData& gameData, const WeaponsData& weapons,
                                        const GameSettings& settings);
}  // namespace DataSprites

namespace ContentRules {
// Scene names the shipped campaign may use.
const std::vector<std::string>& KnownSceneNames();

// Checks initialised data against the rules the game relies on; one line per problem, empty
// when the content is sound. `sceneExists` defaults to KnownSceneNames().
std::vector<std::string> Validate(const GameData& gameData, const WeaponsData& weapons, const GameSettings& settings,
                                  const SceneCheck& sceneExists = {});

// The sprite names of the data that have no art of their own (no PNG file and no entry in the
// picture table, eng::SpriteHasPicture by default): they are drawn as generated placeholders.
// A warning for the content, never a stop.
std::vector<std::string> SpritesWithoutPicture(const GameData& gameData, const WeaponsData& weapons,
                                               const GameSettings& settings,
                                               const std::function<bool(const std::string&)>& hasPicture = {});

// Validate, and stop start-up with every problem listed when there is any; then a warning line
// names the sprites without a picture, if any, and one says so when the emoji font is missing.
void ValidateOrStop(const GameData& gameData, const WeaponsData& weapons, const GameSettings& settings,
                    const SceneCheck& sceneExists = {});
}  // namespace ContentRules

}  // namespace Kelvane
