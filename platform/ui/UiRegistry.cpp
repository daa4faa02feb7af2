#include "platform/ui/UiRegistry.h"

#include <algorithm>

#include "platform/engine/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Widgets.h"

namespace eng {
namespace {

struct Entry {
  ObjectId id;
  Component* component = nullptr;
  UiSlot* slot = nullptr;
  ILayoutInput* input = nullptr;
  // Only a live entry's component (and slot) may be touched.
  bool live() const { return ObjectTable::Lookup(id) == component; }
};

struct State {
  std::vector<Entry> canvases, selectables, inputs;
  // Cached from the canvases: recomputed when canvases come or go, the tree changes, or a
  // sorting value changes.
  bool orderDirty = true;
  std::vector<Canvas*> sorting;
  std::vector<Entry> roots;
  struct SortValues {
    int order;
    bool overrideSorting;
  };
  std::vector<SortValues> sortValues;  // of `canvases`, as the cache was made
  // Tree-order keys while sorting (kept storage).
  std::vector<std::vector<int>> keys;
  // Objects changed since the last pass, in the order they changed (repeats next to each other
  // folded); a pass lays out the part of the tree each one can move.
  std::vector<ObjectId> touched;
  // Kept storage of a pass: the parts to lay out (with their depth, for parents first), the
  // parts laid out so far (sorted, for the ancestor test) and the root canvases laid out whole.
  struct Part {
    int depth;
    size_t order;
    GameObject* go;
  };
  std::vector<Part> parts;
  std::vector<const GameObject*> partsDone;
  std::vector<const Canvas*> wholeDone;
  bool listening = false;
};
// Past this many changes in one frame the whole of every canvas is laid out instead.
constexpr size_t kMaxTouched = 4096;
State& S() {
  static State s;
  return s;
}

void Add(std::vector<Entry>& list, Entry e) {
  if (e.slot->index >= 0) return;
  e.slot->index = static_cast<int>(list.size());
  list.push_back(e);
}

void RemoveAt(std::vector<Entry>& list, size_t i) {
  if (list[i].live()) list[i].slot->index = -1;
  if (i + 1 != list.size()) {
    list[i] = list.back();
    if (list[i].live()) list[i].slot->index = static_cast<int>(i);
  }
  list.pop_back();
}

void Remove(std::vector<Entry>& list, Component* c, UiSlot& slot) {
  const int i = slot.index;
  if (i >= 0 && static_cast<size_t>(i) < list.size() && list[static_cast<size_t>(i)].component == c)
    RemoveAt(list, static_cast<size_t>(i));
  slot.index = -1;
}

// Drops the entries of components that died without being disabled.
void Purge(std::vector<Entry>& list) {
  for (size_t i = list.size(); i-- > 0;)
    if (!list[i].live()) RemoveAt(list, i);
}

void OnTreeChanged(GameObject* changed) {
  S().orderDirty = true;
  UiRegistry::MarkLayoutDirty(changed);
}

void Listen() {
  if (S().listening) return;
  S().listening = true;
  SetTreeChangeListener(&OnTreeChanged);
}

// Position in the tree: scene (active first), then sibling indices from the root down.
void TreeKey(const GameObject* go, std::vector<int>& key) {
  key.clear();
  for (const GameObject* g = go; g; g = g->parentObject()) {
    const GameObject* p = g->parentObject();
    int index = 0;
    if (p) {
      const auto& kids = p->children();
      for (size_t i = 0; i < kids.size(); ++i)
        if (kids[i].get() == g) index = static_cast<int>(i);
    } else {
      Scene* s = g->scene();
      int sceneIndex = s == SceneManager::GetActiveScene() ? 0 : 1;
      if (s) {
        const auto& rootList = SceneRoots(*s);
        for (size_t i = 0; i < rootList.size(); ++i)
          if (rootList[i].get() == g) index = static_cast<int>(i);
      }
      key.push_back(index);
      key.push_back(sceneIndex);
      break;
    }
    key.push_back(index);
  }
  std::reverse(key.begin(), key.end());
}

bool CanvasesAboveEnabled(const GameObject* go) {
  for (const GameObject* g = go; g; g = g->parentObject())
    if (const Canvas* c = g->GetComponent<Canvas>(); c && !c->enabled()) return false;
  return true;
}

bool SortValuesChanged() {
  State& s = S();
  if (s.sortValues.size() != s.canvases.size()) return true;
  for (size_t i = 0; i < s.canvases.size(); ++i) {
    if (!s.canvases[i].live()) return true;
    const Canvas* c = static_cast<const Canvas*>(s.canvases[i].component);
    if (c->sortingOrder != s.sortValues[i].order || c->overrideSorting != s.sortValues[i].overrideSorting)
      return true;
  }
  return false;
}

void RefreshOrder() {
  State& s = S();
  if (!s.orderDirty && !SortValuesChanged()) return;
  s.orderDirty = false;
  Purge(s.canvases);
  s.sortValues.clear();
  s.sorting.clear();
  s.roots.clear();
  for (const Entry& e : s.canvases) {
    Canvas* c = static_cast<Canvas*>(e.component);
    s.sortValues.push_back({c->sortingOrder, c->overrideSorting});
    if (!c->isActiveAndEnabled()) continue;
    if (c->isRootCanvas()) s.roots.push_back(e);
    if (c->sorts() && CanvasesAboveEnabled(c->gameObject())) s.sorting.push_back(c);
  }
  // Drawing order: sortingOrder, ties in tree order.
  const size_t n = s.sorting.size();
  if (s.keys.size() < n) s.keys.resize(n);
  for (size_t i = 0; i < n; ++i) TreeKey(s.sorting[i]->gameObject(), s.keys[i]);
  // A small insertion sort over (order, tree key): stable and without allocation.
  for (size_t i = 1; i < n; ++i) {
    for (size_t j = i; j > 0; --j) {
      Canvas* a = s.sorting[j - 1];
      Canvas* b = s.sorting[j];
      bool swap = a->sortingOrder != b->sortingOrder ? b->sortingOrder < a->sortingOrder : s.keys[j] < s.keys[j - 1];
      if (!swap) break;
      std::swap(s.sorting[j - 1], s.sorting[j]);
      std::swap(s.keys[j - 1], s.keys[j]);
    }
  }
}

}  // namespace

void UiRegistry::SetCanvasEnabled(Canvas* c, UiSlot& slot, bool on) {
  Listen();
  State& s = S();
  if (on) {
    Add(s.canvases, {c->id(), c, &slot, nullptr});
    c->layoutDirty_ = true;
  } else {
    Remove(s.canvases, c, slot);
  }
  s.orderDirty = true;
  // A nested canvas changes how its root draws and lays out.
  MarkLayoutDirty(c->gameObject());
}

void UiRegistry::SetSelectableEnabled(Selectable* sel, UiSlot& slot, bool on) {
  if (on) Add(S().selectables, {sel->id(), sel, &slot, nullptr});
  else Remove(S().selectables, sel, slot);
}

void UiRegistry::SetLayoutInputEnabled(Component* c, ILayoutInput* input, bool on) {
  Listen();
  if (on) {
    Add(S().inputs, {c->id(), c, &input->layoutInputSlot, input});
    input->LayoutInputsChanged();  // take the values as they are now
  } else {
    Remove(S().inputs, c, input->layoutInputSlot);
  }
  MarkLayoutDirty(c->gameObject());
}

namespace {

// The part of the tree a change of `go` can move: the object and what is under it, and further
// up as long as the parent's layout group places it (its size or presence feeds the group; a
// fitter on such a parent sizes it from the group). Null when the change moves nothing: an
// object out of view whose parent places nothing.
GameObject* LayoutPartOf(GameObject* go) {
  if (!go->activeInHierarchy()) {
    GameObject* p = go->parentObject();
    if (!p || !p->activeInHierarchy() || !HasEnabledLayoutGroup(p)) return nullptr;
    go = p;
  }
  for (GameObject* p = go->parentObject(); p && HasEnabledLayoutGroup(p); p = p->parentObject()) go = p;
  return go;
}

// The enabled, active root canvas over (or on) `go`, or null.
const Canvas* RootCanvasOver(const GameObject* go) {
  const std::vector<Entry>& roots = S().roots;
  for (const GameObject* g = go; g; g = g->parentObject())
    for (const Entry& e : roots)
      if (e.component->gameObject() == g) return e.live() ? static_cast<const Canvas*>(e.component) : nullptr;
  return nullptr;
}

int Depth(const GameObject* go) {
  int d = 0;
  for (const GameObject* g = go->parentObject(); g; g = g->parentObject()) ++d;
  return d;
}

bool InPartsDone(const GameObject* go) {
  const std::vector<const GameObject*>& done = S().partsDone;
  return std::binary_search(done.begin(), done.end(), go);
}

// Lays out the parts of the tree that the changes since the last pass can move, parents first,
// each once, inside root canvases that were not laid out whole. Returns how many parts.
int LayoutTouchedParts(void (*layout)(GameObject* root)) {
  State& s = S();
  s.parts.clear();
  for (size_t i = 0; i < s.touched.size(); ++i) {
    GameObject* go = ObjectCast<GameObject>(ObjectTable::Lookup(s.touched[i]));
    if (!go) continue;
    GameObject* part = LayoutPartOf(go);
    if (!part) continue;
    const Canvas* root = RootCanvasOver(part);
    if (!root || std::find(s.wholeDone.begin(), s.wholeDone.end(), root) != s.wholeDone.end()) continue;
    s.parts.push_back({Depth(part), i, part});
  }
  // Cleared first: what the layout itself changes is laid out again at the next pass.
  s.touched.clear();
  std::sort(s.parts.begin(), s.parts.end(),
            [](const State::Part& a, const State::Part& b) { return a.depth != b.depth ? a.depth < b.depth : a.order < b.order; });
  s.partsDone.clear();
  int n = 0;
  for (const State::Part& p : s.parts) {
    bool covered = false;
    for (const GameObject* g = p.go; g && !covered; g = g->parentObject()) covered = InPartsDone(g);
    if (covered) continue;
    layout(p.go);
    ++n;
    s.partsDone.insert(std::upper_bound(s.partsDone.begin(), s.partsDone.end(), p.go), p.go);
  }
  return n;
}

}  // namespace

void UiRegistry::MarkLayoutDirty(const GameObject* go) {
  State& s = S();
  if (s.canvases.empty() || !go) return;
  if (!s.touched.empty() && s.touched.back() == go->id()) return;
  if (s.touched.size() >= kMaxTouched) {
    MarkAllLayoutDirty();
    s.touched.clear();
    return;
  }
  s.touched.push_back(go->id());
}

void UiRegistry::MarkAllLayoutDirty() {
  for (const Entry& e : S().canvases)
    if (e.live()) static_cast<Canvas*>(e.component)->layoutDirty_ = true;
}

int UiRegistry::LayoutDirtyRoots(void (*layout)(GameObject* root)) {
  State& s = S();
  // Layout values held in public fields.
  for (size_t i = s.inputs.size(); i-- > 0;) {
    if (i >= s.inputs.size()) continue;
    Entry& e = s.inputs[i];
    if (!e.live()) {
      RemoveAt(s.inputs, i);
      continue;
    }
    if (e.input->LayoutInputsChanged()) MarkLayoutDirty(e.component->gameObject());
  }
  RefreshOrder();
  int n = 0;
  s.wholeDone.clear();
  for (size_t i = 0; i < s.roots.size(); ++i) {
    const Entry e = s.roots[i];
    if (!e.live()) continue;
    Canvas* c = static_cast<Canvas*>(e.component);
    if (!c->layoutDirty_) continue;
    // Cleared first: what the layout itself changes is laid out again at the next pass.
    c->layoutDirty_ = false;
    s.wholeDone.push_back(c);
  }
  // The changes so far are covered by the whole canvases where those are laid out.
  n += LayoutTouchedParts(layout);
  for (const Canvas* c : s.wholeDone) {
    layout(c->gameObject());
    ++n;
    // Layout does not change the tree, so the cached roots stay valid.
  }
  return n;
}

const std::vector<Canvas*>& UiRegistry::SortingCanvases() {
  RefreshOrder();
  return S().sorting;
}

size_t UiRegistry::SelectableCount() { return S().selectables.size(); }

Selectable* UiRegistry::SelectableAt(size_t i) {
  Entry& e = S().selectables[i];
  return e.live() ? static_cast<Selectable*>(e.component) : nullptr;
}

void UiRegistry::Clear() {
  State& s = S();
  for (auto* list : {&s.canvases, &s.selectables, &s.inputs})
    for (Entry& e : *list)
      if (e.live()) e.slot->index = -1;
  s.canvases.clear();
  s.selectables.clear();
  s.inputs.clear();
  s.touched.clear();
  s.sorting.clear();
  s.roots.clear();
  s.sortValues.clear();
  s.orderDirty = true;
}

}  // namespace eng
