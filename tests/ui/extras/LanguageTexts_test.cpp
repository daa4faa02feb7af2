// Texts built in code follow the player's language: the wheel's results, spans of time, the VIP
// unlock, the wheel-only hero price, the default player name and counts with plural forms.
#include "ExtrasFixture.h"

#include "bridge/PelkTimeUtils.h"
#include "ui/UILifeForAds.h"
#include "ui/UIQuests.h"
#include "ui/UISkins.h"
#include "ui/UIUnlockVip.h"

using namespace Kelvane;
using PL = Localization::PseudoLanguage;

namespace uitests {
namespace {

class LanguageTextsTest : public ExtrasFixture {
 protected:
  void TearDown() override {
    SetLanguage(PL::English);
    ExtrasFixture::TearDown();
  }
  // Left and right screen edges of a one-line text as drawn in its box (by its alignment).
  static std::pair<float, float> DrawnSpan(const eng::Text* t) {
    eng::RectTransform* rt = eng::RectTransform::Of(t->gameObject());
    const eng::Rect r = rt->WorldRect();
    // A wrapped text is at most as wide as its box.
    const float w = (t->wrap ? std::min(t->preferredWidth(), rt->width()) : t->preferredWidth()) * r.width / rt->width();
    const float left = r.x + (r.width - w) * 0.5f * static_cast<float>(static_cast<int>(t->alignment) % 3);
    return {left, left + w};
  }
  static ::testing::AssertionResult ClearOf(const eng::Text* t, const std::string& picturePath) {
    const eng::Rect pic = eng::RectTransform::Of(eng::uitest::Find(PathOf(picturePath)))->WorldRect();
    const auto [left, right] = DrawnSpan(t);
    if (right <= pic.x || left >= pic.xMax()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << t->text() << "\" spans " << left << ".." << right << ", "
                                         << picturePath << " " << pic.x << ".." << pic.xMax();
  }
};

TEST_F(LanguageTextsTest, TheRevivePriceKeepsClearOfItsGem) {
  UILifeForAds* revive = ui->lifeForAds.get();
  ASSERT_NE(revive, nullptr);
  for (const char* price : {"5", "25", "150"}) {
    revive->priceField->SetText(price);
    EXPECT_TRUE(ClearOf(revive->priceField.get(), "UILifeForAds/Panel/BtnHard/Gem"));
  }
}

TEST_F(LanguageTextsTest, NoWordIsDrawnUnderTheAdMarkOfItsButton) {
  // The wheel shows its free-spin word or its ad mark, as its state says.
  RotaryPanel::Open();
  h.RunFrames(2);
  std::vector<eng::Image*> images;
  eng::GameObject* canvas = eng::uitest::Find("UICore/Canvas");
  ASSERT_NE(canvas, nullptr);
  canvas->GetComponentsInChildren<eng::Image>(images, true);
  std::vector<eng::GameObject*> marks;
  for (eng::Image* i : images)
    if (i->gameObject()->name() == "AdIcon") marks.push_back(i->gameObject());
  ASSERT_GE(marks.size(), 5u);
  for (PL lang : Localization::languages()) {
    SetLanguage(lang);
    SCOPED_TRACE(Localization::GetLocale(lang));
    for (eng::GameObject* mark : marks) {
      if (!mark->activeSelf()) continue;
      const eng::Rect pic = eng::RectTransform::Of(mark)->WorldRect();
      std::vector<eng::Text*> texts;
      mark->transform()->parent()->gameObject()->GetComponentsInChildren<eng::Text>(texts, true);
      for (eng::Text* t : texts) {
        if (t->text().empty() || !t->gameObject()->activeSelf()) continue;
        const eng::Rect box = eng::RectTransform::Of(t->gameObject())->WorldRect();
        if (box.yMax() <= pic.y || box.y >= pic.yMax()) continue;
        EXPECT_TRUE(ClearOf(t, mark->Path().substr(PathOf("").size()))) << t->gameObject()->Path();
      }
    }
  }
}

TEST_F(LanguageTextsTest, EveryWheelResultFitsItsBoxInEveryLanguage) {
  RotaryPanel* wheel = ui->gameObject()->GetComponentInChildren<RotaryPanel>(true);
  ASSERT_NE(wheel, nullptr);
  eng::Text* box = wheel->resultText.get();
  const float height = eng::RectTransform::Of(box->gameObject())->height();
  for (PL lang : Localization::languages()) {
    SetLanguage(lang);
    std::vector<std::string> texts = {Localization::Get("wheel_hero_not_given")};
    for (bool doubled : {false, true})
      for (int id = 1; id <= 6; ++id) texts.push_back(RotaryPanel::ResultTextOf(id, doubled));
    for (const std::string& t : texts) {
      box->SetText(t);
      EXPECT_LE(box->preferredHeight(), height) << Localization::GetLocale(lang) << ": " << t;
    }
  }
}

TEST_F(LanguageTextsTest, CodeBuiltTextsAreInThePlayersLanguageWithChineseOnlyInChinese) {
  struct Case {
    PL lang;
    const char* gems;      // the wheel's 10 gems
    const char* noPrize;
    const char* span;      // 5 h 3 min 7 s on a free button
    const char* unlock;
    const char* wheelOnly;
    const char* player;    // the default name as shown
  } cases[] = {
      {PL::English, "You won 10 gems!", "No prize this time!", "05h 03m 07s", "Unlock", "Wheel prize", "Player"},
      {PL::Russian, "Вы получили кристаллы: 10!", "Увы, в этот раз без приза!", "05 ч 03 мин 07 с", "Открыть",
       "Из колеса", "Игрок"},
      {PL::Japanese, "ジェムを10個獲得しました！", "残念、今回は報酬なし！", "05時間03分07秒", "解放", "ルーレット",
       "プレイヤー"},
      {PL::Korean, "보석 10개를 획득했습니다!", "아쉽게도 이번에는 보상이 없습니다!", "05시간 03분 07초", "잠금 해제",
       "룰렛 보상", "플레이어"},
      {PL::Thai, "คุณได้รับอัญมณี 10 เม็ด!", "เสียใจด้วย ครั้งนี้ไม่มีรางวัล!", "05 ชม. 03 น. 07 วิ.", "ปลดล็อก",
       "จากวงล้อ", "ผู้เล่น"},
      {PL::ChineseCN, "恭喜你获得10钻石！", "很遗憾，本次没有奖励！", "05小时03分07秒", "解锁", "转盘获取", "玩家"},
  };
  Core::Player.PlayerName = PlayerData::kDefaultName;
  const int64_t span = (5 * 3600 + 3 * 60 + 7) * eng::Clock::TicksPerSecond;
  for (const Case& c : cases) {
    SetLanguage(c.lang);
    SCOPED_TRACE(Localization::GetLocale(c.lang));
    EXPECT_EQ(RotaryPanel::ResultTextOf(1, false), c.gems);
    EXPECT_EQ(RotaryPanel::ResultTextOf(6, true), c.noPrize);
    EXPECT_EQ(FreeButtonCountdownText(span), c.span);
    EXPECT_EQ(Localization::Get(UIUnlockVip::kUnlockedKey), c.unlock);
    EXPECT_EQ(Localization::Get(UISkins::kWheelOnlyKey), c.wheelOnly);
    EXPECT_EQ(Core::Player.ShownName(), c.player);
  }
  // The toast when there is no ad, in Russian and in Chinese.
  SetLanguage(PL::Russian);
  EXPECT_EQ(NudSDKManager::NoAdsToast(), "Сейчас нет рекламы!");
  SetLanguage(PL::ChineseCN);
  EXPECT_EQ(NudSDKManager::NoAdsToast(), "暂无广告！");
  // The default stays stored as it is; a name of the player's own shows as it is.
  EXPECT_EQ(Core::Player.PlayerName, PlayerData::kDefaultName);
  Core::Player.PlayerName = "Mira";
  EXPECT_EQ(Core::Player.ShownName(), "Mira");
}

TEST_F(LanguageTextsTest, CountsTakeTheirLanguagesPluralForm) {
  struct Case {
    QuestType type;
    int target;
    const char* text;
  } cases[] = {
      {QuestType::q_get_n_triplekills, 1, "Get 1 triple kill"},
      {QuestType::q_get_n_triplekills, 3, "Get 3 triple kills"},
      {QuestType::q_make_n_kills, 1, "Defeat 1 enemy"},
      {QuestType::q_make_n_kills, 21, "Defeat 21 enemies"},
      {QuestType::q_kill_in_the_first_n_seconds, 20, "Defeat an enemy in the first 20 seconds"},
  };
  for (const Case& c : cases) EXPECT_EQ(UIQuests::BodyText(c.type, c.target), c.text);
  SetLanguage(PL::German);
  EXPECT_EQ(UIQuests::BodyText(QuestType::q_get_n_triplekills, 1), "Erziele 1 Dreifachkill");
  EXPECT_EQ(UIQuests::BodyText(QuestType::q_get_n_triplekills, 2), "Erziele 2 Dreifachkills");
  // Russian writes its counts after a colon, one form for every number.
  SetLanguage(PL::Russian);
  EXPECT_EQ(UIQuests::BodyText(QuestType::q_get_n_triplekills, 1), "Сделайте тройных убийств: 1");
}

TEST_F(LanguageTextsTest, TheQuickKillQuestCountsTheKillNotTheSeconds) {
  // Its target is the time limit and its progress the second of the kill.
  EXPECT_EQ(UIQuests::ProgressText(QuestType::q_kill_in_the_first_n_seconds, 0, 20), "0 / 1");
  EXPECT_EQ(UIQuests::ProgressText(QuestType::q_kill_in_the_first_n_seconds, 12, 20), "1 / 1");
  EXPECT_EQ(UIQuests::ProgressText(QuestType::q_kill_in_the_first_n_seconds, 45, 20), "0 / 1");
  EXPECT_EQ(UIQuests::ProgressText(QuestType::q_make_n_kills, 2, 5), "2 / 5");
}

}  // namespace
}  // namespace uitests
