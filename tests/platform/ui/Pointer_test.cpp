#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace eng;

namespace uitests {
namespace {

class PointerTest : public UiFixture {};

TEST_F(PointerTest, BlockerOverAButtonTakesTheTap) {
  GameObject* canvas = Canvas("Canvas");
  int clicks = 0;
  ButtonAt("Play", canvas, {200, 80}, {0, 0}, &clicks);
  EXPECT_TRUE(uitest::Click("Canvas/Play"));
  EXPECT_EQ(clicks, 1);
  // A later sibling covering the screen is drawn on top and takes the tap, even when clear.
  Image* blocker = FullScreenBlocker("Blocker", canvas);
  EXPECT_FALSE(uitest::Click("Canvas/Play"));
  EXPECT_EQ(uitest::Tap({270, 480}), nullptr);
  EXPECT_EQ(clicks, 1);
  // Not a raycast target: taps pass through again.
  blocker->raycastTarget = false;
  EXPECT_TRUE(uitest::Click("Canvas/Play"));
  EXPECT_EQ(clicks, 2);
  // An earlier sibling is below the button: no effect.
  blocker->raycastTarget = true;
  blocker->transform()->SetAsFirstSibling();
  EXPECT_TRUE(uitest::Click("Canvas/Play"));
  EXPECT_EQ(clicks, 3);
}

TEST_F(PointerTest, HigherSortOrderCanvasOverABlockerReceivesTheTap) {
  GameObject* popups = Canvas("Popups", 5);
  FullScreenBlocker("Shade", popups);
  GameObject* hud = Canvas("Hud", 0);
  int low = 0, high = 0;
  ButtonAt("Menu", hud, {100, 100}, {0, 0}, &low);
  EXPECT_FALSE(uitest::Click("Hud/Menu"));  // under the shade of the higher canvas
  GameObject* top = Canvas("Top", 10);
  ButtonAt("Ok", top, {100, 100}, {0, -300}, &high);
  EXPECT_TRUE(uitest::Click("Top/Ok"));
  EXPECT_EQ(high, 1);
  EXPECT_EQ(low, 0);
  // A nested canvas with its own sorting climbs above the shade too.
  GameObject* nested = Box("Chest", hud, {100, 100}, {0, 200});
  auto* nc = nested->AddComponent<eng::Canvas>();
  nc->overrideSorting = true;
  nc->sortingOrder = 7;
  int chest = 0;
  ButtonAt("Open", nested, {100, 100}, {0, 0}, &chest);
  EXPECT_TRUE(uitest::Click("Hud/Chest/Open"));
  EXPECT_EQ(chest, 1);
  // A disabled canvas neither draws nor blocks.
  popups->GetComponent<eng::Canvas>()->SetEnabled(false);
  EXPECT_TRUE(uitest::Click("Hud/Menu"));
  EXPECT_EQ(low, 1);
}

TEST_F(PointerTest, CanvasGroupsBlockOrPassAndDisableInteraction) {
  GameObject* canvas = Canvas("Canvas");
  int below = 0, inGroup = 0;
  ButtonAt("Below", canvas, {300, 300}, {0, 0}, &below);
  GameObject* panel = Box("Panel", canvas, {300, 300});
  panel->AddComponent<Image>();
  auto* group = panel->AddComponent<CanvasGroup>();
  Button* inner = ButtonAt("Inner", panel, {100, 100}, {0, 0}, &inGroup);
  // Not interactable: the panel still blocks what is below, and its button does nothing.
  group->interactable = false;
  EXPECT_FALSE(uitest::Click("Canvas/Panel/Inner"));
  EXPECT_FALSE(uitest::Click("Canvas/Below"));
  uitest::Tap({270, 480});
  EXPECT_EQ(below + inGroup, 0);
  EXPECT_FALSE(inner->IsInteractable());
  // The button's look follows: greyed out while not interactable.
  UiSystem::Draw(*std::make_unique<NullRenderer>());
  EXPECT_LT(inner->GetComponent<Image>()->tint().a, 1);
  group->interactable = true;
  UiSystem::Draw(*std::make_unique<NullRenderer>());
  EXPECT_EQ(inner->GetComponent<Image>()->tint(), Color::white());
  EXPECT_TRUE(uitest::Click("Canvas/Panel/Inner"));
  EXPECT_EQ(inGroup, 1);
  // Not blocking raycasts: the whole group is transparent to taps.
  group->blocksRaycasts = false;
  EXPECT_TRUE(uitest::Click("Canvas/Below"));
  EXPECT_EQ(below, 1);
  EXPECT_FALSE(uitest::Click("Canvas/Panel/Inner"));
  // A non-interactable button itself cannot be clicked, and an inactive one is not there.
  group->blocksRaycasts = true;
  inner->SetInteractable(false);
  EXPECT_FALSE(uitest::Click("Canvas/Panel/Inner"));
  inner->SetInteractable(true);
  inner->gameObject()->SetActive(false);
  EXPECT_FALSE(uitest::Click("Canvas/Panel/Inner"));
  EXPECT_EQ(inGroup, 1);
}

TEST_F(PointerTest, MaskClipsHitsToItsRectangle) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* view = Box("View", canvas, {100, 100});
  view->AddComponent<Image>()->raycastTarget = false;
  view->AddComponent<Mask>();
  int clicks = 0;
  ButtonAt("Wide", view, {400, 50}, {0, 0}, &clicks);
  EXPECT_EQ(uitest::Tap({270, 480}), uitest::Find("Canvas/View/Wide"));
  EXPECT_EQ(uitest::Tap({450, 480}), nullptr);  // inside the button, outside the mask
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, PressThenDragOnAScrollViewCancelsTheClick) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* view = Box("Scroll", canvas, {300, 300});
  view->AddComponent<Image>();
  view->AddComponent<Mask>();
  auto* sr = view->AddComponent<ScrollRect>();
  sr->horizontal = false;
  sr->movementType = ScrollRect::MovementType::Clamped;
  GameObject* content = CreateUiObject("Content", view);
  RectTransform* crt = RectTransform::Of(content);
  crt->SetAnchors({0, 1}, {1, 1});
  crt->SetPivot({0.5f, 1});
  crt->SetSizeDelta({0, 900});
  sr->content = crt;
  int clicks = 0;
  Button* itemButton = ButtonAt("Item", content, {200, 100}, {0, -100}, &clicks);
  RectTransform::Of(itemButton->gameObject())->SetAnchors({0.5f, 1}, {0.5f, 1});
  EXPECT_FLOAT_EQ(sr->verticalNormalizedPosition(), 1);  // at the top
  Vector2 item = uitest::CenterOf("Canvas/Scroll/Content/Item");
  // A tap on the item clicks it.
  EXPECT_NE(uitest::Tap(item), nullptr);
  EXPECT_EQ(clicks, 1);
  // Dragging up by 200 pixels scrolls the content by 200 and clicks nothing.
  uitest::Drag(item, item + Vector2{0, 200});
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(crt->anchoredPosition().y, 200);
  EXPECT_NEAR(sr->verticalNormalizedPosition(), 1 - 200.0f / 600.0f, 1e-4f);
  // Clamped: dragging far past the end stops at the bottom.
  uitest::Drag(item, item + Vector2{0, 2000});
  EXPECT_FLOAT_EQ(crt->anchoredPosition().y, 600);
  EXPECT_NEAR(sr->verticalNormalizedPosition(), 0, 1e-4f);
  // Normalized position by code, both ends.
  sr->SetVerticalNormalizedPosition(1);
  EXPECT_FLOAT_EQ(crt->anchoredPosition().y, 0);
  sr->SetVerticalNormalizedPosition(0.5f);
  EXPECT_FLOAT_EQ(crt->anchoredPosition().y, 300);
}

