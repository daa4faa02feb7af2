// Utilities, the clock service and the weighted choice.
#include <gtest/gtest.h>

#include "core/TimeManager.h"
#include "core/Utils.h"
#include "harness/GameHarness.h"

using namespace Kelvane;

// Checks the number and text helpers, the day id, the weighted choice and a few scene components
// against fixed expected values. The helpers are called directly, while tests that draw at random
// or need frames build an EngineHarness first, so it is destroyed after the other locals.
// Component tests create game objects, advance them with RunFrames or draw a camera, then read
// back the transform, the image or the shared render settings. Fog and the camera handlers are
// static state, so the camera test undoes its changes before it ends.
TEST(Utils, NumberWithSpaces) {
  struct Case {
    int64_t n;
    const char* text;
  };
  // Grouping covers 1000 up to 999999999999999. One more, the sixteen-digit 1000000000000000,
  // stays plain, and so does the negative -5000.
  for (Case c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1 000"}, Case{-5000, "-5000"}, Case{123456, "123 456"},
                 Case{1234567, "1 234 567"}, Case{12345678901234, "12 345 678 901 234"},
                 Case{999999999999999, "999 999 999 999 999"}, Case{1000000000000000, "1000000000000000"}})
    EXPECT_EQ(Utils::NumberWithSpacec(c.n), c.text) << c.n;
}

TEST(Utils, NumberListsDistancesAndShuffle) {
  EXPECT_EQ(Utils::StringsToInts({"1", "-2", "30"}), (std::vector<int>{1, -2, 30}));
  EXPECT_THROW(Utils::StringsToInts({"1", "x"}), std::invalid_argument);
  EXPECT_EQ(Utils::IntsToString(std::vector<int>{1, 2, 3}), "1,2,3");
  EXPECT_EQ(Utils::IntsToString(std::vector<int>{}), "");
  // Height is ignored: x differs by 3 and z by 4, so the distance is sqrt(9 + 16) = 5, although y
  // differs by 12.
  EXPECT_FALSE(Utils::CheckPlanarDistance({0, 5, 0}, {3, -7, 4}, 5.0f));  // exactly 5 apart: false
  EXPECT_TRUE(Utils::CheckPlanarDistance({0, 5, 0}, {3, -7, 4}, 5.001f));
  EXPECT_FLOAT_EQ(Utils::GetPlanarDistance({0, 0, 0}, {3, 9, 4}), 5.0f);
  EXPECT_EQ(Utils::Pairing(3, 7), 3007);
  std::vector<int> v{1, 2, 3, 4, 5, 6};
  Utils::Shuffle(v);
  // Sorting a copy makes the check independent of the random order; a lost or doubled element
  // would still fail it.
  std::vector<int> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  std::vector<int> one{9};
  Utils::Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{9});
}

TEST(StringsCache, CachedAndFormatted) {
  // 1500 already lies outside the cache, so this pair straddles its upper edge. The negative and
  // the value too large for 32 bits must read just as well.
  EXPECT_EQ(StringsCache::GetNumber(1499), "1499");
  EXPECT_EQ(StringsCache::GetNumber(1500), "1500");
  EXPECT_EQ(StringsCache::GetNumber(-1), "-1");
  EXPECT_EQ(StringsCache::GetNumber(int64_t{5000000000}), "5000000000");
  EXPECT_EQ(StringsCache::GetNumberWithZero(7), "07");
  EXPECT_EQ(StringsCache::GetNumberWithZero(12), "12");
}

TEST(StringsCache, TextsOutsideTheCacheStayValidSideBySide) {
  // A clock "12:34" and a counter "1500/1600" join two numbers outside the cache in one line.
  EXPECT_EQ(StringsCache::GetNumberWithZero(12) + ":" + StringsCache::GetNumberWithZero(34), "12:34");
  EXPECT_EQ(StringsCache::GetNumber(1500) + "/" + StringsCache::GetNumber(1600), "1500/1600");
  // Both results are held at once. If texts outside the cache shared one buffer, the second call
  // would overwrite the first and the sum would read "-6-6".
  const auto& a = StringsCache::GetNumber(-5);
  const auto& b = StringsCache::GetNumber(-6);
  EXPECT_EQ(a + b, "-5-6");
}

TEST(TimeManagerDayId, Table) {
  struct Case {
    int y, m, d;
    int id;
  };
  // The id joins year, month and day of the year without padding: 3 February is day 31 + 3 = 34,
  // giving 2019, 2, 34. With the day of the month, 11 January and 1 November would both become
  // 2019111.
  for (Case c : {Case{2019, 2, 3, 2019234}, Case{2019, 12, 31, 201912365}, Case{2020, 1, 1, 202011},
                 Case{2019, 1, 11, 2019111}, Case{2019, 11, 1, 201911305}})
    EXPECT_EQ(TimeManager::GetDayId(eng::Clock::FromCivil(c.y, c.m, c.d, 13)), c.id);
}

