// Every state of the state table in every language, as drawn: no text or control of one shown
// screen lies under something another shown screen draws over it (the screens that are meant
// to sit over others are declared below), and every text and control is inside the screen.
// With KV_UI_SHOTS=DIR set, a picture of each state in English, Russian, Japanese, Korean and
// Thai goes to DIR.
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "UiRootFixture.h"
#include "core/Localization.h"
#include "profile/PlayerData.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/Widgets.h"

using namespace Kelvane;
using PL = Localization::PseudoLanguage;

namespace uitests {
namespace {

// Screens drawn over others on purpose: the first may cover the second's texts and controls.
const std::set<std::pair<std::string, std::string>> kDeclaredOverlays = {
    {"UIGameMenu", "UIGame"},  // the pause menu dims the match under it
    {"UISettings", "UIBack"},  // the settings panel dims the screen under it and has its own back
};

// The child of the root canvas that holds `go` (its screen), or empty.
std::string screenOf(eng::GameObject* go) {
  for (eng::Transform* t = go->transform(); t; t = t->parent()) {
    eng::Transform* up = t->parent();
    if (up && up->gameObject()->name() == "Canvas" && up->parent() && up->parent()->gameObject()->name() == "UICore")
      return t->gameObject()->name();
  }
  return {};
}

std::string pathOf(eng::GameObject* go) {
  std::string p = go->name();
  for (eng::Transform* t = go->transform()->parent(); t && t->gameObject()->name() != "Canvas"; t = t->parent())
    p = t->gameObject()->name() + "/" + p;
  return p;
}

// A drawn rectangle cut by its clip (empty when nothing of it shows).
eng::Rect visibleRect(const eng::UiItem& item) {
  eng::Rect r = eng::RectTransform::Of(item.graphic->gameObject())->WorldRect();
  if (item.clip) {
    const eng::Rect& c = *item.clip;
    const float x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
    const float x1 = std::min(r.x + r.width, c.x + c.width), y1 = std::min(r.y + r.height, c.y + c.height);
    r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  return r;
}

// What a player reads or taps: a text with something in it, or the picture of a control.
bool readsOrTaps(const eng::UiItem& item) {
  eng::GameObject* go = item.graphic->gameObject();
  if (auto* t = dynamic_cast<eng::Text*>(item.graphic)) return !t->text().empty();
  auto* s = go->GetComponent<eng::Selectable>();
  return s && s->enabled() && s->IsInteractable() && s->targetGraphic() == item.graphic;
}

bool overlapsBy(const eng::Rect& a, const eng::Rect& b, float margin) {
  return a.x + margin < b.x + b.width && b.x + margin < a.x + a.width && a.y + margin < b.y + b.height &&
         b.y + margin < a.y + a.height;
}

// The faults of the current picture, one a line (empty when it reads cleanly).
std::string layoutFaults(float screenW, float screenH) {
  std::ostringstream out;
  const std::vector<eng::UiItem> items = eng::CollectUiItems();
  constexpr float kSlack = 1;  // pixels of rounding
  for (size_t i = 0; i < items.size(); ++i) {
    const eng::UiItem& a = items[i];
    if (!a.draw || a.alpha <= 0.01f || !readsOrTaps(a)) continue;
    const eng::Rect ra = visibleRect(a);
    if (ra.width <= kSlack || ra.height <= kSlack) continue;
    const std::string sa = screenOf(a.graphic->gameObject());
    if (ra.x < -kSlack || ra.y < -kSlack || ra.x + ra.width > screenW + kSlack || ra.y + ra.height > screenH + kSlack)
      out << pathOf(a.graphic->gameObject()) << " is outside the screen\n";
    for (size_t j = i + 1; j < items.size(); ++j) {
      const eng::UiItem& b = items[j];
      if (!b.draw || b.alpha <= 0.01f || b.graphic->color.a <= 0.01f) continue;
      const std::string sb = screenOf(b.graphic->gameObject());
      if (sb == sa || kDeclaredOverlays.count({sb, sa})) continue;
      if (auto* t = dynamic_cast<eng::Text*>(b.graphic); t && t->text().empty()) continue;
      if (overlapsBy(ra, visibleRect(b), kSlack))
        out << pathOf(a.graphic->gameObject()) << " is covered by " << pathOf(b.graphic->gameObject()) << "\n";
    }
  }
  return out.str();
}

class UILayoutTest : public UiRootFixture {};

TEST_F(UILayoutTest, NoShownScreenCoversAnotherInAnyStateOrLanguage) {
  GameCore::TargetGameMode = GameMode::Arena;
  Core::Player.PlayerName = "Player 1234";
  Core::Player.AddMoney(MoneyType::Soft, 123456);
  Core::Player.AddMoney(MoneyType::Hard, 2500);
  Core::Player.AddMoney(MoneyType::Key1, 2);
  const char* shots = std::getenv("KV_UI_SHOTS");
  const std::set<PL> shotLanguages = {PL::English, PL::Russian, PL::Japanese, PL::Korean, PL::Thai};
  for (PL lang : Localization::languages()) {
    Core::Localization->SetLanguage(lang);
    const std::string locale = Localization::GetLocale(lang);
    for (int s = 0; s <= static_cast<int>(UIState::Bank); ++s) {
      const auto state = static_cast<UIState>(s);
      SCOPED_TRACE(locale + " state " + std::to_string(s));
      ui->SetState(state);
      Settle();
      EXPECT_EQ(layoutFaults(540, 960), "");
      if (shots && shotLanguages.count(lang))
        eng::uitest::Screenshot(std::string(shots) + "/state" + std::to_string(s) + "_" + locale + ".png");
    }
  }
}

}  // namespace
}  // namespace uitests
