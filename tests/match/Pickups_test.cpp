// The gem grid, the health items and the power-up stands, in real arena scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "data/GameSettings.h"
#include "match/PUNConnection.h"
#include "match/PowerUpType.h"
#include "platform/physics/Physics.h"
#include "tests/match/PickupsSupport.h"

using namespace Kelvane;
using namespace pickups_test;
using eng::Vector3;

// ---- the gem grid ------------------------------------------------------------------------------

TEST(GemGrid, GemsSitOnEvenCellsNearTheMeshEvenWithOddCorners) {
  // World1_Arena0's corners are even; World1_Arena1's (-11, -13) and (11, 13) are odd, and its
  // floor reaches past them, so a walk that wrapped to the odd first column would place gems there.
  for (int arena : {101, 102}) {
    // The harness is built inside the loop, so the second arena starts in a harness of its own and
    // takes nothing over from the first.
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.StartArena(arena));
    BonusesSpawner* b = GameCore::Bonuses.get();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isEnabled);
    const auto* arenaCorners = &b->corners;
    // The bounds are the corner positions cast to int, which cuts any fraction towards zero. For
    // arena 102 that gives minx = -11, and steps of two from there (-11, -9, -7) would meet odd
    // columns alone.
    EXPECT_EQ(b->minx, static_cast<int>(arenaCorners->leftBottom->position().x)) << arena;
    EXPECT_EQ(b->maxz, static_cast<int>(arenaCorners->rightTop->position().z)) << arena;
    // One entry per integer cell.
    EXPECT_EQ(b->points.size(), static_cast<size_t>((b->maxx - b->minx + 1) * (b->maxz - b->minz + 1))) << arena;
    // The fill made its 3000 attempts, so the even cells are all taken and the walk wrapped often.
    EXPECT_GE(b->spawnAttempts, BonusesSpawner::kMaxBonuses);
    int placed = 0;
    for (int x = b->minx; x <= b->maxx; ++x)
      for (int z = b->minz; z <= b->maxz; ++z) {
        // The map has an entry for a cell even when no gem lies there, so this test must come
        // before the entry is dereferenced below.
        if (!b->HasPoint(x, z)) continue;
        ++placed;
        // Comparing the remainder with 0 works for both signs. In C++ -11 % 2 is -1, so a test
        // against 1 would let negative odd cells through.
        EXPECT_TRUE(x % 2 == 0 && z % 2 == 0) << arena << ": a gem on " << x << ", " << z;
        const Vector3 p = b->points[Utils::Pairing(x, z)]->transform()->position();
        // A gem may lie off the centre of its cell. Even cells are 2 apart, so an offset under 0.8
        // still leaves it at least 1.2 from any other even cell, and it can't be mistaken for a
        // neighbour's gem.
        EXPECT_LT(Utils::GetPlanarDistance(p, {static_cast<float>(x), 0, static_cast<float>(z)}), 0.8f) << x << ", " << z;
        EXPECT_FLOAT_EQ(p.y, 0.07f);
      }
    // The walk includes both end columns and odd cells, so this ties the running counter to what
    // the map really holds. A gem counted twice, or overwritten in its cell, would show up here.
    EXPECT_EQ(placed, b->pointsNumber) << arena;
    // Nearly every even cell of the floor holds one (those by the rim walls and blocks excepted).
    EXPECT_GT(placed, 80) << arena;
  }
}

