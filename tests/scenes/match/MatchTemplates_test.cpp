// The match's templates: every one the shipped data name is registered with the scenes before
// start-up fills the pools; a name nothing registered is reported, not silently made empty.
#include <gtest/gtest.h>

#include "core/Core.h"
#include "core/PoolController.h"
#include "data/GameData.h"
#include "data/StaticData.h"
#include "data/WeaponsData.h"
#include "harness/GameHarness.h"
#include "match/Character.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/WorldEffects.h"
#include "platform/render/WorldView.h"
#include "scenes/match/MatchScene.h"

using namespace Kelvane;

namespace {
void ReturningPlayer() {
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
}
}  // namespace

TEST(MatchTemplates, EveryNameTheDataUseIsRegisteredAndPooled) {
  kvtest::GameHarness h;
  ReturningPlayer();
  ASSERT_TRUE(h.Start());
  ASSERT_TRUE(h.RunToLobby());
  EXPECT_FALSE(h.log().Contains(eng::LogLevel::Warning, "which nothing registered"));
  EXPECT_FALSE(h.log().Contains(eng::LogLevel::Error, "the template is missing"));
  const auto names = DataTemplates::AllTemplateNames(*Core::GameData, *Core::WeaponsData, *Core::GameSettings);
  for (const std::string& name : names) {
    EXPECT_TRUE(eng::Templates::Exists(name)) << name;
    auto it = Core::Instance->pools.find(name);
    if (it == Core::Instance->pools.end()) continue;  // instantiated directly (the fighters)
    ASSERT_TRUE(it->second) << name;
    EXPECT_GT(it->second->instanses.size(), 0u) << name;
    // Something to see: a look or an effect on every pooled template (or on a part of it).
    eng::GameObject* one = it->second->instanses.front().get();
    EXPECT_TRUE(one->GetComponentInChildren<eng::WorldSprite>(true) || one->GetComponentInChildren<eng::ParticleSystem>(true))
        << name;
  }
  EXPECT_EQ(Core::Instance->pools["ExpGem_Small"]->instanses.size(), 300u);
  // The fighters are characters; a bot carries its controller.
  for (const std::string& name : {Core::GameSettings->Prefabs.PlayerPrefab, Core::GameSettings->Prefabs.BotPrefab}) {
    eng::GameObject* g = eng::Templates::Instantiate(name);
    ASSERT_NE(g, nullptr) << name;
    ASSERT_NE(g->GetComponent<Character>(), nullptr) << name;
    EXPECT_EQ(g->GetComponent<Character>()->isBot(), name == Core::GameSettings->Prefabs.BotPrefab);
    eng::Object::Destroy(g);
  }
}

TEST(MatchTemplates, ANameNothingRegisteredIsReportedAndGetsNoStandIn) {
  kvtest::GameHarness h;
  ReturningPlayer();
  eng::Templates::Unregister("HealthItem");
  ASSERT_TRUE(h.Start());
  ASSERT_TRUE(h.RunToLobby());
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Warning, "The data name the template \"HealthItem\", which nothing registered"));
  EXPECT_FALSE(eng::Templates::Exists("HealthItem"));
  EXPECT_TRUE(Core::Instance->pools["HealthItem"]->instanses.empty());
  RegisterMatchTemplates();
}
