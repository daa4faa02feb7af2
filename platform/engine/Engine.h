#pragma once
// The engine: owns the scenes, the routine list and the frame loop.
//
// Engine::Step(dt) runs one frame, in this order (each phase walks its list in place, below):
//  1. input: the Input hooks (platform/input feeds this frame's events)
//  2. time: deltaTime, time, frameCount; the fixed-step accumulator
//  3. for each due fixed step: FixedUpdate of behaviours, then the FixedStep hooks (the physics
//     step and its trigger/collision events, delivered after the step)
//  4. Start of behaviours enabled since the last frame that have not started
//  5. Update of behaviours
//  6. routines and delayed actions due this frame, in the order they were started
//  7. scene loads requested so far (old scene destroyed, new one built and woken, its waiting
//     routine resumed)
//  8. LateUpdate of behaviours
//  9. the Render hooks (world, then UI), then end-of-frame waits, then the destroy flush
// Update, LateUpdate and FixedUpdate are only called on started components.
// The phases walk their lists in place, without copying them: a behaviour enabled or a hook
// added during a walk joins from the next walk of that phase; a behaviour disabled or a hook
// removed during a walk is not called after that point.
// An exception thrown by a hook is logged ("Exception in <Type>.<Hook>: ...") and the frame goes
// on; a FatalError (Log::Fatal) stops the engine: Step returns false from then on.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"

namespace eng {

enum class EnginePhase { Input, FixedStep, PreRender, Render, PostRender, Shutdown };

struct EngineConfig {
  float fixedDeltaTime = 1.0f / 64.0f;
  float maximumDeltaTime = 1.0f / 3.0f;
  uint32_t seed = 12345;
};

class Engine {
 public:
  explicit Engine(EngineConfig cfg = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current();
  static Engine& Get();

  // One frame of `dt` seconds (unscaled). False once the engine has stopped (fatal error).
  bool Step(float dt);

  // Hooks run in a phase, in the order added; the id removes them.
  int AddHook(EnginePhase phase, std::function<void()> fn);
  void RemoveHook(int id);

  bool stopped() const { return stopped_; }
  const std::string& fatalMessage() const { return fatalMessage_; }
  void StopWithFatal(const std::string& message);

  // Destroys every object of every scene (persistent ones included) except `keep` and what is
  // under it.
  void DestroyAllObjectsExcept(GameObject* keep);
  // Application pause/resume: OnApplicationPause on every active component.
  void SendApplicationPause(bool paused);

  RoutineScheduler& routines() { return routines_; }

  // Internal (GameObject/Scene machinery).
  void RegisterEnabled(Component* c);
  // A component left the enabled state: the update list drops it at the next compaction.
  void NoteDisabled() { listsDirty_ = true; }
  void QueueFree(std::unique_ptr<GameObject> go);
  void QueueFree(std::unique_ptr<Component> c);
  void FlushDestroyed();
  void RunScenePhase();
  int constructionDepth = 0;
  std::vector<ObjectId> pendingWake;  // roots to wake when construction ends
  std::unique_ptr<Scene> activeScene;
  std::unique_ptr<Scene> persistentScene;
  std::vector<std::unique_ptr<Scene>> retiredScenes;  // freed with the destroy flush
  Scene* buildingScene = nullptr;
  struct PendingLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> op;
  };
  std::vector<PendingLoad> pendingLoads;
  int nextSceneHandle = 1;
  bool inScenePhase = false;

 private:
  template <typename F> void Guard(const char* hook, Component* c, F&& f);
  void RunHooks(EnginePhase phase);
  void CompactLists();
  void RunStarts();
  void RunUpdates(int which);  // 0 Update, 1 LateUpdate, 2 FixedUpdate
  void CompactHooks();

  EngineConfig cfg_;
  RoutineScheduler routines_;
  std::vector<ObjectId> updateList_;
  bool listsDirty_ = false;
  std::vector<ObjectId> startList_;
  std::vector<ObjectId> startScratch_;  // the Start phase's list (its storage is kept)
  struct Hook {
    int id;
    EnginePhase phase;
    std::function<void()> fn;
    bool removed = false;
  };
  // Each hook has its own allocation, so one added during a walk never moves the one running.
  std::vector<std::unique_ptr<Hook>> hooks_;
  int hookWalks_ = 0;  // hook walks under way (removals wait for the last to end)
  bool hooksDirty_ = false;
  int nextHook_ = 1;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  bool stopped_ = false;
  std::string fatalMessage_;
  double fixedAccumulator_ = 0;
};

}  // namespace eng
