#pragma once
// The arena scenes: every match scene is built from its layout file (ArenaLayout.h).
//
// Objects of a built arena (roots, by name), for the match's components to find:
//   "Arena"          ArenaScene: the layout, the navigation mesh rebuild
//   "Floor"          the floor parts (drawn)           "Walls"  the invisible rim ("Obstacles")
//   "Obstacles"      blocks, layer "Obstacles"          "LowObstacles"  layer "PlayerObstacles"
//   "SpawnPoints"    one child per spawn point ("Point0", ...), "TutorialPoints" likewise
//   "WayPoints"      one child per way point
//   "Ring"           the safe ring (drawn as a ring of radius baseRadius x its X scale; its
//                    scale starts at the layout's startScale); "RingPoints" its centre choices
//   "Island"         the end island: "Floor", "Teleport" (where the winner is placed, with the
//                    figures "healChar", "trainerChar", "damageChar", "maxHealthChar" and labels
//                    "healthLabel", "trainerLabel", "damageLabel", "maxHealthLabel"),
//                    "NextArenaTeleport", "HealPoint", "PerkPoint", "DamagePoint",
//                    "MaxHealthPoint" (trigger zones, layer "Zone")
//   "Traps"          trigger zones tagged "Trap", layer "Trap" ("Trap0", ...)
//   "PowerUps"       trigger zones tagged "PowerUp", layer "Pickup" ("PowerUp0", ...)
//   "Corners"        "LeftBottom" and "RightTop" of the gem grid
//   "GameCore"       the match object (empty: the match adds its components)
//   "BloodEffect"    a particle system
//   "CameraRig"      root -> "Pivot" (the view angle) -> "Camera" (orthographic or perspective
//                    camera tagged "MainCamera", set back along the view by the layout's distance)
//   "ForwardDirection" tagged "ForwardDirection": the frame the characters read their input in
//                    (turned by the camera's yaw, so the stick's "up" is up the screen)
//   "CoreChecker"    sends a scene opened without start-up back to "First"
// The navigation mesh (eng::NavMesh::Current()) is built from the floor and the colliders'
// outlines of "Obstacles" and "LowObstacles" while the scene is built.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "scenes/arena/ArenaLayout.h"

namespace Kelvane {

// The built arena's data, on the scene's "Arena" object.
class ArenaScene : public eng::Behaviour {
 public:
  std::shared_ptr<const ArenaLayout> layout;
  // The arena of the loaded scenes, or null.
  static ArenaScene* Current();
  // Rebuilds the navigation mesh from the floor and the outlines of the active solid colliders
  // under "Obstacles" and "LowObstacles" (after the match moved or removed some).
  bool RebuildNavMesh() const;
};

// The scenes built from layouts: "Level1", "Level2", "World1_Arena0", "World1_Arena1",
// "Arena_A" .. "Arena_F".
const std::vector<std::string>& ArenaSceneNames();
// Registers each of them with the scene manager.
void RegisterArenaScenes();
// The match's own set-up, run at the end of every arena build (after the arena's objects and
// before the CoreChecker); empty to remove it.
void SetArenaMatchSetUp(std::function<void(const ArenaLayout&)> setUp);

// Builds the arena objects of `layout` into the scene being built and its navigation mesh.
// Returns the "Arena" object.
eng::GameObject* BuildArena(const ArenaLayout& layout);
// Builds the scene `name` from "Scenes/<name>": the arena (when its layout reads), the match
// set-up and the CoreChecker.
void BuildArenaScene(const std::string& name);

// Problems of the loaded arena as a played scene: the navigation mesh missing; spawn, tutorial,
// way, ring and island points or power-up stands off the walkable mesh; the teleport point not
// reachable from a spawn point; a way point not reachable from the first spawn point. Empty
// when it is sound.
std::vector<std::string> CheckArenaScene();

}  // namespace Kelvane
