#pragma once
// A real arena match (World1_Arena0) for the weapon and skin tests: the bots are puppets (they
// neither walk nor throw unless a test says so), parked on the west rim unless a test places
// them; the player stands at the south end of the open east strip, facing north (+Z).
#include <gtest/gtest.h>

#include <vector>

#include "harness/MatchFixture.h"
#include "match/Character.h"
#include "platform/math/Quaternion.h"

namespace kvtest {

class WeaponsMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m.StartArena(101));
    me = m.Me();
    bots = m.Bots();
    ASSERT_GE(bots.size(), 3u);
    for (size_t i = 0; i < bots.size(); ++i) {
      m.Puppet(bots[i]);
      bots[i]->PlaceAt({-9.5f, 0, -8.0f + 1.9f * static_cast<float>(i)});
    }
    Stand(me, {9, 0, -8}, {0, 0, 1});
    ASSERT_TRUE(m.RunFrames(1));
  }

  // Puts a character somewhere, facing `facing`.
  static void Stand(Kelvane::Character* c, eng::Vector3 at, eng::Vector3 facing) {
    c->PlaceAt(at);
    c->transform()->SetRotation(eng::Quaternion::LookRotation(facing.normalized()));
  }
  // A character that takes many hits (100000 health).
  static void Sturdy(Kelvane::Character* c) { c->perksProgress->health = c->perksProgress->maxHealth = 100000; }

  MatchHarness m;
  Kelvane::Character* me = nullptr;
  std::vector<Kelvane::Character*> bots;
};

}  // namespace kvtest
