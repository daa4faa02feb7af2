// The match's input axes (keys, the virtual joystick's writes, the fire button, the five-step
// clamp) and the vibration back ends.
#include <gtest/gtest.h>

#include "core/Core.h"
#include "core/GlobalEvents.h"
#include "core/InputManager.h"
#include "core/Vibrator.h"
#include "data/GameSettings.h"
#include "harness/GameHarness.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"

using namespace Kelvane;

namespace {

// The axes, the clamp threshold and Core's settings are static and outlive a test, so they are set
// up before the service exists and put back afterwards.
class InputManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InputManager::ResetAxes();
    Core::GameSettings = std::make_shared<GameSettings>();
    // Chosen to differ from the 0.5 that TearDown puts back, so that a test can tell whether the
    // service really copied the tuned value.
    Core::GameSettings->Control.inputMoveClamp = 0.4f;
    eng::GameObject::Create("GlobalEvents")->AddComponent<GlobalEvents>();
    input = eng::GameObject::Create("InputManager")->AddComponent<InputManager>();
  }
  void TearDown() override {
    Core::GameSettings.reset();
    InputManager::ResetAxes();
    InputManager::inputMoveClamp = 0.5f;
  }
  kvtest::EngineHarness h;
  eng::Ref<InputManager> input;
};

TEST_F(InputManagerTest, AxesStartAtZeroAndHoldWhatTheJoystickWrote) {
  EXPECT_EQ(InputManager::Move().x, 0.0f);
  EXPECT_EQ(InputManager::Move().y, 0.0f);
  EXPECT_EQ(InputManager::Rotation().x, 0.0f);
  InputManager::WriteAxis(InputManager::MoveAxisName, eng::Vector2(0.3f, -0.8f));
  InputManager::WriteAxis(InputManager::RotationAxisName, eng::Vector2(-1, 0));
  // An axis name without a constant of its own works too. It is read back through the whole axis
  // map.
  InputManager::WriteAxis("aim", eng::Vector2(1, 1));
  // Frames without a held key must not write over what the joystick left there.
  h.RunFrames(3);
  EXPECT_EQ(InputManager::Move().x, 0.3f);
  EXPECT_EQ(InputManager::Move().y, -0.8f);
  EXPECT_EQ(InputManager::Rotation().x, -1.0f);
  EXPECT_EQ(InputManager::axises().at("aim").y, 1.0f);
  InputManager::WriteAxis(InputManager::MoveAxisName, eng::Vector2());
  EXPECT_EQ(InputManager::Move().y, 0.0f);
}

TEST_F(InputManagerTest, HeldMovementKeysMoveAndReleasingThemGivesTheJoystickBack) {
  // The joystick's y of 0.5 must vanish while D is held, which shows that keys replace its value
  // and do not add to it. Nothing writes the axis again, so the 0.5 at the end must have been kept
  // meanwhile.
  InputManager::WriteAxis(InputManager::MoveAxisName, eng::Vector2(0, 0.5f));
  eng::Input::FeedKey(eng::KeyCode::D, true);
  h.RunFrames(1);
  EXPECT_EQ(InputManager::Move().x, 1.0f);
  EXPECT_EQ(InputManager::Move().y, 0.0f);
  // Diagonal keys are not faster than one key.
  eng::Input::FeedKey(eng::KeyCode::W, true);
  h.RunFrames(1);
  eng::Vector2 diag = InputManager::Move();
  // Two keys would give (1, 1) with a length of about 1.41. Scaled to length 1, each part is about
  // 0.71 and the squares add up to 1.
  EXPECT_NEAR(diag.x * diag.x + diag.y * diag.y, 1.0f, 1e-5f);
  EXPECT_GT(diag.y, 0.0f);
  eng::Input::FeedKey(eng::KeyCode::D, false);
  eng::Input::FeedKey(eng::KeyCode::W, false);
  h.RunFrames(1);
  EXPECT_EQ(InputManager::Move().y, 0.5f);
}

TEST_F(InputManagerTest, FireFollowsTheFireButtonEachFrame) {
  h.RunFrames(1);
  EXPECT_FALSE(InputManager::Fire);
  eng::Input::SetButton("Fire1", true);  // the on-screen fire button
  h.RunFrames(1);
  EXPECT_TRUE(InputManager::Fire);
  eng::Input::SetButton("Fire1", false);
  h.RunFrames(1);
  EXPECT_FALSE(InputManager::Fire);
  eng::Input::FeedKey(eng::KeyCode::Space, true);
  h.RunFrames(1);
  EXPECT_TRUE(InputManager::Fire);
  eng::Input::FeedKey(eng::KeyCode::Space, false);

  // Destroyed, the service stops refreshing it.
  eng::Object::Destroy(input->gameObject());
  // No fire input is held at this point, so a running service would set this back to false on the
  // next frame. That it stays true proves that the updates have stopped.
  InputManager::Fire = true;
  h.RunFrames(1);
  EXPECT_TRUE(InputManager::Fire);
}

