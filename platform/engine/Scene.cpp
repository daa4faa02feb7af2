/*
 * Turns scene and template names into live object trees through builders kept in two static
 * registries. LoadSceneAsync just queues a request; RunScenePhase later tears down the active
 * scene, runs the builder for the new one and completes the operation. Both scene loads and
 * Templates::Instantiate build inside a ConstructionScope. Scopes share the engine's
 * constructionDepth and pendingWake, so nested builds leave the waking to the outermost End.
 */
#include "platform/engine/Scene.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace eng {
namespace {
// Built on first use, so that registering from a static initializer elsewhere does not depend on
// initialization order.
std::map<std::string, SceneBuilder>& sceneRegistry() {
  static std::map<std::string, SceneBuilder> r;
  return r;
}
std::map<std::string, Templates::Builder>& templateRegistry() {
  static std::map<std::string, Templates::Builder> r;
  return r;
}
}  // namespace

void AsyncOperation::Complete(bool ok, std::string err) {
  if (isDone) return;
  isDone = true;
  failed = !ok;
  error = std::move(err);
  progress = 1.0f;
  // Moved out first, so a callback that adds to completed cannot disturb this loop. The isDone
  // check above keeps a second Complete from running anything again.
  auto cbs = std::move(completed);
  completed.clear();
  for (auto& cb : cbs)
    if (cb) cb();
  Routines().ResumeWaitingOn(this);
}

Scene::~Scene() {
  // Whatever is still attached at teardown goes without hooks.
  roots_.clear();
}

const std::vector<std::unique_ptr<GameObject>>& SceneRoots(const Scene& s) { return s.roots_; }

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  for (auto& r : roots_)
    if (!r->dying_) out.push_back(r.get());
  return out;
}

void SceneManager::Register(const std::string& name, SceneBuilder builder) {
  sceneRegistry()[name] = std::move(builder);
}
bool SceneManager::IsSceneInBuild(const std::string& name) { return sceneRegistry().count(name) > 0; }
std::vector<std::string> SceneManager::RegisteredScenes() {
  std::vector<std::string> out;
  for (auto& [k, v] : sceneRegistry()) out.push_back(k);
  return out;
}
void SceneManager::ClearRegistry() { sceneRegistry().clear(); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName = name;
  Engine* e = Engine::Current();
  if (!e) {
    op->Complete(false, "no engine");
    return op;
  }
  // The name is not checked until the scene phase, so an unknown one fails there and not here.
  e->pendingLoads.push_back({name, op});
  return op;
}

void SceneManager::LoadScene(const std::string& name) { LoadSceneAsync(name); }

Scene* SceneManager::GetActiveScene() {
  Engine* e = Engine::Current();
  return e ? e->activeScene.get() : nullptr;
}
Scene* SceneManager::PersistentScene() {
  Engine* e = Engine::Current();
  return e ? e->persistentScene.get() : nullptr;
}
Scene* SceneManager::CreationScene() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  return e->buildingScene ? e->buildingScene : e->activeScene.get();
}

// The scene phase: runs the loads asked for so far, in order.
void Engine::RunScenePhase() {
  if (pendingLoads.empty()) return;
  // Loads asked for by hooks or builders during this phase collect in the emptied list and wait
  // for the next one.
  auto loads = std::move(pendingLoads);
  pendingLoads.clear();
  inScenePhase = true;
  for (auto& load : loads) {
    auto builder = sceneRegistry().find(load.name);
    if (builder == sceneRegistry().end()) {
      Log::Error("Scene '" + load.name + "' couldn't be loaded because it is not in the build");
      load.op->Complete(false, "scene not in build: " + load.name);
      continue;
    }
    // Tear down the old scene (persistent objects stay). Objects that a destroy hook moved to
    // the old scene's root go with it; those moved under a persistent object are saved.
    if (activeScene) {
      // A destroy hook may add new roots, so the teardown repeats until none is left. The limit of
      // 8 passes stops hooks that keep creating objects from looping forever.
      for (int pass = 0; pass < 8 && !activeScene->GetRootGameObjects().empty(); ++pass)
        for (GameObject* r : activeScene->GetRootGameObjects()) Object::Destroy(r);
      activeScene->loaded_ = false;
    }
    auto scene = std::make_unique<Scene>(load.name, nextSceneHandle++);
    // The old Scene is moved aside, not deleted, so it and the roots still attached to it outlive
    // this step.
    if (activeScene) retiredScenes.push_back(std::move(activeScene));
    activeScene = std::move(scene);
    buildingScene = activeScene.get();
    {
      ConstructionScope scope;
      try {
        builder->second(*activeScene);
      } catch (const FatalError&) {
        buildingScene = nullptr;
        throw;
      } catch (const std::exception& ex) {
        // A builder that throws here leaves its partly built scene active, and what it made is
        // still woken below.
        Log::Error("Exception while building scene '" + load.name + "': " + ex.what());
      }
      buildingScene = nullptr;
      scope.End();  // a fatal error in a wake hook stops the frame here
    }
    load.op->Complete(true);
  }
  inScenePhase = false;
}