TEST(GemGrid, TakingAGemAndTheRefillOneAttemptPerPhysicsStep) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  BonusesSpawner* b = GameCore::Bonuses.get();
  // Off the grid, and on a cell without a gem (odd cells never hold one).
  EXPECT_FALSE(b->TryToGetPoint(1000, 1000));
  EXPECT_FALSE(b->TryToGetPoint(1, 1));
  int gx = 0, gz = 0;
  eng::GameObject* gem = nullptr;
  // Steps of two in x reach gems because arena 101 has an even minx; from an odd one this search
  // would find nothing. The step in z is one, and HasPoint passes over the empty cells. The
  // arguments of Pairing store the found cell in gx and gz on the way.
  for (int x = b->minx; x <= b->maxx && !gem; x += 2)
    for (int z = b->minz; z <= b->maxz && !gem; ++z)
      if (b->HasPoint(x, z)) gem = b->points[Utils::Pairing(gx = x, gz = z)].get();
  ASSERT_NE(gem, nullptr);
  // The count and the raw pointer are both taken before the gem is collected. The pointer can
  // still be read afterwards because the object is switched off and kept, not destroyed.
  const int before = b->pointsNumber;
  EXPECT_TRUE(b->TryToGetPoint(gx, gz));
  EXPECT_EQ(b->pointsNumber, before - 1);
  EXPECT_FALSE(gem->activeSelf());  // back in its pool
  EXPECT_FALSE(b->TryToGetPoint(gx, gz));

  // At the cap no attempt runs; a take starts them again until one places a gem. (Everybody
  // waits on the island, off the grid, so that only the test takes gems.)
  int n = 0;
  // The characters line up along x at z = 19, 1.2 apart: -4, -2.8, -1.6 and so on.
  for (const auto& c : GameCore::PlayersInRoom) c->PlaceAt({-4.0f + 1.2f * static_cast<float>(n++), 0, 19});
  ASSERT_TRUE(m.RunUntil([&] { return b->pointsNumber >= before; }, 2, "the refill"));
  // Lowering the cap to the present count makes the grid full at once. The count of attempts is
  // read before more frames run, so any later attempt shows as a difference.
  b->MaxBonuses = b->pointsNumber;
  const int attempts = b->spawnAttempts;
  m.RunFrames(20);
  EXPECT_EQ(b->spawnAttempts, attempts);
  bool took = false;
  for (int x = b->minx; x <= b->maxx && !took; x += 2)
    for (int z = b->minz; z <= b->maxz && !took; ++z) took = b->TryToGetPoint(x, z);
  ASSERT_TRUE(took);
  m.RunFrames(1);
  // One frame must bring at least one attempt, but an attempt may place nothing. That is why the
  // refill is awaited below and not expected after this frame.
  EXPECT_GE(b->spawnAttempts, attempts + 1);
  ASSERT_TRUE(m.RunUntil([&] { return b->pointsNumber == b->MaxBonuses; }, 2, "the refill"));
  // Read once the count is back at the cap, so the 20 frames that follow show that the attempts
  // stop again.
  const int refilled = b->spawnAttempts;
  m.RunFrames(20);
  EXPECT_EQ(b->spawnAttempts, refilled);
}

TEST(GemGrid, TheTemplatesTakeTurns) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  BonusesSpawner* b = GameCore::Bonuses.get();
  ASSERT_EQ(b->pointPrefabs.size(), 2u);
  ClearGems(b);
  ASSERT_EQ(b->pointsNumber, 0);
  std::vector<std::string> names;
  while (names.size() < 6) {
    // A snapshot of the cells before the attempt. The new gem is the one in a cell that was empty
    // here and is filled afterwards; a key absent from the snapshot reads as null and counts as
    // empty.
    std::map<int, eng::GameObject*> before;
    for (auto& [key, g] : b->points) before[key] = g.get();
    // A failed attempt adds no name and must not use up a template's turn, or the strict small,
    // big order expected below would break. No frames run in this loop, so the spawner's own
    // physics steps add no gems in between.
    if (!b->spawnRandomPoint()) continue;
    for (auto& [key, g] : b->points)
      if (g && !before[key]) names.push_back(g->name());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ExpGem_Small", "ExpGem_Big", "ExpGem_Small", "ExpGem_Big",
                                             "ExpGem_Small", "ExpGem_Big"}));
}

