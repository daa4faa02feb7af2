#pragma once
// Starts the publisher SDK's analytics ("TtDataInit") on its first frame; kept across scene
// loads. It sits in scene "Preload", so analytics start only after the player's consent.
#include "platform/engine/Engine.h"

class DataTt : public eng::Behaviour {
 public:
  static inline eng::Ref<DataTt> Instance;

 protected:
  void Awake() override;
  void Start() override;
};
