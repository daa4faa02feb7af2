// The quests screen, the daily bonus, a filled leaderboard, the settings and rate-us in every
// language: every text fits its place (wrapped texts in height, single lines in width) and the
// parts of a row or a cell do not cover each other. With KV_UI_SHOTS=DIR set, a picture of
// each screen per language goes to DIR.
#include <cstdlib>
#include <string>
#include <vector>

#include "QuestsFixture.h"
#include "core/TimeManager.h"
#include "platform/ui/RectTransform.h"
#include "ui/UIDailyBonus.h"
#include "ui/UILeaderboards.h"
#include "ui/UIQuests.h"
#include "ui/UIRateUs.h"
#include "ui/UISettings.h"

using namespace Kelvane;
using PL = Localization::PseudoLanguage;

namespace questtests {
namespace {

class UIQuestScreensLook : public QuestsFixture {
 protected:
  void SetUp() override {
    QuestsFixture::SetUp();
    balance().SetLevel(8);
    // A pack of real quests, the first two done and one of them collected.
    QuestsProgress& pack = balance().QuestsProgress();
    pack.reset();
    pack.takenCases().clear();
    std::vector<int> kinds;
    for (const DailyQuestData& q : Core::GameData->DailyQuestsData.QuestsDaily) {
      bool seen = false;
      for (int k : kinds) seen = seen || k == static_cast<int>(q.questType);
      if (seen || pack.questsNumber() >= UIQuests::kRows) continue;
      kinds.push_back(static_cast<int>(q.questType));
      pack.Add(q.id);
    }
    pack.RebuildCaches();
    pack.SetNumber(0, pack.TargetAt(0));
    pack.SetTaken(0, 1);
    pack.SetNumber(1, pack.TargetAt(1));
    pack.SetNumber(2, pack.TargetAt(2) / 2);
    pack.t = Core::Time->serverTime() - 3 * 3600 * eng::Clock::TicksPerSecond;
    // Two days of the bonus claimed, the first one's ad reward too.
    balance().Timers().d = 2;
    eng::PlayerPrefs::SetInt(UIDailyBonus::kCheckDayKey, 0);
    eng::PlayerPrefs::SetString(UIDailyBonus::kFirstStatusKey, "11000");
    eng::PlayerPrefs::SetString(UIDailyBonus::kSecondStatusKey, "10000");
    // A board of players from a few countries, some long names among them.
    const char* names[] = {"Hatchet Harry", "Mira", "ZedTheThrower", "Анна", "李小龙", "Kunai Queen",
                           "Björn", "さくら", "Tomahawk", "지민", "Léa", "Pedro"};
    const char* countries[] = {"US", "DE", "FR", "RU", "CN", "BR", "SE", "JP", "US", "KR", "FR", "ES"};
    for (int i = 0; i < 24; ++i)
      SeedPlayer(h.dataDir(), i + 1, std::string(names[i % 12]) + (i >= 12 ? " II" : ""), countries[i % 12],
                 {{"KillsDaily", 10 * (i + 1) + 7 * (i % 3)}, {"Weapon", 1 + i % 3}}, i % 4 == 0 ? 5 : 0);
    kvtest::Account(h.dataDir()).Statistics({{"KillsDaily", 13}});
  }