TEST_F(PointerTest, ScrollInertiaCarriesOnAndStopMovementEndsIt) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* view = Box("Scroll", canvas, {300, 300});
  view->AddComponent<Image>();
  auto* sr = view->AddComponent<ScrollRect>();
  sr->vertical = false;
  sr->movementType = ScrollRect::MovementType::Unrestricted;
  GameObject* content = Box("Content", view, {3000, 300});
  sr->content = RectTransform::Of(content);
  // A real finger through the input layer: a quick swipe to the left over a few frames.
  Vector2 p{300, 480};
  Input::FeedPointer(0, p, true);
  h.RunFrames(1);
  for (int i = 0; i < 5; ++i) {
    p.x -= 30;
    Input::FeedPointerMove(0, p);
    h.RunFrames(1);
  }
  Input::FeedPointer(0, p, false);
  h.RunFrames(1);
  float afterRelease = sr->content->anchoredPosition().x;
  EXPECT_LE(afterRelease, -120);
  EXPECT_LT(sr->velocity.x, 0);
  h.RunFrames(10);
  float later = sr->content->anchoredPosition().x;
  EXPECT_LT(later, afterRelease);  // still gliding
  sr->StopMovement();
  h.RunFrames(5);
  EXPECT_FLOAT_EQ(sr->content->anchoredPosition().x, later);
  // Disabled, the scroll view does not move under a drag.
  sr->SetEnabled(false);
  uitest::Drag({300, 480}, {100, 480});
  EXPECT_FLOAT_EQ(sr->content->anchoredPosition().x, later);
}

