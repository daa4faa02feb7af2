/*
 * Loads the shipped arenas without a window and checks that a match can be played in them, then
 * feeds the loader and the play check faulty input. A scene goes from its JSON layout through
 * LoadArenaLayout and its validation to objects and a nav mesh, and CheckArenaScene then reports
 * points that are blocked or cut off. The resource root, scene registry, nav mesh, Core::GameData
 * and match set-up callback are shared by the whole process, so the fixtures set them before each
 * test and undo their changes afterwards. The last test draws an arena off screen and compares
 * single pixels with the layout's colours.
 */
#include "scenes/arena/ArenaScenes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/Core.h"
#include "core/ScenesLoader.h"
#include "data/GameData.h"
#include "harness/GameHarness.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/WorldView.h"
#include "platform/resources/Resources.h"

using namespace Kelvane;
using eng::GameObject;
using eng::Vector3;

namespace {

// The harness h is a member, so it exists before the constructor body runs and is still alive
// while the destructor body cleans up.
class ArenaFixture : public ::testing::Test {
 protected:
  ArenaFixture() {
    eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets");
    // The screenshot test renders at this same size, so screen points and picture pixels match.
    eng::Input::SetScreenSize(540, 960);
    // An empty GameData is enough to count as started. Without it, an opened arena sends the
    // player back to the First scene.
    Core::GameData = std::make_shared<GameData>();  // as after start-up
    eng::SceneManager::ClearRegistry();
    // A stub stands in for the First scene, so the way back can be tested by the scene's name
    // alone.
    eng::SceneManager::Register(ScenesLoader::First, [](eng::Scene&) { GameObject::Create("FirstMarker"); });
    // This must follow ClearRegistry, which would otherwise drop the arenas again.
    RegisterArenaScenes();
  }
  ~ArenaFixture() override {
    Core::GameData.reset();
    // A test's callback may capture its local variables, so it must not outlive the test.
    SetArenaMatchSetUp({});
    eng::SceneManager::ClearRegistry();
    eng::NavMesh::Current().Clear();
  }
  // One frame is run before the check. The result is false if that frame fails, if no scene is
  // active, or if another scene is active, for example after being sent back to First.
  bool Load(const std::string& name) {
    eng::SceneManager::LoadScene(name);
    return h.RunFrames(1) && eng::SceneManager::GetActiveScene() &&
           eng::SceneManager::GetActiveScene()->name() == name;
  }
  static int LayerOf(const char* path) {
    GameObject* g = GameObject::Find(path);
    // A missing object gives -1, so the comparison in the test fails with a message instead of
    // reading through a null pointer.
    return g ? g->layer() : -1;
  }
  kvtest::EngineHarness h;
};

// The scene name is the test parameter, so each arena is reported as its own test.
class EveryArena : public ArenaFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryArena, LoadsHeadlessWithItsNavMeshAndPassesThePlayCheck) {
  const std::string name = GetParam();
  ASSERT_TRUE(Load(name)) << name;
  ArenaScene* arena = ArenaScene::Current();
  ASSERT_NE(arena, nullptr);
  ASSERT_TRUE(arena->layout);
  // This refers to the layout held by the running scene, so it is valid only while that scene
  // stays loaded.
  const ArenaLayout& l = *arena->layout;
  EXPECT_EQ(l.name, name);
  ASSERT_TRUE(eng::NavMesh::Current().IsBuilt());
  // Each problem becomes a failure of its own, so one run lists everything wrong with an arena.
  for (const std::string& problem : CheckArenaScene()) ADD_FAILURE() << name << ": " << problem;