  void Shot(const std::string& name, PL lang) {
    const char* dir = std::getenv("KV_UI_SHOTS");
    if (dir) eng::uitest::Screenshot(std::string(dir) + "/" + name + "_" + Localization::GetLocale(lang) + ".png");
  }
};

// Every shown text of `root` fits its own rectangle.
::testing::AssertionResult textsFit(eng::GameObject* root) {
  for (eng::Text* t : root->GetComponentsInChildren<eng::Text>()) {
    if (t->text().empty() || !t->gameObject()->activeInHierarchy()) continue;
    // Names sit in a clipped box: a long one is cut at its edge.
    if (t->gameObject()->parentObject()->GetComponent<eng::Mask>()) continue;
    const eng::Rect r = eng::RectTransform::Of(t->gameObject())->rect();
    const float w = t->preferredWidth(), hgt = t->preferredHeight();
    if ((!t->wrap && w > r.width + 0.5f) || hgt > r.height + 0.5f)
      return ::testing::AssertionFailure() << "\"" << t->text() << "\" on " << t->gameObject()->name() << " needs "
                                           << w << " x " << hgt << " in " << r.width << " x " << r.height;
  }
  return ::testing::AssertionSuccess();
}

// No two of the named children of `parent` overlap.
::testing::AssertionResult apart(eng::GameObject* parent, const std::vector<std::string>& parts) {
  std::vector<eng::GameObject*> shown;
  for (const std::string& p : parts) {
    eng::Transform* t = parent->transform()->Find(p);
    if (t && t->gameObject()->activeInHierarchy()) shown.push_back(t->gameObject());
  }
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j)
      if (eng::RectTransform::Of(shown[i])->WorldRect().Overlaps(eng::RectTransform::Of(shown[j])->WorldRect()))
        return ::testing::AssertionFailure() << shown[i]->name() << " covers " << shown[j]->name() << " in "
                                             << parent->name();
  return ::testing::AssertionSuccess();
}

TEST_F(UIQuestScreensLook, EveryLanguageFits) {
  for (PL lang : Localization::languages()) {
    SCOPED_TRACE(Localization::GetLocale(lang));
    Core::Localization->SetLanguage(lang);

    ui->SetState(UIState::Quests);
    Settle();
    ASSERT_TRUE(Shown("UIQuests"));
    Shot("quests", lang);
    EXPECT_TRUE(textsFit(ui->quests->gameObject()));
    for (auto& row : ui->quests->items)
      EXPECT_TRUE(apart(row->gameObject(), {"Icon", "Body", "StarIcon", "Stars", "CoinIcon", "Reward", "Progress",
                                            "BtnGo", "BtnCollect", "Done"}));
    EXPECT_TRUE(apart(eng::uitest::Find(PathOf("UIQuests/Header/Timer")), {"Label", "Time"}));

    ui->SetState(UIState::Lobby);
    ui->dailyBonus->Hide();
    h.RunSeconds(1.1);
    ui->dailyBonus->TriggerBtnShow();
    Settle();
    ASSERT_TRUE(Shown("UIDailyBonus"));
    ui->dailyBonus->errorTxt->SetActive(true);  // its text must fit too
    for (int k = 0; k < 7; ++k)
      EXPECT_TRUE(apart(eng::uitest::Find(PathOf("UIDailyBonus/Panel/Day" + std::to_string(k))),
                        {"DayLabel", "Icon", "Amount", "BtnCollect", "BtnAgain"}));
    Shot("daily_bonus", lang);
    EXPECT_TRUE(textsFit(ui->dailyBonus->gameObject()));
    ui->dailyBonus->Hide();

    ui->SetState(UIState::Leaderboards);
    ASSERT_TRUE(h.RunUntil([this] { return Shown("UILeaderboards/Board") && !Shown("UILeaderboards/LoadingText"); }, 3,
                           "the board"));
    Settle();
    Shot("leaderboard", lang);
    EXPECT_TRUE(textsFit(ui->leaderboards->gameObject()));
    for (auto& row : ui->leaderboards->items)
      EXPECT_TRUE(apart(row->gameObject(), {"Place", "Flag", "Name", "Online", "Weapon", "Value"}));

    ui->SetState(UIState::Settings);
    Settle();
    ui->settings->resetButton->gameObject()->SetActive(true);
    Shot("settings", lang);
    EXPECT_TRUE(textsFit(ui->settings->gameObject()));
    EXPECT_TRUE(apart(eng::uitest::Find(PathOf("UISettings/Panel/Fps")), {"Caption", "Off", "Switch", "On"}));
    EXPECT_TRUE(apart(eng::uitest::Find(PathOf("UISettings/Panel/Sound")), {"Caption", "Off", "Switch", "On"}));
    ui->settings->resetButton->gameObject()->SetActive(false);
    ui->SetState(UIState::Lobby);

    ui->ShowRateUs();
    Settle();
    Shot("rate_us", lang);
    EXPECT_TRUE(textsFit(ui->rateUs->gameObject()));
    ui->rateUs->Hide();
  }
}

}  // namespace
}  // namespace questtests
