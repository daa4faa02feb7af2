/*
 * Runs the object tree: creates objects, attaches components, switches activity on and off, moves
 * objects between parents and scenes, and destroys them. Each object is owned by one list, its
 * parent's children or its scene's roots, and moves go through DetachFromParent and AttachTo.
 * Activity is recomputed in RefreshActive, which drives the enable and disable hooks, while
 * RunAwakeEnable is the common way into Awake and OnEnable. Hooks may change the tree while it is
 * being walked, so flags are set before hooks run and tested again afterwards. Transforms store
 * local poses and work out world poses by climbing the parents.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace eng {
namespace {
// A std::exception thrown by a hook ends in the log, so the bookkeeping after the call still runs,
// such as taking a destroyed component out of its list.
template <typename F>
void Call(Component* c, const char* hook, F&& f) {
  CallHook(c, hook, std::forward<F>(f));
}
Engine* engineOrNull() { return Engine::Current(); }
// True while a tree is being built. A true result also proves that Engine::Current() is not null,
// which the callers rely on when they push to pendingWake.
bool constructing() {
  Engine* e = engineOrNull();
  return e && e->constructionDepth > 0;
}
TreeChangeListener gTreeListener = nullptr;
void TreeChanged(GameObject* go) {
  if (gTreeListener && go) gTreeListener(go);
}
}  // namespace

void SetTreeChangeListener(TreeChangeListener listener) { gTreeListener = listener; }

// ---- Component -------------------------------------------------------------------------

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
const std::string& Component::name() const { return gameObject_ ? gameObject_->name() : Object::name(); }
void Component::SetName(std::string_view n) {
  if (gameObject_) gameObject_->SetName(n);
}
const std::string& Component::tag() const { return gameObject_->tag(); }

bool Component::isActiveAndEnabled() const {
  return alive() && enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

// On an inactive object or during construction only the flag changes; the hooks follow from
// RefreshActive or the later wake. A component that cannot be disabled ignores the call.
void Component::SetEnabled(bool on) {
  if (!CanDisable() || enabled_ == on || destroyed_) return;
  enabled_ = on;
  if (!gameObject_ || !gameObject_->activeInHierarchy() || constructing()) return;
  if (on) {
    GameObject::RunAwakeEnable(this);
  } else if (enabledState_) {
    // Cleared before the hook, so that a hook which disables or destroys this component again does
    // not get a second OnDisable.
    enabledState_ = false;
    if (Engine* e = Engine::Current()) e->NoteDisabled();
    OnEnabledStateChanged(false);
    Call(this, "OnDisable", [&] { OnDisable(); });
  }
}

// The routine is filed under this component's id, the same key that RefreshActive,
// DestroyComponent and DestroyTree use to stop it. Only the object's activity is tested: a
// disabled behaviour on an active object can still start one.
Coroutine Behaviour::StartCoroutine(Routine routine) {
  if (!gameObject() || !gameObject()->activeInHierarchy()) {
    Log::Error("Coroutine couldn't be started because the game object '" + name() + "' is inactive!");
    return {};
  }
  return Routines().Start(id(), std::move(routine));
}

void Behaviour::StopCoroutine(Coroutine c) { Routines().Stop(c.id); }
void Behaviour::StopAllCoroutines() { Routines().StopAllOf(id()); }

// ---- GameObject ------------------------------------------------------------------------

GameObject::GameObject(std::string_view name) {
  SetName(name);
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->gameObject_ = this;
  t->awoken_ = true;
  components_.push_back(std::move(t));
}

// Frees memory only and calls no lifecycle hooks; those belong to DestroyTree. Children go first,
// while this object's own components still exist.
GameObject::~GameObject() {
  // Children still attached (teardown of a whole tree) die with us.
  children_.clear();
  components_.clear();
}

// Returns a borrowed pointer, since the parent or scene list owns the object. Without a scene to
// go into, the new object is freed and the result is null.
GameObject* GameObject::Create(std::string_view name, Transform* parent) {
  std::unique_ptr<GameObject> go(new GameObject(name));
  GameObject* raw = go.get();
  if (parent) {
    raw->AttachTo(parent->gameObject(), nullptr);
    parent->gameObject()->children_.push_back(std::move(go));
    TreeChanged(raw);
  } else {
    Scene* s = SceneManager::CreationScene();
    if (!s) {
      Log::Error("GameObject::Create: no engine is running");
      return nullptr;
    }
    raw->AttachTo(nullptr, s);
    s->roots_.push_back(std::move(go));
  }
  // Comes last because activity is derived from the parent or scene link set above. Under an
  // inactive parent the object stays inactive.
  raw->RefreshActive();
  return raw;
}

// Only a root holds a scene pointer, so the walk climbs to the top first. The result is null for a
// tree that is in no scene.
Scene* GameObject::scene() const {
  const GameObject* g = this;
  while (g->parent_) g = g->parent_;
  return g->scene_;
}

// Built from the leaf upwards by putting each ancestor in front: "C", then "B/C", then "A/B/C".
std::string GameObject::Path() const {
  std::string p = name();
  for (const GameObject* g = parent_; g; g = g->parent_) p = g->name() + "/" + p;
  return p;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  // The class id of the finished object (a cast asked for while it was being constructed saw
  // only a base class).
  raw->typeId_ = TypeIds::Of(typeid(*raw));
  components_.push_back(std::move(c));
  raw->OnAttached();
  // On an inactive object nothing is run here; ActivateComponents reaches the component at the
  // first activation. During construction the object's id is queued instead, so hooks do not see a
  // half-built tree.
  if (activeInHierarchy_) {
    if (constructing()) Engine::Current()->pendingWake.push_back(id());
    else RunAwakeEnable(raw);
  }
}

// Safe to repeat: awoken_ limits Awake to one run and enabledState_ keeps OnEnable from running
// twice without an OnDisable between. Awake also runs for a component whose enabled flag is off.
void GameObject::RunAwakeEnable(Component* c) {
  if (c->destroyed_ || !c->gameObject_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    Call(c, "Awake", [&] { c->Awake(); });
  }
  // Awake may have destroyed the component or deactivated its object, so both are tested again
  // before enabling.
  if (c->destroyed_ || !c->gameObject_->activeInHierarchy_) return;
  if (c->enabled_ && !c->enabledState_ && c->CanDisable()) {
    c->enabledState_ = true;
    if (Engine* e = Engine::Current()) e->RegisterEnabled(c);
    c->OnEnabledStateChanged(true);
    Call(c, "OnEnable", [&] { c->OnEnable(); });
  }
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  RefreshActive();
  TreeChanged(this);
}

void GameObject::ActivateComponents() {
  // Components added by a hook during this walk are woken by AddComponent itself.
  for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) RunAwakeEnable(components_[i].get());
}

// Active means switched on, not dying, and under an active parent or, for a root, in a scene. An
// unchanged result ends the walk, so a child that is switched off itself shields its whole subtree
// from changes above it.
void GameObject::RefreshActive() {
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ != nullptr);
  bool now = activeSelf_ && !dying_ && parentActive;
  if (now == activeInHierarchy_) return;
  // Stored before any hook runs: children read it as their parent's state, and hooks that ask see
  // the new value.
  activeInHierarchy_ = now;
  if (now) {
    // Parent first.
    if (constructing()) Engine::Current()->pendingWake.push_back(id());
    else ActivateComponents();
    // Walked by index because a hook may add children, which can reallocate the vector and would
    // invalidate iterators.
    for (size_t i = 0; i < children_.size(); ++i) {
      if (!activeInHierarchy_) break;  // a hook deactivated us again
      children_[i]->RefreshActive();
    }
  } else {
    // Children first.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive();
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      Routines().StopAllOf(c->id());
      if (c->enabledState_) {
        c->enabledState_ = false;
        if (Engine* e = Engine::Current()) e->NoteDisabled();
        c->OnEnabledStateChanged(false);
        Call(c, "OnDisable", [&] { c->OnDisable(); });
      }
    }
  }
}

// Order matters: OnDisable, then OnDestroy, then the routines stop, then the component leaves its
// object. OnDestroy is skipped if Awake never ran. The destroyed_ mark is set first, so a hook
// that destroys the same component again returns at once.
void GameObject::DestroyComponent(Component* c, bool immediate) {
  if (c->destroyed_) return;
  c->destroyed_ = true;
  if (c->enabledState_) {
    c->enabledState_ = false;
    if (Engine* e = Engine::Current()) e->NoteDisabled();
    c->OnEnabledStateChanged(false);
    Call(c, "OnDisable", [&] { c->OnDisable(); });
  }
  if (c->awoken_) Call(c, "OnDestroy", [&] { c->OnDestroy(); });
  Routines().StopAllOf(c->id());
  c->Kill();
  auto it = std::find_if(components_.begin(), components_.end(),
                         [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
  if (it == components_.end()) return;
  std::unique_ptr<Component> owned = std::move(*it);
  components_.erase(it);
  if (uiRect_ == c) {
    // A second rectangle, if any, takes over.
    uiRect_ = nullptr;
    for (size_t i = 0; i < components_.size() && !uiRect_; ++i)
      if (!components_[i]->destroyed_) components_[i]->OnAttached();
  }
  // When immediate, or with no engine, the component is freed as this function returns, so the
  // caller must not use the pointer afterwards.
  if (!immediate && Engine::Current()) Engine::Current()->QueueFree(std::move(owned));
}

// Ends the object and then its children, each removing itself from its owner's list. dying_ is set
// before any hook, which blocks a second entry and makes RefreshActive compute inactive.
void GameObject::DestroyTree(bool immediate) {
  if (dying_) return;
  // Only the top of a destroyed subtree reports, because for deeper objects the parent is already
  // dying.
  if (parent_ && !parent_->dying_) TreeChanged(parent_);
  dying_ = true;
  Kill();
  RefreshActive();  // disables the whole subtree, children first
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    // Marked one at a time, so an OnDestroy hook can still find the components that come after its
    // own.
    c->destroyed_ = true;
    Routines().StopAllOf(c->id());
    if (c->awoken_ && c != transform_) Call(c, "OnDestroy", [&] { c->OnDestroy(); });
    c->Kill();
  }
  // Children still under us afterwards go too; a hook may have moved some away.
  while (true) {
    GameObject* next = nullptr;
    for (auto& ch : children_)
      if (!ch->dying_) {
        next = ch.get();
        break;
      }
    if (!next) break;
    next->DestroyTree(immediate);
  }
  std::unique_ptr<GameObject> self = DetachFromParent();
  if (!self) return;  // not attached anywhere (already detached)
  if (!immediate && Engine::Current()) Engine::Current()->QueueFree(std::move(self));
}

// Hands ownership to the caller and clears both links; dropping the result deletes this object.
// Null means that no list held it.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
  std::vector<std::unique_ptr<GameObject>>* list = nullptr;
  if (parent_) list = &parent_->children_;
  else if (scene_) list = &scene_->roots_;
  if (!list) return nullptr;
  auto it = std::find_if(list->begin(), list->end(), [&](const std::unique_ptr<GameObject>& p) { return p.get() == this; });
  if (it == list->end()) return nullptr;
  std::unique_ptr<GameObject> self = std::move(*it);
  list->erase(it);
  parent_ = nullptr;
  scene_ = nullptr;
  return self;
}

// Sets the links only. The caller must also push the owning pointer into the matching list, and a
// child keeps no scene pointer of its own.
void GameObject::AttachTo(GameObject* parent, Scene* scene, int /*index*/) {
  parent_ = parent;
  scene_ = parent ? nullptr : scene;
}

