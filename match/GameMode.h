/*
 * Names the modes a match can have and its clock's phases.
 */
#pragma once
namespace Kelvane {
enum class GameMode : int { IO = 0, BattleRoyale = 1, BossFight = 2, Arena = 3 };
enum class GameState : int { None = 0, Waiting = 1, Game = 2 };
}  // namespace Kelvane
