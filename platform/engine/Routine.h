#pragma once
// Routines: C++20 coroutines that the engine steps once per frame.
//
//   eng::Routine Blink(Ref<GameObject> go) {
//     co_await eng::WaitSeconds(0.5f);
//     if (go) go->SetActive(false);
//   }
//   behaviour->StartCoroutine(Blink(go));
//
// Starting a routine runs it at once up to its first wait. Waits:
// - NextFrame(): resumes in the routine phase of the next frame.
// - WaitFrames(n): after n frames; n <= 0 does not suspend.
// - WaitSeconds(s): scaled game time; never resumes inside the starting call, even for 0.
// - WaitRealtime(s): unscaled time.
// - WaitUntil(pred): the first routine phase after the start in which pred() holds.
// - co_await <Routine>: runs the nested routine at once; resumes when it ends (in the same
//   phase as its last step). When its host is destroyed or deactivated (or the awaiting
//   routine is stopped) while the nested routine runs, the awaiting routine never resumes past
//   its co_await, even when the nested one ends inside that same call.
// - co_await <shared_ptr<AsyncOperation>>: resumes when the operation completes (scene loads
//   resume their waiter inside the load phase, right after the new scene has woken).
// - WaitEndOfFrame(): after rendering, in the same frame.
// A routine belongs to the component that started it and stops when that component's object
// is deactivated or destroyed; due routines resume in start order.
//
// Coroutine frames outlive the call that created them: take parameters by value and keep
// engine objects as Ref<T>, never as raw pointers or references, across a wait. Lambdas that are
// coroutines must not capture (the closure dies before the frame does).
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Object.h"

namespace eng {

struct AsyncOperation;
class RoutineScheduler;

enum class WaitKind { None, Frames, Seconds, Realtime, Until, Child, Async, EndOfFrame };

struct RoutineWait {
  WaitKind kind = WaitKind::None;
  int64_t startFrame = 0;
  int64_t frames = 0;
  double target = 0;  // seconds (game or real)
  std::function<bool()> pred;
  uint64_t child = 0;  // routine id
  std::shared_ptr<AsyncOperation> op;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;
    uint64_t id = 0;  // scheduler id once started
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    // Frames come from kept blocks by size class, so that starting a routine in a steady frame
    // allocates nothing once a routine of that size has run before.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  bool valid() const { return static_cast<bool>(h_); }
  Handle release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }

  // co_await on a nested routine (same host as the awaiting routine).
  struct ChildAwaiter;
  ChildAwaiter operator co_await() &&;

 private:
  Handle h_;
};

struct Routine::ChildAwaiter {
  Routine child;
  uint64_t childId = 0;
  bool await_ready() const { return false; }
  bool await_suspend(Handle parent);  // false when the child ended at once
  void await_resume() {}
};
inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this), 0}; }

// A handle to a started routine (for StopCoroutine). Reads as finished once it ended or died.
struct Coroutine {
  uint64_t id = 0;
  bool running() const;
  void Stop() const;
  explicit operator bool() const { return running(); }
};

namespace routinedetail {
template <WaitKind K>
struct SimpleAwaiter {
  RoutineWait w;
  bool ready = false;
  bool await_ready() const { return ready; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(w); }
  void await_resume() {}
};
RoutineWait MakeFramesWait(int64_t frames);
RoutineWait MakeSecondsWait(double seconds, bool realtime);
RoutineWait MakeUntilWait(std::function<bool()> pred);
RoutineWait MakeEndOfFrameWait();
}  // namespace routinedetail

inline auto NextFrame() { return routinedetail::SimpleAwaiter<WaitKind::Frames>{routinedetail::MakeFramesWait(1)}; }
inline auto WaitFrames(int n) {
  return routinedetail::SimpleAwaiter<WaitKind::Frames>{routinedetail::MakeFramesWait(n), n <= 0};
}
inline auto WaitSeconds(float s) {
  return routinedetail::SimpleAwaiter<WaitKind::Seconds>{routinedetail::MakeSecondsWait(s, false)};
}
inline auto WaitRealtime(float s) {
  return routinedetail::SimpleAwaiter<WaitKind::Realtime>{routinedetail::MakeSecondsWait(s, true)};
}
inline auto WaitUntil(std::function<bool()> pred) {
  return routinedetail::SimpleAwaiter<WaitKind::Until>{routinedetail::MakeUntilWait(std::move(pred))};
}
inline auto WaitEndOfFrame() {
  return routinedetail::SimpleAwaiter<WaitKind::EndOfFrame>{routinedetail::MakeEndOfFrameWait()};
}

struct AsyncAwaiter {
  std::shared_ptr<AsyncOperation> op;
  bool await_ready() const;
  void await_suspend(Routine::Handle h);
  void await_resume() {}
};
AsyncAwaiter operator co_await(std::shared_ptr<AsyncOperation> op);

// The engine's list of running routines.
class RoutineScheduler {
 public:
  // Runs the routine at once to its first wait, hosted by `host` (a component). Returns a handle;
  // an already finished routine gives a handle that reads as not running.
  Coroutine Start(ObjectId host, Routine routine);
  void Stop(uint64_t id);
  void StopAllOf(ObjectId host);
  bool Running(uint64_t id) const;
  // The routine phase of a frame.
  void StepFrame();
  // After render: resume routines waiting for the end of the frame.
  void StepEndOfFrame();
  // Resume every routine waiting on this operation (called when it completes).
  void ResumeWaitingOn(const AsyncOperation* op);
  void Clear();
  size_t Count() const;

  ~RoutineScheduler();

  struct Entry {
    uint64_t id = 0;
    ObjectId host;
    bool hostIsComponent = false;
    Routine::Handle handle;
    uint64_t parent = 0;  // routine awaiting this one
    bool killed = false;
    bool finished = false;
    bool running = false;
  };

 private:
  friend struct Routine::ChildAwaiter;
  uint64_t StartChild(uint64_t parentId, Routine::Handle h);
  // True when the running routine `id` was stopped, or lost its host, while a nested routine
  // ran inside its resume; it is then marked stopped.
  bool StoppedWhileRunning(uint64_t id);
  void Resume(uint64_t id);
  void Finish(uint64_t id);
  bool Due(const Entry& e) const;
  Entry* Find(uint64_t id);
  const Entry* Find(uint64_t id) const;
  bool HostAlive(const Entry& e) const;

  std::vector<std::unique_ptr<Entry>> entries_;  // start order
  std::vector<std::unique_ptr<Entry>> spare_;    // entries of ended routines, for the next ones
  std::unique_ptr<Entry> NewEntry();
  uint64_t nextId_ = 1;
  uint64_t current_ = 0;  // routine being resumed
  bool dirty_ = false;
};

RoutineScheduler& Routines();

}  // namespace eng
