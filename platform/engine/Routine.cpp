/*
 * Runs coroutines step by step and decides when each may go on. An awaiter stores a RoutineWait in
 * its coroutine's promise; StepFrame, StepEndOfFrame and ResumeWaitingOn read that record and hand
 * due ids to Resume. A nested routine gets its own entry through StartChild, and if it ends later,
 * Finish wakes the waiting parent. Stopping a routine that is executing just marks it, and whoever
 * resumed it destroys the frame afterwards. Ended entries stay listed until StepFrame removes
 * them.
 */
#include "platform/engine/Routine.h"

#include <algorithm>
#include <unordered_map>

#include "platform/engine/Engine.h"

namespace eng {


namespace {
RoutineScheduler& fallbackScheduler() {
  static RoutineScheduler s;
  return s;
}
}  // namespace

// Ids are counted per scheduler and a Coroutine stores just the id, so a handle is meaningful only
// while the same scheduler is returned here.
RoutineScheduler& Routines() {
  Engine* e = Engine::Current();
  return e ? e->routines() : fallbackScheduler();
}

namespace routinedetail {
RoutineWait MakeFramesWait(int64_t frames) {
  RoutineWait w;
  w.kind = WaitKind::Frames;
  w.frames = frames;
  w.startFrame = Time::frameCount();
  return w;
}
RoutineWait MakeSecondsWait(double seconds, bool realtime) {
  RoutineWait w;
  w.kind = realtime ? WaitKind::Realtime : WaitKind::Seconds;
  w.startFrame = Time::frameCount();
  // The target is absolute on the chosen clock: 0.5 seconds asked for at 2.0 gives 2.5, which Due
  // compares with that same clock.
  w.target = (realtime ? Time::realtimeAsDouble() : Time::timeAsDouble()) + seconds;
  return w;
}
RoutineWait MakeUntilWait(std::function<bool()> pred) {
  RoutineWait w;
  w.kind = WaitKind::Until;
  w.startFrame = Time::frameCount();
  w.pred = std::move(pred);
  return w;
}
RoutineWait MakeEndOfFrameWait() {
  RoutineWait w;
  w.kind = WaitKind::EndOfFrame;
  w.startFrame = Time::frameCount();
  return w;
}
}  // namespace routinedetail

bool Coroutine::running() const { return id != 0 && Routines().Running(id); }
void Coroutine::Stop() const {
  if (id) Routines().Stop(id);
}

bool AsyncAwaiter::await_ready() const { return !op || op->isDone; }
void AsyncAwaiter::await_suspend(Routine::Handle h) {
  RoutineWait w;
  w.kind = WaitKind::Async;
  w.op = op;
  w.startFrame = Time::frameCount();
  h.promise().wait = std::move(w);
}
AsyncAwaiter operator co_await(std::shared_ptr<AsyncOperation> op) { return AsyncAwaiter{std::move(op)}; }

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
  RoutineScheduler& s = Routines();
  uint64_t parentId = parent.promise().id;
  // The frame now belongs to the scheduler, not to the Routine. An empty Routine gives a null
  // handle and the parent goes on.
  Handle h = child.release();
  if (!h) return false;
  childId = s.StartChild(parentId, h);
  // The child ended at once: go on, unless the parent was stopped meanwhile (its host died or
  // was deactivated while the child ran). Then it stays suspended and the scheduler frees it.
  if (childId == 0) return s.StoppedWhileRunning(parentId);
  RoutineWait w;
  w.kind = WaitKind::Child;
  w.child = childId;
  w.startFrame = Time::frameCount();
  parent.promise().wait = std::move(w);
  return true;
}

namespace {
// Kept coroutine frames: free lists by size class of 64 bytes up to 4 KiB (larger frames come
// from the heap each time). Blocks are never given back; a list holds at most the most frames
// of its size alive at once.
constexpr std::size_t kFrameClass = 64, kFrameClasses = 64;
struct FreeFrame {
  FreeFrame* next;
};
thread_local FreeFrame* tFreeFrames[kFrameClasses] = {};
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  // Rounds up to a class: 200 bytes gives (200 + 63) / 64 = 4, a 256-byte block kept in list 3;
  // 4097 bytes gives 65 and goes to the heap.
  const std::size_t c = (size + kFrameClass - 1) / kFrameClass;
  if (c == 0 || c > kFrameClasses) return ::operator new(size);
  if (FreeFrame* f = tFreeFrames[c - 1]) {
    tFreeFrames[c - 1] = f->next;
    return f;
  }
  return ::operator new(c * kFrameClass);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  // Must round exactly as operator new does, or a block could land in a list that serves larger
  // frames than it can hold.
  const std::size_t c = (size + kFrameClass - 1) / kFrameClass;
  if (c == 0 || c > kFrameClasses) {
    ::operator delete(p);
    return;
  }
  FreeFrame* f = static_cast<FreeFrame*>(p);
  f->next = tFreeFrames[c - 1];
  tFreeFrames[c - 1] = f;
}