// The whole tree moves, even when a child is passed. Activity is not recomputed, so the move runs
// no enable or disable hooks.
void GameObject::DontDestroyOnLoad(GameObject* go) {
  if (!go || !go->alive()) return;
  GameObject* root = go;
  while (root->parent_) root = root->parent_;
  Scene* ps = SceneManager::PersistentScene();
  if (!ps || root->scene_ == ps) return;
  std::unique_ptr<GameObject> self = root->DetachFromParent();
  if (!self) return;
  root->scene_ = ps;
  ps->roots_.push_back(std::move(self));
}

// With a slash, the first part must name a root and the rest is followed below it: "A/B/C" looks
// for root "A", then "B/C" under it. Without one, any active object in the trees can match,
// parents first.
GameObject* GameObject::Find(std::string_view nameOrPath) {
  for (GameObject* r : AllRootObjects()) {
    if (!r->activeInHierarchy_) continue;
    size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
      if (r->name() == nameOrPath.substr(0, slash)) {
        if (Transform* t = r->transform()->Find(nameOrPath.substr(slash + 1)))
          if (t->gameObject()->activeInHierarchy_) return t->gameObject();
      }
      continue;
    }
    GameObject* found = nullptr;
    // The walk has no early exit, so the test on found is what keeps the first match.
    r->ForEachInTree([&](GameObject* g) {
      if (!found && g->activeInHierarchy_ && g->name() == nameOrPath) found = g;
    });
    if (found) return found;
  }
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (GameObject* r : AllRootObjects()) {
    if (!r->activeInHierarchy_) continue;
    r->ForEachInTree([&](GameObject* g) {
      if (g->activeInHierarchy_ && g->tag_ == tag) out.push_back(g);
    });
  }
  return out;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (GameObject* r : AllRootObjects()) {
    if (!r->activeInHierarchy_) continue;
    GameObject* found = nullptr;
    r->ForEachInTree([&](GameObject* g) {
      if (!found && g->activeInHierarchy_ && g->tag_ == tag) found = g;
    });
    if (found) return found;
  }
  return nullptr;
}

