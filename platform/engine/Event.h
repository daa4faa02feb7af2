#pragma once
// Multicast events.
//
// Handlers run in the order added; a handler added twice runs twice; removing a handler that is
// not there does nothing; removing a duplicate removes the last one added. A raise walks a
// snapshot: handlers added or removed while it runs take effect from the next raise. Events can
// be static and used before any engine object exists.
// A handler bound to an engine object (a member function of an eng::Object, or a function given
// an owner) is skipped and dropped once that object is destroyed, so no handler outlives its
// owner.
//
//   Event<float> onTick;
//   onTick.Add(this, &Clock::tick);      // member: removable with Remove(this, &Clock::tick)
//   auto t = onTick.Add([](float) {});    // function: removable with Remove(t)
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/engine/Object.h"

namespace eng {

struct HandlerToken {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

namespace eventdetail {
struct Key {
  const void* target = nullptr;
  std::array<unsigned char, 32> fn{};
  size_t fnSize = 0;
  const std::type_info* type = nullptr;
  bool operator==(const Key& o) const {
    return target == o.target && fnSize == o.fnSize && type == o.type &&
           std::memcmp(fn.data(), o.fn.data(), fnSize) == 0;
  }
};
template <typename F>
Key MakeKey(const void* target, F f) {
  static_assert(sizeof(F) <= 32, "function pointer too large for an event key");
  Key k;
  k.target = target;
  std::memcpy(k.fn.data(), &f, sizeof(F));
  k.fnSize = sizeof(F);
  k.type = &typeid(F);
  return k;
}
uint64_t NextToken();
}  // namespace eventdetail

template <typename... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  Event() = default;
  // A copy takes the handlers (not a raise under way).
  Event(const Event& o) : handlers_(o.handlers_) {}
  Event& operator=(const Event& o) {
    if (this != &o) handlers_ = o.handlers_;
    return *this;
  }
  ~Event() {
    for (RaiseFrame* f = raising_; f; f = f->outer) f->eventGone = true;
  }

  // A member function of `obj` (declared in T or a base of it). When T is an engine object,
  // the handler dies with it.
  template <typename T, typename M>
    requires std::is_base_of_v<M, T>
  void Add(T* obj, void (M::*fn)(Args...)) {
    auto h = std::make_shared<Handler>();
    h->key = eventdetail::MakeKey(static_cast<M*>(obj), fn);
    h->byKey = true;
    h->fn = [obj, fn](Args... a) { (obj->*fn)(std::forward<Args>(a)...); };
    if constexpr (std::is_base_of_v<Object, T>) {
      h->owner = static_cast<const Object*>(obj)->id();
      h->hasOwner = true;
    }
    handlers_.push_back(std::move(h));
  }
  template <typename T, typename M>
    requires std::is_base_of_v<M, T>
  void Remove(T* obj, void (M::*fn)(Args...)) {
    RemoveKey(eventdetail::MakeKey(static_cast<M*>(obj), fn));
  }

  // Any callable. A plain function pointer can also be removed with Remove(fn); every callable
  // can be removed with the token. With an owner, the handler dies with that object.
  template <typename F>
    requires std::is_invocable_v<F&, Args...>
  HandlerToken Add(F&& f, const Object* owner = nullptr) {
    auto h = std::make_shared<Handler>();
    h->token = eventdetail::NextToken();
    using D = std::decay_t<F>;
    if constexpr (std::is_pointer_v<D> && std::is_function_v<std::remove_pointer_t<D>>) {
      h->key = eventdetail::MakeKey(nullptr, static_cast<D>(f));
      h->byKey = true;
    }
    h->fn = Fn(std::forward<F>(f));
    if (owner) {
      h->owner = owner->id();
      h->hasOwner = true;
    }
    HandlerToken t{h->token};
    handlers_.push_back(std::move(h));
    return t;
  }
  void Remove(void (*fn)(Args...)) { RemoveKey(eventdetail::MakeKey(nullptr, fn)); }

  void Remove(HandlerToken t) {
    for (size_t i = handlers_.size(); i-- > 0;)
      if (handlers_[i]->token == t.value && t.value != 0) {
        handlers_.erase(handlers_.begin() + static_cast<long>(i));
        return;
      }
  }

  void Invoke(Args... args) {
    if (handlers_.empty()) return;
    // The outermost raise takes its snapshot in storage kept between raises (no allocation once
    // it has grown); a raise from inside a handler of the same event takes one of its own. The
    // event may die inside a handler: after that, nothing here touches it.
    RaiseFrame frame{raising_};
    std::vector<std::shared_ptr<Handler>> snapshot;
    if (!frame.outer) snapshot.swap(scratch_);
    snapshot.assign(handlers_.begin(), handlers_.end());
    raising_ = &frame;
    struct Restore {
      Event& ev;
      RaiseFrame& frame;
      std::vector<std::shared_ptr<Handler>>& snapshot;
      ~Restore() {
        snapshot.clear();
        if (frame.eventGone) return;
        ev.raising_ = frame.outer;
        if (!frame.outer) ev.scratch_.swap(snapshot);
      }
    } restore{*this, frame, snapshot};
    bool dead = false;
    for (auto& h : snapshot) {
      if (h->hasOwner && !ObjectTable::Alive(h->owner)) {
        dead = true;
        continue;
      }
      h->fn(args...);
      if (frame.eventGone) return;
    }
    if (dead) DropDead();
  }
  void operator()(Args... args) { Invoke(args...); }

  // Live handlers (those of destroyed owners are not counted).
  size_t Count() const {
    size_t n = 0;
    for (auto& h : handlers_)
      if (!h->hasOwner || ObjectTable::Alive(h->owner)) ++n;
    return n;
  }
  bool HasHandlers() const { return Count() > 0; }
  void Clear() { handlers_.clear(); }
  // Drops the handlers whose owner is gone.
  void DropDead() {
    std::erase_if(handlers_, [](const std::shared_ptr<Handler>& h) {
      return h->hasOwner && !ObjectTable::Alive(h->owner);
    });
  }

 private:
  struct Handler {
    Fn fn;
    eventdetail::Key key;
    uint64_t token = 0;
    bool byKey = false;
    ObjectId owner;
    bool hasOwner = false;
  };
  void RemoveKey(const eventdetail::Key& k) {
    for (size_t i = handlers_.size(); i-- > 0;)
      if (handlers_[i]->byKey && handlers_[i]->key == k) {
        handlers_.erase(handlers_.begin() + static_cast<long>(i));
        return;
      }
  }
  std::vector<std::shared_ptr<Handler>> handlers_;
  struct RaiseFrame {
    RaiseFrame* outer = nullptr;  // the raise this one runs inside, if any
    bool eventGone = false;
  };
  std::vector<std::shared_ptr<Handler>> scratch_;  // kept storage of the outermost snapshot
  RaiseFrame* raising_ = nullptr;                   // innermost raise under way
};

}  // namespace eng
