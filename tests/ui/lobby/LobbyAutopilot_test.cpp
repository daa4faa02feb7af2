// The autopilot in the lobby, on the real widget tree: popups answered through the hit test
// before anything under them, then Play and the latest world's card; without energy it closes
// the popup and waits instead of pressing Play again and again.
#include <algorithm>
#include <string>
#include <vector>

#include "LobbyFixture.h"
#include "data/GameSettings.h"
#include "scenes/Scenes.h"
#include "ui/UINoEnergy.h"
#include "ui/WorldListItemUI.h"

using namespace Kelvane;

namespace uitests {
namespace {

class LobbyAutopilotTest : public LobbyFixture {
 protected:
  void SetUp() override {
    LobbyFixture::SetUp();
    ResetAutoAnswers();
  }
  void TearDown() override {
    if (Core::GameSettings) Core::GameSettings->Energy = savedEnergy;
    WorldListItemUI::started = false;
    LobbyFixture::TearDown();
  }

  // Steps the game with the autopilot's lobby answers until `until` holds or `seconds` pass;
  // returns its taps.
  std::vector<std::string> Drive(double seconds, const std::function<bool()>& until = [] { return false; }) {
    std::vector<std::string> taps;
    const int from = static_cast<int>(h.log().Lines().size());
    for (int frame = 0; frame < static_cast<int>(seconds / h.dt()) && !until(); ++frame) {
      AutoAnswerLobby();
      h.RunFrames(1);
    }
    const std::vector<eng::LogLine> lines = h.log().Lines();
    // The daily bonus is an errand of its own (its mark depends on the date): left out.
    for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i)
      if (lines[i].text.rfind("Autopilot: ", 0) == 0 && lines[i].text.find("daily bonus") == std::string::npos)
        taps.push_back(lines[i].text.substr(11));
    return taps;
  }

  // The taps that are `wanted`, in order (the other errands of a stay come in between).
  static std::vector<std::string> Only(const std::vector<std::string>& taps, const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    for (const std::string& t : taps)
      if (std::find(wanted.begin(), wanted.end(), t) != wanted.end()) out.push_back(t);
    return out;
  }

  EnergyData savedEnergy = Core::GameSettings ? Core::GameSettings->Energy : EnergyData{};
};

TEST_F(LobbyAutopilotTest, PopupsAreAnsweredBeforePlayAndThenTheLatestWorldIsChosen) {
  Reward coins;
  coins.type = RewardType::MoneySoft;
  coins.number = 50;
  coins.Take(true);
  coins.Take(true);
  LevelUp()->Show(3, 40, 300, 274);
  Settle();
  const std::vector<std::string> taps =
      Drive(60, [this] { return WorldListItemUI::started || ui->state == UIState::Game; });
  // The popups first, before any errand of the lobby; the world's card last.
  const std::vector<std::string> popups{"took the reward", "took the reward", "closed the level-up"};
  ASSERT_GE(taps.size(), 5u) << ::testing::PrintToString(taps);
  EXPECT_EQ(std::vector<std::string>(taps.begin(), taps.begin() + 3), popups) << ::testing::PrintToString(taps);
  EXPECT_EQ(Only(taps, {"pressed Play", "chose world 1"}), (std::vector<std::string>{"pressed Play", "chose world 1"}));
  EXPECT_EQ(taps.back(), "chose world 1");
  EXPECT_FALSE(ui->rewardPopup->Active());
  EXPECT_FALSE(LevelUp()->Active());
  EXPECT_TRUE(WorldListItemUI::started) << "the card started the world";
}

TEST_F(LobbyAutopilotTest, WithoutEnergyItClosesThePopupAndWaitsInsteadOfPressingPlayAgain) {
  ASSERT_TRUE(Core::GameSettings);
  Core::GameSettings->Energy.EnableEnergy = true;
  Core::GameSettings->Energy.energyPerGame = 5;
  Core::Player.NewBalance().SetEnergy(0);
  Core::Player.NewBalance().SetLastEnergyRestoreTime(eng::Clock::UtcNowTicks());  // refilling from now
  const std::vector<std::string> taps = Drive(40, [this] { return ui->state == UIState::Game; });
  const std::vector<std::string> road{"pressed Play",         "chose world 1",        "closed UINoEnergy",
                                      "left the worlds to wait for energy",
                                      "went for free energy", "took the free energy"};
  std::vector<std::string> expected = road;
  expected.insert(expected.end(), {"pressed Play", "chose world 1"});
  std::vector<std::string> wanted = road;
  EXPECT_EQ(Only(taps, wanted), expected) << ::testing::PrintToString(taps);
  EXPECT_EQ(ui->state, UIState::Game) << "the match started on the free energy";
}

}  // namespace
}  // namespace uitests
