#include "core/PoolController.h"

namespace Kelvane {

void PoolController::Init(const std::string& templ, int number) {
  templateName = templ;
  objectsNumber = number < 0 ? 0 : number;
  prespawnObjects();
}

void PoolController::prespawnObjects() {
  if (templateName.empty() || !gameObject()) return;
  if (!eng::Templates::Exists(templateName)) {
    // Without its template the pool holds no instances; keep the lists consistent.
    if (static_cast<int>(instanses.size()) < objectsNumber) {
      eng::Log::Error("Pool " + templateName + ": the template is missing");
      objectsNumber = static_cast<int>(instanses.size());
    }
    return;
  }
  while (static_cast<int>(instanses.size()) < objectsNumber) {
    eng::GameObject* go = eng::Templates::Instantiate(templateName, transform());
    if (!go) {
      objectsNumber = static_cast<int>(instanses.size());
      return;
    }
    go->SetActive(false);
    go->SetName(templateName);
    instanses.emplace_back(go);
    isFree.push_back(true);
  }
}

eng::GameObject* PoolController::Get(eng::Transform* parent) {
  auto scan = [&]() -> int {
    int candidate = -1;
    for (int i = 0; i < objectsNumber && i < static_cast<int>(instanses.size()); ++i) {
      if (!isFree[static_cast<size_t>(i)]) continue;
      if (!instanses[static_cast<size_t>(i)]) {
        // Destroyed while it sat in the pool: never lend it again.
        isFree[static_cast<size_t>(i)] = false;
        continue;
      }
      candidate = i;  // the free slot with the highest index wins
    }
    return candidate;
  };
  int slot = scan();
  if (slot < 0) {
    int before = static_cast<int>(instanses.size());
    ++objectsNumber;
    prespawnObjects();
    if (static_cast<int>(instanses.size()) == before) {
      eng::Log::Error("Pool " + templateName + " cannot grow: nothing to lend");
      return nullptr;
    }
    slot = scan();
    if (slot < 0) return nullptr;
  }
  eng::GameObject* go = instanses[static_cast<size_t>(slot)].get();
  go->transform()->SetParent(parent, true);
  go->SetActive(true);
  isFree[static_cast<size_t>(slot)] = false;
  return go;
}

void PoolController::Return(eng::GameObject* obj) {
  if (!obj) return;
  int slot = -1;
  for (size_t i = 0; i < instanses.size(); ++i)
    if (instanses[i].get() == obj) slot = static_cast<int>(i);
  if (slot < 0) return;  // not made by this pool: ignored
  isFree[static_cast<size_t>(slot)] = true;
  if (gameObject() && alive()) {
    // Off first: moved under the (active) pool while still on, an object that sat under an
    // inactive parent would be enabled there for a moment.
    obj->SetActive(false);
    obj->transform()->SetParent(transform(), true);
  }
}

void ReturnToPool::Update() {
  delayCounter += eng::Time::deltaTime();
  if (delayCounter > delay) Core::ReturnToPool(gameObject());
}

// ---- Core's pool operations ----------------------------------------------------------------

void Core::CreatePool(const std::string& templateName, int number) {
  if (!Instance) {
    eng::Log::Error("CreatePool " + templateName + ": Core is not running");
    return;
  }
  auto& pools = Instance->pools;
  auto it = pools.find(templateName);
  if (it != pools.end() && it->second) return;  // the first pool made for a name stays
  eng::GameObject* root = eng::GameObject::Create("pool___" + templateName);
  eng::GameObject::DontDestroyOnLoad(root);
  auto* pool = root->AddComponent<PoolController>();
  pool->Init(templateName, number);
  pools[templateName] = pool;
}

eng::GameObject* Core::GetFromPool(const std::string& name) {
  PoolController* pool = nullptr;
  if (Instance) {
    auto it = Instance->pools.find(name);
    if (it != Instance->pools.end()) pool = it->second.get();
  }
  if (!pool) {
    eng::Log::Error("there is no pool with the name " + name);
    return nullptr;
  }
  return pool->Get(nullptr);
}

void Core::ReturnToPool(eng::GameObject* obj) {
  if (!obj) return;
  PoolController* pool = nullptr;
  if (Instance) {
    auto it = Instance->pools.find(obj->name());
    if (it != Instance->pools.end()) pool = it->second.get();
  }
  if (!pool) {
    eng::Log::Error("there is no pool with the name " + obj->name());
    return;
  }
  pool->Return(obj);
}

}  // namespace Kelvane