// Gems, a health item and orbiting weapons of two characters are all on loan when the lobby loads.
// The pools are then checked by template name, after the arena that borrowed from them is gone.
TEST(GemGrid, TheSceneEndGivesEveryPooledPickupBack) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  ASSERT_GT(GameCore::Bonuses->pointsNumber, 0);
  GameCore::Healths->SpawnHealthItem({0, 1, 5}, 2);
  Upgrade(m.Me(), PerkType::RotatingWeapon1, 3);  // the player keeps three orbiting weapons
  Upgrade(m.Bots()[0], PerkType::RotatingWeapon1, 2);
  // Index 2 is the third weapon, so this confirms that level 3 really lent three before their
  // return is tested.
  ASSERT_NE(m.Me()->rotatingWeapon->WeaponAt(2), nullptr);
  m.RunFrames(2);
  Core::LoadLobbyScene();
  // The lobby is not expected to be active as soon as the load call returns, so the test polls for
  // it and then runs two more frames before it looks at the pools.
  ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "Lobby"; }, 3, "the lobby"));
  m.RunFrames(2);
  for (const std::string& t : Core::GameSettings->Prefabs.pointPrefabs) EXPECT_TRUE(AllBack(t));
  EXPECT_TRUE(AllBack(Core::GameSettings->Prefabs.healthItem));
  EXPECT_TRUE(AllBack(Core::GameSettings->Prefabs.rotatingWeapon));
}

// ---- health items ------------------------------------------------------------------------------

TEST(HealthItems, ADyingCharacterDropsByTheArenasChance) {
  // Chances of 0 and 1 take the luck out of the draw: the first must leave the board empty, the
  // second must leave one item.
  for (float chance : {0.0f, 1.0f}) {
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.StartArena(101));
    ParkBots(m);
    m.RunFrames(1);
    GameCore::CurrentArenaData->healDropChance = chance;
    Character* bot = m.Bots()[0];
    // The position is copied before the kill, so the drop is compared with where the bot stood and
    // not with where its body may be later.
    const Vector3 at = bot->transform()->position();
    m.Kill(bot, m.Me());
    if (chance == 0) {
      EXPECT_TRUE(GameCore::Healths->healthOnBoard.empty());
      continue;
    }
    HealthItem* item = OnlyItem();
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->transform()->position().x, at.x);
    EXPECT_FLOAT_EQ(item->transform()->position().z, at.z);
    EXPECT_FLOAT_EQ(item->transform()->position().y, 1.0f);  // one unit above the body
    EXPECT_FALSE(item->taken());
  }
}

TEST(HealthItems, TheHopRisesLandsAndSlidesToRest) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  const Vector3 from{4, 1, -5};  // open floor
  GameCore::Healths->SpawnHealthItem(from, 1);
  HealthItem* item = OnlyItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->rb->velocity(), Vector3());
  float top = 0;
  // The condition also records the highest point it sees while it waits. The throw starts at
  // height 1, so a top above 1 proves a rise before the fall.
  ASSERT_TRUE(m.RunUntil([&] {
    top = std::max(top, item->transform()->position().y);
    return item->landed();
  }, 1.5, "the landing"));
  EXPECT_GT(top, 1.0f);  // it went up first
  EXPECT_EQ(item->transform()->position().y, 0);
  EXPECT_GT(item->t, 0.5f);
  ASSERT_TRUE(m.RunUntil([&] { return item->rb->velocity().magnitude() < 0.02f; }, 3, "the slide's end"));
  // Measured from the throw to the end of the slide, so the bounds of 1 and 4 cover the hop and
  // the slide together.
  const float travelled = Utils::GetPlanarDistance(from, item->transform()->position());
  EXPECT_GT(travelled, 1.0f);
  EXPECT_LT(travelled, 4.0f);
  // A throw again starts still, shown and not taken.
  item->TakeEffect();
  // The item gets a speed first, so the zero velocity checked below must come from Activate.
  item->rb->SetVelocity({3, 0, 0});
  item->Activate(from);
  EXPECT_EQ(item->rb->velocity(), Vector3());
  EXPECT_FALSE(item->taken());
  EXPECT_TRUE(item->graphics->activeSelf());
}

