#pragma once
// Scene objects: GameObject (name, tag, layer, active flags, a Transform, components and
// children) and the component base classes.
//
// Lifecycle (see Engine.h for the frame order):
// - AddComponent on an active object runs the new component's Awake and, when enabled, its
//   OnEnable inside the call. On an inactive object they wait for the first activation.
// - Instantiate and scene building create the whole tree first, then run Awake/OnEnable
//   parent-first, per component in the order added.
// - Start runs once, before the first Update/LateUpdate/FixedUpdate of that component, also for
//   components enabled later (it runs in the next Start phase).
// - Deactivating an object runs OnDisable children-first and stops the routines of its
//   components; activating runs (Awake if never run, then) OnEnable parent-first.
// - Destroy: the object is absent at once; OnDisable (if it was enabled) then OnDestroy run now,
//   for the object first and then for those children still under it afterwards (a destroy hook
//   may move a child away and so save it). Memory is freed at the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/math/Quaternion.h"

namespace eng {

class GameObject;
class Transform;
class Scene;
std::vector<GameObject*> AllRootObjects();
void AllRootObjects(std::vector<GameObject*>& out);
class Collider;     // platform/physics
struct Collision;   // platform/physics
// The roots of a scene, dying ones included (borrowed; for the walks below).
const std::vector<std::unique_ptr<GameObject>>& SceneRoots(const Scene& s);

// Told after a change of the object tree that may move interface rectangles: an object made
// under a parent, destroyed, re-parented, moved among its siblings or (de)activated; `changed`
// is the object (its parent when the object is destroyed). The interface layer listens so that
// it lays out only what changed. One listener at a time; null for none.
using TreeChangeListener = void (*)(GameObject* changed);
void SetTreeChangeListener(TreeChangeListener listener);

class Component : public Object {
 public:
  ~Component() override;
  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const override;
  void SetName(std::string_view n) override;

  // Enabled flag of the component itself (distinct from its object's activity). Only
  // behaviours honour it for callbacks; a Transform is always enabled.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

  template <typename T> T* GetComponent() const;
  template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T> T* GetComponentInParent() const;
  template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <typename T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const { return tag() == t; }

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // Physics callbacks, delivered after each physics step (platform/physics).
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*c*/) {}
  virtual void OnCollisionStay(const Collision& /*c*/) {}
  virtual void OnCollisionExit(const Collision& /*c*/) {}

 protected:
  Component();
  // False for components whose enabled flag cannot be cleared (Transform).
  virtual bool CanDisable() const { return true; }
  // Called once the component is on its object (AddComponent), before Awake; the interface
  // layer's rectangle keeps itself on its object here.
  virtual void OnAttached() {}
  // Engine-layer bookkeeping (registries of canvases, graphics, world sprites): called when the
  // component becomes enabled and active (just before OnEnable) and when it stops being so
  // (just before OnDisable, also when destroyed). Game code uses OnEnable and OnDisable.
  virtual void OnEnabledStateChanged(bool /*enabled*/) {}

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledState_ = false;  // OnEnable has run and OnDisable not since
  bool started_ = false;
  bool inUpdateList_ = false;
  bool inStartList_ = false;
  bool destroyed_ = false;
};

// A scripted component: the usual base of game code.
class Behaviour : public Component {
 public:
  // Routines hosted by this behaviour (see Routine.h): StartCoroutine runs the routine at once
  // up to its first wait; it stops when this object is deactivated or destroyed.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(Coroutine c);
  void StopAllCoroutines();
};

class Transform final : public Component {
 public:
  // Local pose relative to the parent.
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) { localRotation_ = q; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { localRotation_ = Quaternion::Euler(e); }

  // World pose.
  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const;
  void SetPositionAndRotation(Vector3 p, Quaternion q) { SetPosition(p); SetRotation(q); }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

  Vector3 TransformPoint(Vector3 p) const;
  Vector3 InverseTransformPoint(Vector3 p) const;
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
  void Translate(Vector3 d) { SetPosition(position() + d); }
  void Rotate(Vector3 eulerDeg) { localRotation_ = localRotation_ * Quaternion::Euler(eulerDeg); }
  void LookAt(Vector3 target, Vector3 up = Vector3::up());

  // Hierarchy.
  Transform* parent() const;
  // worldPositionStays: keep the world pose (true) or keep the local pose (false).
  void SetParent(Transform* p, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int i) const;
  Transform* Find(std::string_view path) const;  // "a/b/c" below this transform
  Transform* root() const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* p) const;
  void DetachChildren();

 protected:
  bool CanDisable() const override { return false; }

 private:
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
};

