// The touch controls in a real match, driven by real pointer events through the input layer:
// the stick's axis and knob, its zone, its silencing, what it leaves behind when it goes; the
// fire control; the drag zone's modes.
#include <cmath>

#include "HudFixture.h"
#include "match/PerksProgress.h"
#include "scenes/ui/HudScreens.h"
#include "ui/TouchControls.h"
#include "ui/UIChoosePerk.h"

using namespace Kelvane;

namespace hudtests {
namespace {

constexpr int kFinger = 1;  // not the mouse (finger 0 also presses the mouse button)

class TouchControlsTest : public HudMatchTest {
 protected:
  void SetUp() override {
    HudMatchTest::SetUp();
    StartArena();
  }
  void Down(eng::Vector2 at, int finger = kFinger) { eng::Input::FeedPointer(finger, at, true); }
  void MoveTo(eng::Vector2 at, int finger = kFinger) { eng::Input::FeedPointerMove(finger, at); }
  void Up(eng::Vector2 at, int finger = kFinger) { eng::Input::FeedPointer(finger, at, false); }
  bool Frame(int n = 1) { return m.RunFrames(n); }
  eng::Vector2 StickCenter() { return CenterOf("UIGame/StickZone/Base"); }
  static eng::Vector2 Move() { return InputManager::axises()[InputManager::MoveAxisName]; }
  static eng::Vector2 Rotation() { return InputManager::axises()[InputManager::RotationAxisName]; }
  Joystick* stick() { return hud()->joystick.get(); }
};

void ExpectNear(eng::Vector2 a, eng::Vector2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
}

TEST_F(TouchControlsTest, TheStickWritesTheUnitDirectionMovesTheKnobAndTheCharacterAndZeroesOnRelease) {
  const eng::Vector2 c = StickCenter();
  const eng::Vector3 start = m.Me()->transform()->position();
  Down(c + eng::Vector2{60, 0});
  ASSERT_TRUE(Frame());
  ExpectNear(Move(), {1, 0});
  EXPECT_TRUE(stick()->holding());
  EXPECT_EQ(stick()->zoneTouch, kFinger);
  ExpectNear(stick()->handler->anchoredPosition(), eng::Vector2{stick()->joystickRadius, 0});
  // No dead zone: a finger a pixel off the centre still gives length 1.
  MoveTo(c + eng::Vector2{0, -1});
  ASSERT_TRUE(Frame());
  ExpectNear(Move(), {0, -1});
  MoveTo(c + eng::Vector2{30, 30});
  ASSERT_TRUE(Frame(20));
  ExpectNear(Move(), {std::sqrt(0.5f), std::sqrt(0.5f)});
  EXPECT_GT(eng::Vector3::Distance(m.Me()->transform()->position(), start), 0.5f);
  Up(c + eng::Vector2{30, 30});
  ASSERT_TRUE(Frame());
  ExpectNear(Move(), {0, 0});
  ExpectNear(stick()->handler->anchoredPosition(), {0, 0});
  EXPECT_FALSE(stick()->holding());
  // The character stops.
  ASSERT_TRUE(Frame(2));
  const eng::Vector3 stopped = m.Me()->transform()->position();
  ASSERT_TRUE(Frame(10));
  EXPECT_LT(eng::Vector3::Distance(m.Me()->transform()->position(), stopped), 0.05f);
}

TEST_F(TouchControlsTest, TheZoneBorderCountsAndATouchOutsideLeavesTheAxisToOthers) {
  const eng::Vector2 screen = eng::Input::screenSize();
  const eng::Vector2 corner{screen.x * 0.5f, screen.y * 0.42f};  // the zone's top-right corner
  Down(corner);
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(stick()->holding());
  EXPECT_NEAR(Move().magnitude(), 1, 1e-4f);
  Up(corner);
  ASSERT_TRUE(Frame());
  ExpectNear(Move(), {0, 0});
  // Something else steers (a script, the keyboard): a finger outside the zone - here on the
  // drag zone - gives no stick and takes nothing from it.
  m.Move({0, 1});
  Down(corner + eng::Vector2{1, -100});
  ASSERT_TRUE(Frame(3));
  EXPECT_FALSE(stick()->holding());
  ExpectNear(stick()->inputValue, {0, 0});
  ExpectNear(Move(), {0, 1});
}

TEST_F(TouchControlsTest, ThePauseMenuSilencesTheStickTheFireControlAndTheDragZone) {
  const eng::Vector2 c = StickCenter();
  Down(c + eng::Vector2{0, 50});
  ASSERT_TRUE(Frame());
  ExpectNear(Move(), {0, 1});
  ui()->SetState(UIState::GameMenu);
  ASSERT_TRUE(Frame());
  ExpectNear(Move(), {0, 0});
  EXPECT_FALSE(stick()->holding());
  // Still held, still silent; a script's value is not overwritten meanwhile.
  m.Move({1, 0});
  ASSERT_TRUE(Frame(3));
  ExpectNear(Move(), {1, 0});
  // The fire control is silenced too; the drag zone does not turn either, since the pause
  // menu's backdrop (a control of its own) took the press.
  const eng::Vector2 fire = CenterOf("UIGame/FireZone/Fire");
  Down(fire, 2);
  ASSERT_TRUE(Frame(2));
  EXPECT_FALSE(InputManager::Fire);
  MoveTo(fire + eng::Vector2{0, 96}, 2);
  ASSERT_TRUE(Frame());
  ExpectNear(Rotation(), {0, 0});
  // Back in the match the held finger steers again.
  ui()->SetState(UIState::Game);
  ASSERT_TRUE(Frame());
  ExpectNear(Move(), {0, 1});
  EXPECT_TRUE(InputManager::Fire);
  Up(c + eng::Vector2{0, 50});
  Up(fire + eng::Vector2{0, 96}, 2);
  ASSERT_TRUE(Frame(2));
  EXPECT_FALSE(InputManager::Fire);
}

TEST_F(TouchControlsTest, AStickHiddenOrDisabledWhileHeldWritesZero) {
  const eng::Vector2 c = StickCenter();
  Down(c + eng::Vector2{-50, 0});
  ASSERT_TRUE(Frame());
  ExpectNear(Move(), {-1, 0});
  // The HUD goes (its canvas is switched off, the object stays active).
  hud()->Hide();
  ASSERT_TRUE(Frame());
  ExpectNear(Move(), {0, 0});
  hud()->Show();
  ASSERT_TRUE(Frame());
  ExpectNear(Move(), {-1, 0});
  // The control itself switched off while held.
  stick()->SetEnabled(false);
  ExpectNear(Move(), {0, 0});
  ExpectNear(stick()->handler->anchoredPosition(), {0, 0});
  ASSERT_TRUE(Frame(2));
  ExpectNear(Move(), {0, 0});
  stick()->SetEnabled(true);
  ASSERT_TRUE(Frame());
  ExpectNear(Move(), {-1, 0});
  Up(c + eng::Vector2{-50, 0});
  ASSERT_TRUE(Frame());
}

TEST_F(TouchControlsTest, TheFireControlHoldsFire1WhileAFingerIsOnIt) {
  const eng::Vector2 fire = CenterOf("UIGame/FireZone/Fire");
  Down(fire, 2);
  ASSERT_TRUE(Frame(2));
  EXPECT_TRUE(InputManager::Fire);
  EXPECT_TRUE(m.Me()->input->Fire);
  Up(fire, 2);
  ASSERT_TRUE(Frame(2));
  EXPECT_FALSE(InputManager::Fire);
  // A finger on the stick does not fire.
  Down(StickCenter() + eng::Vector2{10, 0}, 3);
  ASSERT_TRUE(Frame(2));
  EXPECT_FALSE(InputManager::Fire);
  Up(StickCenter() + eng::Vector2{10, 0}, 3);
  ASSERT_TRUE(Frame());
}

TEST_F(TouchControlsTest, TheDragZoneFollowsTheFingerByItsModes) {
  MoveArea* drag = eng::uitest::Find(PathOf("UIGame/DragZone"))->GetComponent<MoveArea>();
  ASSERT_NE(drag, nullptr);
  const eng::Vector2 at = CenterOf("UIGame/FireZone/Fire") + eng::Vector2{0, -40};
  // 96 pixels a frame on a 960-pixel screen: 0.1 a frame.
  struct Case {
    bool accumulate, reset;
    float afterTwoMoves, whileStill;
  };
  const Case cases[] = {
      {false, false, 0.1f, 0},
      {true, false, 0.2f, 0.2f},
      {false, true, 0.1f, 0},
      {true, true, 0.2f, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.accumulate ? "accumulate" : "plain") + (k.reset ? ", reset" : ""));
    drag->accumulate = k.accumulate;
    drag->resetWhenZeroInput = k.reset;
    Down(at, 2);
    ASSERT_TRUE(Frame());
    MoveTo(at + eng::Vector2{0, 96}, 2);
    ASSERT_TRUE(Frame());
    MoveTo(at + eng::Vector2{0, 192}, 2);
    ASSERT_TRUE(Frame());
    EXPECT_NEAR(Rotation().y, k.afterTwoMoves, 1e-4f);
    ASSERT_TRUE(Frame());
    EXPECT_NEAR(Rotation().y, k.whileStill, 1e-4f);
    Up(at + eng::Vector2{0, 192}, 2);
    ASSERT_TRUE(Frame());
    ExpectNear(Rotation(), {0, 0});
  }
  // Held within length 1.
  drag->accumulate = true;
  drag->resetWhenZeroInput = false;
  drag->senseFactor = 4;
  const eng::Vector2 low = CenterOf("UIGame/FireZone/Fire") + eng::Vector2{-60, -80};
  Down(low, 2);
  ASSERT_TRUE(Frame());
  for (int i = 1; i <= 4; ++i) {
    MoveTo(low + eng::Vector2{20.0f * static_cast<float>(i), 70.0f * static_cast<float>(i)}, 2);
    ASSERT_TRUE(Frame());
  }
  EXPECT_NEAR(Rotation().magnitude(), 1, 1e-4f);
  Up(low, 2);
  ASSERT_TRUE(Frame());
}

}  // namespace
}  // namespace hudtests

