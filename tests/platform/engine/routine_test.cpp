// Routine waits, ownership and ordering.
#include <gtest/gtest.h>

#include "harness/GameHarness.h"

using namespace eng;

namespace {
// The tests check when a routine started on a behaviour resumes, in what order, and what ends it
// early. Small routines write entries such as "a0@0", a tag and step with the frame number, to
// gLog or to a list of the test, or store the frame in which they resumed. Each test starts them
// on a host object, runs some frames and compares the result. Many write through pointers to a
// test's locals, so those locals must outlive any routine that can still resume.
class Host : public Behaviour {};

std::vector<std::string> gLog;

// Makes n waits of one frame and logs before each, then logs the end: tag "a" with n = 2 gives a0,
// a1 and aend in three successive frames. The tag is taken by value because the coroutine keeps
// its own copy across waits, where a reference to a temporary would dangle.
Routine Steps(std::string tag, int n) {
  for (int i = 0; i < n; ++i) {
    gLog.push_back(tag + std::to_string(i) + "@" + std::to_string(Time::frameCount()));
    co_await NextFrame();
  }
  gLog.push_back(tag + "end@" + std::to_string(Time::frameCount()));
}

// The target is written only after the wait, so a caller that presets it to -1 can tell "still
// waiting" from a frame number.
Routine WaitThen(float seconds, int64_t* frameOut) {
  co_await WaitSeconds(seconds);
  *frameOut = Time::frameCount();
}

Routine Frames(int n, int64_t* frameOut) {
  co_await WaitFrames(n);
  *frameOut = Time::frameCount();
}

Routine Child(std::vector<std::string>* out) {
  out->push_back("child start");
  co_await WaitFrames(2);
  out->push_back("child end@" + std::to_string(Time::frameCount()));
}

Routine Parent(std::vector<std::string>* out) {
  out->push_back("parent start");
  co_await Child(out);
  out->push_back("parent resumed@" + std::to_string(Time::frameCount()));
}

// The co_return is what makes this a coroutine, as it has no co_await. It gives the case of a
// nested routine that ends without waiting.
Routine Instant(std::vector<std::string>* out) {
  out->push_back("instant");
  co_return;
}

Routine ParentOfInstant(std::vector<std::string>* out) {
  co_await Instant(out);
  out->push_back("after instant");
}

class RoutineTest : public ::testing::Test {
 protected:
  // The host is made here because the harness member must exist before any object is created.
  void SetUp() override {
    gLog.clear();
    host = GameObject::Create("Host")->AddComponent<Host>();
  }
  kvtest::EngineHarness h;
  Host* host = nullptr;
};
}  // namespace

// Each start call runs the body up to its first wait, hence two entries at frame 0. In frame 1
// both are due and "a" goes first; "b" has just one step, so it ends there, one frame before "a".
TEST_F(RoutineTest, StartRunsToFirstWaitAndDueRoutinesResumeInStartOrder) {
  host->StartCoroutine(Steps("a", 2));
  host->StartCoroutine(Steps("b", 1));
  EXPECT_EQ(gLog, (std::vector<std::string>{"a0@0", "b0@0"}));
  h.RunFrames(3);
  EXPECT_EQ(gLog, (std::vector<std::string>{"a0@0", "b0@0", "a1@1", "bend@1", "aend@2"}));
}

TEST_F(RoutineTest, FrameWaits) {
  struct Case {
    int frames;
    int64_t expected;  // frame in which it resumes; 0 = inside the starting call
  };
  for (Case c : {Case{0, 0}, Case{-3, 0}, Case{1, 1}, Case{3, 3}}) {
    // The frame count runs on from case to case, so each expectation is relative to this value.
    int64_t start = Time::frameCount();
    int64_t at = -1;
    host->StartCoroutine(Frames(c.frames, &at));
    if (c.expected == 0) {
      EXPECT_EQ(at, start) << "frames=" << c.frames;
      continue;
    }
    EXPECT_EQ(at, -1) << "frames=" << c.frames;
    // The routine holds a pointer to `at`, which dies with this iteration, so enough frames must
    // run for it to finish here. The extra frame would also let a resume that is one frame late
    // show its number.
    h.RunFrames(static_cast<int>(c.expected) + 1);
    EXPECT_EQ(at, start + c.expected) << "frames=" << c.frames;
  }
}

