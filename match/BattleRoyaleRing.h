#pragma once
// The shrinking safe circle of BattleRoyale and Arena matches. Its centre is one of the scene's
// centre choices; it shrinks only while shown, in state Game (in Arena once fewer than 13
// characters are left), down to minScale. Tests against it are planar and strict: a point
// exactly on the radius is outside.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/math/Vector.h"

namespace Kelvane {

class BattleRoyaleRing : public eng::Behaviour {
 public:
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  float startScale = 200;
  float scaleSpeed = 1;  // scale units per second
  float minScale = 40;
  // Candidate centres; entries may be empty (null).
  std::vector<eng::Ref<eng::Transform>> spawnPoints;
  float baseRadius = 0.13f;

  eng::Vector3 randomCenter;
  float scale = 0;
  bool startScaling = false;

  eng::Transform* t() const { return t_.get(); }
  float radius() const { return scale * baseRadius; }

  // Picks the centre (the last present entry walking cyclically from a random start; the origin
  // when there is none), places the ring there at its start scale.
  void Init();
  bool IsOutside(const eng::Transform* p) const;
  bool IsOutside(eng::Vector3 p) const;
  bool IsNotCloserThan(const eng::Transform* p, float percentage) const;

  void Update() override;

 private:
  eng::Ref<eng::Transform> t_;
};

}  // namespace Kelvane