namespace hudtests {
namespace {

// A press that a perk card takes never fires or steers: neither as a finger over the zones nor
// as the mouse (finger 0, whose button also throws).
TEST_F(TouchControlsTest, APressTakenByAPopupsControlNeverFiresOrSteers) {
  PerksProgress& p = *m.Me()->perksProgress;
  UIChoosePerk* choice = ui()->choosePerk.get();
  for (int finger : {kFinger, 0}) {
    SCOPED_TRACE(finger);
    m.Me()->AddExp(p.targetExp() - p.gameExp);
    ASSERT_TRUE(choice->Active());
    ASSERT_TRUE(m.RunUntil([&] { return choice->isGenerated; }, 1, "the end of the spin"));
    const eng::Vector2 card = CenterOf("UIChoosePerk/Panel/Card1");
    const int upgrades = p.totalLevel;
    Down(card, finger);
    ASSERT_TRUE(Frame());
    MoveTo(card + eng::Vector2{3, 2}, finger);
    ASSERT_TRUE(Frame(3));
    EXPECT_FALSE(InputManager::Fire);
    EXPECT_FALSE(m.Me()->input->Fire);
    EXPECT_FALSE(hud()->fireControl->holding());
    EXPECT_FALSE(stick()->holding());
    ExpectNear(Rotation(), {0, 0});
    Up(card + eng::Vector2{3, 2}, finger);
    ASSERT_TRUE(Frame(2));
    EXPECT_EQ(p.totalLevel, upgrades + 1);
    EXPECT_FALSE(InputManager::Fire);
    ASSERT_TRUE(m.RunSeconds(0.3));
  }
  // The pause button takes the mouse's press too.
  const eng::Vector2 pause = CenterOf("UIGame/BtnMenu");
  Down(pause, 0);
  ASSERT_TRUE(Frame());
  EXPECT_FALSE(InputManager::Fire);
  Up(pause, 0);
  ASSERT_TRUE(Frame());
  ui()->SetState(UIState::Game);
  ASSERT_TRUE(m.RunSeconds(0.3));
  // A press on the fire control still throws, as a finger and as the mouse.
  const eng::Vector2 fire = CenterOf("UIGame/FireZone/Fire");
  for (int finger : {kFinger, 0}) {
    Down(fire, finger);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(InputManager::Fire) << finger;
    Up(fire, finger);
    ASSERT_TRUE(Frame(2));
  }
}

}  // namespace
}  // namespace hudtests
