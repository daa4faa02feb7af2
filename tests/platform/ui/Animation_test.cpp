/*
 * Checks timed changes to UI objects: clips with keyed values and events, a state machine that
 * plays clips, and particle bursts. Clip tests either step the component by hand with Advance,
 * which gives known times, or let the harness run engine frames; both then read what was written
 * to the object and which events fired. The state machine is driven through its parameters and
 * needs a frame to act on a change. Event callbacks write to variables of the test, so these must
 * live as long as the clips can play.
 */
#include "platform/ui/Animation.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Particles.h"

using namespace eng;

namespace uitests {
namespace {

class AnimationTest : public UiFixture {
 protected:
  // A popup clip: scale 0.5 -> 1 over 0.5 s, alpha 0 -> 1, events at 0, 0.25 and the end.
  UiClip PopupClip(std::vector<std::string>* log) {
    UiClip c;
    c.name = "PopupShow";
    c.length = 0.5f;
    c.Track(ClipProperty::Scale, {{0, 0.5f, 0.5f}, {0.5f, 1, 1}})
        .Track(ClipProperty::Alpha, {{0, 0}, {0.5f, 1}})
        .On(0, "start", [log] { log->push_back("start"); })
        .On(0.25f, "middle", [log] { log->push_back("middle"); })
        .On(0.5f, "end", [log] { log->push_back("end"); });
    return c;
  }
};

TEST_F(AnimationTest, ClipEventsFireOnceAtTheirTimeAndValuesFollow) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* popup = Box("Popup", canvas, {200, 200});
  auto* group = popup->AddComponent<CanvasGroup>();
  auto* anim = popup->AddComponent<ClipAnimation>();
  // Keeps the clip from starting by itself, so time moves only through Play and Advance.
  anim->playAutomatically = false;
  std::vector<std::string> log;
  anim->AddClip(PopupClip(&log));
  std::vector<std::string> named;
  anim->onEvent.Add([&](const std::string& n) { named.push_back(n); });
  ASSERT_TRUE(anim->Play("PopupShow"));
  // Play itself fires the event at time 0, before any Advance.
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  // Each step lists the whole log so far. The scale is 0.5 + t up to the clip's end: the third
  // step reaches t = 0.3, giving 0.8 and passing the event at 0.25; the fifth reaches 0.55 and is
  // held at 1.
  struct Step {
    float dt;
    std::vector<std::string> log;
    float scale;
  } steps[] = {
      {0.1f, {"start"}, 0.6f},
      {0.1f, {"start"}, 0.7f},
      {0.1f, {"start", "middle"}, 0.8f},
      {0.1f, {"start", "middle"}, 0.9f},
      {0.15f, {"start", "middle", "end"}, 1.0f},
      {0.5f, {"start", "middle", "end"}, 1.0f},  // over: nothing more
  };
  for (const Step& s : steps) {
    anim->Advance(s.dt);
    EXPECT_EQ(log, s.log);
    EXPECT_NEAR(popup->transform()->localScale().x, s.scale, 1e-4f);
  }
  EXPECT_FLOAT_EQ(group->alpha, 1);
  EXPECT_FALSE(anim->isPlaying());
  // The component's own event signal reports the same names in the same order as the clip's
  // callbacks.
  EXPECT_EQ(named, log);
  // A long frame that jumps over an event still fires it, once.
  log.clear();
  anim->Play("PopupShow");
  anim->Advance(1.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "middle", "end"}));
}