TEST_F(RoutineTest, SecondWaitsNeverFinishInsideTheStartingCall) {
  int64_t zero = -1, one = -1;
  // Even a wait of zero seconds suspends: it resumes in frame 1, unlike a wait of zero frames,
  // which goes on at once.
  host->StartCoroutine(WaitThen(0.0f, &zero));
  host->StartCoroutine(WaitThen(1.0f, &one));
  EXPECT_EQ(zero, -1);
  h.RunFrames(1);
  EXPECT_EQ(zero, 1);
  h.RunFrames(70);
  // 60 frames of 1/60 s make 1 s (the float sum may need one frame more).
  EXPECT_GE(one, 60);
  EXPECT_LE(one, 61);
}

TEST_F(RoutineTest, GameTimeWaitsFollowTimeScaleRealtimeDoesNot) {
  int64_t game = -1, real = -1;
  // A static member function takes its state as parameters, which the coroutine copies. A
  // capturing lambda would leave the coroutine using a closure that may be gone when it resumes.
  struct R {
    static Routine Real(int64_t* out) {
      co_await WaitRealtime(0.5f);
      *out = Time::frameCount();
    }
  };
  Time::SetTimeScale(0.0f);
  host->StartCoroutine(WaitThen(0.5f, &game));
  host->StartCoroutine(R::Real(&real));
  // 40 frames of 1/60 s are about 0.67 s, enough for the 0.5 s realtime wait, while at scale 0
  // game time doesn't move.
  h.RunFrames(40);
  EXPECT_EQ(game, -1);
  EXPECT_NE(real, -1);
  Time::SetTimeScale(1.0f);
  // The same 0.67 s now counts as game time, so the waiting routine gets its 0.5 s.
  h.RunFrames(40);
  EXPECT_NE(game, -1);
}

TEST_F(RoutineTest, NestedRoutineResumesParentInTheSamePhase) {
  std::vector<std::string> out;
  host->StartCoroutine(Parent(&out));
  EXPECT_EQ(out, (std::vector<std::string>{"parent start", "child start"}));
  h.RunFrames(3);
  EXPECT_EQ(out, (std::vector<std::string>{"parent start", "child start", "child end@2", "parent resumed@2"}));
  std::vector<std::string> out2;
  // The nested routine never suspends, so the parent goes on inside the start call, with no frame
  // run.
  host->StartCoroutine(ParentOfInstant(&out2));
  EXPECT_EQ(out2, (std::vector<std::string>{"instant", "after instant"}));
}

TEST_F(RoutineTest, RoutineDiesWithItsHostsDeactivationOrDestruction) {
  host->StartCoroutine(Steps("x", 5));
  h.RunFrames(1);
  host->gameObject()->SetActive(false);
  // Reactivating at once shows that deactivation ends the routine for good rather than pausing it:
  // x2 never appears.
  host->gameObject()->SetActive(true);
  h.RunFrames(3);
  EXPECT_EQ(gLog, (std::vector<std::string>{"x0@0", "x1@1"}));

  gLog.clear();
  auto* other = GameObject::Create("Other")->AddComponent<Host>();
  // Frames have already run in this test, so the expected entries are built from the current
  // count.
  std::string f = std::to_string(Time::frameCount());
  other->StartCoroutine(Steps("y", 5));
  Object::Destroy(other->gameObject());
  h.RunFrames(2);
  EXPECT_EQ(gLog, (std::vector<std::string>{"y0@" + f}));

  // Disabling only the behaviour keeps its routines going.
  gLog.clear();
  int64_t f0 = Time::frameCount();
  host->StartCoroutine(Steps("z", 1));
  host->SetEnabled(false);
  h.RunFrames(2);
  EXPECT_EQ(gLog, (std::vector<std::string>{"z0@" + std::to_string(f0), "zend@" + std::to_string(f0 + 1)}));
}

