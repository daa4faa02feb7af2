// The reward popup: the last-in-first-out order, one reward per OK, the rate-us call after the
// last one, and what each kind of reward shows.
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "UiRootFixture.h"
#include "platform/ui/Emoji.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextEngine.h"
#include "data/GameSettings.h"
#include "profile/PlayerData.h"
#include "ui/UINoEnergy.h"
#include "ui/UINoMoney.h"
#include "ui/UINoMoneyHard.h"
#include "ui/UIPopupQuit.h"
#include "ui/UIRateUs.h"
#include "ui/UIRewardPopup.h"

using namespace Kelvane;

namespace uitests {
namespace {

// Path below the canvas, not a full one: Shown, Click and TextOf put "UICore/Canvas/" in front
// themselves, so kPanel + "BtnOk" ends as UICore/Canvas/UIRewardPopup/Panel/BtnOk. A direct Find
// needs PathOf around it.
const std::string kPanel = "UIRewardPopup/Panel/";

class UIRewardPopupTest : public UiRootFixture {
 protected:
  // The base set-up has to run first: it boots the game and fills `ui`, which the listener is
  // attached to. From then on each rate-us call of the test lands in `rateUs` with its source
  // text.
  void SetUp() override {
    UiRootFixture::SetUp();
    ui->rateUs->onTriggered.Add([this](const std::string& s) { rateUs.push_back(s); });
  }
  // The name of the sprite on a part of the panel. The part must exist in the widget tree, because
  // the result of Find is used unchecked; a part without an Image gives an empty string.
  std::string sprite(const std::string& part) {
    auto* img = eng::uitest::Find(PathOf(kPanel + part))->GetComponent<eng::Image>();
    return img ? img->sprite : "";
  }
  std::vector<std::string> rateUs;
};

// A is displayed at once, so only B and C wait in rewardsToShow. The first OK takes C from the
// end, the second takes B, and the third finds nothing waiting, closes the popup and calls
// rate-us.
TEST_F(UIRewardPopupTest, RewardsShowLastInFirstOutOnePerOkThenRateUsOnce) {
  UIRewardPopup* popup = ui->rewardPopup.get();
  popup->Show(Reward{RewardType::MoneySoft, 100, 0});  // A
  popup->Show(Reward{RewardType::MoneyHard, 7, 0});    // B
  popup->Show(Reward{RewardType::Key1, 1, 0});         // C
  Settle();
  ASSERT_TRUE(Shown("UIRewardPopup"));
  // A first: the popup was closed when it came.
  EXPECT_EQ(TextOf(kPanel + "Number"), "100");
  EXPECT_EQ(sprite("Number/MoneyIcon"), "coin_small");
  EXPECT_FALSE(Shown(kPanel + "KeyTip"));
  ASSERT_TRUE(Click(kPanel + "BtnOk"));
  h.RunFrames(1);
  // Then C, the newest waiting, in the popup that stays open.
  EXPECT_TRUE(Shown("UIRewardPopup"));
  EXPECT_TRUE(Shown(kPanel + "KeyTip"));
  EXPECT_FALSE(Shown(kPanel + "Number"));
  EXPECT_EQ(sprite("RewardImage"), Core::GameSettings->Icons.Key1Icon);
  // Checked after each OK that still has a reward behind it: a rate-us call here would mean it
  // fires per reward and not once per emptied queue.
  EXPECT_TRUE(rateUs.empty());
  ASSERT_TRUE(Click(kPanel + "BtnOk"));
  h.RunFrames(1);
  // Then B.
  EXPECT_TRUE(Shown(kPanel + "Number"));
  EXPECT_EQ(TextOf(kPanel + "Number"), "7");
  EXPECT_EQ(sprite("Number/MoneyIcon"), "gem_small");
  EXPECT_TRUE(rateUs.empty());
  ASSERT_TRUE(Click(kPanel + "BtnOk"));
  h.RunFrames(1);
  EXPECT_FALSE(Shown("UIRewardPopup"));
  EXPECT_EQ(rateUs, std::vector<std::string>{"after_reward"});
  EXPECT_TRUE(popup->rewardsToShow.empty());
  // The next reward opens the popup again.
  popup->Show(Reward{RewardType::MoneySoft, 5, 0});
  Settle();
  EXPECT_TRUE(Shown("UIRewardPopup"));
  EXPECT_EQ(TextOf(kPanel + "Number"), "5");
}

// One flag per part, in the order RewardImage, Number, ItemName, KeyTip, LeagueIcon. The table
// below fills them by position, so a new flag in the middle would shift every row.
struct Shows {
  bool image, number, name, keyTip, league;
};

// One row of the display table. A null imageSprite or text leaves out the exact comparison only;
// whether the part is visible is still checked through `shows`.
struct DisplayCase {
  const char* what;
  Reward reward;
  Shows shows;
  const char* imageSprite;  // checked when the image is shown
  const char* text;         // the number's or the name's text
};

TEST_F(UIRewardPopupTest, EachKindOfRewardShowsItsOwnParts) {
  // Needed by the by-level row: at level 18 its amount of 150 is multiplied by 10 and reads "1
  // 500". The other rows state their amounts directly.
  Core::Player.NewBalance().SetLevel(18);
  const DisplayCase cases[] = {
      {"soft money, grouped digits", {RewardType::MoneySoft, 1500, 0}, {true, true, false, false, false}, "coin_big",
       "1 500"},
      {"soft money by level: x10 from level 18", {RewardType::MoneySoftByLevel, 150, 0},
       {true, true, false, false, false}, "coin_big", "1 500"},
      {"energy", {RewardType::Energy, 3, 0}, {true, true, false, false, false}, nullptr, "3"},
      {"key 2", {RewardType::Key2, 1, 0}, {true, false, false, true, false}, "key_gold", nullptr},
      {"skin", {RewardType::SkinUnlock, 0, 1}, {true, false, true, false, false}, "skin_icon_1", "Rookie"},
      {"weapon", {RewardType::WeaponUnlock, 0, 1}, {true, false, true, false, false}, nullptr, "Hatchet"},
      {"world", {RewardType::NewWorldUnlocked, 0, 1}, {true, false, true, false, false}, nullptr, "Green Valley"},
      {"league: badge, no image", {RewardType::LeagueUnlock, 0, 1}, {false, false, true, false, true}, nullptr,
       "Silver League"},
      {"armour item", {RewardType::EquipItem, 2, 1}, {true, false, true, false, false}, "armor_icon_1",
       "Leather Vest"},
      {"a kind without a display", {RewardType::Vip, 1, 0}, {false, false, false, false, false}, nullptr, nullptr},
  };
  // Each pass ends with OK and a closed popup, so the next reward is displayed at once. Left open,
  // the popup would queue it and the checks would read the previous reward.
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.what);
    ui->rewardPopup->Show(c.reward);
    Settle();
    ASSERT_TRUE(Shown("UIRewardPopup"));
    EXPECT_EQ(Shown(kPanel + "RewardImage"), c.shows.image);
    EXPECT_EQ(Shown(kPanel + "Number"), c.shows.number);
    EXPECT_EQ(Shown(kPanel + "ItemName"), c.shows.name);
    EXPECT_EQ(Shown(kPanel + "KeyTip"), c.shows.keyTip);
    EXPECT_EQ(Shown(kPanel + "LeagueIcon"), c.shows.league);
    if (c.imageSprite) {
      EXPECT_EQ(sprite("RewardImage"), c.imageSprite);
    }
    // Covers the rows without a fixed sprite name, such as energy or the weapon: the name is free,
    // but a visible image must have one.
    if (c.shows.image) {
      EXPECT_FALSE(sprite("RewardImage").empty());
    }
    if (c.text) {
      // No row shows both texts, so the number is read when it is visible and the item name
      // otherwise.
      EXPECT_EQ(TextOf(kPanel + (c.shows.number ? "Number" : "ItemName")), c.text);
    }
    ASSERT_TRUE(Click(kPanel + "BtnOk"));
    h.RunFrames(1);
    EXPECT_FALSE(Shown("UIRewardPopup"));
  }
  // The queue runs empty after every row, which gives one rate-us call for each of the ten,
  // including the kind that displays no part at all.
  EXPECT_EQ(rateUs.size(), std::size(cases));
  EXPECT_FALSE(h.log().Contains(eng::LogLevel::Error, "UIRewardPopup"));
}

