// The match camera follows the local player exactly while it is shown, eases its size toward
// the target, and decides what is on screen (the models' IsOffScreen).
#include <gtest/gtest.h>

#include "harness/MatchFixture.h"
#include "match/CharSkin.h"
#include "match/Character.h"
#include "match/MatchCamera.h"

using namespace Kelvane;
using eng::Vector3;

TEST(MatchCamera, FollowsTheShownPlayerExactlyAndStaysWhereItWasWhileThePlayerIsHidden) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  CharCamera* cam = CharCamera::instance.get();
  ASSERT_NE(cam, nullptr);
  Character* me = m.Me();
  EXPECT_EQ(cam->target.get(), me);
  me->PlaceAt({6, 0, -7});
  ASSERT_TRUE(m.RunFrames(1));
  EXPECT_EQ(cam->transform()->position(), me->transform()->position());
  // The pivot and the camera keep the angle and offset the arena gave them.
  const Vector3 offset = cam->cam->transform()->position() - cam->transform()->position();
  m.Move({1, 0});
  ASSERT_TRUE(m.RunSeconds(0.5));
  m.Move({0, 0});
  ASSERT_TRUE(m.RunFrames(1));
  EXPECT_EQ(cam->transform()->position(), me->transform()->position());
  EXPECT_LT(Vector3::Distance(cam->cam->transform()->position() - cam->transform()->position(), offset), 1e-4f);
  // Hidden (dead and gone, waiting to come back): the camera stays.
  me->SetActive(false);
  EXPECT_FALSE(cam->target);
  const Vector3 stayed = cam->transform()->position();
  me->PlaceAt({-6, 0, 6});
  ASSERT_TRUE(m.RunFrames(2));
  EXPECT_EQ(cam->transform()->position(), stayed);
  me->SetActive(true);
  ASSERT_TRUE(m.RunFrames(1));
  EXPECT_EQ(cam->transform()->position(), me->transform()->position());
}

TEST(MatchCamera, TheSizeEasesTowardTheScaledTargetAndWhatItSeesIsOnScreen) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  CharCamera* cam = CharCamera::instance.get();
  ASSERT_NE(cam, nullptr);
  const float def = cam->defailtCamSize;
  ASSERT_GT(def, 0);
  EXPECT_FLOAT_EQ(cam->targetCamSize, def);  // the character passes scale 1
  CharCamera::SetScale(2);
  EXPECT_FLOAT_EQ(cam->targetCamSize, def * 1.3f);
  ASSERT_TRUE(m.RunFrames(60));
  EXPECT_NEAR(cam->cam->orthographicSize, def + 60 * m.dt() * CharCamera::kSizeSpeed, 1e-4f);
  CharCamera::SetScale(1);
  ASSERT_TRUE(m.RunSeconds(3));
  EXPECT_FLOAT_EQ(cam->cam->orthographicSize, def);
  // Next to the player: on screen; in the far corner of the arena: off it.
  Character* me = m.Me();
  std::vector<Character*> bots = m.Bots();
  me->PlaceAt({8, 0, -8});
  bots[0]->PlaceAt({7, 0, -6});
  bots[1]->PlaceAt({-9, 0, 9});
  ASSERT_TRUE(m.RunFrames(2));
  EXPECT_FALSE(me->skin->IsOffScreen());
  EXPECT_FALSE(bots[0]->skin->IsOffScreen());
  EXPECT_TRUE(bots[1]->skin->IsOffScreen());
}