// The host dies while a nested routine runs: the awaiting routine never goes past its co_await,
// whether the nested routine ends inside that call or later.
TEST_F(RoutineTest, AwaitingRoutineNeverResumesOnceItsHostDiedDuringTheNestedOne) {
  struct N {
    static Routine Kill(Ref<GameObject> go, bool destroy, bool waitFirst, std::vector<std::string>* out) {
      // With waitFirst the host dies in a later frame, when the engine resumes the routine;
      // without it, still inside StartCoroutine.
      if (waitFirst) co_await NextFrame();
      out->push_back("nested");
      if (go) {
        if (destroy) Object::Destroy(go.get());
        else go->SetActive(false);
      }
      // Reached after the host is gone. With waitFirst the routine is dropped at this wait and
      // "nested end" is never logged; without it there is no wait left, so it runs to its end.
      if (waitFirst) co_await NextFrame();
      out->push_back("nested end");
    }
    static Routine Outer(Ref<GameObject> go, bool destroy, bool waitFirst, std::vector<std::string>* out) {
      co_await Kill(go, destroy, waitFirst, out);
      out->push_back("outer resumed");
    }
  };
  for (bool destroy : {true, false})
    for (bool waitFirst : {false, true}) {
      // A new host for each combination, since the one before was destroyed or deactivated.
      auto* h2 = GameObject::Create("Doomed")->AddComponent<Host>();
      std::vector<std::string> out;
      h2->StartCoroutine(N::Outer(h2->gameObject(), destroy, waitFirst, &out));
      h.RunFrames(3);
      // A nested routine shares its host: once the host is gone it stops at its next wait.
      std::vector<std::string> expected{"nested"};
      if (!waitFirst) expected.push_back("nested end");
      EXPECT_EQ(out, expected) << "destroy=" << destroy << " waitFirst=" << waitFirst;
      // Nothing may stay suspended, the outer routine included: it holds a pointer to this
      // iteration's `out`.
      EXPECT_EQ(Routines().Count(), 0u);
    }
}

// A refused start doesn't run the body even up to its first wait, so the log stays empty, and the
// returned handle reports that it isn't running.
TEST_F(RoutineTest, StartOnInactiveObjectIsRefused) {
  host->gameObject()->SetActive(false);
  Coroutine c = host->StartCoroutine(Steps("n", 1));
  EXPECT_FALSE(c.running());
  EXPECT_TRUE(gLog.empty());
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "inactive"));
}

TEST_F(RoutineTest, StopCoroutineAndUntilAndEndOfFrame) {
  Coroutine c = host->StartCoroutine(Steps("s", 5));
  h.RunFrames(1);
  host->StopCoroutine(c);
  h.RunFrames(2);
  EXPECT_EQ(gLog, (std::vector<std::string>{"s0@0", "s1@1"}));

  bool flag = false, resumed = false;
  struct U {
    static Routine Wait(bool* flag, bool* resumed) {
      // The condition captures the pointer, not the value, so it sees the flag change between
      // frames.
      co_await WaitUntil([flag] { return *flag; });
      *resumed = true;
    }
    static Routine End(std::vector<std::string>* order) {
      co_await WaitEndOfFrame();
      order->push_back("end of frame");
    }
  };
  host->StartCoroutine(U::Wait(&flag, &resumed));
  h.RunFrames(3);
  EXPECT_FALSE(resumed);
  flag = true;
  h.RunFrames(1);
  EXPECT_TRUE(resumed);

  std::vector<std::string> order;
  // The hook refers to the local `order`, so no frame may run after this test body ends.
  h.engine().AddHook(EnginePhase::Render, [&] { order.push_back("render"); });
  host->StartCoroutine(U::End(&order));
  h.RunFrames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"render", "end of frame"}));
}

TEST_F(RoutineTest, ExceptionInRoutineIsLoggedAndTheFrameGoesOn) {
  struct T {
    static Routine Throws() {
      co_await NextFrame();
      throw std::runtime_error("boom");
    }
  };
  host->StartCoroutine(T::Throws());
  // Started second, so it is due after the throwing routine in frame 1. Reaching "kend@2" shows
  // that neither the rest of that frame nor the next one was lost.
  host->StartCoroutine(Steps("k", 2));
  EXPECT_TRUE(h.RunFrames(3));
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "boom"));
  EXPECT_EQ(gLog.back(), "kend@2");
}

// Unlike the ordinary exception above, a fatal error isn't just logged: the very Step that resumes
// the routine returns false and the engine stays stopped, with the message kept.
TEST_F(RoutineTest, FatalErrorStopsTheEngine) {
  struct T {
    static Routine Fatal() {
      co_await NextFrame();
      Log::Fatal("broken content");
    }
  };
  host->StartCoroutine(T::Fatal());
  EXPECT_FALSE(h.engine().Step(1.0f / 60));
  EXPECT_TRUE(h.engine().stopped());
  EXPECT_EQ(h.engine().fatalMessage(), "broken content");
  EXPECT_TRUE(h.log().Contains("FATAL: broken content"));
}
