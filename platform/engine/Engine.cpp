/*
 * Drives the game frame by frame: each Step runs input hooks, advances the clock, then runs fixed
 * steps, Start, Update, routines, scene loads, LateUpdate and rendering in that order. Components
 * are listed by id and looked up at each use, so one that no longer exists is passed over.
 * Destroyed objects wait in a queue that is emptied at the end of the frame. A FatalError reaching
 * Step stops the engine for good.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
// Points at the engine constructed last; null when there is none.
Engine* gCurrent = nullptr;
}

Engine::Engine(EngineConfig cfg) : cfg_(cfg) {
  if (gCurrent) Log::Warning("Engine: a second engine replaces the current one");
  gCurrent = this;
  TimeState& t = MutableTimeState();
  // The time state and the random generator live outside the engine, so a new engine resets them
  // instead of carrying on from the one before.
  t = TimeState{};
  t.fixedDeltaTime = cfg.fixedDeltaTime;
  t.maximumDeltaTime = cfg.maximumDeltaTime;
  Random::InitState(cfg.seed);
  activeScene = std::make_unique<Scene>("Untitled", nextSceneHandle++);
  persistentScene = std::make_unique<Scene>("DontDestroyOnLoad", nextSceneHandle++);
}

// Shutdown hooks run while the scenes still exist. Destroying an object may create new roots, so
// the sweep repeats until a pass finds none, eight times at most.
Engine::~Engine() {
  try {
    RunHooks(EnginePhase::Shutdown);
    // Tear everything down with hooks, newest scene first, then the persistent one.
    for (int pass = 0; pass < 8; ++pass) {
      bool any = false;
      for (Scene* s : {activeScene.get(), persistentScene.get()}) {
        for (GameObject* r : s->GetRootGameObjects()) {
          any = true;
          Object::Destroy(r);
        }
      }
      if (!any) break;
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("Engine teardown: ") + e.what());
  }
  routines_.Clear();
  FlushDestroyed();
  activeScene.reset();
  persistentScene.reset();
  retiredScenes.clear();
  hooks_.clear();
  // Cleared last, so code run by the teardown can still find this engine. An engine that was
  // replaced leaves its successor's pointer alone.
  if (gCurrent == this) gCurrent = nullptr;
}

Engine* Engine::Current() { return gCurrent; }
// Needs a living engine; where there may be none, test Current() first.
Engine& Engine::Get() { return *gCurrent; }

int Engine::AddHook(EnginePhase phase, std::function<void()> fn) {
  int id = nextHook_++;
  // Each hook has its own allocation, so a running hook stays where it is when it adds another and
  // the vector grows.
  hooks_.push_back(std::make_unique<Hook>(Hook{id, phase, std::move(fn)}));
  return id;
}

void Engine::RemoveHook(int id) {
  for (auto& h : hooks_)
    if (h->id == id) h->removed = true;
  // The hook is only marked here, so it may remove itself while it runs; an unknown id removes
  // nothing.
  hooksDirty_ = true;
  CompactHooks();
}

void Engine::CompactHooks() {
  // A hook that is running keeps its storage until its walk has ended.
  if (hookWalks_ > 0 || !hooksDirty_) return;
  hooksDirty_ = false;
  std::erase_if(hooks_, [](const std::unique_ptr<Hook>& h) { return h->removed; });
}

void Engine::RunHooks(EnginePhase phase) {
  struct Walk {
    Engine& e;
    explicit Walk(Engine& en) : e(en) { ++e.hookWalks_; }
    // Runs on an exception too, so the count stays right. Walks can nest, and only the end of the
    // outermost one frees removed hooks.
    ~Walk() {
      --e.hookWalks_;
      e.CompactHooks();
    }
  } walk(*this);
  // Hooks added by a hook run from the next walk on.
  for (size_t i = 0, n = hooks_.size(); i < n; ++i) {
    Hook* h = hooks_[i].get();
    if (h->removed || h->phase != phase) continue;
    try {
      h->fn();
    } catch (const FatalError&) {
      // During a frame this reaches Step, which stops the engine; other standard exceptions are
      // logged and the walk goes on.
      throw;
    } catch (const std::exception& e) {
      Log::Error(std::string("Exception in engine hook: ") + e.what());
    }
  }
}

void Engine::StopWithFatal(const std::string& message) {
  // The first message is kept, as later ones are often only consequences.
  if (stopped_) return;
  stopped_ = true;
  fatalMessage_ = message;
}

// The two flags keep a component from being listed twice: one disabled and enabled again before
// the list is compacted still has its entry and must not get two updates a frame.
void Engine::RegisterEnabled(Component* c) {
  if (!c->inUpdateList_) {
    c->inUpdateList_ = true;
    updateList_.push_back(c->id());
  }
  if (!c->started_ && !c->inStartList_) {
    c->inStartList_ = true;
    startList_.push_back(c->id());
  }
}

void Engine::CompactLists() {
  if (!listsDirty_) return;
  listsDirty_ = false;
  std::erase_if(updateList_, [](ObjectId id) {
    auto* c = static_cast<Component*>(ObjectTable::Lookup(id));
    if (!c) return true;
    if (!c->enabledState_) {
      // Lets RegisterEnabled append the component again later.
      c->inUpdateList_ = false;
      return true;
    }
    return false;
  });
}

template <typename F>
void Engine::Guard(const char* hook, Component* c, F&& f) {
  CallHook(c, hook, std::forward<F>(f));
}

void Engine::RunStarts() {
  if (startList_.empty()) return;
  // Components enabled by a Start join the next frame's list; both lists keep their storage.
  std::swap(startScratch_, startList_);
  struct Clear {
    std::vector<ObjectId>& v;
    // Empties the list even when a Start throws, so no old ids are swapped back in next frame.
    ~Clear() { v.clear(); }
  } clear{startScratch_};
  for (ObjectId id : startScratch_) {
    auto* c = static_cast<Component*>(ObjectTable::Lookup(id));
    if (!c) continue;
    c->inStartList_ = false;
    if (c->started_) continue;
    if (!c->enabledState_) continue;  // re-listed when enabled again
    // Set before the call, so a Start that throws is not run again.
    c->started_ = true;
    Guard("Start", c, [&] { c->Start(); });
  }
}

void Engine::RunUpdates(int which) {
  CompactLists();
  // In place: components enabled during the walk are appended and wait for the next walk; the
  // list is only compacted between walks.
  for (size_t i = 0, n = updateList_.size(); i < n; ++i) {
    auto* c = static_cast<Component*>(ObjectTable::Lookup(updateList_[i]));
    // Fixed steps come before Start in a frame, so a component enabled before frame 1 gets Start
    // and Update in frame 1 but its first FixedUpdate in frame 2 at the earliest.
    if (!c || !c->enabledState_ || !c->started_) continue;
    switch (which) {
      case 0: Guard("Update", c, [&] { c->Update(); }); break;
      case 1: Guard("LateUpdate", c, [&] { c->LateUpdate(); }); break;
      default: Guard("FixedUpdate", c, [&] { c->FixedUpdate(); }); break;
    }
  }
}

bool Engine::Step(float dt) {
  if (stopped_) return false;
  try {
    // 1. input
    RunHooks(EnginePhase::Input);
    // 2. time
    TimeState& t = MutableTimeState();
    // Written as a negation so that NaN, which fails every comparison, becomes 0 as well.
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    // With a maximum of 0.25 and a time scale of 1, a dt of 0.5 moves game time by 0.25 but
    // unscaled time by 0.5.
    float clamped = std::min(dt, t.maximumDeltaTime);
    t.unscaledDeltaTime = dt;
    t.deltaTime = clamped * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += dt;
    t.realtime += dt;
    t.frameCount += 1;
    Clock::OnFrame(dt);
    // 3. fixed steps
    fixedAccumulator_ += t.deltaTime;
    // fixedDeltaTime must be above zero. A maximum of 0.25 with steps of 0.125 allows 2 + 1 = 3
    // steps.
    int maxSteps = static_cast<int>(std::ceil(t.maximumDeltaTime / t.fixedDeltaTime)) + 1;
    int steps = 0;
    // What is left carries over: 0.3125 gives two steps of 0.125 and keeps 0.0625. The small
    // tolerance accepts a sum that rounding left just short of a step.
    while (fixedAccumulator_ + 1e-9 >= t.fixedDeltaTime && steps < maxSteps) {
      fixedAccumulator_ -= t.fixedDeltaTime;
      ++steps;
      t.fixedTime += t.fixedDeltaTime;
      t.inFixedStep = true;
      RunUpdates(2);
      RunHooks(EnginePhase::FixedStep);
      t.inFixedStep = false;
    }
    // Drops the backlog at the cap, or slow frames would pile up ever more steps.
    if (steps == maxSteps) fixedAccumulator_ = 0;
    // 4. Start
    RunStarts();
    // 5. Update
    RunUpdates(0);
    // 6. routines and delayed actions
    routines_.StepFrame();
    // 7. scene loads
    RunScenePhase();
    // 8. LateUpdate
    RunUpdates(1);
    // 9. render, end of frame, destroy flush
    RunHooks(EnginePhase::PreRender);
    RunHooks(EnginePhase::Render);
    RunHooks(EnginePhase::PostRender);
    routines_.StepEndOfFrame();
    FlushDestroyed();
  } catch (const FatalError& e) {
    // A throw inside a fixed step skips the reset in the loop.
    MutableTimeState().inFixedStep = false;
    StopWithFatal(e.what());
    return false;
  }
  return true;
}

// Takes ownership and keeps the object alive until FlushDestroyed, so code still running inside it
// can finish.
void Engine::QueueFree(std::unique_ptr<GameObject> go) { graveyard_.push_back(std::move(go)); }
void Engine::QueueFree(std::unique_ptr<Component> c) { componentGraveyard_.push_back(std::move(c)); }

void Engine::FlushDestroyed() {
  // Freeing may run destructors that queue more; loop until quiet.
  while (!graveyard_.empty() || !componentGraveyard_.empty()) {
    // Moved out first, so destructors that queue more do not change the vector being cleared.
    auto g = std::move(graveyard_);
    graveyard_.clear();
    auto c = std::move(componentGraveyard_);
    componentGraveyard_.clear();
    g.clear();
    c.clear();
  }
  retiredScenes.clear();
}

void Engine::DestroyAllObjectsExcept(GameObject* keep) {
  GameObject* keepRoot = keep;
  // Climbs to the root, so the whole tree around `keep` survives; null spares nothing.
  if (keepRoot)
    while (keepRoot->parentObject()) keepRoot = keepRoot->parentObject();
  for (int pass = 0; pass < 8; ++pass) {
    bool any = false;
    for (Scene* s : {activeScene.get(), persistentScene.get()}) {
      for (GameObject* r : s->GetRootGameObjects()) {
        if (r == keepRoot) continue;
        any = true;
        Object::Destroy(r);
      }
    }
    if (!any) break;
  }
}

void Engine::SendApplicationPause(bool paused) {
  for (GameObject* r : AllRootObjects())
    for (Component* c : r->GetComponentsInChildren<Component>(false))
      if (c->isActiveAndEnabled()) Guard("OnApplicationPause", c, [&] { c->OnApplicationPause(paused); });
}

}  // namespace eng
