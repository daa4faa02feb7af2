#pragma once
// A component singleton made on demand: SingletonAutoMono<T>::GetInstance() returns the live
// instance, or, when there is none (never made, or destroyed since), makes a new scene object
// named after T's full type name, keeps it across scene loads, adds the component T to it and
// stores it as the instance. Call it on the main thread while an engine runs.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/engine/Engine.h"

// The full (namespace-qualified) name of a type: "Kelvane::AuthManager", "AbManager".
template <class T>
std::string FullTypeName() {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
}

template <class T>
class SingletonAutoMono : public eng::Behaviour {
 public:
  static T* GetInstance() {
    if (T* live = instance.get()) return live;
    eng::GameObject* go = eng::GameObject::Create(FullTypeName<T>());
    eng::GameObject::DontDestroyOnLoad(go);
    instance = go->AddComponent<T>();
    return instance.get();
  }

 protected:
  static inline eng::Ref<T> instance;
};
