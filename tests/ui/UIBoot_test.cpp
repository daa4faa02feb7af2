// Start-up with the real interface: the registry is complete and the lobby is what shows.
#include "UiRootFixture.h"
#include "ui/EquipTutorial.h"
#include "ui/UILobby.h"
#include "ui/UILoader.h"

using namespace Kelvane;

namespace uitests {
namespace {

class UIBootTest : public UiRootFixture {};

TEST_F(UIBootTest, StartUpFillsTheRegistryAndEndsOnTheLobby) {
  EXPECT_FALSE(h.log().Contains(eng::LogLevel::Warning, "UICore: there is no"));
  EXPECT_TRUE(ui->EquipTutorial);
  EXPECT_EQ(ui->state, UIState::Lobby);
  EXPECT_TRUE(Shown("UILobby"));
  EXPECT_TRUE(Shown("UIMoneyButtons"));
  EXPECT_TRUE(Shown("UIPlayerLevel"));
  EXPECT_FALSE(Shown("UILoader"));
  EXPECT_FALSE(Shown("UIBack"));
  EXPECT_FALSE(Shown("UIPopupQuit"));
  EXPECT_FALSE(Shown("UIRewardPopup"));
  EXPECT_FALSE(h.log().Contains(eng::LogLevel::Error, ""));
}

}  // namespace
}  // namespace uitests
