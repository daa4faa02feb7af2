#pragma once
// The Java side of the Android app as the game sees it: static calls out to named Java classes,
// string messages in to named methods of named game objects.
//
// Calls out: FindClass gives the class registered under a fully qualified name, or null when the
// app has no such class (a desktop build without the SDK). CallStatic runs on the caller's
// thread and returns nothing; whatever the Java side answers comes back later as a message.
//
// Messages in: SendMessage queues a text for (object name, method name) from any thread. The
// queue is drained once per frame on the main thread, at the start of the frame (before any
// behaviour's Update), in the order sent; a message is never delivered inside the call that
// caused it. A message for an object or method that no receiver listens to is dropped with a
// warning. A receiver bound to an engine object is dropped once that object is destroyed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace eng::android {

// One Java class with static void methods taking string arguments.
class JavaClass {
 public:
  virtual ~JavaClass() = default;
  virtual void CallStatic(const std::string& method, const std::vector<std::string>& args) = 0;
};
using JavaClassHandle = std::shared_ptr<JavaClass>;

class JavaBridge {
 public:
  using Receiver = std::function<void(const std::string& text)>;

  // Adds the per-frame delivery to the current engine and empties the queue, the receivers and
  // the class registry (a new engine starts with a fresh app).
  static void Install();
  static bool installed();

  // ---- calls out ----
  // Registers (or, with null, removes) the class known by `name`.
  static void RegisterClass(const std::string& name, JavaClassHandle cls);
  // The class, or null when the app has none of that name.
  static JavaClassHandle FindClass(const std::string& name);

  // ---- messages in ----
  // Listens for messages to (object, method). `owner`: the engine object whose life bounds the
  // receiver (null: lives until removed). A second receiver for the same pair replaces the first.
  static void SetReceiver(const std::string& object, const std::string& method, Receiver fn,
                          const Object* owner = nullptr);
  static void RemoveReceivers(const std::string& object);
  static void SendMessage(const std::string& object, const std::string& method, std::string text);
  // Delivers every message queued before this call (the frame hook calls it).
  static void Pump();
  static size_t pending();
};

}  // namespace eng::android
