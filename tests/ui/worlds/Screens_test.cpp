// The world list, the trophy road, the VIP popup, the shop and an opened chest as a player sees
// them: every text fits its place in every language; with KV_UI_SHOTS=DIR set, pictures of the
// screens go to DIR.
#include <cstdlib>
#include <string>
#include <vector>

#include "WorldsFixture.h"
#include "core/Localization.h"
#include "platform/ui/Graphic.h"
#include "ui/UIBank.h"
#include "ui/UIGameWorlds.h"
#include "ui/UIOpenCase.h"
#include "ui/UITrophyRoad.h"
#include "ui/UIUnlockVip.h"

namespace worldstests {
namespace {

using PL = Localization::PseudoLanguage;

// Every shown text under `go` fits its rectangle: wrapped texts in height, single lines in width.
::testing::AssertionResult textsFit(eng::GameObject* go) {
  for (eng::Text* t : go->GetComponentsInChildren<eng::Text>()) {
    if (t->text().empty() || !t->gameObject()->activeInHierarchy()) continue;
    const eng::Rect r = eng::RectTransform::Of(t->gameObject())->rect();
    const float w = t->preferredWidth(), hgt = t->preferredHeight();
    if ((!t->wrap && w > r.width + 0.5f) || hgt > r.height + 0.5f)
      return ::testing::AssertionFailure() << "\"" << t->text() << "\" on " << t->gameObject()->Path() << " needs " << w
                                           << " x " << hgt << " in " << r.width << " x " << r.height;
  }
  return ::testing::AssertionSuccess();
}

class ScreensTest : public WorldsFixture {
 protected:
  // Pictures in English, Russian (long words) and Thai (tall marks).
  void shot(PL lang, const std::string& name) {
    const char* dir = std::getenv("KV_UI_SHOTS");
    if (!dir || (lang != PL::English && lang != PL::Russian && lang != PL::Thai)) return;
    eng::uitest::Screenshot(std::string(dir) + "/" + name + "_" + Localization::GetLocale(lang) + ".png");
  }
  eng::GameObject* screenOf(UIBase* s) { return s->gameObject(); }
};

TEST_F(ScreensTest, EveryTextFitsInEveryLanguage) {
  SetProgress(0, 5);
  balance().SetKey1(2);
  for (PL lang : Localization::languages()) {
    SCOPED_TRACE(Localization::GetLocale(lang));
    Core::Localization->SetLanguage(lang);
    ui->SetState(UIState::GameWorlds);
    Settle();
    EXPECT_TRUE(textsFit(screenOf(ui->gameWorlds.get())));
    // Every card, the locked one too, is checked wherever the strip stands.
    for (const auto& card : ui->gameWorlds->items) EXPECT_TRUE(textsFit(card->gameObject()));
    shot(lang, "world_list");
    ASSERT_TRUE(Click("UIGameWorlds/BtnTrophy"));
    h.RunSeconds(1.5);
    EXPECT_TRUE(textsFit(screenOf(ui->trophyRoad.get())));
    shot(lang, "trophy_road");
    ui->unlockVip->Show();
    Settle();
    EXPECT_TRUE(textsFit(screenOf(ui->unlockVip.get())));
    shot(lang, "unlock_vip");
    ui->unlockVip->Hide();
    ui->trophyRoad->Hide();
    ui->SetState(UIState::Bank);
    Settle();
    EXPECT_TRUE(textsFit(screenOf(ui->bank.get())));
    shot(lang, "shop");
    ui->openCase->Show(MoneyType::Key2, ChestOpenType::Hard, Price{MoneyType::Hard, 120});
    Settle();
    EXPECT_TRUE(textsFit(screenOf(ui->openCase.get())));
    shot(lang, "chest_closed");
    ui->openCase->Hide();
    ASSERT_TRUE(Click("UIBank/Scroll/Content/Chests/ChestKey1"));
    ASSERT_TRUE(Click("UIOpenCase/Panel/BtnOpen"));
    h.RunSeconds(1);
    EXPECT_TRUE(textsFit(screenOf(ui->openCase.get())));
    shot(lang, "chest_opened");
    ASSERT_TRUE(Click("UIOpenCase/Panel/BtnOk"));
    balance().SetKey1(2);
  }
}

}  // namespace
}  // namespace worldstests