std::unique_ptr<RoutineScheduler::Entry> RoutineScheduler::NewEntry() {
  if (spare_.empty()) return std::make_unique<Entry>();
  std::unique_ptr<Entry> e = std::move(spare_.back());
  spare_.pop_back();
  *e = Entry{};
  return e;
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
  for (auto& e : entries_)
    if (e->handle) {
      e->handle.destroy();
      e->handle = nullptr;
    }
  entries_.clear();
}

size_t RoutineScheduler::Count() const {
  size_t n = 0;
  for (auto& e : entries_)
    if (!e->killed && !e->finished) ++n;
  return n;
}

// The pointer survives growth of entries_, since each entry is its own allocation, but not the
// clean-up in StepFrame, after which the entry may serve another id.
RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) {
  // Entries are kept in id order (ids grow, entries are appended), so a binary search finds one.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const std::unique_ptr<Entry>& e, uint64_t v) { return e->id < v; });
  if (it == entries_.end() || (*it)->id != id) return nullptr;
  return it->get();
}
const RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) const {
  return const_cast<RoutineScheduler*>(this)->Find(id);
}

bool RoutineScheduler::Running(uint64_t id) const {
  const Entry* e = Find(id);
  return e && !e->killed && !e->finished;
}

// Tells await_suspend whether the parent must stay suspended. The host is checked again because
// the child's code may have destroyed or deactivated it; the killed mark makes whoever resumed the
// parent destroy its frame.
bool RoutineScheduler::StoppedWhileRunning(uint64_t id) {
  Entry* e = Find(id);
  if (!e) return false;
  if (!e->killed && !HostAlive(*e)) {
    e->killed = true;
    dirty_ = true;
  }
  return e->killed;
}

bool RoutineScheduler::HostAlive(const Entry& e) const {
  if (!e.host.valid()) return true;
  Object* o = ObjectTable::Lookup(e.host);
  if (!o) return false;
  // Hosts are components (Behaviour::StartCoroutine); anything else only needs to be alive.
  auto* c = e.hostIsComponent ? static_cast<Component*>(o) : nullptr;
  if (!c) return true;
  return c->gameObject() && c->gameObject()->activeInHierarchy();
}

Coroutine RoutineScheduler::Start(ObjectId host, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  std::unique_ptr<Entry> e = NewEntry();
  e->id = nextId_++;
  e->host = host;
  e->hostIsComponent = ObjectCast<Component>(ObjectTable::Lookup(host)) != nullptr;
  e->handle = h;
  // The promise needs its id before the first resume, because a co_await on a nested routine reads
  // it to name the parent.
  h.promise().id = e->id;
  uint64_t id = e->id;
  entries_.push_back(std::move(e));
  Resume(id);
  return Coroutine{Running(id) ? id : 0};
}

uint64_t RoutineScheduler::StartChild(uint64_t parentId, Routine::Handle h) {
  Entry* p = Find(parentId);
  ObjectId host = p ? p->host : ObjectId{};
  std::unique_ptr<Entry> e = NewEntry();
  e->id = nextId_++;
  e->host = host;
  e->hostIsComponent = p && p->hostIsComponent;
  e->handle = h;
  e->parent = parentId;
  h.promise().id = e->id;
  uint64_t id = e->id;
  entries_.push_back(std::move(e));
  Entry* ce = Find(id);
  // Run the child now; if it ends at once the parent does not suspend.
  ce->running = true;
  // Resumes nest, so the outer id is put back afterwards. A non-zero current_ also keeps StepFrame
  // from removing entries meanwhile.
  uint64_t prev = current_;
  current_ = id;
  ce->handle.resume();
  current_ = prev;
  ce = Find(id);
  ce->running = false;
  std::exception_ptr err = ce->handle.promise().error;
  // A child stopped during its own run counts as ended too; Stop left its frame alone because it
  // was executing, so it is destroyed here.
  bool done = ce->handle.done() || ce->killed;
  if (done) {
    ce->finished = true;
    ce->handle.destroy();
    ce->handle = nullptr;
    dirty_ = true;
    // Leaves through await_suspend, so it surfaces at the parent's co_await, where the parent can
    // catch it.
    if (err) std::rethrow_exception(err);
    return 0;
  }
  return id;
}

void RoutineScheduler::Resume(uint64_t id) {
  Entry* e = Find(id);
  if (!e || e->killed || e->finished || !e->handle || e->running) return;
  // Drops the old predicate or operation, and keeps Stop from following a child id left over from
  // an earlier wait.
  e->handle.promise().wait = RoutineWait{};
  e->running = true;
  uint64_t prev = current_;
  current_ = id;
  e->handle.resume();
  current_ = prev;
  e = Find(id);  // the vector may have grown
  e->running = false;
  std::exception_ptr err = e->handle.promise().error;
  if (err) {
    e->handle.promise().error = nullptr;
    // The entry is closed before the rethrow, so it is already marked as ended when a FatalError
    // passes to the caller. Other std::exception types are logged and go no further.
    e->killed = true;
    e->handle.destroy();
    e->handle = nullptr;
    dirty_ = true;
    try {
      std::rethrow_exception(err);
    } catch (const FatalError&) {
      throw;
    } catch (const std::exception& ex) {
      Log::Error(std::string("Exception in routine: ") + ex.what());
    }
    return;
  }
  if (e->killed) {
    e->handle.destroy();
    e->handle = nullptr;
    dirty_ = true;
    return;
  }
  if (e->handle.done()) Finish(id);
}

