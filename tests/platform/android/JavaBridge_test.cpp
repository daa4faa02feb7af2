// Messages from the Java side: delivered between frames, in order, to live receivers only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/GameHarness.h"
#include "platform/android/JavaBridge.h"

using eng::android::JavaBridge;

namespace {
class JavaBridgeTest : public ::testing::Test {
 protected:
  // The harness is a member, so it exists before SetUp runs and installs the bridge. Installing
  // also empties the class table, as the last test shows, so registered names do not leak from one
  // test into the next.
  void SetUp() override { JavaBridge::Install(); }
  kvtest::EngineHarness h;
  std::vector<std::string> got;
};

// Writes static calls down as text. Just the first argument is kept: show with {"p"} becomes
// "show(p)", and a call without arguments ends in "()".
struct Recorder : eng::android::JavaClass {
  std::vector<std::string> calls;
  void CallStatic(const std::string& method, const std::vector<std::string>& args) override {
    calls.push_back(method + "(" + (args.empty() ? "" : args[0]) + ")");
  }
};
}  // namespace

TEST_F(JavaBridgeTest, MessagesArriveInTheNextFrameInOrderNeverInsideTheSend) {
  JavaBridge::SetReceiver("Bridge", "OnText", [&](const std::string& t) {
    got.push_back(t);
    // Sent while a batch is handled: waits for the frame after.
    if (t == "a") JavaBridge::SendMessage("Bridge", "OnText", "c");
  });
  JavaBridge::SendMessage("Bridge", "OnText", "a");
  JavaBridge::SendMessage("Bridge", "OnText", "b");
  EXPECT_TRUE(got.empty());
  h.RunFrames(1);
  // "c" was sent while "a" was being handled, with "b" still waiting, and even so it does not join
  // this batch.
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
  h.RunFrames(1);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(JavaBridgeTest, UnknownReceiversAndDestroyedOwnersDropTheMessage) {
  auto* owner = eng::GameObject::Create("Owner");
  // The last argument ties the receiver to the owner's life: once the owner is destroyed, the
  // lambda must not run again.
  JavaBridge::SetReceiver("Bridge", "OnText", [&](const std::string& t) { got.push_back(t); }, owner);
  JavaBridge::SendMessage("Nobody", "OnText", "x");
  // Object name and method name must both match. "Bridge" is known but "Other" is not, so this
  // send accounts for the second log line.
  JavaBridge::SendMessage("Bridge", "Other", "y");
  h.RunFrames(1);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(h.log().Count("no receiver"), 2);
  eng::Object::Destroy(owner);
  JavaBridge::SendMessage("Bridge", "OnText", "z");
  h.RunFrames(1);
  EXPECT_TRUE(got.empty());
}

TEST_F(JavaBridgeTest, AThrowingReceiverDoesNotHoldBackTheNextMessage) {
  JavaBridge::SetReceiver("Bridge", "Bad", [](const std::string&) { throw std::runtime_error("boom"); });
  JavaBridge::SetReceiver("Bridge", "OnText", [&](const std::string& t) { got.push_back(t); });
  JavaBridge::SendMessage("Bridge", "Bad", "1");
  JavaBridge::SendMessage("Bridge", "OnText", "2");
  // The frame still succeeds, because the exception is caught during delivery and ends up in the
  // error log.
  ASSERT_TRUE(h.RunFrames(1));
  EXPECT_EQ(got, (std::vector<std::string>{"2"}));
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "boom"));
}

TEST_F(JavaBridgeTest, ClassesAreFoundByNameAndAbsentOnesAreNull) {
  auto cls = std::make_shared<Recorder>();
  JavaBridge::RegisterClass("com.example.Proxy", cls);
  ASSERT_EQ(JavaBridge::FindClass("com.example.Proxy"), cls);
  EXPECT_EQ(JavaBridge::FindClass("com.example.Other"), nullptr);
  JavaBridge::FindClass("com.example.Proxy")->CallStatic("show", {"p"});
  EXPECT_EQ(cls->calls, (std::vector<std::string>{"show(p)"}));
  // Registering null under a name takes the class away again.
  JavaBridge::RegisterClass("com.example.Proxy", nullptr);
  EXPECT_EQ(JavaBridge::FindClass("com.example.Proxy"), nullptr);
  // A new engine starts with a fresh app.
  JavaBridge::RegisterClass("com.example.Proxy", cls);
  JavaBridge::Install();
  EXPECT_EQ(JavaBridge::FindClass("com.example.Proxy"), nullptr);
}