class GameObject final : public Object {
 public:
  // Creates an object in the scene being built, else the active scene; as a child of
  // `parent` when given (it then belongs to the parent's scene).
  static GameObject* Create(std::string_view name = "GameObject", Transform* parent = nullptr);
  ~GameObject() override;

  Transform* transform() const { return transform_; }
  GameObject* gameObject() { return this; }

  const std::string& tag() const { return tag_; }
  void SetTag(std::string_view t) { tag_ = std::string(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);

  // The scene whose root this object is under (the persistent scene for kept objects).
  Scene* scene() const;

  template <typename T, typename... A> T* AddComponent(A&&... args);
  template <typename T> T* GetComponent() const;
  template <typename T> std::vector<T*> GetComponents() const;
  // The same appended to `out` (kept storage: no list is made).
  template <typename T> void GetComponents(std::vector<T*>& out) const;
  template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // The same, into a caller's vector (its contents replaced, its storage reused).
  template <typename T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  // Calls f(T*) for each component of type T in this subtree, in the order above, without
  // building a list. f must not add, remove or move objects or components.
  template <typename T, typename F> void ForEachComponentInChildren(F&& f, bool includeInactive = false) const;
  template <typename T> T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // The interface rectangle of this object, kept by the interface layer (RectTransform::Of
  // reads it): null without one or once it is destroyed.
  Component* uiRect() const { return uiRect_ && !uiRect_->destroyed_ ? uiRect_ : nullptr; }
  void SetUiRect(Component* c) { uiRect_ = c; }

  // Children in sibling order (borrowed).
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  GameObject* parentObject() const { return parent_; }
  // Path from the root: "Root/Child/Grandchild".
  std::string Path() const;
  // The template this object was instantiated from ("" when made by hand).
  const std::string& templateName() const { return templateName_; }

  // Keeps this object's root (and so this object) across scene loads.
  static void DontDestroyOnLoad(GameObject* go);

  // Searches all loaded scenes, the persistent one included.
  template <typename T> static T* FindObjectOfType(bool includeInactive = false);
  template <typename T> static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
  // The same, into a caller's vector (its contents replaced, its storage reused).
  template <typename T> static void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false);
  // Calls f(T*) for each of them without building a list (f must not change the object tree).
  template <typename T, typename F> static void ForEachObjectOfType(F&& f, bool includeInactive = false);
  // Calls f(GameObject*) for each live root of every loaded scene, as AllRootObjects lists them
  // (f must not add or remove roots).
  template <typename F> static void ForEachRootObject(F&& f);
  static GameObject* Find(std::string_view nameOrPath);  // active objects only
  // Active objects whose tag is `tag`: the first in scene and tree order (parent first), or all.
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  // Internal: walks every object of the subtree (parent first).
  template <typename F> void ForEachInTree(F&& f);

 private:
  friend class Component;
  friend class Transform;
  friend class Engine;
  friend class Scene;
  friend class Templates;
  friend class Object;
  friend class ConstructionScope;
  friend std::vector<GameObject*> AllRootObjects();
  friend void AllRootObjects(std::vector<GameObject*>& out);
  friend class SceneManager;
  static Scene* ActiveSceneForWalk();
  static Scene* PersistentSceneForWalk();
  template <typename T, typename F> void VisitInChildren(F& f, bool includeInactive) const;
  explicit GameObject(std::string_view name);
  void AttachComponent(std::unique_ptr<Component> c);
  void RefreshActive();  // recompute activeInHierarchy after a change
  void ActivateComponents();
  void DeactivateTree();
  void DestroyTree(bool immediate);
  void DestroyComponent(Component* c, bool immediate);
  void CollectComponents(std::vector<Component*>& out, bool includeInactive);
  std::unique_ptr<GameObject> DetachFromParent();  // from parent or scene roots
  void AttachTo(GameObject* parent, Scene* scene, int index = -1);
  static void RunAwakeEnable(Component* c);

