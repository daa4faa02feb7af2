#pragma once
// Engine objects and the handles that keep them across calls.
//
// Every engine object (GameObject, Component) has an ObjectId: a slot in one process-wide table
// plus a generation. Destroying an object bumps its slot's generation at once, so every Ref<T>
// to it reads as null from that moment (also after a scene change), while the memory itself is
// freed at the end of the frame. A raw pointer is a borrow for the current call only.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace eng {

struct ObjectId {
  uint32_t index = 0;
  uint32_t gen = 0;  // 0 = none
  constexpr bool valid() const { return gen != 0; }
  constexpr bool operator==(const ObjectId& o) const { return index == o.index && gen == o.gen; }
  constexpr bool operator!=(const ObjectId& o) const { return !(*this == o); }
  constexpr bool operator<(const ObjectId& o) const { return index != o.index ? index < o.index : gen < o.gen; }
  // A single 64-bit key (stable ids for pair maps).
  constexpr uint64_t key() const { return (static_cast<uint64_t>(gen) << 32) | index; }
};

class Object;

// Integer ids of classes, for checked casts between engine object types without a name
// comparison per cast: every class gets one id the first time it is asked about (a class asked
// about and the dynamic type of an object share the same id), and the answer of a cast from one
// dynamic type to one asked type (no, or the byte offset of that part) is learned by one
// dynamic_cast and then read from a table. Main thread only, as the objects themselves.
class TypeIds {
 public:
  static constexpr int32_t kUnknown = INT32_MIN, kNo = INT32_MIN + 1;
  // The id of a class (registered on first sight; ids start at 1).
  static uint32_t Of(const std::type_info& t);
  // What was learned about casting an object of dynamic type `dyn` to `asked`.
  static int32_t Offset(uint32_t dyn, uint32_t asked) {
    if (dyn >= rows_.size()) return kUnknown;
    const std::vector<int32_t>& row = rows_[dyn];
    return asked < row.size() ? row[asked] : kUnknown;
  }
  static void Learn(uint32_t dyn, uint32_t asked, int32_t offset);

 private:
  static std::vector<std::vector<int32_t>> rows_;
};

template <typename T>
uint32_t TypeIdOf() {
  static const uint32_t id = TypeIds::Of(typeid(T));
  return id;
}

// The process-wide table behind ObjectId.
class ObjectTable {
 public:
  static ObjectId Register(Object* obj);
  // Makes the id stale: lookups return null from now on. The slot is reused later.
  static void Invalidate(ObjectId id);
  static Object* Lookup(ObjectId id) {
    if (id.index == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& sl = slots_[id.index];
    return sl.gen == id.gen ? sl.ptr : nullptr;
  }
  static bool Alive(ObjectId id) { return Lookup(id) != nullptr; }
  static size_t LiveCount();

 private:
  struct Slot {
    Object* ptr = nullptr;
    uint32_t gen = 1;
  };
  static std::vector<Slot> slots_;  // index 0 unused
};

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }
  // True until Destroy was called on this object (or on an ancestor that took it along).
  bool alive() const { return ObjectTable::Lookup(id_) == this; }

  virtual const std::string& name() const { return name_; }
  virtual void SetName(std::string_view n) { name_ = std::string(n); }

  // Short type name of the dynamic type, without namespaces ("AuthManager").
  std::string TypeName() const;
  // The TypeIds id of the dynamic type (learned on first use, after construction).
  uint32_t typeId() const {
    if (typeId_ == 0) typeId_ = TypeIds::Of(typeid(*this));
    return typeId_;
  }

  // Destroy: the object is absent at once (handles null, no more callbacks), its disable and
  // destroy hooks run now, and it is freed at the end of the frame. Null or dead: nothing.
  static void Destroy(Object* obj);
  // Destroy after `seconds` of game time (a delayed action on the engine).
  static void Destroy(Object* obj, float seconds);
  // Destroy and free at once (teardown and tests).
  static void DestroyImmediate(Object* obj);

 protected:
  Object();
  void Kill();  // invalidates the id (used by the destroy path)

 private:
  ObjectId id_;
  mutable uint32_t typeId_ = 0;
  std::string name_;
  friend class GameObject;
  friend class Component;
};

// Demangled short name of a type (namespaces stripped): TypeNameOf<Kelvane::AuthManager>() ==
// "AuthManager".
std::string ShortTypeName(const char* mangled);
template <typename T>
std::string TypeNameOf() {
  return ShortTypeName(typeid(T).name());
}

// dynamic_cast<T*>(o) for engine objects, answered from the TypeIds table after the first time
// per pair of types.
template <typename T, typename From>
T* ObjectCast(From* o) {
  static_assert(std::is_base_of_v<Object, std::remove_cv_t<From>>, "ObjectCast starts from an engine object");
  using U = std::remove_cv_t<T>;
  if (!o) return nullptr;
  const Object* base = o;
  const uint32_t dyn = base->typeId(), asked = TypeIdOf<U>();
  if constexpr (std::is_base_of_v<Object, U>)
    if (dyn == asked) return static_cast<T*>(o);
  int32_t off = TypeIds::Offset(dyn, asked);
  if (off == TypeIds::kUnknown) {
    T* r = dynamic_cast<T*>(o);
    off = r ? static_cast<int32_t>(reinterpret_cast<const char*>(r) - reinterpret_cast<const char*>(base)) : TypeIds::kNo;
    TypeIds::Learn(dyn, asked, off);
    return r;
  }
  if (off == TypeIds::kNo) return nullptr;
  return reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(base)) + off);
}

// A generational handle to an engine object: reads as null once the object is destroyed.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : id_(o.id()) {}

  T* get() const {
    Object* o = ObjectTable::Lookup(id_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }
  ObjectId id() const { return id_; }
  void reset() { id_ = {}; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator!=(const Ref& o) const { return !(*this == o); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator!=(std::nullptr_t) const { return get() != nullptr; }
  bool operator==(const T* p) const { return get() == p; }

 private:
  ObjectId id_;
};

}  // namespace eng
