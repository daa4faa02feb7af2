#pragma once
// A component singleton set by the scene: the instance is the component of type T that woke
// last. GetInstance() returns it while it lives, and nothing before any has woken or once that
// component was destroyed. A derived Awake must call SingletonMono<T>::Awake().
#include "platform/engine/Engine.h"

template <class T>
class SingletonMono : public eng::Behaviour {
 public:
  static T* GetInstance() { return instance.get(); }

 protected:
  void Awake() override { instance = static_cast<T*>(this); }

  static inline eng::Ref<T> instance;
};