namespace {
struct W : IWeighted {
  int w;
  explicit W(int x) : w(x) {}
  int GetWeight() const override { return w; }
};
}  // namespace

TEST(WeightedChoice, OnlyPositiveWeightsAreChosen) {
  kvtest::EngineHarness h;
  std::vector<W> items{W(0), W(5), W(0), W(5)};
  int counts[4] = {};
  // Choose returns a pointer into items, so subtracting data() gives the index. Two weights of 5
  // out of 10 should each take about 2000 of the 4000 draws.
  for (int i = 0; i < 4000; ++i) ++counts[WeightedRandomization::Choose(items) - items.data()];
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[2], 0);
  EXPECT_NEAR(counts[1], 2000, 200);
  // With no positive weight the first element is returned; only an empty list gives null.
  std::vector<W> zeros{W(0), W(-3)};
  EXPECT_EQ(WeightedRandomization::Choose(zeros), &zeros[0]);
  std::vector<W> none;
  EXPECT_EQ(WeightedRandomization::Choose(none), nullptr);
}

#include "core/SmallComponents.h"
#include "platform/ui/Graphic.h"

TEST(ImageSpriteAnimationTest, SwitchesEvery30Or31FramesAtTwoPerSecondAndIgnoresAnEmptyList) {
  kvtest::EngineHarness h;
  eng::GameObject* go = eng::GameObject::Create("Anim");
  auto* img = go->AddComponent<eng::Image>();
  // The object stays inactive until fps and the sprites are set, so the animation never runs half
  // configured.
  go->SetActive(false);
  auto* anim = go->AddComponent<ImageSpriteAnimation>();
  anim->fps = 2;
  anim->maskSprites = {"a", "b", "c"};
  go->SetActive(true);
  std::vector<int64_t> switches;
  std::string last = img->sprite;
  for (int i = 0; i < 200; ++i) {
    h.RunFrames(1);
    if (img->sprite != last) {
      switches.push_back(eng::Time::frameCount());
      last = img->sprite;
    }
  }
  ASSERT_GE(switches.size(), 4u);
  // Gaps are counted from the first recorded switch, which leaves the start-up time out of the
  // measurement.
  for (size_t i = 1; i < switches.size(); ++i) {
    int64_t gap = switches[i] - switches[i - 1];
    EXPECT_TRUE(gap == 30 || gap == 31) << gap;
  }
  eng::GameObject* empty = eng::GameObject::Create("Empty");
  empty->AddComponent<eng::Image>();
  empty->AddComponent<ImageSpriteAnimation>();
  EXPECT_TRUE(h.RunFrames(5));
}

#include "core/GlobalEvents.h"
#include "platform/render/Camera.h"
#include "platform/render/IRenderer.h"
#include "platform/render/WorldView.h"

TEST(CameraComponents, BillboardFacesTheCameraAndFogIsOffOnlyForItsCamera) {
  kvtest::EngineHarness h;
  eng::GameObject::Create("Hub")->AddComponent<GlobalEvents>();
  eng::GameObject* camObj = eng::GameObject::Create("Camera");
  camObj->SetTag(eng::Camera::kMainCameraTag);
  camObj->AddComponent<eng::Camera>();
  camObj->transform()->SetRotation(eng::Quaternion::Euler(60, 30, 0));
  eng::GameObject* board = eng::GameObject::Create("Plate");
  board->AddComponent<LookAtCamera>();
  h.RunFrames(2);
  eng::Vector3 camF = camObj->transform()->forward();
  eng::Vector3 f = board->transform()->forward();
  EXPECT_LT(eng::Vector3::Distance(f, -camF), 1e-3f);

  eng::RenderSettings::fog = true;
  camObj->AddComponent<DisableFogPerCamera>();
  // Starts as true so that a later false proves the handler ran.
  bool fogWhileDrawing = true;
  auto t = eng::Camera::onPreRender.Add([&](eng::Camera&) { fogWhileDrawing = eng::RenderSettings::fog; });
  eng::NullRenderer r;
  eng::WorldView::Draw(r, camObj->GetComponent<eng::Camera>());
  EXPECT_TRUE(eng::RenderSettings::fog);  // back as it was after the draw
  // The handler writes to a local by reference, so it must be removed before that local goes out
  // of scope.
  eng::Camera::onPreRender.Remove(t);
  EXPECT_FALSE(fogWhileDrawing);  // handlers run in the order added: the fog switch came first
  // A second camera without the component draws with fog.
  eng::GameObject* other = eng::GameObject::Create("Other");
  other->AddComponent<eng::Camera>();
  bool otherFog = false;
  auto t2 = eng::Camera::onPreRender.Add([&](eng::Camera& c) {
    if (c.gameObject() == other) otherFog = eng::RenderSettings::fog;
  });
  eng::WorldView::Draw(r, other->GetComponent<eng::Camera>());
  EXPECT_TRUE(otherFog);
  eng::Camera::onPreRender.Remove(t2);
  eng::RenderSettings::fog = false;
}
