#pragma once
// Object pools: every object a match creates and throws away often is made in advance and lent
// out by the exact name of its template; an instance keeps that name so it finds its pool again.
#include <string>
#include <vector>

#include "core/Core.h"

namespace Kelvane {

class PoolController : public eng::Behaviour {
 public:
  std::string templateName;  // the template the pool instantiates ("" = none)
  int objectsNumber = 0;
  std::vector<eng::Ref<eng::GameObject>> instanses;
  std::vector<bool> isFree;

  void Awake() override { prespawnObjects(); }
  void Init(const std::string& templ, int number);
  eng::GameObject* Get(eng::Transform* parent = nullptr);
  template <typename T> T* Get(eng::Transform* parent = nullptr) {
    eng::GameObject* go = Get(parent);
    return go ? go->GetComponent<T>() : nullptr;
  }
  void Return(eng::GameObject* obj);

 private:
  void prespawnObjects();
};

// Gives its object back to its pool once it has been enabled for longer than `delay` seconds.
class ReturnToPool : public eng::Behaviour {
 public:
  float delay = 1.0f;
  float delayCounter = 0;
  void OnEnable() override { delayCounter = 0; }
  void Update() override;
};

template <typename T>
T* Core::GetFromPool(const std::string& name) {
  eng::GameObject* go = GetFromPool(name);
  return go ? go->GetComponent<T>() : nullptr;
}

}  // namespace Kelvane