TEST_F(InputManagerTest, TheClampGivesOneOfFiveStepsWithTheTunedThreshold) {
  h.RunFrames(1);  // the first frame copies the tuned threshold
  ASSERT_FLOAT_EQ(InputManager::inputMoveClamp, 0.4f);
  // Zero stays zero, a size up to and including the threshold becomes the threshold, and anything
  // beyond becomes 1, with the sign kept. So 0.1 is raised to 0.4 and 0.41 jumps to 1.
  const std::pair<float, float> cases[] = {
      {0.0f, 0.0f},   {0.1f, 0.4f},   {0.4f, 0.4f},   {0.41f, 1.0f},  {3.0f, 1.0f},
      {-0.1f, -0.4f}, {-0.4f, -0.4f}, {-0.41f, -1.0f}, {-3.0f, -1.0f},
  };
  for (auto [in, out] : cases) EXPECT_EQ(InputManager::clampInputValue(in), out) << in;
}

// ---- vibration ------------------------------------------------------------------------------------

class VibratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Java objects and the list of bridge calls are static. Without the release, a service
    // found by an earlier test would be reused and the lookup calls expected here would not
    // appear.
    AndroidVibrator::ReleaseJavaObjects();
    AndroidBridgeCalls().clear();
  }
  void TearDown() override {
    eng::Device::SetPlatform(eng::RuntimePlatform::LinuxPlayer);
    AndroidVibrator::ReleaseJavaObjects();
    AndroidBridgeCalls().clear();
  }
};

TEST_F(VibratorTest, TheAndroidBackEndTakesTheServiceOnceAndCallsVibrateAndCancel) {
  using K = AndroidBridgeCall::Kind;
  eng::Device::SetPlatform(eng::RuntimePlatform::Android);
  std::unique_ptr<IVibrator> v = Core::CreateVibrator();
  ASSERT_NE(dynamic_cast<AndroidVibrator*>(v.get()), nullptr);
  // The whole list is compared, order included. At this point it shows that the service is looked
  // up on creation, before the first vibration.
  std::vector<AndroidBridgeCall> expected = {
      {K::GetStatic, AndroidVibrator::kPlayerClass, "currentActivity", {}},
      {K::Call, "activity", "getSystemService", {"vibrator"}},
  };
  EXPECT_EQ(AndroidBridgeCalls(), expected);

  v->Vibrate(250);
  v->Vibrate(0);   // nothing to ask for
  v->Vibrate(-5);  // the Java call would throw
  // The dynamic_cast above has already proved the type, so the static_cast is valid.
  static_cast<AndroidVibrator*>(v.get())->Cancel();
  expected.push_back({K::Call, "vibratorService", "vibrate", {"250"}});
  expected.push_back({K::Call, "vibratorService", "cancel", {}});
  EXPECT_EQ(AndroidBridgeCalls(), expected);

  // A second vibrator reuses the service it found.
  AndroidVibrator again;
  // A fresh lookup would add two calls to the four made so far.
  EXPECT_EQ(AndroidBridgeCalls().size(), expected.size());
}

TEST_F(VibratorTest, OtherPlatformsGetABackEndThatDoesNothing) {
  const std::pair<eng::RuntimePlatform, bool> cases[] = {
      {eng::RuntimePlatform::IPhonePlayer, true}, {eng::RuntimePlatform::LinuxPlayer, false},
      {eng::RuntimePlatform::WindowsPlayer, false}, {eng::RuntimePlatform::Editor, false}};
  for (auto [platform, ios] : cases) {
    eng::Device::SetPlatform(platform);
    std::unique_ptr<IVibrator> v = Core::CreateVibrator();
    EXPECT_EQ(dynamic_cast<IOSVibrator*>(v.get()) != nullptr, ios);
    EXPECT_EQ(dynamic_cast<OtherPlatformsVibrator*>(v.get()) != nullptr, !ios);
    // The call must return quietly on each of these platforms, and the empty list at the end shows
    // that none of them reached the Android bridge.
    v->Vibrate(100);
  }
  EXPECT_TRUE(AndroidBridgeCalls().empty());
}

}  // namespace
