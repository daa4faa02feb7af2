/*
 * Implements the slot table that tells live engine objects from dead ones, the table of learned
 * casts, and the destroy entry points. Constructing an object takes a slot, and killing or
 * destructing it retires that slot's generation and frees the slot for reuse. The destroy
 * functions use checked casts to choose between a game object's tree and a single component. The
 * tables are shared and have no locks.
 */
#include "platform/engine/Object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace eng {
namespace {
std::vector<uint32_t>& freeList() {
  static std::vector<uint32_t> f;
  return f;
}
size_t gLive = 0;
}  // namespace

std::vector<std::vector<int32_t>> TypeIds::rows_;
// Constant-initialized (empty): slot 0 is added by the first registration.
std::vector<ObjectTable::Slot> ObjectTable::slots_;

uint32_t TypeIds::Of(const std::type_info& t) {
  static std::unordered_map<std::type_index, uint32_t> ids;
  // The size is read before the insertion, so the first class gets 1 and the next 2; a known class
  // keeps its id.
  auto [it, added] = ids.try_emplace(std::type_index(t), static_cast<uint32_t>(ids.size() + 1));
  return it->second;
}

void TypeIds::Learn(uint32_t dyn, uint32_t asked, int32_t offset) {
  if (dyn >= rows_.size()) rows_.resize(dyn + 1);
  std::vector<int32_t>& row = rows_[dyn];
  // Room for the ids known so far, so that a row grows a few times only.
  if (asked >= row.size()) row.resize(std::max<size_t>(asked + 1, row.size() * 2), kUnknown);
  row[asked] = offset;
}

ObjectId ObjectTable::Register(Object* obj) {
  auto& s = slots_;
  if (s.empty()) s.emplace_back();  // index 0 is never used
  uint32_t index;
  if (!freeList().empty()) {
    index = freeList().back();
    freeList().pop_back();
  } else {
    index = static_cast<uint32_t>(s.size());
    s.push_back({});
  }
  // A reused slot keeps the generation that Invalidate advanced, so older ids for the same index
  // don't match the new object.
  s[index].ptr = obj;
  ++gLive;
  return {index, s[index].gen};
}

void ObjectTable::Invalidate(ObjectId id) {
  auto& s = slots_;
  // A stale id changes nothing. This lets the destructor run after Kill without freeing the slot
  // twice or lowering the live count twice.
  if (id.index == 0 || id.index >= s.size() || s[id.index].gen != id.gen) return;
  s[id.index].ptr = nullptr;
  // Generation 0 means no object, so a counter that wraps goes on to 1.
  if (++s[id.index].gen == 0) s[id.index].gen = 1;
  freeList().push_back(id.index);
  --gLive;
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
  // The demangler allocates its result with malloc, so it is freed here, after the copy; freeing
  // null does nothing.
  std::free(dem);
  // Strip template arguments' namespaces is not needed; strip the leading namespaces only.
  size_t angle = full.find('<');
  std::string head = angle == std::string::npos ? full : full.substr(0, angle);
  size_t pos = head.rfind("::");
  if (pos != std::string::npos) full = full.substr(pos + 2);
  return full;
}

void Object::Destroy(Object* obj) {
  if (!obj || !obj->alive()) return;
  if (auto* go = ObjectCast<GameObject>(obj)) {
    go->DestroyTree(false);
  } else if (auto* c = ObjectCast<Component>(obj)) {
    if (ObjectCast<Transform>(c)) {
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
  // Keeps the id instead of the pointer, since the object may be gone when the wait ends. Lookup
  // then gives null and Destroy does nothing.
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
  if (auto* go = ObjectCast<GameObject>(obj)) {
    go->DestroyTree(true);
  } else if (auto* c = ObjectCast<Component>(obj)) {
    // Unlike Destroy, this refuses a Transform without logging an error.
    if (ObjectCast<Transform>(c)) return;
    c->gameObject()->DestroyComponent(c, true);
  }
}

}  // namespace eng