TEST_F(PointerTest, TogglesInAGroupAndSliderByPointer) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* tabs = Box("Tabs", canvas, {300, 100});
  auto* group = tabs->AddComponent<ToggleGroup>();
  std::vector<Toggle*> ts;
  for (int i = 0; i < 3; ++i) {
    GameObject* go = Box(("Tab" + std::to_string(i)).c_str(), tabs, {100, 100}, {-100.0f + 100.0f * i, 0});
    go->AddComponent<Image>();
    GameObject* check = Box("Check", go, {50, 50});
    auto* t = go->AddComponent<Toggle>();
    t->graphic = check->AddComponent<Image>();
    t->SetGroup(group);
    ts.push_back(t);
  }
  ts[0]->SetIsOn(true);
  int changes = 0;
  ts[1]->onValueChanged.Add([&](bool) { ++changes; });
  EXPECT_TRUE(uitest::Click("Canvas/Tabs/Tab1"));
  EXPECT_FALSE(ts[0]->isOn());
  EXPECT_TRUE(ts[1]->isOn());
  EXPECT_FALSE(ts[0]->graphic->enabled());
  // Tapping the one that is on keeps it on: the group may not be empty.
  EXPECT_TRUE(uitest::Click("Canvas/Tabs/Tab1"));
  EXPECT_TRUE(ts[1]->isOn());
  EXPECT_EQ(changes, 1);
  group->allowSwitchOff = true;
  EXPECT_TRUE(uitest::Click("Canvas/Tabs/Tab1"));
  EXPECT_FALSE(group->AnyTogglesOn());

  GameObject* sliderGo = Box("Volume", canvas, {200, 40}, {0, -300});
  sliderGo->AddComponent<Image>();
  auto* slider = sliderGo->AddComponent<Slider>();
  GameObject* fill = CreateUiObject("Fill", sliderGo);
  RectTransform::Of(fill)->Stretch();
  slider->fillRect = RectTransform::Of(fill);
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  float last = -1;
  slider->onValueChanged.Add([&](float v) { last = v; });
  Rect r = RectTransform::Of(sliderGo)->WorldRect();
  uitest::Tap({r.x + r.width * 0.74f, r.center().y});
  EXPECT_EQ(slider->value(), 7);
  EXPECT_EQ(last, 7);
  EXPECT_FLOAT_EQ(RectTransform::Of(fill)->anchorMax().x, 0.7f);
  uitest::Drag({r.x + 10, r.center().y}, {r.xMax() + 50, r.center().y});
  EXPECT_EQ(slider->value(), 10);
  slider->SetValue(-3);
  EXPECT_EQ(slider->value(), 0);
}

TEST_F(PointerTest, InputFieldTakesTypingWhileFocusedAndReportsTheEnd) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* go = Box("Name", canvas, {300, 60}, {0, 100});
  go->AddComponent<Image>();
  auto* field = go->AddComponent<InputField>();
  GameObject* label = Box("Text", go, {300, 60});
  field->textComponent = label->AddComponent<Text>();
  field->characterLimit = 5;
  std::string ended;
  field->onEndEdit.Add([&](const std::string& s) { ended = s; });
  InputField::FeedText("ignored");  // not focused yet
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(uitest::Click("Canvas/Name"));
  EXPECT_TRUE(field->isFocused());
  InputField::FeedText("Ив\n");
  InputField::FeedText("anovich");
  EXPECT_EQ(field->text(), "Ивano");  // limit in characters, control characters dropped
  EXPECT_EQ(uitest::TextOf("Canvas/Name"), "Ивano");
  field->Backspace();
  EXPECT_EQ(field->text(), "Ивan");
  // A press elsewhere ends the edit.
  uitest::Tap({10, 10});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, "Ивan");
}

TEST_F(PointerTest, PathsFindInactiveObjectsAndShownFollowsCanvasesAndAlpha) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* panel = Box("Panel", canvas, {100, 100});
  GameObject* label = Box("Label", panel, {100, 100});
  label->AddComponent<Text>()->SetText("Hello");
  EXPECT_EQ(uitest::TextOf("Canvas/Panel/Label"), "Hello");
  EXPECT_EQ(uitest::TextOf("Panel/Label"), "Hello");  // tail of the path
  EXPECT_EQ(uitest::TextOf("Canvas/Panel"), "Hello");  // from a child
  EXPECT_EQ(uitest::Find("Canvas/Nope"), nullptr);
  EXPECT_TRUE(uitest::IsShown("Canvas/Panel/Label"));
  panel->SetActive(false);
  EXPECT_NE(uitest::Find("Canvas/Panel/Label"), nullptr);
  EXPECT_FALSE(uitest::IsShown("Canvas/Panel/Label"));
  panel->SetActive(true);
  panel->AddComponent<CanvasGroup>()->alpha = 0;
  EXPECT_FALSE(uitest::IsShown("Canvas/Panel/Label"));
  panel->GetComponent<CanvasGroup>()->alpha = 1;
  canvas->GetComponent<eng::Canvas>()->SetEnabled(false);
  EXPECT_FALSE(uitest::IsShown("Canvas/Panel/Label"));
}

}  // namespace
}  // namespace uitests