TEST(HealthItems, TheSweepClearsOnlyFarAndOldItems) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  ParkBots(m);
  Character* me = m.Me();
  me->PlaceAt({9, 0, -9});
  struct Case {
    const char* name;
    Vector3 at;     // where the item lies (distance from the player at (9, 0, -9))
    bool young;     // thrown 13 s after the others
    bool kept;
  };
  // Split evenly over x and z, 14.9 gives about 10.54 per axis and 16 about 11.31. The extra 0.6
  // on one axis makes the two far items about 16.4 away and keeps them some 0.85 apart.
  const float d = 14.9f / std::sqrt(2.0f), far = 16.0f / std::sqrt(2.0f);
  const std::vector<Case> cases{
      {"14.9 away, old", {9 - d, 0, -9 + d}, false, true},
      {"16 away, young", {9 - far, 0, -9 + far + 0.6f}, true, true},
      {"16 away, old", {9 - far - 0.6f, 0, -9 + far}, false, false},
  };
  std::vector<eng::Ref<HealthItem>> items(cases.size());
  auto throwItems = [&](bool young) {
    for (size_t i = 0; i < cases.size(); ++i) {
      if (cases[i].young != young) continue;
      GameCore::Healths->SpawnHealthItem(cases[i].at, 1);
      // This relies on a new item going to the end of the board. It keeps items[i] in step with
      // cases[i], which the final checks need.
      items[i] = GameCore::Healths->healthOnBoard.back();
    }
  };
  // Left alone, an item would hop and slide by more than a unit and blur the 14.9 and 16
  // distances, so it is put back before each frame. Entries not yet thrown are empty and are
  // skipped, as are items already swept, which are no longer on the board.
  auto holdThere = [&] {
    for (size_t i = 0; i < cases.size(); ++i)
      if (items[i] && items[i]->gameObject()->activeSelf()) {
        items[i]->transform()->SetPosition(cases[i].at);
        items[i]->rb->SetVelocity({});
      }
  };
  throwItems(false);
  for (int f = 0; f < 13 * 60; ++f) {
    holdThere();
    m.RunFrames(1);
  }
  throwItems(true);
  // After these 5 s the early items are 18 s old and the late one 5 s, so the two far items differ
  // in age and not in distance.
  for (int f = 0; f < 5 * 60; ++f) {
    holdThere();
    m.RunFrames(1);
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const bool listed = std::find(GameCore::Healths->healthOnBoard.begin(), GameCore::Healths->healthOnBoard.end(),
                                  items[i]) != GameCore::Healths->healthOnBoard.end();
    EXPECT_EQ(listed, cases[i].kept) << cases[i].name;
    EXPECT_EQ(items[i]->gameObject()->activeSelf(), cases[i].kept) << cases[i].name;
  }
}

TEST(HealthItems, RemovingAnItemTwiceGivesItBackOnce) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  GameCore::Healths->SpawnHealthItem({4, 1, -5}, 1);
  HealthItem* item = OnlyItem();
  ASSERT_NE(item, nullptr);
  GameCore::Healths->RemoveItem(item);
  EXPECT_TRUE(GameCore::Healths->healthOnBoard.empty());
  EXPECT_FALSE(item->gameObject()->activeSelf());
  // A second removal (two pickers in one frame) changes nothing: the item went back to the pool
  // once, so the next two drops are two instances, not one lent twice.
  GameCore::Healths->RemoveItem(item);
  GameCore::Healths->RemoveItem(nullptr);
  EXPECT_TRUE(GameCore::Healths->healthOnBoard.empty());
  GameCore::Healths->SpawnHealthItem({-4, 1, -5}, 1);
  GameCore::Healths->SpawnHealthItem({4, 1, 5}, 1);
  const auto& board = GameCore::Healths->healthOnBoard;
  ASSERT_EQ(board.size(), 2u);
  EXPECT_NE(board[0].get(), board[1].get());
  EXPECT_TRUE(board[0]->gameObject()->activeSelf());
  EXPECT_TRUE(board[1]->gameObject()->activeSelf());
}

// ---- power-up stands ---------------------------------------------------------------------------

namespace {
// Finds a stand by x alone, to within 0.01, and returns null when none matches.
PowerUp* StandAt(float x) {
  for (const auto& p : GameCore::Bonuses->powerUps)
    if (p && std::fabs(p->transform()->position().x - x) < 0.01f) return p.get();
  return nullptr;
}
// Options are compared by address, so the loop must take them by reference; a copy would never
// equal the current one. With no current option, this holds only if all graphics are hidden.
bool OnlyCurrentShown(const PowerUp* p) {
  for (const PowerUpConfig& c : p->configs)
    if (c.graphics->activeSelf() != (&c == p->currentConfig())) return false;
  return true;
}
}  // namespace