TEST_F(AnimationTest, PlayStopsOthersLoopsRepeatEventsAndPlayOnEnable) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* go = Box("Banner", canvas, {100, 100});
  go->AddComponent<Image>();
  auto* anim = go->AddComponent<ClipAnimation>();
  anim->playAutomatically = false;
  int beats = 0;
  UiClip pulse;
  pulse.name = "Pulse";
  pulse.length = 1;
  pulse.wrap = UiClip::Wrap::Loop;
  pulse.Track(ClipProperty::Color, {{0, 1, 1, 1, 1}, {0.5f, 1, 0, 0, 1}, {1, 1, 1, 1, 1}});
  pulse.On(0.5f, "beat", [&] { ++beats; });
  anim->AddClip(pulse);
  UiClip hide;
  hide.name = "Hide";
  hide.length = 0.2f;
  hide.Track(ClipProperty::Active, {{0, 1}, {0.2f, 0}});
  anim->AddClip(hide);
  anim->Play("Pulse");
  // Stops exactly on the event's time, which counts as reached: this is the first of the three
  // beats.
  anim->Advance(0.5f);
  EXPECT_EQ(go->GetComponent<Image>()->color, (Color{1, 0, 0, 1}));
  anim->Advance(2.0f);  // passes 1.5 and 2.5 (loop events once per loop)
  // Moving from 0.5 to 2.5 must not repeat the beat at the starting point, otherwise the count
  // would be 4.
  EXPECT_EQ(beats, 3);
  EXPECT_TRUE(anim->IsPlaying("Pulse"));
  anim->Play("Hide");
  EXPECT_FALSE(anim->IsPlaying("Pulse"));
  EXPECT_TRUE(anim->isPlaying());
  // An unknown name returns false and leaves the running clip alone.
  EXPECT_FALSE(anim->Play("Missing"));
  EXPECT_TRUE(anim->IsPlaying("Hide"));
  anim->Advance(0.3f);
  EXPECT_FALSE(go->activeSelf());  // the Active track switched it off
  // Enabling again with play-on-enable starts the default clip.
  anim->playAutomatically = true;
  anim->defaultClip = "Pulse";
  go->SetActive(true);
  EXPECT_TRUE(anim->IsPlaying("Pulse"));
  anim->Stop();
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimationTest, ClipsRunWithTheEngineFrames) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* go = Box("Popup", canvas, {100, 100});
  auto* anim = go->AddComponent<ClipAnimation>();
  std::vector<std::string> log;
  anim->AddClip(PopupClip(&log));  // the first clip becomes the default
  anim->Play();
  // 0.3 s lies between the events at 0.25 and 0.5; the second run brings the total to 0.6, past
  // the end.
  h.RunSeconds(0.3);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "middle"}));
  h.RunSeconds(0.3);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(AnimationTest, StateAnimatorFollowsABool) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* chest = Box("Chest", canvas, {100, 100});
  auto* img = chest->AddComponent<Image>();
  auto* a = chest->AddComponent<Animator>();
  a->AddParameter("Open", Animator::ParamType::Bool);
  UiClip closed;
  closed.name = "Closed";
  // A single key holds one constant colour while this state is active.
  closed.Track(ClipProperty::Color, {{0, 0.5f, 0.5f, 0.5f, 1}});
  UiClip opening;
  opening.name = "Opening";
  opening.length = 0.5f;
  opening.Track(ClipProperty::Scale, {{0, 1, 1}, {0.5f, 1.2f, 1.2f}});
  int opened = 0;
  opening.On(0.5f, "opened", [&] { ++opened; });
  a->AddState({"Closed", closed, 1});
  a->AddState({"Opening", opening, 1});
  // The two transitions test the same bool in opposite senses, so its value alone decides which
  // state is kept.
  a->AddTransition({"Closed", "Opening", {{"Open", Animator::Mode::If, 0}}, false, 1});
  a->AddTransition({"Opening", "Closed", {{"Open", Animator::Mode::IfNot, 0}}, false, 1});
  h.RunFrames(2);
  EXPECT_EQ(a->currentState(), "Closed");
  EXPECT_EQ(img->color, (Color{0.5f, 0.5f, 0.5f, 1}));
  a->SetBool("Open", true);
  h.RunFrames(1);
  EXPECT_EQ(a->currentState(), "Opening");
  h.RunSeconds(1);
  EXPECT_EQ(a->currentState(), "Opening");  // the bool holds: it stays
  // The state has lasted twice the clip's length, yet the end event came once and the scale stays
  // at its last key: the clip does not loop.
  EXPECT_EQ(opened, 1);
  EXPECT_NEAR(chest->transform()->localScale().x, 1.2f, 1e-4f);
  a->SetBool("Open", false);
  h.RunFrames(1);
  EXPECT_EQ(a->currentState(), "Closed");
  // A trigger is used up by the transition it fires.
  a->AddParameter("Shake", Animator::ParamType::Trigger);
  a->AddTransition({"", "Opening", {{"Shake", Animator::Mode::If, 0}}, false, 1});
  a->SetTrigger("Shake");
  // Open is still false, so after the trigger is used up the IfNot transition applies again and
  // the next frame leads back to Closed.
  h.RunFrames(1);
  EXPECT_EQ(a->currentState(), "Opening");
  EXPECT_FALSE(a->GetBool("Shake"));
  h.RunFrames(1);
  EXPECT_EQ(a->currentState(), "Closed");  // Open is false: back
}

TEST_F(AnimationTest, ParticlesEmitAgeAndDrawHeadless) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* fx = Box("Burst", canvas, {10, 10});
  auto* p = fx->AddComponent<UiParticles>();
  p->lifetime = 0.5f;
  p->Emit(10);
  // A second burst adds to the living particles instead of replacing them.
  p->Emit(5);
  EXPECT_EQ(p->aliveCount(), 15);
  EXPECT_EQ(p->emittedCount(), 15);
  NullRenderer r;
  r.BeginFrame(Color::black());
  UiSystem::Draw(r);
  // One draw call for each particle; the canvas and the empty box add none.
  EXPECT_EQ(r.calls, 15);
  // Longer than the 0.5 s lifetime, so both bursts have expired.
  h.RunSeconds(0.6);
  EXPECT_EQ(p->aliveCount(), 0);
  p->maxParticles = 3;
  p->Emit(10);
  // The cap applies at emission: ten are asked for and three are created.
  EXPECT_EQ(p->aliveCount(), 3);
  // Particles never take taps.
  EXPECT_EQ(EventSystem::RaycastTop(RectTransform::Of(fx)->WorldRect().center()), nullptr);
}

}  // namespace
}  // namespace uitests