  // The places the match looks for.
  EXPECT_EQ(GameObject::Find("SpawnPoints")->children().size(), l.spawnPoints.size());
  EXPECT_EQ(GameObject::Find("WayPoints")->children().size(), l.wayPoints.size());
  EXPECT_EQ(GameObject::Find("RingPoints")->children().size(), l.ring.spawnPoints.size());
  for (const char* path : {"GameCore", "Ring", "BloodEffect", "Corners/LeftBottom", "Corners/RightTop", "Island/Teleport",
                           "Island/Teleport/healChar", "Island/Teleport/maxHealthLabel", "Island/NextArenaTeleport",
                           "Island/HealPoint", "Island/PerkPoint", "Island/DamagePoint", "Island/MaxHealthPoint",
                           "CameraRig/Pivot/Camera", "CoreChecker"})
    EXPECT_NE(GameObject::Find(path), nullptr) << name << ": " << path;
  eng::Camera* cam = eng::Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->gameObject()->Path(), "CameraRig/Pivot/Camera");
  EXPECT_EQ(cam->orthographic, l.camera.orthographic);
  // The rig looks at its own position: the middle of the screen is the rig's point on the floor.
  std::optional<Vector3> g = cam->ScreenPointToGround(eng::Input::screenSize() * 0.5f);
  // A view ray need not meet the ground, so the result is optional and is checked before use.
  ASSERT_TRUE(g);
  Vector3 rig = GameObject::Find("CameraRig")->transform()->position();
  EXPECT_LT(Vector3::Distance(*g, rig), 1e-2f);

  // Layers and tags the match's contacts rely on.
  if (!l.obstacles.empty()) {
    EXPECT_EQ(LayerOf("Obstacles/Obstacle0"), eng::Layers::NameToLayer("Obstacles"));
  }
  if (!l.lowObstacles.empty()) {
    EXPECT_EQ(LayerOf("LowObstacles/LowObstacle0"), eng::Layers::NameToLayer("PlayerObstacles"));
  }
  // The Traps group must exist even in an arena without traps, as it is read without a null check.
  // The loop then simply has nothing to test. The same holds for PowerUps.
  for (const auto& t : GameObject::Find("Traps")->children()) {
    EXPECT_TRUE(t->CompareTag("Trap"));
    EXPECT_EQ(t->layer(), eng::Layers::NameToLayer("Trap"));
    EXPECT_TRUE(t->GetComponent<eng::Collider>()->isTrigger());
  }
  for (const auto& p : GameObject::Find("PowerUps")->children()) {
    EXPECT_TRUE(p->CompareTag("PowerUp"));
    EXPECT_TRUE(p->GetComponent<eng::Collider>()->isTrigger());
  }
  // The nav mesh built while the scene was made equals one built from the awake colliders.
  Vector3 probe = GameObject::Find("SpawnPoints")->children().front()->transform()->position();
  // The first path must be computed before the rebuild, because the rebuild replaces the current
  // mesh.
  eng::NavPath before = eng::NavMesh::Current().CalculatePath(probe, GameObject::Find("Island/Teleport")->transform()->position());
  ASSERT_TRUE(arena->RebuildNavMesh());
  eng::NavPath after = eng::NavMesh::Current().CalculatePath(probe, GameObject::Find("Island/Teleport")->transform()->position());
  // Only the number of corners is compared.
  EXPECT_EQ(before.corners.size(), after.corners.size());
}

// The cases come from ArenaSceneNames, so an arena added there is tested without a change here.
// The name is also used as the test name, which GoogleTest limits to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, EveryArena, ::testing::ValuesIn(ArenaSceneNames()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

TEST_F(ArenaFixture, WallsKeepCharactersOnTheFloorAndLowBlocksStopOnlyCharacters) {
  ASSERT_TRUE(Load("Level1"));
  const ArenaRect main = ArenaScene::Current()->layout->floor.front();
  // Makes a round body of radius 0.4 whose layer decides what it collides with. The low block test
  // relies on that: Walker and Knife differ in layer, not in shape or speed.
  auto body = [](const char* name, const char* layer, Vector3 at, Vector3 v) {
    GameObject* g = GameObject::Create(name);
    g->SetLayer(eng::Layers::NameToLayer(layer));
    g->transform()->SetPosition(at);
    auto* rb = g->AddComponent<eng::Rigidbody>();
    g->AddComponent<eng::CircleCollider>()->SetRadius(0.4f);
    rb->SetVelocity(v);
    return g;
  };
  // Running west from the middle, a character stops at the rim.
  GameObject* runner = body("Runner", "Player", {0, 0, -8}, {-20, 0, 0});
  // Level1's low block at (-5, -4) is 3 x 1: a character moving north stops at it, a
  // projectile flies over it.
  GameObject* walker = body("Walker", "Player", {-5, 0, -7}, {0, 0, 10});
  // The block spans x from -6.5 to -3.5 and z from -4.5 to -3.5, so this path crosses it.
  // Unhindered, the knife travels 15 units, from z = -7 to z = 8.
  GameObject* knife = body("Knife", "Bullet", {-4.6f, 0, -7}, {0, 0, 10});
  ASSERT_TRUE(h.RunSeconds(1.5));
  EXPECT_GE(runner->transform()->position().x, main.minX - 0.05f) << "left the floor";
  // The block's near face is at z = -4 - 0.5 = -4.5. The walker's centre should stay in front of
  // it, with 0.05 allowed for contact.
  EXPECT_LT(walker->transform()->position().z, -4.5f + 0.05f) << "walked through the low block";
  EXPECT_GT(knife->transform()->position().z, -3.0f) << "the projectile was stopped by a low block";
}