TEST(PowerUpStands, ATakenStandCountsDownAndComesBackWithANewOption) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  ASSERT_EQ(GameCore::Bonuses->powerUps.size(), 2u);
  ASSERT_EQ(GameCore::Bonuses->traps.size(), 1u);
  EXPECT_EQ(GameCore::Bonuses->traps[0]->damage, 10);
  PowerUp* stand = StandAt(-7);
  ASSERT_NE(stand, nullptr);
  ASSERT_EQ(stand->configs.size(), 3u);
  EXPECT_TRUE(stand->isReady());
  ASSERT_NE(stand->currentConfig(), nullptr);
  EXPECT_EQ(stand->GetPowerUpType(), stand->currentConfig()->type);
  EXPECT_TRUE(OnlyCurrentShown(stand));
  EXPECT_FALSE(stand->restoreTimerField.shown);

  stand->PowerUpTaken();
  EXPECT_FALSE(stand->isReady());
  for (const PowerUpConfig& c : stand->configs) EXPECT_FALSE(c.graphics->activeSelf());
  // The graphics are hidden by the take itself, but the countdown field is checked only after a
  // frame has run.
  m.RunFrames(1);
  EXPECT_TRUE(stand->restoreTimerField.shown);
  EXPECT_EQ(stand->restoreTimerField.text, "20 sec");
  m.RunSeconds(5);
  EXPECT_EQ(stand->restoreTimerField.text, "15 sec");
  // 5 of the 20 seconds have passed, so 15 remain, with 0.2 s to spare. The option that returns
  // may be the same as before; the check asks only that the shown graphic matches it.
  ASSERT_TRUE(m.RunUntil([&] { return stand->isReady(); }, 15.2, "the stand back"));
  EXPECT_TRUE(OnlyCurrentShown(stand));
  EXPECT_FALSE(stand->restoreTimerField.shown);
  // A second take writes its countdown from the start again.
  stand->PowerUpTaken();
  m.RunFrames(1);
  EXPECT_EQ(stand->restoreTimerField.text, "20 sec");
}

TEST(PowerUpStands, AnOptionOfWeightZeroNeverShows) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  PowerUp* stand = StandAt(7);
  ASSERT_NE(stand, nullptr);
  stand->configs[0].weight = 0;
  stand->configs[2].weight = 0;
  // A draw among three equal options would hit the middle one 20 times running about once in 3.5
  // billion tries, so a pass shows that the weights count.
  for (int i = 0; i < 20; ++i) {
    stand->PowerUpTaken();
    // Set after the take, which starts the countdown. At 0.001 s it is shorter than a single
    // frame, so two frames are enough to bring the stand back.
    stand->restoreTimer = 0.001f;
    stand->restoreTime = 0.001f;
    m.RunFrames(2);
    ASSERT_TRUE(stand->isReady());
    EXPECT_EQ(stand->currentConfig(), &stand->configs[1]);
  }
}

TEST(PowerUpStands, TheSearchFindsOnlyReadyStandsStrictlyWithinItsRadius) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  BonusesSpawner* b = GameCore::Bonuses.get();
  PowerUp* west = StandAt(-7);
  // Half a unit from the stand at x = -7. The value 0.5 is exact in float, so the next line tests
  // the strict comparison without rounding.
  const Vector3 near{-6.5f, 0, 0};
  EXPECT_EQ(b->GetBonusInRaius(near, 0.5f), nullptr);  // exactly 0.5 away
  EXPECT_EQ(b->GetBonusInRaius(near, 0.51f), west->transform());
  west->PowerUpTaken();
  EXPECT_EQ(b->GetBonusInRaius(near, 5), nullptr);
  // The other stand is 7 - (-6.5) = 13.5 away: outside the radius of 5 above, inside 14. The
  // nearer one is skipped because it has been taken.
  EXPECT_EQ(b->GetBonusInRaius(near, 14), StandAt(7)->transform());
}