TEST_F(UIRewardPopupTest, UnknownLeagueOrItemOpensWithoutDetailsAndLogs) {
  // The last value selects the league or the item, and none of these has an entry: leagues 7 and
  // -1 give the two badge messages counted below, item 999 the single catalogue message. The popup
  // must still open and close by OK, or the queue would be stuck.
  const Reward odd[] = {{RewardType::LeagueUnlock, 0, 7}, {RewardType::LeagueUnlock, 0, -1},
                        {RewardType::EquipItem, 1, 999}};
  for (const Reward& r : odd) {
    ui->rewardPopup->Show(r);
    Settle();
    EXPECT_TRUE(Shown("UIRewardPopup"));
    EXPECT_FALSE(Shown(kPanel + "LeagueIcon"));
    EXPECT_FALSE(Shown(kPanel + "RewardImage"));
    ASSERT_TRUE(Click(kPanel + "BtnOk"));
    h.RunFrames(1);
    EXPECT_FALSE(Shown("UIRewardPopup"));
  }
  EXPECT_EQ(h.log().Count("UIRewardPopup: no league badge"), 2);
  EXPECT_EQ(h.log().Count("UIRewardPopup: no catalogue item 999"), 1);
}

// Pictures of the two shared popups (for a look by eye), checked for drawn content.
TEST_F(UIRewardPopupTest, ScreenshotsOfTheRewardAndQuitPopups) {
  if (!eng::FontLibrary::Instance().Available()) GTEST_SKIP() << "no fonts installed";
  auto dir = std::filesystem::temp_directory_path() / "kv_ui_shots";
  std::filesystem::create_directories(dir);
  // Counts the near-white pixels inside an object's rectangle of a saved picture. A file that
  // cannot be loaded gives -1, which fails the "more than 20" checks like an empty picture does.
  auto inkIn = [](const std::string& file, const std::string& path) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return -1;
    // RGBA32 fixes the layout to four bytes a pixel with red, green and blue first, whatever the
    // file held. The `x * 4` step and p[0] to p[2] depend on it.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    eng::Rect r = eng::RectTransform::Of(eng::uitest::Find(path))->WorldRect();
    int bright = 0;
    // World y grows upwards while picture rows run downwards, so the range is flipped. In a
    // picture 960 high, a rectangle from y 100 to yMax 160 covers rows 800 to 859. World units are
    // taken as pixels, one to one.
    for (int y = static_cast<int>(s->h - r.yMax()); y < static_cast<int>(s->h - r.y); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
        // An object may reach over the edge of the picture; those positions have no pixel to read.
        if (x < 0 || y < 0 || x >= s->w || y >= s->h) continue;
        auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++bright;  // white text
      }
    SDL_FreeSurface(s);
    return bright;
  };

  ui->rewardPopup->Show(Reward{RewardType::SkinUnlock, 0, 5});
  Settle();
  std::string reward = (dir / "reward_popup.png").string();
  ASSERT_TRUE(eng::uitest::Screenshot(reward));
  EXPECT_GT(inkIn(reward, PathOf(kPanel + "ItemName")), 20);
  EXPECT_GT(inkIn(reward, PathOf(kPanel + "BtnOk")), 20);
  // Closed before the back key is pressed, so that the second picture shows the quit popup without
  // this one.
  ASSERT_TRUE(Click(kPanel + "BtnOk"));

  PressBack();
  Settle();
  ASSERT_TRUE(Shown("UIPopupQuit"));
  std::string quit = (dir / "quit_popup.png").string();
  ASSERT_TRUE(eng::uitest::Screenshot(quit));
  EXPECT_GT(inkIn(quit, PathOf("UIPopupQuit/Panel/Message")), 20);
  EXPECT_GT(inkIn(quit, PathOf("UIPopupQuit/Panel/BtnYes")), 20);
}

