/*
 * Maps generational ids to live objects and routes destruction to the right owner. The Object
 * constructor takes a slot and the destructor or Kill gives it back, which makes the ids already
 * handed out stale. The Destroy functions then pick the path by dynamic type: a whole tree for a
 * GameObject, one component otherwise. The table has no lock of its own.
 */
#include "platform/engine/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace eng {
namespace {
struct Slot {
  Object* ptr = nullptr;
  // Starts at 1, so a default id with generation 0 never matches a slot.
  uint32_t gen = 1;
};
std::vector<Slot>& slots() {
  static std::vector<Slot> s(1);  // index 0 unused
  return s;
}
std::vector<uint32_t>& freeList() {
  static std::vector<uint32_t> f;
  return f;
}
size_t gLive = 0;
}  // namespace

ObjectId ObjectTable::Register(Object* obj) {
  auto& s = slots();
  uint32_t index;
  if (!freeList().empty()) {
    index = freeList().back();
    freeList().pop_back();
  } else {
    index = static_cast<uint32_t>(s.size());
    s.push_back({});
  }
  s[index].ptr = obj;
  ++gLive;
  return {index, s[index].gen};
}

void ObjectTable::Invalidate(ObjectId id) {
  auto& s = slots();
  // An object can be invalidated by Kill and again by its destructor. The second call finds a
  // newer generation and returns, so the slot isn't put on the free list twice.
  if (id.index == 0 || id.index >= s.size() || s[id.index].gen != id.gen) return;
  s[id.index].ptr = nullptr;
  // On wrap-around generation 0 is skipped, because it means "none" in an ObjectId.
  if (++s[id.index].gen == 0) s[id.index].gen = 1;
  freeList().push_back(id.index);
  --gLive;
}

Object* ObjectTable::Lookup(ObjectId id) {
  auto& s = slots();
  if (id.index == 0 || id.index >= s.size()) return nullptr;
  const Slot& sl = s[id.index];
  return sl.gen == id.gen ? sl.ptr : nullptr;
}

size_t ObjectTable::LiveCount() { return gLive; }

Object::Object() : id_(ObjectTable::Register(this)) {}

Object::~Object() { ObjectTable::Invalidate(id_); }

void Object::Kill() { ObjectTable::Invalidate(id_); }

std::string Object::TypeName() const { return ShortTypeName(typeid(*this).name()); }

std::string ShortTypeName(const char* mangled) {
  int status = 0;
  char* dem = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string full = (status == 0 && dem) ? dem : mangled;
  std::free(dem);
  // Strip template arguments' namespaces is not needed; strip the leading namespaces only.
  size_t angle = full.find('<');
  // The search for "::" stops at the first '<', so a::Box<b::Item> becomes Box<b::Item> and not
  // Item>.
  std::string head = angle == std::string::npos ? full : full.substr(0, angle);
  size_t pos = head.rfind("::");
  if (pos != std::string::npos) full = full.substr(pos + 2);
  return full;
}

void Object::Destroy(Object* obj) {
  if (!obj || !obj->alive()) return;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    go->DestroyTree(false);
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    if (dynamic_cast<Transform*>(c)) {
      Log::Error("Can't destroy Transform component of '" + c->gameObject()->name() +
                 "'. Destroy the GameObject instead.");
      return;
    }
    c->gameObject()->DestroyComponent(c, false);
  }
}

void Object::Destroy(Object* obj, float seconds) {
  if (!obj) return;
  if (seconds <= 0) {
    Destroy(obj);
    return;
  }
  // The routine keeps the id, not the pointer: if the object dies during the wait, Lookup gives
  // null and Destroy does nothing. It starts without a host, so no component's end stops it.
  ObjectId id = obj->id();
  struct Delayed {
    static Routine Run(ObjectId id, float s) {
      co_await WaitSeconds(s);
      Destroy(ObjectTable::Lookup(id));
    }
  };
  Routines().Start(ObjectId{}, Delayed::Run(id, seconds));
}

void Object::DestroyImmediate(Object* obj) {
  if (!obj || !obj->alive()) return;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    go->DestroyTree(true);
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    if (dynamic_cast<Transform*>(c)) return;
    c->gameObject()->DestroyComponent(c, true);
  }
}

}  // namespace eng
