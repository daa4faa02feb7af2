/*
 * Queues texts sent from any thread and hands them to registered receivers in the engine's Input
 * phase, next to a registry of Java classes looked up by name. Everything lives in one
 * process-wide State. SendMessage only appends under the mutex, while Pump takes the whole queue
 * and calls the receivers with the mutex released. The per-frame delivery needs an Install made
 * while an engine is current.
 */
#include "platform/android/JavaBridge.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace eng::android {
namespace {

struct Message {
  std::string object, method, text;
};

// Keeps the owner's id rather than a pointer, so Pump can ask whether the owner is alive without
// touching a destroyed object.
struct ReceiverEntry {
  JavaBridge::Receiver fn;
  bool owned = false;
  ObjectId owner;
};

// The receivers, classes, engine and hooks are used without the mutex, so calls that touch them
// must not overlap across threads.
struct State {
  std::mutex mu;  // guards the queue (the Java side may send from its own threads)
  std::vector<Message> queue;
  std::map<std::pair<std::string, std::string>, ReceiverEntry> receivers;
  std::map<std::string, JavaClassHandle> classes;
  Engine* engine = nullptr;
  std::vector<int> hooks;
};
State& S() {
  static State s;
  return s;
}

}  // namespace

void JavaBridge::Install() {
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mu);
    s.queue.clear();
  }
  s.receivers.clear();
  s.classes.clear();
  Engine* e = Engine::Current();
  if (!e) return;
  // A second Install on the same engine clears the registries but must not add the hooks again.
  if (s.engine == e && !s.hooks.empty()) return;
  s.hooks.clear();
  s.engine = e;
  s.hooks.push_back(e->AddHook(EnginePhase::Input, [] { Pump(); }));
  // Forgetting the engine here lets a later Install add its hooks afresh, even if the new engine
  // gets the same address.
  s.hooks.push_back(e->AddHook(EnginePhase::Shutdown, [] {
    State& st = S();
    st.hooks.clear();
    st.engine = nullptr;
    std::lock_guard<std::mutex> lock(st.mu);
    st.queue.clear();
  }));
}

bool JavaBridge::installed() { return S().engine && S().engine == Engine::Current() && !S().hooks.empty(); }

void JavaBridge::RegisterClass(const std::string& name, JavaClassHandle cls) {
  if (cls) S().classes[name] = std::move(cls);
  else S().classes.erase(name);
}

JavaClassHandle JavaBridge::FindClass(const std::string& name) {
  auto it = S().classes.find(name);
  return it == S().classes.end() ? nullptr : it->second;
}

void JavaBridge::SetReceiver(const std::string& object, const std::string& method, Receiver fn, const Object* owner) {
  ReceiverEntry e;
  e.fn = std::move(fn);
  e.owned = owner != nullptr;
  if (owner) e.owner = owner->id();
  S().receivers[{object, method}] = std::move(e);
}

void JavaBridge::RemoveReceivers(const std::string& object) {
  auto& r = S().receivers;
  for (auto it = r.begin(); it != r.end();) {
    if (it->first.first == object) it = r.erase(it);
    else ++it;
  }
}

void JavaBridge::SendMessage(const std::string& object, const std::string& method, std::string text) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.queue.push_back({object, method, std::move(text)});
}

size_t JavaBridge::pending() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.queue.size();
}

void JavaBridge::Pump() {
  State& s = S();
  std::vector<Message> batch;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    // The swap keeps the lock short, and a receiver may call SendMessage without locking the mutex
    // twice.
    batch.swap(s.queue);
  }
  // Messages sent while this batch is handled wait for the next frame.
  for (Message& m : batch) {
    auto it = s.receivers.find({m.object, m.method});
    // A dead owner is noticed only when a message arrives for it; until then its entry stays in
    // the map.
    if (it != s.receivers.end() && it->second.owned && !ObjectTable::Alive(it->second.owner)) {
      s.receivers.erase(it);
      it = s.receivers.end();
    }
    if (it == s.receivers.end()) {
      Log::Warning("SendMessage: no receiver " + PrintableForLog(m.object) + "." + PrintableForLog(m.method) +
                   "; the message was dropped");
      continue;
    }
    Receiver fn = it->second.fn;  // a copy: the receiver may replace itself while it runs
    try {
      fn(m.text);
    } catch (const FatalError&) {
      // A FatalError ends the delivery: the rest of the batch has already left the queue and is
      // lost with it.
      throw;
    } catch (const std::exception& e) {
      // One broken handler does not hold back the messages after it.
      Log::Error("Exception in " + PrintableForLog(m.object) + "." + PrintableForLog(m.method) + ": " + e.what());
    }
  }
}

}  // namespace eng::android
