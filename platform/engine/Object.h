#pragma once
// Engine objects and the handles that keep them across calls.
//
// Every engine object (GameObject, Component) has an ObjectId: a slot in one process-wide table
// plus a generation. Destroying an object bumps its slot's generation at once, so every Ref<T>
// to it reads as null from that moment (also after a scene change), while the memory itself is
// freed at the end of the frame. A raw pointer is a borrow for the current call only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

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

// The process-wide table behind ObjectId.
class ObjectTable {
 public:
  static ObjectId Register(Object* obj);
  // Makes the id stale: lookups return null from now on. The slot is reused later.
  static void Invalidate(ObjectId id);
  static Object* Lookup(ObjectId id);
  static bool Alive(ObjectId id) { return Lookup(id) != nullptr; }
  static size_t LiveCount();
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
