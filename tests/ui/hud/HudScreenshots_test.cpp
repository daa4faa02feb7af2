// Pictures of a running match with its HUD (for a look by eye: set KV_SHOTS_DIR to keep them),
// checked for what a player must be able to read on them.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "HudFixture.h"
#include "harness/PictureChecks.h"
#include "ui/KillsActionsUI.h"
#include "platform/render/Camera.h"
#include "platform/ui/TextEngine.h"
#include "match/PerksProgress.h"
#include "ui/UIChoosePerk.h"
#include "ui/UIGameMenu.h"
#include "ui/UILifeForAds.h"
#include "ui/UINextArenaAlert.h"

using namespace Kelvane;

namespace hudtests {
namespace {

// Pixels clearly lighter than the match floor inside a screen rectangle (y up) of a picture.
int BrightPixels(const std::string& file, eng::Rect r) {
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) return -1;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  int bright = 0;
  for (int y = std::max(0, static_cast<int>(s->h - r.yMax())); y < std::min(s->h, static_cast<int>(s->h - r.y)); ++y)
    for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(s->w, static_cast<int>(r.xMax())); ++x) {
      const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
      bright += p[0] > 235 && p[1] > 235 && p[2] > 235;
    }
  SDL_FreeSurface(s);
  return bright;
}

eng::Rect RectOf(const std::string& path) { return eng::RectTransform::Of(eng::uitest::Find(path))->WorldRect(); }

class HudScreenshotsTest : public HudMatchTest {
 protected:
  kvtest::ShotFolder shots;  // this test's own pictures
};

TEST_F(HudScreenshotsTest, AMatchWithPlatesNumbersFeedCountersStickPauseAndRevive) {
  ASSERT_TRUE(eng::FontLibrary::Instance().Available()) << "no fonts installed (scripts/setup installs them)";
  StartArena();
  CameraOnMe();
  Character* me = m.Me();
  std::vector<Character*> bots = m.Bots();
  ASSERT_GE(bots.size(), 4u);
  // The bots around the player, where the camera sees them.
  const eng::Vector3 at = me->transform()->position();
  const eng::Vector3 offsets[] = {{-3, 0, 3}, {3, 0, 3.5f}, {-3.5f, 0, -2.5f}, {3, 0, -3}};
  for (size_t i = 0; i < 4; ++i) bots[i]->PlaceAt(at + offsets[i]);
  ASSERT_TRUE(m.RunFrames(3));
  // A kill (feed, counters); its level-up's perk choice is answered.
  m.Kill(bots[2], me);
  ASSERT_TRUE(m.RunUntil([&] { return ui()->choosePerk->isGenerated; }, 2, "the perk choice"));
  ASSERT_TRUE(Click("UIChoosePerk/Panel/Card1"));
  // Hits: numbers over the bots, one of them critical.
  bots[0]->ApplyDamage(40, me, false, false, false, Character::DamageSource::Weapon);
  bots[1]->ApplyDamage(65, me, true, false, false, Character::DamageSource::Weapon);
  bots[3]->ApplyDamage(30, me, false, false, false, Character::DamageSource::Weapon);
  // A finger on the stick, up and to the right.
  const eng::Vector2 stick = CenterOf("UIGame/StickZone/Base");
  eng::Input::FeedPointer(1, stick + eng::Vector2{45, 40}, true);
  ASSERT_TRUE(m.RunSeconds(0.35));
  const std::string match = shots.File("hud_match");
  ASSERT_TRUE(eng::uitest::Screenshot(match));
  // The counters, the feed's newest line and a plate carry readable (white) text.
  EXPECT_GT(BrightPixels(match, RectOf(PathOf("UIGame/Counters"))), 30);
  EXPECT_GT(BrightPixels(match, RectOf(PathOf("UIGame/KillFeed"))), 30);
  PlayerDataUI* plate = hud()->PlateOf(bots[0]);
  ASSERT_NE(plate, nullptr);
  EXPECT_GT(BrightPixels(match, eng::RectTransform::Of(plate->gameObject())->WorldRect()), 30);
  eng::Input::FeedPointer(1, stick + eng::Vector2{45, 40}, false);

  // The pause menu over the running match.
  ASSERT_TRUE(Click("UIGame/BtnMenu"));
  Settle();
  const std::string pause = shots.File("hud_pause");
  ASSERT_TRUE(eng::uitest::Screenshot(pause));
  EXPECT_GT(BrightPixels(pause, RectOf(PathOf("UIGameMenu/Panel/BtnContinue"))), 30);
  ASSERT_TRUE(Click("UIGameMenu/Panel/BtnContinue"));

  // The revive offer after the player's death.
  m.Kill(me, bots[0]);
  Settle();
  ASSERT_TRUE(ui()->lifeForAds->Active());
  const std::string revive = shots.File("hud_revive");
  ASSERT_TRUE(eng::uitest::Screenshot(revive));
  EXPECT_GT(BrightPixels(revive, RectOf(PathOf("UILifeForAds/Panel/Message"))), 30);
}