TEST_F(ArenaFixture, SceneOpenedWithoutStartUpGoesBackToFirst) {
  Core::GameData.reset();
  // LoadScene is called directly because the Load helper expects the named arena to stay active,
  // and here it must not.
  eng::SceneManager::LoadScene("Arena_B");
  // Several frames are needed: the arena has to open before it can be left, and First then has to
  // load in turn.
  ASSERT_TRUE(h.RunFrames(3));
  ASSERT_TRUE(eng::SceneManager::GetActiveScene());
  EXPECT_EQ(eng::SceneManager::GetActiveScene()->name(), ScenesLoader::First);
}

TEST_F(ArenaFixture, TheMatchSetUpRunsInEveryArenaBuild) {
  std::vector<std::string> seen;
  // The callback is set once and must be called for each arena built after that, with that arena's
  // own layout.
  SetArenaMatchSetUp([&](const ArenaLayout& l) {
    seen.push_back(l.name);
    EXPECT_NE(GameObject::Find("SpawnPoints"), nullptr) << "after the arena's objects";
  });
  ASSERT_TRUE(Load("Arena_C"));
  ASSERT_TRUE(Load("World1_Arena0"));
  EXPECT_EQ(seen, (std::vector<std::string>{"Arena_C", "World1_Arena0"}));
}

// ---- layouts that must be refused ------------------------------------------------------------