void AllRootObjects(std::vector<GameObject*>& out) {
  out.clear();
  GameObject::ForEachRootObject([&out](GameObject* r) { out.push_back(r); });
}

// Returns a copy of the list, so a caller may change the roots while going through it, though the
// pointers do not keep the objects alive.
std::vector<GameObject*> AllRootObjects() {
  std::vector<GameObject*> out;
  AllRootObjects(out);
  return out;
}

Scene* GameObject::ActiveSceneForWalk() {
  Engine* e = Engine::Current();
  return e ? e->activeScene.get() : nullptr;
}
Scene* GameObject::PersistentSceneForWalk() {
  Engine* e = Engine::Current();
  return e ? e->persistentScene.get() : nullptr;
}

// ---- Transform -------------------------------------------------------------------------

Transform* Transform::parent() const {
  GameObject* p = gameObject()->parent_;
  return p ? p->transform() : nullptr;
}

// Nothing is cached: TransformPoint asks the parent for its own world pose, and so on up to the
// root, so the cost grows with depth.
Vector3 Transform::position() const {
  Transform* p = parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 pos) {
  Transform* p = parent();
  localPosition_ = p ? p->InverseTransformPoint(pos) : pos;
}

Quaternion Transform::rotation() const {
  Transform* p = parent();
  return p ? p->rotation() * localRotation_ : localRotation_;
}

