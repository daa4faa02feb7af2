// The lobby, the reward screen and the level-up popup as a player sees them, in every language:
// every text fits its place, and the pieces of a screen do not cover one another. With
// KV_UI_SHOTS=DIR set, pictures in English, Chinese and Thai go to DIR.
#include <cstdlib>
#include <string>
#include <vector>

#include "LobbyFixture.h"
#include "platform/ui/Graphic.h"

using namespace Kelvane;
using PL = Localization::PseudoLanguage;

namespace uitests {
namespace {

// Every shown text of `root` fits its rectangle: wrapped texts in height, single lines in width.
::testing::AssertionResult textsFit(eng::GameObject* root) {
  // The search starts at the root and goes through its children, so one call covers a whole
  // screen.
  for (eng::Text* t : root->GetComponentsInChildren<eng::Text>()) {
    // Texts that are empty or inside a hidden branch take no part, since a player cannot see them
    // cut off.
    if (t->text().empty() || !t->gameObject()->activeInHierarchy()) continue;
    const eng::Rect r = eng::RectTransform::Of(t->gameObject())->rect();
    const float w = t->preferredWidth(), hgt = t->preferredHeight();
    // The half unit of slack absorbs rounding: a single line of 120.4 in a width of 120 passes,
    // one of 120.6 fails. A wrapped text breaks its lines, so its preferred width says nothing and
    // only its height counts.
    if ((!t->wrap && w > r.width + 0.5f) || hgt > r.height + 0.5f)
      return ::testing::AssertionFailure() << "\"" << t->text() << "\" on " << t->gameObject()->name() << " needs "
                                           << w << " x " << hgt << " in " << r.width << " x " << r.height;
  }
  return ::testing::AssertionSuccess();
}

// A path that finds nothing gives an empty rectangle instead of a crash. apart() asks for
// rectangles only after both objects were found shown.
eng::Rect rectOf(const std::string& path) {
  eng::GameObject* go = eng::uitest::Find(PathOf(path));
  return go ? eng::RectTransform::Of(go)->WorldRect() : eng::Rect{};
}

// No two of the shown objects overlap.
::testing::AssertionResult apart(const std::vector<std::string>& paths) {
  // Starting j after i compares each pair once and no object with itself: the eight reward paths
  // give 28 pairs.
  for (size_t i = 0; i < paths.size(); ++i)
    for (size_t j = i + 1; j < paths.size(); ++j) {
      // A hidden object covers nothing, so pairs with one are skipped.
      if (!eng::uitest::IsShown(PathOf(paths[i])) || !eng::uitest::IsShown(PathOf(paths[j]))) continue;
      if (rectOf(paths[i]).Overlaps(rectOf(paths[j])))
        return ::testing::AssertionFailure() << paths[i] << " overlaps " << paths[j];
    }
  return ::testing::AssertionSuccess();
}

class LobbyLookTest : public LobbyFixture {
 protected:
  // Without the variable this does nothing. The locale ends the file name, so the languages do not
  // overwrite one another's pictures.
  void shot(const std::string& name, PL lang) {
    if (const char* dir = std::getenv("KV_UI_SHOTS"))
      if (lang == PL::English || lang == PL::ChineseCN || lang == PL::Thai)
        eng::uitest::Screenshot(std::string(dir) + "/" + name + "_" + Localization::GetLocale(lang) + ".png");
  }
};

TEST_F(LobbyLookTest, LobbyRewardsAndLevelUpFitInEveryLanguage) {
  Core::Player.PlayerName = "Player 1234";
  // The amounts are added once, before the loop, so the money bar has long numbers to fit from the
  // first language on.
  Core::Player.AddMoney(MoneyType::Soft, 12345);
  Core::Player.AddMoney(MoneyType::Hard, 250);
  SetPlayer(3, 40);
  for (PL lang : Localization::languages()) {
    SCOPED_TRACE(Localization::GetLocale(lang));
    // The same screens live through the whole loop, so this also checks that they take on a new
    // language after being built.
    Core::Localization->SetLanguage(lang);

    ui->SetState(UIState::Lobby);
    Settle();
    ASSERT_TRUE(Shown("UILobby"));
    shot("lobby", lang);
    EXPECT_TRUE(textsFit(ui->lobby->gameObject()));
    EXPECT_TRUE(textsFit(ui->playerLevel->gameObject()));
    EXPECT_TRUE(textsFit(ui->moneyButtons->gameObject()));
    EXPECT_TRUE(apart({"UIMoneyButtons/Container", "UIPlayerLevel/Container", "UILobby/BtnQuests", "UILobby/BtnShop"}));

    FinishMatch({.gameTime = 125, .kills = 7, .level = 4});
    OpenRewards();
    ASSERT_TRUE(Shown("UIGameRewardsArena"));
    shot("rewards", lang);
    EXPECT_TRUE(textsFit(ui->gameRewardsArena->gameObject()));
    EXPECT_TRUE(apart({"UIMoneyButtons/Container", "UIGameRewardsArena/Panel"}));
    EXPECT_TRUE(apart({std::string(kRewards) + "ResultTitle", std::string(kRewards) + "Time",
                       std::string(kRewards) + "GoldBonus", std::string(kRewards) + "RewardTitle",
                       std::string(kRewards) + "Reward", std::string(kRewards) + "BtnWatchAds",
                       std::string(kRewards) + "BtnHome", std::string(kRewards) + "BtnRestart"}));

    LevelUp()->Show(3, 40, 300, 274);
    h.RunSeconds(2);
    ASSERT_TRUE(Shown("UILevelUp"));
    // The queue is emptied before Hide, so no further reward is left to come up over the level-up
    // panel in the picture.
    ui->rewardPopup->rewardsToShow.clear();
    ui->rewardPopup->Hide();
    Settle();
    shot("level_up", lang);
    EXPECT_TRUE(textsFit(ui->exp->gameObject()));
    EXPECT_TRUE(apart({std::string(kLevelUp) + "Title", std::string(kLevelUp) + "Level",
                       std::string(kLevelUp) + "ExpBar", std::string(kLevelUp) + "ComingTitle",
                       std::string(kLevelUp) + "Reward0", std::string(kLevelUp) + "BtnOk"}));
    // Closing the panel by its own button leaves the next language a lobby with nothing over it.
    ASSERT_TRUE(Click(std::string(kLevelUp) + "BtnOk"));
    Settle();
  }
}

}  // namespace
}  // namespace uitests