class BadLayouts : public ArenaFixture {
 protected:
  // The base constructor has already pointed the resources at the shipped assets. This moves them
  // to an empty folder, so a layout exists only if the test writes it.
  BadLayouts() {
    std::filesystem::create_directories(dir.path() + "/Scenes");
    eng::Resources::SetRoot(dir.path());
  }
  // This runs before the member dir is destroyed, so the root never points at a deleted folder.
  ~BadLayouts() override { eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets"); }
  // A sound layout from the shipped one, with a change.
  eng::Json Base() {
    // The file is opened by its full path, because the resource root now leads to the temporary
    // folder.
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/assets/Scenes/Level1.json");
    return eng::Json::parse(in);
  }
  void Write(const std::string& name, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the next load.
    std::ofstream(dir.path() + "/Scenes/" + name + ".json") << text;
  }
  kvtest::TempDir dir;
};

TEST_F(BadLayouts, UnsoundValuesAreRefusedWithTheirKey) {
  // Each case makes one change to a sound layout and gives the text the logged error must contain,
  // so that a designer can find the bad entry.
  struct Case {
    const char* what;
    std::function<void(eng::Json&)> change;
    const char* mention;
  };
  const Case cases[] = {
      {"no floor", [](eng::Json& j) { j["floor"] = eng::Json::array(); }, "floor"},
      {"empty floor rect", [](eng::Json& j) { j["floor"][0]["maxX"] = j["floor"][0]["minX"]; }, "floor[0]"},
      {"far-off coordinate", [](eng::Json& j) { j["spawnPoints"][1]["x"] = 1e9; }, "spawnPoints[1]"},
      {"no spawn points", [](eng::Json& j) { j["spawnPoints"] = eng::Json::array(); }, "spawnPoints"},
      {"no way points", [](eng::Json& j) { j.erase("wayPoints"); }, "wayPoints"},
      {"negative obstacle size", [](eng::Json& j) { j["obstacles"][0]["sizeX"] = -2; }, "obstacles[0]"},
      {"ring that grows", [](eng::Json& j) { j["ring"]["minScale"] = 500; }, "ring"},
      {"trap damage over 100 %", [](eng::Json& j) { j["traps"] = {{{"x", 0}, {"z", 0}, {"damage", 250}}}; }, "traps[0]"},
      {"bad colour", [](eng::Json& j) { j["colors"]["floor"] = "green"; }, "colors.floor"},
      {"wrong type", [](eng::Json& j) { j["camera"]["size"] = "big"; }, "size"},
      {"crossed gem corners", [](eng::Json& j) { std::swap(j["gemLeftBottom"], j["gemRightTop"]); }, "gem corners"},
      {"too many points", [](eng::Json& j) {
         // The loop runs to kArenaMaxItems inclusive and so adds one point more than that, which
         // is over the limit whatever the base layout holds.
         for (size_t i = 0; i <= kArenaMaxItems; ++i) j["wayPoints"].push_back({{"x", 0}, {"z", 0}});
       }, "wayPoints"},
  };
  // Shows that the shipped layouts are out of reach, so the success below comes from the file just
  // written.
  ASSERT_TRUE(LoadArenaLayout("Good") == std::nullopt) << "nothing written yet";
  Write("Good", Base().dump());
  // Without this, every refusal below could come from a fault in the base layout.
  ASSERT_TRUE(LoadArenaLayout("Good").has_value()) << "the base layout is sound";
  for (const Case& c : cases) {
    // A fresh copy keeps the changes apart, so each refusal has a single cause.
    eng::Json j = Base();
    c.change(j);
    Write("Bad", j.dump());
    // The log is emptied so that the key must be named by this case and not by an earlier one.
    h.log().Clear();
    EXPECT_FALSE(LoadArenaLayout("Bad").has_value()) << c.what;
    EXPECT_TRUE(h.log().Contains(c.mention)) << c.what << ": the error names " << c.mention;
  }
}

TEST_F(BadLayouts, NamesThatWouldReadAnotherFileAreRefused) {
  // Covers a path upwards, a subfolder, an empty name, a file extension, a space and a drive
  // prefix. The name becomes part of a file path, so it is refused by its form.
  for (const char* name : {"../Data/GameData", "Scenes/Level1", "", "Level1.json", "a b", "C:\\x"}) {
    EXPECT_FALSE(IsArenaSceneName(name)) << name;
    EXPECT_FALSE(LoadArenaLayout(name).has_value()) << name;
  }
  EXPECT_TRUE(IsArenaSceneName("World1_Arena0"));
}

TEST_F(BadLayouts, AnArenaWithoutAUsableLayoutKeepsNoStaleNavMesh) {
  Write("Level1", Base().dump());
  ASSERT_TRUE(Load("Level1"));
  // A mesh must exist at this point, or its absence after the second load would prove nothing.
  ASSERT_TRUE(eng::NavMesh::Current().IsBuilt());
  Write("Level2", "{ not json");
  h.log().Clear();
  // The scene still opens under its own name. Only the arena inside it is missing, so Load
  // succeeds.
  ASSERT_TRUE(Load("Level2"));
  EXPECT_FALSE(eng::NavMesh::Current().IsBuilt()) << "the previous arena's mesh would send bots through walls";
  EXPECT_EQ(ArenaScene::Current(), nullptr);
  EXPECT_NE(GameObject::Find("CoreChecker"), nullptr);
  EXPECT_TRUE(h.log().Contains("Level2"));
}

// ---- the play check itself -------------------------------------------------------------------

TEST_F(ArenaFixture, PlayCheckFindsBlockedPointsAndACutOffIsland) {
  // The main floor ends at z = 8 and the island begins at z = 12, a gap of 4 units with nothing to
  // walk on.
  ArenaLayout l;
  l.name = "Broken";
  l.floor = {{-8, -8, 8, 8}};  // no way to the island
  l.island.floor = {-4, 12, 4, 18};
  l.island.teleport = {0, 14};
  l.island.nextArenaTeleport = {0, 16};
  l.island.heal = {-2, 14};
  l.island.perk = {2, 14};
  l.island.damage = {-2, 16};
  l.island.maxHealth = {2, 16};
  // The block is centred on (3, 3) and is 2 by 2, so it covers 2 to 4 on both axes.
  l.obstacles = {ArenaObstacle{3, 3, 2, 2, 0, 0, 1}};
  l.spawnPoints = {{-4, -4}, {3, 3}};  // the second stands inside the block
  l.wayPoints = {{0, 0}, {7.9f, 0}};   // the second is inside the edge clearance
  l.gemLeftBottom = {-7, -7};
  l.gemRightTop = {7, 7};
  std::string error;
  // Validation accepts this layout: its values are sound one by one. Whether points can be reached
  // shows only in the built scene, which is what the play check is for.
  ASSERT_TRUE(l.Validate(&error)) << error;
  BuildArena(l);
  ASSERT_TRUE(h.RunFrames(1));
  std::vector<std::string> problems = CheckArenaScene();
  auto has = [&](const std::string& s) {
    for (const std::string& p : problems)
      if (p == s) return true;
    return false;
  };
  EXPECT_TRUE(has("SpawnPoints/Point1 is off the walkable mesh"));
  EXPECT_TRUE(has("WayPoints/Point1 is off the walkable mesh"));
  EXPECT_TRUE(has("Island/Teleport is not reachable from SpawnPoints/Point0"));
  // The sound points must not be reported, or a check that rejects everything would pass this
  // test.
  EXPECT_FALSE(has("SpawnPoints/Point0 is off the walkable mesh"));
  EXPECT_FALSE(has("WayPoints/Point0 is not reachable from SpawnPoints/Point0"));
}

// ---- a picture ---------------------------------------------------------------------------

TEST_F(ArenaFixture, ScreenshotShowsFloorObstaclesAndBodiesInTheCamerasView) {
  ASSERT_TRUE(Load("Arena_A"));
  auto sdl = eng::SdlRenderer::CreateOffscreen(540, 960);
  ASSERT_TRUE(sdl);
  const eng::Color bodyColors[] = {{0.95f, 0.2f, 0.2f, 1}, {0.2f, 0.45f, 0.95f, 1}, {0.95f, 0.8f, 0.1f, 1}};
  const Vector3 bodyAt[] = {{-2.5f, 0, -4}, {3, 0, 4}, {2.5f, 0, -6}};
  for (int i = 0; i < 3; ++i) {
    GameObject* g = GameObject::Create("Body" + std::to_string(i));
    g->transform()->SetPosition(bodyAt[i]);
    g->transform()->SetEulerAngles({0, 60.0f * static_cast<float>(i), 0});
    auto* s = g->AddComponent<eng::WorldSprite>();
    s->radius = 0.5f;
    s->color = bodyColors[i];
    s->facingMark = true;
    s->weaponMark = true;
  }
  sdl->BeginFrame(eng::Color::black());
  eng::WorldView::Stats st = eng::WorldView::Draw(*sdl);
  sdl->EndFrame();
  EXPECT_GT(st.culled, 0) << "the camera shows part of the arena";
  // With KV_ARENA_SHOT set, the picture is written to that path and kept for viewing. Otherwise it
  // goes to a temporary folder.
  const char* keep = std::getenv("KV_ARENA_SHOT");
  kvtest::TempDir dir;
  const std::string file = keep ? std::string(keep) : dir.File("Arena_A.png");
  ASSERT_TRUE(sdl->SavePng(file));
  EXPECT_GT(std::filesystem::file_size(file), 1000u);

  eng::Camera* cam = eng::Camera::main();
  cam->SetTargetSize(540, 960);
  auto pixel = [&](Vector3 w) {
    Vector3 s = cam->WorldToScreenPoint(w);
    // Screen points count y upwards from the bottom and picture rows count down from the top, so y
    // is flipped: a point at y = 900 is read from row 60.
    return sdl->ReadPixel(static_cast<int>(s.x), static_cast<int>(960 - s.y));
  };
  auto same = [](eng::Color a, eng::Color b) {
    // Each 8-bit channel may differ by 3, which leaves room for rounding but not for another
    // layout colour that is clearly different.
    return std::abs(a.R8() - b.R8()) <= 3 && std::abs(a.G8() - b.G8()) <= 3 && std::abs(a.B8() - b.B8()) <= 3;
  };
  const ArenaLayout& l = *ArenaScene::Current()->layout;
  EXPECT_TRUE(same(pixel({-4, 0, 1}), *eng::Color::FromHex(l.colors.floor))) << "floor";
  // The point is raised to the height of the block's top face, since the floor below it is
  // covered. The pillar is sampled in the same way at 1.5.
  EXPECT_TRUE(same(pixel({0, 0.6f, 0}), *eng::Color::FromHex(l.colors.lowObstacle))) << "the low block's top";
  EXPECT_TRUE(same(pixel({0, 1.5f, -8}), *eng::Color::FromHex(l.colors.obstacle))) << "a pillar's top";
  for (int i = 0; i < 3; ++i) {
    // The back of each body (away from its facing and weapon marks).
    Vector3 fwd = eng::Quaternion::Euler(0, 60.0f * static_cast<float>(i), 0) * Vector3::forward();
    // The sample lies 0.3 behind the centre, inside the radius of 0.5. The direction uses the same
    // yaw the body was given: 0, 60 or 120 degrees.
    EXPECT_TRUE(same(pixel(bodyAt[i] - fwd * 0.3f), bodyColors[i])) << "body " << i;
  }
}

}  // namespace