  Transform* transform_ = nullptr;
  Component* uiRect_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;  // for roots; children ask their root
  std::string tag_ = "Untagged";
  std::string templateName_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool dying_ = false;
};

// Runs a hook of a component: an exception is logged ("Exception in <Type>.<hook>: ...") and the
// caller goes on; a FatalError passes through and stops the engine.
template <typename F>
void CallHook(Component* c, const char* hook, F&& f) {
  try {
    f();
  } catch (const FatalError&) {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception in ") + c->TypeName() + "." + hook + ": " + e.what());
  }
}

// ---- templates -------------------------------------------------------------------------

template <typename T, typename... A>
T* GameObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  auto c = std::make_unique<T>(std::forward<A>(args)...);
  T* raw = c.get();
  AttachComponent(std::move(c));
  return raw;
}

template <typename T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = ObjectCast<T>(c.get())) return t;
  return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  GetComponents<T>(out);
  return out;
}

template <typename T>
void GameObject::GetComponents(std::vector<T*>& out) const {
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = ObjectCast<T>(c.get())) out.push_back(t);
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (auto& ch : children_) {
    if (ch->dying_) continue;
    if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

// Depth-first, parent before children, children in sibling order.
template <typename T, typename F>
void GameObject::VisitInChildren(F& f, bool includeInactive) const {
  if (dying_ || (!includeInactive && !activeInHierarchy_)) return;
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = ObjectCast<T>(c.get())) f(t);
  for (auto& ch : children_) ch->VisitInChildren<T>(f, includeInactive);
}

template <typename T, typename F>
void GameObject::ForEachComponentInChildren(F&& f, bool includeInactive) const {
  VisitInChildren<T>(f, includeInactive);
}

template <typename T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  out.clear();
  auto add = [&out](T* t) { out.push_back(t); };
  VisitInChildren<T>(add, includeInactive);
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  GetComponentsInChildren<T>(out, includeInactive);
  return out;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* g = this; g; g = g->parent_)
    if (auto* t = g->GetComponent<T>()) return t;
  return nullptr;
}

template <typename F>
void GameObject::ForEachInTree(F&& f) {
  f(this);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInTree(f);
}

template <typename T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <typename T> T* Component::GetComponentInChildren(bool inc) const {
  return gameObject_->GetComponentInChildren<T>(inc);
}
template <typename T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }
template <typename T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
  return gameObject_->GetComponentsInChildren<T>(inc);
}
template <typename T> void Component::GetComponentsInChildren(std::vector<T*>& out, bool inc) const {
  gameObject_->GetComponentsInChildren<T>(out, inc);
}

// Every live GameObject root of every loaded scene (persistent included), in scene order.
std::vector<GameObject*> AllRootObjects();
// The same, into a caller's vector (its contents replaced, its storage reused).
void AllRootObjects(std::vector<GameObject*>& out);

template <typename F>
void GameObject::ForEachRootObject(F&& f) {
  for (Scene* s : {ActiveSceneForWalk(), PersistentSceneForWalk()}) {
    if (!s) continue;
    const auto& roots = SceneRoots(*s);
    for (size_t i = 0; i < roots.size(); ++i)
      if (!roots[i]->dying_) f(roots[i].get());
  }
}

template <typename T>
T* GameObject::FindObjectOfType(bool includeInactive) {
  T* found = nullptr;
  ForEachRootObject([&](GameObject* r) {
    if (!found) found = r->GetComponentInChildren<T>(includeInactive);
  });
  return found;
}

template <typename T, typename F>
void GameObject::ForEachObjectOfType(F&& f, bool includeInactive) {
  ForEachRootObject([&](GameObject* r) { r->VisitInChildren<T>(f, includeInactive); });
}

template <typename T>
void GameObject::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) {
  out.clear();
  auto add = [&out](T* t) { out.push_back(t); };
  ForEachObjectOfType<T>(add, includeInactive);
}

template <typename T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  FindObjectsOfType<T>(out, includeInactive);
  return out;
}

}  // namespace eng