// Colours (4 bits a channel) that cover at least 1 % of an object's rectangle in a screenshot:
// the blends along the edges of a shape do not count. A placeholder shows its background, its
// colour and its white initials; a picture shows more.
size_t ColoursIn(const std::string& file, const std::string& path) {
  SDL_Surface* loaded = IMG_Load(file.c_str());
  // No picture counts as no colours, so the "at least 4" checks fail and do not pass by accident.
  if (!loaded) return 0;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  eng::Rect r = eng::RectTransform::Of(eng::uitest::Find(path))->WorldRect();
  std::map<int, int> seen;
  int total = 0;
  for (int y = static_cast<int>(s->h - r.yMax()); y < static_cast<int>(s->h - r.y); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
      if (x < 0 || y < 0 || x >= s->w || y >= s->h) continue;
      auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
      // Packs the upper four bits of each channel into one 12-bit key, so near shades count as one
      // colour: 255, 200, 16 becomes 15, 12, 1, which is 0xFC1.
      ++seen[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
      ++total;
    }
  SDL_FreeSurface(s);
  // The 1 % limit in whole numbers: of 4000 pixels, a colour needs 40. `total` holds only the
  // pixels inside the picture, so a clipped rectangle is measured by its visible part.
  return static_cast<size_t>(
      std::count_if(seen.begin(), seen.end(), [total](const auto& kv) { return kv.second * 100 >= total; }));
}

// The reward popup of each kind with its picture (for a look by eye: kv_ui_shots/reward_*.png);
// the coins show the colours of their pictures, not a placeholder's two.
TEST_F(UIRewardPopupTest, ScreenshotsShowThePicturesOfTheRewards) {
  if (!eng::FontLibrary::Instance().Available()) GTEST_SKIP() << "no fonts installed";
  if (!eng::EmojiFont::Available()) GTEST_SKIP() << "colour emoji font not installed";
  auto dir = std::filesystem::temp_directory_path() / "kv_ui_shots";
  std::filesystem::create_directories(dir);
  // The first value becomes part of the file name, so it has to be unique or a later picture
  // overwrites an earlier one.
  const std::pair<const char*, Reward> shots[] = {
      {"coins", {RewardType::MoneySoft, 1500, 0}}, {"gems", {RewardType::MoneyHard, 30, 0}},
      {"key_silver", {RewardType::Key1, 1, 0}},    {"key_gold", {RewardType::Key2, 1, 0}},
      {"weapon", {RewardType::WeaponUnlock, 0, 8}}, {"league", {RewardType::LeagueUnlock, 0, 2}},
      {"world", {RewardType::NewWorldUnlocked, 0, 3}}, {"ring", {RewardType::EquipItem, 1, 4}},
  };
  for (const auto& [name, reward] : shots) {
    SCOPED_TRACE(name);
    ui->rewardPopup->Show(reward);
    Settle();
    std::string file = (dir / (std::string("reward_") + name + ".png")).string();
    ASSERT_TRUE(eng::uitest::Screenshot(file));
    // Only the coins are measured by pixels, in the large image and in the small icon beside the
    // number. The other kinds are saved for viewing and covered by the log check at the end.
    if (reward.type == RewardType::MoneySoft) {
      EXPECT_EQ(sprite("RewardImage"), "coin_big");
      EXPECT_GE(ColoursIn(file, PathOf(kPanel + "RewardImage")), 4u);
      EXPECT_GE(ColoursIn(file, PathOf(kPanel + "Number/MoneyIcon")), 4u);
    }
    ASSERT_TRUE(Click(kPanel + "BtnOk"));
    h.RunFrames(1);
  }
  // The popups with a fixed picture.
  for (auto [screen, show] : {std::pair<const char*, UIBase*>{"no_money", ui->noMoney.get()},
                              {"no_gems", ui->noMoneyHard.get()}, {"no_energy", ui->noEnergy.get()}}) {
    show->Show();
    Settle();
    ASSERT_TRUE(eng::uitest::Screenshot((dir / (std::string("popup_") + screen + ".png")).string()));
    // Hidden and settled before the next one opens, so each picture holds a single popup.
    show->Hide();
    Settle();
  }
  // Covers every popup opened above, since the log is read once after all of them.
  EXPECT_FALSE(h.log().Contains("Sprite not found"));
}

}  // namespace
}  // namespace uitests

namespace uitests {
namespace {

TEST_F(UIRewardPopupTest, ThePlayerRecordShowsItsGrantsThroughThePopup) {
  // The test does not install this hook itself: it has to be in place once the game has booted to
  // the lobby. It is checked first because the next line calls it.
  ASSERT_TRUE(PlayerData::ShowRewardPopup);
  PlayerData::ShowRewardPopup(Reward{RewardType::MoneyHard, 25, 0});
  Settle();
  EXPECT_TRUE(Shown("UIRewardPopup"));
  EXPECT_EQ(TextOf(kPanel + "Number"), "25");
}

}  // namespace
}  // namespace uitests
