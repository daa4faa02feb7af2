// The "not enough gems" popup in every language: its three packs show the gems they grant and
// their price, and every text fits its place without covering the icons, the title or the
// buttons. With KV_UI_SHOTS=DIR set, a picture of the popup per language goes to DIR.
#include <cstdlib>
#include <string>
#include <vector>

#include "UiRootFixture.h"
#include "core/Localization.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"
#include "ui/UINoMoneyHard.h"

using namespace Kelvane;
using PL = Localization::PseudoLanguage;

namespace uitests {
namespace {

class UIGemPacksTest : public UiRootFixture {
 protected:
  // The popup opened in `lang`, settled.
  void openIn(PL lang) {
    Core::Localization->SetLanguage(lang);
    ui->noMoneyHard->Hide();
    ui->noMoneyHard->Show(1);
    Settle();
  }
  static eng::Rect rectOf(eng::GameObject* go) { return eng::RectTransform::Of(go)->WorldRect(); }
  eng::GameObject* find(const std::string& path) { return eng::uitest::Find(PathOf("UINoMoneyHard/Panel/" + path)); }
};

// Every text of the popup fits its own rectangle: wrapped texts in height, single lines in
// width (interface units, as the text lays itself out).
::testing::AssertionResult textsFit(eng::GameObject* popup) {
  for (eng::Text* t : popup->GetComponentsInChildren<eng::Text>()) {
    if (t->text().empty()) continue;
    const eng::Rect r = eng::RectTransform::Of(t->gameObject())->rect();
    const float w = t->preferredWidth(), hgt = t->preferredHeight();
    if ((!t->wrap && w > r.width + 0.5f) || hgt > r.height + 0.5f)
      return ::testing::AssertionFailure() << "\"" << t->text() << "\" on " << t->gameObject()->name() << " needs "
                                           << w << " x " << hgt << " in " << r.width << " x " << r.height;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(UIGemPacksTest, EveryLanguageFitsAndNothingCoversAnything) {
  const char* shots = std::getenv("KV_UI_SHOTS");
  const std::vector<std::string> packs = {"Hard1", "Hard2", "Hard3"};
  for (PL lang : Localization::languages()) {
    SCOPED_TRACE(Localization::GetLocale(lang));
    openIn(lang);
    ASSERT_TRUE(Shown("UINoMoneyHard"));
    if (shots) eng::uitest::Screenshot(std::string(shots) + "/gem_packs_" + Localization::GetLocale(lang) + ".png");
    EXPECT_TRUE(textsFit(ui->noMoneyHard->gameObject()));
    // The title stays above the first pack, each pack above the next, the last above the
    // close control.
    std::vector<eng::GameObject*> column = {find("Title")};
    for (const std::string& p : packs) column.push_back(find(p));
    column.push_back(find("BtnClose"));
    for (size_t i = 0; i + 1 < column.size(); ++i) {
      ASSERT_TRUE(column[i] && column[i + 1]);
      EXPECT_GE(rectOf(column[i]).y, rectOf(column[i + 1]).yMax() + 4)
          << column[i]->name() << " crowds " << column[i + 1]->name();
    }
    // Within a pack the icon, the amount and the price lie side by side.
    for (const std::string& p : packs) {
      SCOPED_TRACE(p);
      eng::GameObject *icon = find(p + "/Icon"), *value = find(p + "/Value"), *price = find(p + "/Price");
      ASSERT_TRUE(icon && value && price);
      EXPECT_FALSE(rectOf(icon).Overlaps(rectOf(value)));
      EXPECT_FALSE(rectOf(value).Overlaps(rectOf(price)));
      EXPECT_FALSE(rectOf(icon).Overlaps(rectOf(price)));
    }
  }
}

TEST_F(UIGemPacksTest, EachPackShowsTheGemsOfItsProductAndAPrice) {
  openIn(PL::English);
  EXPECT_EQ(TextOf("UINoMoneyHard/Panel/Hard1/Value"), "80");
  EXPECT_EQ(TextOf("UINoMoneyHard/Panel/Hard2/Value"), "250");
  EXPECT_EQ(TextOf("UINoMoneyHard/Panel/Hard3/Value"), "600");
  for (const char* p : {"Hard1", "Hard2", "Hard3"}) EXPECT_EQ(TextOf(std::string("UINoMoneyHard/Panel/") + p + "/Price"), "Watch video");
  openIn(PL::Russian);
  EXPECT_EQ(TextOf("UINoMoneyHard/Panel/Hard1/Price"), Localization::Get("watch_video"));
  EXPECT_NE(Localization::Get("watch_video"), "Watch video");
}

}  // namespace
}  // namespace uitests
