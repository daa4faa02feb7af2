#pragma once
// The frame-event hub: one persistent component that fans the engine's per-frame, late-frame and
// physics-step callbacks out to static events. Handlers may be added before the hub exists.
#include "platform/engine/Engine.h"

class GlobalEvents : public eng::Behaviour {
 public:
  static inline eng::Event<> onUpdate;
  static inline eng::Event<float> onUpdateDelta;
  static inline eng::Event<> onSecondUpdate;
  static inline eng::Event<> onLateUpdate;
  static inline eng::Event<float> onLateUpdateDelta;  // declared, never raised
  static inline eng::Event<> onFixedUpdate;
  // Summed frame time since the last onSecondUpdate, seconds.
  float secondCounter = 0;

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
};
