/*
 * Raises the static events; within Update the order is onUpdate, onUpdateDelta with the frame
 * time, then onSecondUpdate once the summed time has reached one second.
 */
#include "core/GlobalEvents.h"

void GlobalEvents::Awake() { eng::GameObject::DontDestroyOnLoad(gameObject()); }

void GlobalEvents::Update() {
  float dt = eng::Time::deltaTime();
  if (onUpdate.HasHandlers()) onUpdate.Invoke();
  onUpdateDelta.Invoke(dt);
  secondCounter += dt;
  if (secondCounter >= 1.0f) {
    if (onSecondUpdate.HasHandlers()) onSecondUpdate.Invoke();
    secondCounter = 0;  // the part above one second is dropped
  }
}

void GlobalEvents::LateUpdate() { onLateUpdate.Invoke(); }

void GlobalEvents::FixedUpdate() { onFixedUpdate.Invoke(); }
