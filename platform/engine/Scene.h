#pragma once
// Scenes: a registry of scene builders by name (scenes are built in code), the loaded scenes,
// and asynchronous single-mode loads.
//
// A load asked for during a frame takes effect in that frame's scene phase (the next frame's
// when asked after it): the old active scene's objects are disabled and destroyed (persistent
// ones stay), the new scene is built, its objects are woken (Awake, OnEnable), the operation
// completes and the routines waiting on it resume at once (they see the new objects awake);
// Start of the new objects runs before their first Update. An unknown scene name logs an error
// and fails the operation (isDone and failed both set) instead of hanging.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"

namespace eng {

struct AsyncOperation {
  bool isDone = false;
  bool failed = false;
  float progress = 0;
  std::string sceneName;
  std::string error;
  std::vector<std::function<void()>> completed;  // run once when done
  void Complete(bool ok, std::string err = {});
};

class Scene {
 public:
  explicit Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}
  ~Scene();
  const std::string& name() const { return name_; }
  int handle() const { return handle_; }
  bool isLoaded() const { return loaded_; }
  std::vector<GameObject*> GetRootGameObjects() const;
  size_t rootCount() const { return roots_.size(); }

 private:
  friend class GameObject;
  friend class Transform;
  friend class SceneManager;
  friend std::vector<GameObject*> AllRootObjects();
  friend const std::vector<std::unique_ptr<GameObject>>& SceneRoots(const Scene& s);
  friend class Engine;
  std::string name_;
  int handle_;
  bool loaded_ = true;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
 public:
  static void Register(const std::string& name, SceneBuilder builder);
  static bool IsSceneInBuild(const std::string& name);
  static std::vector<std::string> RegisteredScenes();
  static void ClearRegistry();

  // Single-mode loads.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  static void LoadScene(const std::string& name);  // takes effect in this frame's scene phase

  static Scene* GetActiveScene();
  static Scene* PersistentScene();
  // The scene that new root objects go to (the one being built during a load).
  static Scene* CreationScene();
};

// Named object templates (what the game instantiates and pools).
class Templates {
 public:
  // The builder fills a fresh root object that already carries the template's name.
  using Builder = std::function<void(GameObject& root)>;
  static void Register(const std::string& name, Builder builder);
  static bool Exists(const std::string& name);
  // The builder of a template (empty when there is none), e.g. to register a changed copy.
  static Builder Find(const std::string& name);
  static void Unregister(const std::string& name);
  static void Clear();
  static std::vector<std::string> Names();

  // Builds the template's tree, places it, then wakes it (unless the template root or a parent
  // is inactive). The instance is named exactly like the template. Unknown name: error, null.
  static GameObject* Instantiate(const std::string& name, Transform* parent = nullptr);
  static GameObject* Instantiate(const std::string& name, Vector3 position, Quaternion rotation,
                                 Transform* parent = nullptr);

 private:
  static GameObject* Instantiate(const std::string& name, Vector3 position, Quaternion rotation, Transform* parent,
                                 bool place);
};

// Runs `build` with wakes deferred: objects created inside are woken (parent-first) when the
// outermost scope ends. Used by Instantiate and scene building.
// End() wakes them and lets a FatalError raised by a wake hook pass to the caller (the engine
// then stops in order). A scope left without End() (an exception on the way) still wakes what
// was made, but a FatalError there cannot be thrown out of a destructor: it stops the engine.
class ConstructionScope {
 public:
  ConstructionScope();
  ~ConstructionScope();
  void End();
  ConstructionScope(const ConstructionScope&) = delete;
  ConstructionScope& operator=(const ConstructionScope&) = delete;

 private:
  bool ended_ = false;
};

}  // namespace eng