void RoutineScheduler::Finish(uint64_t id) {
  Entry* e = Find(id);
  if (!e) return;
  e->finished = true;
  if (e->handle) {
    e->handle.destroy();
    e->handle = nullptr;
  }
  dirty_ = true;
  uint64_t parent = e->parent;
  // The end travels up within the same call: if 1 awaits 2 and 2 awaits 3, the end of 3 resumes 2,
  // and if 2 then ends, 1 resumes.
  if (parent) {
    Entry* p = Find(parent);
    if (p && !p->killed && !p->finished && p->handle && p->handle.promise().wait.kind == WaitKind::Child &&
        p->handle.promise().wait.child == id) {
      if (HostAlive(*p)) Resume(parent);
      else Stop(parent);
    }
  }
}

void RoutineScheduler::Stop(uint64_t id) {
  Entry* e = Find(id);
  if (!e || e->killed || e->finished) return;
  e->killed = true;
  dirty_ = true;
  // Read before the frame is destroyed, because the wait lives in the promise inside it.
  uint64_t child = 0;
  if (e->handle && e->handle.promise().wait.kind == WaitKind::Child) child = e->handle.promise().wait.child;
  // An executing coroutine must not be destroyed; Resume or StartChild does it once control
  // returns.
  if (!e->running && e->handle) {
    e->handle.destroy();
    e->handle = nullptr;
  }
  if (child) Stop(child);
}

void RoutineScheduler::StopAllOf(ObjectId host) {
  if (!host.valid() || entries_.empty()) return;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry* e = entries_[i].get();
    if (e->host == host && !e->killed && !e->finished) Stop(e->id);
  }
}

bool RoutineScheduler::Due(const Entry& e) const {
  const RoutineWait& w = e.handle.promise().wait;
  switch (w.kind) {
    case WaitKind::None: return true;
    case WaitKind::Frames: return Time::frameCount() >= w.startFrame + w.frames;
    // The frame test holds a wait of 0 seconds back until a later frame, although its target is
    // already reached.
    case WaitKind::Seconds: return Time::frameCount() > w.startFrame && Time::timeAsDouble() >= w.target;
    case WaitKind::Realtime: return Time::frameCount() > w.startFrame && Time::realtimeAsDouble() >= w.target;
    case WaitKind::Until: return Time::frameCount() > w.startFrame && (!w.pred || w.pred());
    case WaitKind::Async: return !w.op || w.op->isDone;
    case WaitKind::Child:
    case WaitKind::EndOfFrame: return false;
  }
  return false;
}

void RoutineScheduler::StepFrame() {
  // The count is fixed first: routines started during the pass have already run to their first
  // wait and are looked at from the next pass on.
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry* e = entries_[i].get();
    if (e->killed || e->finished || !e->handle || e->running) continue;
    if (!HostAlive(*e)) {
      Stop(e->id);
      continue;
    }
    if (Due(*e)) Resume(e->id);
  }
  // Entries may leave the list only while nothing is being resumed, because Resume and StartChild
  // look their entry up again afterwards and rely on finding it.
  if (dirty_ && current_ == 0) {
    // Ended entries are kept for the next routines (in order, like erase_if).
    size_t kept = 0;
    // With ids 1, 2, 3 and 2 ended, 1 and 3 move to the front and kept is 2. Find needs this order
    // by id.
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i]->killed || entries_[i]->finished) spare_.push_back(std::move(entries_[i]));
      else entries_[kept++] = std::move(entries_[i]);
    }
    entries_.resize(kept);
    dirty_ = false;
  }
}

void RoutineScheduler::StepEndOfFrame() {
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry* e = entries_[i].get();
    if (e->killed || e->finished || !e->handle || e->running) continue;
    if (e->handle.promise().wait.kind != WaitKind::EndOfFrame) continue;
    if (!HostAlive(*e)) {
      Stop(e->id);
      continue;
    }
    Resume(e->id);
  }
}

void RoutineScheduler::ResumeWaitingOn(const AsyncOperation* op) {
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry* e = entries_[i].get();
    if (e->killed || e->finished || !e->handle || e->running) continue;
    const RoutineWait& w = e->handle.promise().wait;
    if (w.kind != WaitKind::Async || w.op.get() != op) continue;
    if (!HostAlive(*e)) {
      Stop(e->id);
      continue;
    }
    Resume(e->id);
  }
}

}  // namespace eng
