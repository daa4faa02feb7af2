// What a steady frame does and does not do: a quick click through the input layer, layout only
// for canvases where something changed, and the registries behind drawing and hit tests.
#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace eng;

namespace uitests {
namespace {

class FrameWorkTest : public UiFixture {};

// A press and release that both arrive before one frame (a quick tap, or a fast mouse click)
// still reach the button: the release waits for the next frame.
TEST_F(FrameWorkTest, AClickInsideOneFrameStillClicks) {
  GameObject* canvas = Canvas("Canvas");
  int clicks = 0;
  ButtonAt("Play", canvas, {200, 80}, {0, 0}, &clicks);
  h.RunFrames(1);
  Vector2 at = uitest::CenterOf("Canvas/Play");
  struct Case {
    const char* what;
    int finger;
  } cases[] = {{"mouse", 0}, {"second finger", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = clicks;
    Input::FeedPointer(c.finger, at, true);
    Input::FeedPointer(c.finger, at, false);
    h.RunFrames(1);
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    if (c.finger == 0) {
      EXPECT_TRUE(Input::GetMouseButtonDown(0));
    }
    h.RunFrames(1);
    EXPECT_EQ(clicks, before + 1);
    if (c.finger == 0) {
      EXPECT_TRUE(Input::GetMouseButtonUp(0));
    }
    h.RunFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
  }
  // Down, up, down, up in one frame: two clicks over the next frames, none lost.
  const int before = clicks;
  for (int i = 0; i < 2; ++i) {
    Input::FeedPointer(0, at, true);
    Input::FeedPointer(0, at, false);
  }
  h.RunFrames(5);
  EXPECT_EQ(clicks, before + 2);
}

// Counts the layout passes of a tree through a group's child count.
class CountingGroup : public VerticalLayoutGroup {
 public:
  int passes = 0;
  void SetLayout(int axis) override {
    if (axis == 0) ++passes;
    VerticalLayoutGroup::SetLayout(axis);
  }
};

TEST_F(FrameWorkTest, LayoutRunsOnlyWhereSomethingChangedAndOnlyForShownCanvases) {
  GameObject* a = Canvas("A");
  GameObject* colA = Box("Column", a, {200, 400});
  auto* groupA = colA->AddComponent<CountingGroup>();
  groupA->childForceExpandHeight = false;
  GameObject* rowA = Box("Row", colA, {10, 10});
  auto* label = rowA->AddComponent<Text>();
  label->SetText("one");
  GameObject* b = Canvas("B", 1);
  GameObject* colB = Box("Column", b, {200, 400});
  auto* groupB = colB->AddComponent<CountingGroup>();
  GameObject* rowB = Box("Row", colB, {10, 10});
  h.RunFrames(3);
  ASSERT_GT(groupA->passes, 0);
  // Nothing changes: no layout at all, however many frames.
  int pa = groupA->passes, pb = groupB->passes;
  h.RunFrames(10);
  EXPECT_EQ(groupA->passes, pa);
  EXPECT_EQ(groupB->passes, pb);
  // Each kind of change lays out its own canvas again, and only that one.
  struct Change {
    const char* what;
    std::function<void()> make;
  } changes[] = {
      {"a text", [&] { label->SetText("two"); }},
      {"a public layout value", [&] { groupA->spacing += 3; }},
      {"a font size", [&] { label->fontSize += 2; }},
      {"a rectangle", [&] { RectTransform::Of(rowA)->SetSizeDelta({20, 20}); }},
      {"a new child", [&] { Box("Extra", colA, {10, 10}); }},
      {"a sibling order", [&] { rowA->transform()->SetAsFirstSibling(); }},
      {"a layout element added", [&] { rowA->AddComponent<LayoutElement>()->preferredHeight = 33; }},
      {"an active flag", [&] { rowA->SetActive(false); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    pa = groupA->passes;
    pb = groupB->passes;
    c.make();
    h.RunFrames(2);
    EXPECT_GT(groupA->passes, pa);
    EXPECT_EQ(groupB->passes, pb);
  }
  // The element's preferred height was applied when the row was shown.
  rowA->SetActive(true);
  h.RunFrames(1);
  EXPECT_FLOAT_EQ(RectTransform::Of(rowA)->height(), 33);
  // A hidden canvas is not laid out; shown again, it catches up with what changed meanwhile.
  b->GetComponent<eng::Canvas>()->SetEnabled(false);
  pb = groupB->passes;
  RectTransform::Of(rowB)->SetSizeDelta({10, 50});
  groupB->spacing = 7;
  h.RunFrames(3);
  EXPECT_EQ(groupB->passes, pb);
  b->GetComponent<eng::Canvas>()->SetEnabled(true);
  h.RunFrames(1);
  EXPECT_GT(groupB->passes, pb);
  // The screen size changes every canvas.
  pa = groupA->passes;
  pb = groupB->passes;
  Input::SetScreenSize(600, 1000);
  h.RunFrames(1);
  EXPECT_GT(groupA->passes, pa);
  EXPECT_GT(groupB->passes, pb);
}

// A change re-lays out what it can move, not its whole canvas: a plate that moves every frame
// (a new place, the same size) lays out nothing, a new size of the plate runs its own group
// only, and a change deep inside a column reaches the column's group through the nested one.
TEST_F(FrameWorkTest, AChangeLaysOutOnlyThePartOfTheTreeItCanMove) {
  GameObject* canvas = Canvas("A");
  GameObject* col = Box("Column", canvas, {200, 400});
  auto* group = col->AddComponent<CountingGroup>();
  group->childForceExpandHeight = false;
  GameObject* inner = Box("Inner", col, {100, 100});
  auto* innerGroup = inner->AddComponent<CountingGroup>();
  GameObject* cell = Box("Cell", inner, {10, 10});
  cell->AddComponent<LayoutElement>()->preferredHeight = 20;
  GameObject* plate = Box("Plate", canvas, {50, 20});
  GameObject* plateRow = Box("Row", plate, {10, 10});
  auto* plateGroup = plate->AddComponent<CountingGroup>();
  h.RunFrames(3);
  int columnPasses = group->passes, platePasses = plateGroup->passes;
  for (int i = 0; i < 10; ++i) {
    RectTransform::Of(plate)->SetAnchoredPosition({static_cast<float>(i + 1), 0});
    h.RunFrames(1);
  }
  EXPECT_EQ(group->passes, columnPasses);
  EXPECT_EQ(plateGroup->passes, platePasses);
  RectTransform::Of(plate)->SetSizeDelta({60, 20});
  h.RunFrames(1);
  EXPECT_EQ(group->passes, columnPasses);
  EXPECT_GT(plateGroup->passes, platePasses);
  // Deep inside the column: the cell feeds the inner group, which feeds the column's.
  columnPasses = group->passes;
  const int innerPasses = innerGroup->passes;
  platePasses = plateGroup->passes;
  cell->GetComponent<LayoutElement>()->preferredHeight = 30;
  h.RunFrames(2);
  EXPECT_GT(group->passes, columnPasses);
  EXPECT_GT(innerGroup->passes, innerPasses);
  EXPECT_EQ(plateGroup->passes, platePasses);
  // The plate's child hidden: the plate's group places the rest again.
  plateRow->SetActive(false);
  h.RunFrames(1);
  EXPECT_GT(plateGroup->passes, platePasses);
  // Moved by hand, an object that a group places is put back.
  const Vector2 placed = RectTransform::Of(inner)->anchoredPosition();
  RectTransform::Of(inner)->SetAnchoredPosition(placed + Vector2{5, 5});
  h.RunFrames(1);
  EXPECT_EQ(RectTransform::Of(inner)->anchoredPosition(), placed);
  // What the groups computed is what a whole layout of the canvas gives.
  const Rect before = RectTransform::Of(inner)->WorldRect();
  RunLayout(canvas);
  EXPECT_EQ(RectTransform::Of(inner)->WorldRect().height, before.height);
  EXPECT_EQ(RectTransform::Of(inner)->WorldRect().y, before.y);
}

// Hit tests and drawing start from the enabled canvases in their order, without a scan; a
// canvas destroyed with its scene, a re-sorted canvas and a disabled one all take effect.
TEST_F(FrameWorkTest, CanvasesComeAndGoAndKeepTheirDrawingOrder) {
  GameObject* low = Canvas("Low", 0);
  int lowClicks = 0, highClicks = 0;
  ButtonAt("Button", low, {200, 200}, {0, 0}, &lowClicks);
  GameObject* high = Canvas("High", 5);
  ButtonAt("Button", high, {200, 200}, {0, 0}, &highClicks);
  EXPECT_EQ(uitest::Tap({270, 480}), uitest::Find("High/Button"));
  high->GetComponent<eng::Canvas>()->sortingOrder = -1;  // a public field, read each time
  EXPECT_EQ(uitest::Tap({270, 480}), uitest::Find("Low/Button"));
  low->SetActive(false);
  EXPECT_EQ(uitest::Tap({270, 480}), uitest::Find("High/Button"));
  Object::DestroyImmediate(high);
  EXPECT_EQ(uitest::Tap({270, 480}), nullptr);
  low->SetActive(true);
  EXPECT_EQ(uitest::Tap({270, 480}), uitest::Find("Low/Button"));
  EXPECT_EQ(lowClicks, 2);
  EXPECT_EQ(highClicks, 2);
}

}  // namespace
}  // namespace uitests