// The popups and banners of a match, one picture each.
TEST_F(HudScreenshotsTest, ThePerkChoiceTheIslandBonusTheStageAlertAndTheStreakBanner) {
  ASSERT_TRUE(eng::FontLibrary::Instance().Available()) << "no fonts installed (scripts/setup installs them)";
  StartArena();
  CameraOnMe();
  Character* me = m.Me();
  // A level gained: the choice once its spin has settled.
  PerksProgress& p = *me->perksProgress;
  me->AddExp(p.targetExp() - p.gameExp);
  ASSERT_TRUE(m.RunUntil([&] { return ui()->choosePerk->isGenerated; }, 2, "the perk choice"));
  Settle();
  const std::string perk = shots.File("hud_perk_choice");
  ASSERT_TRUE(eng::uitest::Screenshot(perk));
  EXPECT_GT(BrightPixels(perk, RectOf(PathOf("UIChoosePerk/Panel/Card1/Title"))), 10);
  ASSERT_TRUE(Click("UIChoosePerk/Panel/Card2"));

  MatchUI::Call(MatchUI::ShowGameBonusAds, [] {}, [] {}, MatchUI::GameBonusType::MaxHealth);
  Settle();
  const std::string island = shots.File("hud_island_bonus");
  ASSERT_TRUE(eng::uitest::Screenshot(island));
  EXPECT_GT(BrightPixels(island, RectOf(PathOf("UIConfirmGameBonusAds/Panel/MaxHealthMessage/Text"))), 30);
  ASSERT_TRUE(Click("UIConfirmGameBonusAds/Panel/BtnClose"));

  MatchUI::Call(MatchUI::ShowNextArenaAlert, 1, 4);
  MatchUI::Call(MatchUI::ShowStreak, me->playerName, EffectType::DoubleKill);
  MatchUI::Call(MatchUI::ShowEffect, EffectType::DoubleKill);
  ASSERT_TRUE(m.RunSeconds(0.7));
  const std::string alert = shots.File("hud_next_arena");
  ASSERT_TRUE(eng::uitest::Screenshot(alert));
  EXPECT_GT(BrightPixels(alert, RectOf(PathOf("UINextArenaAlert/Panel/Stages/Stage1/Name"))), 10);
  // A streak of the player's: the line in the feed and the banner in the middle.
  ASSERT_TRUE(m.RunSeconds(3));
  MatchUI::Call(MatchUI::ShowStreak, me->playerName, EffectType::TripleKill);
  MatchUI::Call(MatchUI::ShowEffect, EffectType::TripleKill);
  ASSERT_TRUE(m.RunSeconds(0.4));
  const std::string streak = shots.File("hud_streak");
  ASSERT_TRUE(eng::uitest::Screenshot(streak));
  EXPECT_FALSE(ui()->nextArenaAlert->Active());
  // The banner in the middle reads the streak: its text is on the picture.
  KillStrickEffects* banner = hud()->effects.get();
  ASSERT_TRUE(banner && banner->textField);
  EXPECT_NE(banner->textField->text().find("Triple Kill"), std::string::npos) << banner->textField->text();
  EXPECT_GT(kvtest::InkOfText(banner->textField.get(), shots, nullptr), 100);
}

TEST_F(HudScreenshotsTest, TheRankingOfAnIoMatchAndTheBattleRoyaleCountdown) {
  ASSERT_TRUE(eng::FontLibrary::Instance().Available()) << "no fonts installed (scripts/setup installs them)";
  StartMatch(GameMode::IO);
  CameraOnMe();
  ASSERT_TRUE(m.RunSeconds(1.2));
  hud()->BattleRoyaleCountDown();
  ASSERT_TRUE(m.RunSeconds(0.3));
  const std::string io = shots.File("hud_io_ranking");
  ASSERT_TRUE(eng::uitest::Screenshot(io));
  EXPECT_GT(BrightPixels(io, RectOf(PathOf("UIGame/Ranking"))), 60);
}

}  // namespace
}  // namespace hudtests
