// The lucky wheel: its draw tables, the free first spin and the ad spins, the spin on the frame
// clock stopping on the drawn segment and paying once, the doubled table and the hero prizes.
#include "ExtrasFixture.h"

#include <cmath>
#include <deque>

#include "bridge/Ek_ENENT.h"
#include "harness/KilledDevice.h"
#include "platform/prefs/PlayerPrefs.h"

using namespace Kelvane;

namespace uitests {
namespace {

const std::string kWheel = "LuckyWheel/Panel/";

class WheelTest : public ExtrasFixture {
 protected:
  void SetUp() override {
    ExtrasFixture::SetUp();
    RotaryPanel::Open();
    h.RunFrames(2);
    wheel = ui->gameObject()->GetComponentInChildren<RotaryPanel>(true);
    ASSERT_NE(wheel, nullptr);
    wheel->roll = [this] {
      int r = rolls.empty() ? 0 : rolls.front();
      if (!rolls.empty()) rolls.pop_front();
      return r;
    };
  }
  // Runs until the spin under way has ended (at most 20 s of frames).
  void RunSpin() { ASSERT_TRUE(h.RunUntil([&] { return !wheel->isRoation; }, 20, "the spin to end")); }
  void CloseResult() {
    ASSERT_TRUE(Click(kWheel + "Result/Panel/BtnOk"));
    h.RunFrames(1);
  }
  // Angle between two wheel angles, in degrees (0..180).
  static float AngleGap(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180 ? 360 - d : d;
  }
  RotaryPanel* wheel = nullptr;
  std::deque<int> rolls;
};

TEST_F(WheelTest, DrawTablesAtEveryBandEdge) {
  struct Case {
    int r;
    int id;
    MoneyType type;  // of the money prize
    int64_t amount;  // 0: no money prize
    bool doubleNext;
  };
  const Case normal[] = {
      {0, 4, MoneyType::Hard, 6, false},    {29, 4, MoneyType::Hard, 6, false},   {30, 2, MoneyType::Hard, 0, true},
      {54, 2, MoneyType::Hard, 0, true},    {55, 5, MoneyType::Soft, 1000, false}, {69, 5, MoneyType::Soft, 1000, false},
      {70, 1, MoneyType::Hard, 10, false},  {84, 1, MoneyType::Hard, 10, false},  {85, 3, MoneyType::Key2, 1, false},
      {94, 3, MoneyType::Key2, 1, false},
  };
  for (const Case& c : normal) {
    wheel->DoubleReward = false;
    rolls = {c.r};
    ASSERT_EQ(wheel->GetRandomID(), c.id) << c.r;
    EXPECT_EQ(wheel->DoubleReward, c.doubleNext) << c.r;
    int64_t before = Money(c.type);
    if (wheel->RewardAction) wheel->RewardAction();
    EXPECT_EQ(Money(c.type) - before, c.amount) << c.r;
    EXPECT_EQ(static_cast<bool>(wheel->RewardAction), c.amount != 0) << c.r;
  }
  rolls = {95};
  EXPECT_EQ(wheel->GetRandomID(), 6);
  EXPECT_EQ(wheel->resultText->text(), "You won a hero!");

  const Case doubled[] = {
      {0, 4, MoneyType::Hard, 12, false},    {50, 4, MoneyType::Hard, 12, false},  {51, 5, MoneyType::Soft, 2000, false},
      {75, 5, MoneyType::Soft, 2000, false}, {76, 1, MoneyType::Hard, 20, false},  {84, 1, MoneyType::Hard, 20, false},
      {85, 3, MoneyType::Key2, 2, false},    {94, 3, MoneyType::Key2, 2, false},
  };
  for (const Case& c : doubled) {
    wheel->DoubleReward = true;
    rolls = {c.r};
    ASSERT_EQ(wheel->GetRandomIDIsDouble(), c.id) << c.r;
    EXPECT_FALSE(wheel->DoubleReward) << c.r;
    int64_t before = Money(c.type);
    ASSERT_TRUE(wheel->RewardAction) << c.r;
    wheel->RewardAction();
    EXPECT_EQ(Money(c.type) - before, c.amount) << c.r;
  }
  EXPECT_EQ(wheel->resultText->text(), "You won 2 giant chest keys!");
}

TEST_F(WheelTest, TheFirstSpinIsFreeThenEverySpinNeedsAnAdAndEachStopsOnItsSegmentAndPaysOnce) {
  ASSERT_EQ(eng::PlayerPrefs::GetInt(RotaryPanel::kFirstRotaryKey, 0), 0);
  EXPECT_TRUE(Shown(kWheel + "BtnSpin/Free"));
  EXPECT_FALSE(Shown(kWheel + "BtnSpin/AdIcon"));
  int64_t gems = Money(MoneyType::Hard);
  rolls = {70};  // 10 gems
  ASSERT_TRUE(Click(kWheel + "BtnSpin"));
  EXPECT_EQ(AdRequests(), 0);
  EXPECT_EQ(eng::PlayerPrefs::GetInt(RotaryPanel::kFirstRotaryKey, 0), 1);
  ASSERT_TRUE(wheel->isRoation);
  // The prize is paid with the spin; taps while it turns change nothing, and the panel stays
  // until it has shown the result.
  EXPECT_EQ(Money(MoneyType::Hard), gems + 10);
  h.RunSeconds(1);
  EXPECT_FALSE(Click(kWheel + "BtnSpin"));
  EXPECT_FALSE(Click(kWheel + "BtnClose"));
  EXPECT_TRUE(Shown("LuckyWheel"));
  EXPECT_FALSE(Shown(kWheel + "Result"));
  RunSpin();
  EXPECT_LE(AngleGap(wheel->WheelAngle(), RotaryPanel::EndAngleOf(1)), 1.0f);
  EXPECT_EQ(Money(MoneyType::Hard), gems + 10);
  EXPECT_TRUE(Shown(kWheel + "Result"));
  EXPECT_EQ(TextOf(kWheel + "Result/Panel/Text"), "You won 10 gems!");
  h.RunSeconds(2);
  EXPECT_EQ(Money(MoneyType::Hard), gems + 10);
  CloseResult();
  EXPECT_FLOAT_EQ(std::round(wheel->WheelAngle()), 26);

  // The next spin asks for an ad and turns only once it has paid.
  EXPECT_TRUE(Shown(kWheel + "BtnSpin/Spin"));
  EXPECT_TRUE(Shown(kWheel + "BtnSpin/AdIcon"));
  rolls = {55};  // 1000 coins
  int64_t coins = Money(MoneyType::Soft);
  ASSERT_TRUE(Click(kWheel + "BtnSpin"));
  ASSERT_EQ(AdRequests(), 1);
  EXPECT_EQ(eng::sdk::PublisherSdk::Calls().back().args, std::vector<std::string>{Ek_ENENT::RotaryTable});
  h.RunSeconds(0.5);
  EXPECT_FALSE(wheel->isRoation);
  EXPECT_EQ(Money(MoneyType::Soft), coins);
  AnswerReward(Ek_ENENT::RotaryTable);
  EXPECT_TRUE(wheel->isRoation);
  RunSpin();
  EXPECT_LE(AngleGap(wheel->WheelAngle(), RotaryPanel::EndAngleOf(5)), 1.0f);
  EXPECT_EQ(Money(MoneyType::Soft), coins + 1000);
  // A second answer while the result is shown starts no second spin and pays nothing more.
  AnswerReward(Ek_ENENT::RotaryTable);
  EXPECT_FALSE(wheel->isRoation);
  h.RunSeconds(1);
  EXPECT_EQ(Money(MoneyType::Soft), coins + 1000);
}

TEST_F(WheelTest, ADoublePrizeDoublesTheNextSpinWhoseTopBandPaysNothingAndSaysSo) {
  eng::PlayerPrefs::SetInt(RotaryPanel::kFirstRotaryKey, 0);
  rolls = {30};  // the double prize
  ASSERT_TRUE(Click(kWheel + "BtnSpin"));
  RunSpin();
  EXPECT_TRUE(wheel->DoubleReward);
  EXPECT_EQ(TextOf(kWheel + "Result/Panel/Text"), "Your next prize is doubled!");
  // The segments now show the doubled amounts.
  EXPECT_EQ(TextOf(kWheel + "Wheel/Segment1/Amount"), "20");
  CloseResult();

  int64_t gems = Money(MoneyType::Hard), coins = Money(MoneyType::Soft);
  rolls = {97};
  wheel->StartRotaryTabel();
  RunSpin();
  EXPECT_EQ(wheel->rollID, 2);  // stops on the double segment again
  EXPECT_LE(AngleGap(wheel->WheelAngle(), RotaryPanel::EndAngleOf(2)), 1.0f);
  EXPECT_FALSE(wheel->DoubleReward);
  EXPECT_EQ(Money(MoneyType::Hard), gems);
  EXPECT_EQ(Money(MoneyType::Soft), coins);
  EXPECT_EQ(TextOf(kWheel + "Result/Panel/Text"), "No prize this time!");
  EXPECT_EQ(TextOf(kWheel + "Wheel/Segment1/Amount"), "10");
}

// The hero band gives the heroes of the line in turn, every one of them (also those nothing
// else sells once unlocked); an owned or level-locked hero gives the next one the player can
// have, and with none left its gem worth, which the result names and pays.
TEST_F(WheelTest, EveryHeroPrizePaysTheNextHeroThePlayerCanHaveOrItsGemWorth) {
  auto spinHero = [&] {
    rolls = {99};
    wheel->StartRotaryTabel();
    RunSpin();
    const std::string text = TextOf(kWheel + "Result/Panel/Text");
    CloseResult();
    return text;
  };
  auto owned = [](const std::vector<int>& skins) {
    std::vector<int> out;
    for (int skin : skins)
      if (Core::Player.HasSkin(skin)) out.push_back(skin);
    return out;
  };
  const std::vector<int> line{6, 7, 9, 10, 26, 27};
  ASSERT_EQ(wheel->HeroIndex, line);
  ASSERT_TRUE(owned(line).empty());
  // Level 8 (stored 7): 7 and 9 are locked, so the first two spins give 6 and 10.
  balance().SetLevel(7);
  EXPECT_EQ(spinHero(), "You won a hero!");
  EXPECT_EQ(spinHero(), "You won a hero!");
  EXPECT_EQ(owned(line), (std::vector<int>{6, 10}));
  EXPECT_EQ(wheel->resultItem->sprite, Core::GameData->GetIconBySkin(10));
  // Once unlocked, the rest come in turn.
  balance().SetLevel(20);
  for (int i = 0; i < 4; ++i) spinHero();
  EXPECT_EQ(owned(line), line);
  // Nothing left: the gem worth of the line's current hero (6, sold for coins: its quality's
  // 35 gems) instead, said so.
  const int place = eng::PlayerPrefs::GetInt(RotaryPanel::kHeroIndexKey, -1);
  ASSERT_EQ(wheel->HeroIndex[static_cast<size_t>(place)], 6);
  const int64_t gems = Money(MoneyType::Hard);
  EXPECT_EQ(spinHero(), "You have this hero or cannot have it yet: 35 gems instead!");
  EXPECT_EQ(Money(MoneyType::Hard), gems + 35);
}

// A process killed mid-spin (or the game quit through the back key's popup) has the prize in the
// save file with the free spin marked as used: nothing waits for the wheel to stop.
TEST_F(WheelTest, AKillMidSpinLeavesThePrizeWithTheUsedFreeSpin) {
  const int64_t gems = Money(MoneyType::Hard);
  rolls = {70};  // 10 gems
  ASSERT_TRUE(Click(kWheel + "BtnSpin"));
  h.RunSeconds(1);
  ASSERT_TRUE(wheel->isRoation);
  kvtest::KilledDevice device(h.dataDir());
  EXPECT_EQ(device.prefInt(RotaryPanel::kFirstRotaryKey), 1);
  EXPECT_EQ(device.money(MoneyType::Hard), gems + 10);
}

TEST_F(WheelTest, ScreenshotsOfTheWheelMidSpinAndAtRest) {
  const std::string rest = Shot("wheel_rest_en");
  ASSERT_FALSE(rest.empty());
  EXPECT_GT(Ink(kWheel + "Title"), 100);
  EXPECT_GT(Ink(kWheel + "BtnSpin"), 50);
  float before = eng::RectTransform::Of(eng::uitest::Find(PathOf(kWheel + "Wheel/Segment1")))->anchoredPosition().x;
  rolls = {85};
  ASSERT_TRUE(Click(kWheel + "BtnSpin"));
  h.RunSeconds(1.6);
  const std::string spin = Shot("wheel_spin_en");
  ASSERT_FALSE(spin.empty());
  // Mid-spin the wheel's picture has moved.
  EXPECT_GT(Differing(rest, spin, kWheel + "Wheel"), 50);
  // The segments go round with the wheel.
  float during = eng::RectTransform::Of(eng::uitest::Find(PathOf(kWheel + "Wheel/Segment1")))->anchoredPosition().x;
  EXPECT_GT(std::fabs(during - before), 5.0f);
  RunSpin();
  Settle();
  EXPECT_GT(Ink(kWheel + "Result/Panel/Text"), 100);
  EXPECT_GT(Ink(kWheel + "Result/Panel/BtnOk"), 50);
  CloseResult();
  SetLanguage(Localization::PseudoLanguage::ChineseCN);
  Settle();
  const std::string zh = Shot("wheel_rest_zh");
  ASSERT_FALSE(zh.empty());
  EXPECT_GT(Ink(kWheel + "Title"), 100);
  EXPECT_GT(Differing(rest, zh, kWheel + "Title"), 100);
}

}  // namespace
}  // namespace uitests