// ---- Templates ---------------------------------------------------------------------------

void Templates::Register(const std::string& name, Builder builder) { templateRegistry()[name] = std::move(builder); }
bool Templates::Exists(const std::string& name) { return templateRegistry().count(name) > 0; }
Templates::Builder Templates::Find(const std::string& name) {
  auto it = templateRegistry().find(name);
  return it == templateRegistry().end() ? Builder{} : it->second;
}
void Templates::Unregister(const std::string& name) { templateRegistry().erase(name); }
void Templates::Clear() { templateRegistry().clear(); }
std::vector<std::string> Templates::Names() {
  std::vector<std::string> out;
  for (auto& [k, v] : templateRegistry()) out.push_back(k);
  return out;
}

GameObject* Templates::Instantiate(const std::string& name, Transform* parent) {
  return Instantiate(name, Vector3::zero(), Quaternion::identity(), parent, false);
}

GameObject* Templates::Instantiate(const std::string& name, Vector3 position, Quaternion rotation, Transform* parent) {
  return Instantiate(name, position, rotation, parent, true);
}

GameObject* Templates::Instantiate(const std::string& name, Vector3 position, Quaternion rotation, Transform* parent,
                                   bool place) {
  auto it = templateRegistry().find(name);
  if (it == templateRegistry().end()) {
    Log::Error("There is no template named " + name);
    return nullptr;
  }
  GameObject* go = nullptr;
  {
    ConstructionScope scope;
    go = GameObject::Create(name, parent);
    if (!go) return nullptr;
    go->templateName_ = name;
    // The iterator stays valid if the builder registers further templates, since inserting into a
    // std::map invalidates none.
    it->second(*go);
    go->SetName(name);
    // Runs after the builder, so it overrides a position set there, and before End, so wake hooks
    // see the final placement.
    if (place) {
      go->transform()->SetPosition(position);
      go->transform()->SetRotation(rotation);
    }
    scope.End();
  }
  // A wake hook may already have destroyed the new object; the caller then gets null.
  return go->alive() ? go : nullptr;
}

// ---- ConstructionScope -------------------------------------------------------------------

ConstructionScope::ConstructionScope() {
  if (Engine* e = Engine::Current()) ++e->constructionDepth;
}

ConstructionScope::~ConstructionScope() {
  if (ended_) return;
  try {
    End();
  } catch (const FatalError& fatal) {
    if (Engine* e = Engine::Current()) {
      e->pendingWake.clear();
      e->StopWithFatal(fatal.what());
    }
  } catch (const std::exception& ex) {
    Log::Error(std::string("Exception while waking new objects: ") + ex.what());
  }
}

void ConstructionScope::End() {
  if (ended_) return;
  // Set before waking, so that the destructor does not run End again when a hook throws.
  ended_ = true;
  Engine* e = Engine::Current();
  if (!e) return;
  // An Instantiate inside a scene build takes the depth from 2 to 1 and returns here; the outer
  // scope takes it to 0 and wakes everything.
  if (--e->constructionDepth > 0) return;
  // Wake everything made (or activated) inside, parent first, in the order recorded.
  while (!e->pendingWake.empty()) {
    // The batch is taken out because hooks may record more objects while it runs; the outer loop
    // picks those up.
    auto ids = std::move(e->pendingWake);
    e->pendingWake.clear();
    for (ObjectId id : ids) {
      auto* go = ObjectCast<GameObject>(ObjectTable::Lookup(id));
      // Ids are looked up late, as an earlier hook in the batch may have destroyed or deactivated
      // the object.
      if (!go || !go->activeInHierarchy()) continue;
      go->ForEachInTree([](GameObject* g) {
        if (!g->activeInHierarchy()) return;
        // Indexed with the size read anew each time, so components added by a hook are reached
        // too.
        for (size_t i = 0; i < g->components().size(); ++i) GameObject::RunAwakeEnable(g->components()[i].get());
      });
    }
  }
}

}  // namespace eng
