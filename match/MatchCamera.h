#pragma once
// The match camera: the scene's camera rig (a root, its first child the pivot that holds the
// view angle, whose first child holds the orthographic camera) follows the local player.
//
// Each frame the rig's root takes the followed character's position exactly (no smoothing; the
// pivot and the camera keep the angle and offset the scene gave them) and the orthographic size
// moves toward its target by at most 0.05 units a second. Character::SetActive passes the local
// player when it shows it and none when it hides it (death, the wait before a respawn), so the
// camera stays where it was meanwhile. What the camera sees decides IsOffScreen of the models.
#include "data/GameSettings.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"

namespace Kelvane {

class Character;

class CharCamera : public eng::Behaviour {
 public:
  static constexpr float kSizeSpeed = 0.05f;   // orthographic size units per second
  static constexpr float kScaleShare = 0.3f;   // of the default size per unit of scale above 1

  static inline eng::Ref<CharCamera> instance;

  CameraSettings settings;
  eng::Ref<Character> target;
  eng::Ref<eng::Transform> t, pivot, cameraT;
  eng::Ref<eng::Camera> cam;
  float targetCamSize = 0;
  float defailtCamSize = 0;  // the rig's default orthographic size (from the scene's camera)

  // The character to follow, or none.
  static void SetCharacter(Character* character);
  // The target size: default + (scale - 1) x default x 0.3.
  static void SetScale(float scale);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void updateDelta(float deltaTime);
};

}  // namespace Kelvane