// World rotation is parent times local, so the parent's inverse goes on the left to solve for
// local.
void Transform::SetRotation(Quaternion q) {
  Transform* p = parent();
  localRotation_ = p ? Quaternion::Inverse(p->rotation()) * q : q;
}

// A product per axis that ignores rotation: a parent at 2 and a child at 3 give 6.
Vector3 Transform::lossyScale() const {
  Transform* p = parent();
  return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

// Scale, then rotate, then move. Unrotated at x = 1 with scale 2, the local point x = 3 becomes 1
// + 6 = 7.
Vector3 Transform::TransformPoint(Vector3 pt) const {
  return position() + rotation() * Vector3::Scale(lossyScale(), pt);
}

// Undoes TransformPoint in reverse order: with the same pose, x = 7 gives (7 - 1) / 2 = 3. An axis
// with zero scale cannot be inverted and yields 0 instead of dividing by zero.
Vector3 Transform::InverseTransformPoint(Vector3 pt) const {
  Vector3 local = Quaternion::Inverse(rotation()) * (pt - position());
  Vector3 s = lossyScale();
  return {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
}

void Transform::LookAt(Vector3 target, Vector3 upv) {
  Vector3 d = target - position();
  // A target at our own position gives no direction, so the rotation is kept.
  if (d.sqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(d, upv));
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  GameObject* go = gameObject();
  if (p == parent()) return;
  // A parent from our own subtree would close a loop, and the walks up to the root would never
  // end.
  if (p && (p == this || p->IsChildOf(this))) {
    Log::Error("SetParent: '" + go->name() + "' cannot become a child of its own descendant");
    return;
  }
  if (p && p->gameObject()->dying_) return;
  // The world pose and the scene must be read before detaching, which clears the links they are
  // computed from.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  Scene* oldScene = go->scene();
  // Reported here under the old parent and again at the end under the new one, so the listener can
  // handle both places.
  TreeChanged(go);
  std::unique_ptr<GameObject> self = go->DetachFromParent();
  if (!self) return;
  if (p) {
    go->AttachTo(p->gameObject(), nullptr);
    p->gameObject()->children_.push_back(std::move(self));
  } else {
    Scene* s = oldScene ? oldScene : SceneManager::GetActiveScene();
    go->AttachTo(nullptr, s);
    s->roots_.push_back(std::move(self));
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Transform* np = parent();
    if (np) {
      Vector3 ps = np->lossyScale();
      // Solves for the local scale per axis: world 6 under a parent at 2 gives 3. Where the
      // parent's scale is 0, the world value is taken as it is.
      localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
    } else {
      localScale_ = ws;
    }
  }
  // Runs after the pose is final, so hooks fired by the change of parent see the object in its new
  // place.
  go->RefreshActive();
  TreeChanged(go);
}

int Transform::childCount() const { return static_cast<int>(gameObject()->children_.size()); }

Transform* Transform::GetChild(int i) const {
  auto& ch = gameObject()->children_;
  if (i < 0 || i >= static_cast<int>(ch.size())) return nullptr;
  return ch[static_cast<size_t>(i)]->transform();
}

// Takes the first live child with the right name at each step and does not go back to try a later
// one with the same name. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto& ch : cur->gameObject()->children_)
      if (!ch->dying_ && ch->name() == part) {
        next = ch->transform();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() const {
  const GameObject* g = gameObject();
  while (g->parent_) g = g->parent_;
  return g->transform();
}

// Null for a root: GetSiblingIndex then searches the scene's roots instead.
static std::vector<std::unique_ptr<GameObject>>* siblingList(GameObject* go) {
  if (go->parentObject()) return const_cast<std::vector<std::unique_ptr<GameObject>>*>(&go->parentObject()->children());
  Scene* s = go->scene();
  if (!s) return nullptr;
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  GameObject* go = gameObject();
  auto* list = siblingList(go);
  if (!list) {
    Scene* s = go->scene();
    if (!s) return 0;
    auto roots = s->GetRootGameObjects();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i] == go) return static_cast<int>(i);
    return 0;
  }
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == go) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  GameObject* go = gameObject();
  auto* list = siblingList(go);
  if (!list) return;  // roots keep their order
  auto it = std::find_if(list->begin(), list->end(), [&](const std::unique_ptr<GameObject>& p) { return p.get() == go; });
  if (it == list->end()) return;
  std::unique_ptr<GameObject> self = std::move(*it);
  list->erase(it);
  // Clamped after the removal, so the index is the final position. In A, B, C, D, moving A to 2
  // leaves B, C, D and then gives B, C, A, D.
  index = std::clamp(index, 0, static_cast<int>(list->size()));
  list->insert(list->begin() + index, std::move(self));
  TreeChanged(go);
}

// The large index is clamped to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// A transform counts as a child of itself; null gives false.
bool Transform::IsChildOf(const Transform* p) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == p) return true;
  return false;
}

// Each SetParent call takes the first child out of the list, which is what ends the loop. World
// poses are kept by default.
void Transform::DetachChildren() {
  while (childCount() > 0) GetChild(0)->SetParent(nullptr);
}

}  // namespace eng
