/*
 * Checks the numbers that UI layout produces, from single rectangles up to groups that arrange
 * their children. The first tests set anchors, pivots, offsets, scale or screen size and read the
 * resulting rectangles straight away. The group and fitter tests build a small tree, call
 * UiSystem::LayoutAll, and only then compare child rectangles and preferred sizes; after a change
 * they call it again before reading. World rectangles are in screen pixels with y up, so distances
 * from the top are taken from yMax.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace eng;

namespace uitests {
namespace {

class LayoutTest : public UiFixture {};

TEST_F(LayoutTest, AnchorsPivotsAndSizesGiveRects) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* parent = Box("Parent", canvas, {400, 200}, {0, 0});  // centred: x 70..470, y 380..580
  struct Case {
    const char* name;
    // The size is a delta added to the span between the anchors. With equal anchors it is the size
    // itself; with stretched ones 0 fills the parent and a negative value insets it, so 400 - 20 =
    // 380.
    Vector2 aMin, aMax, pivot, pos, size;
    Rect world;  // screen pixels, y up
  } cases[] = {
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {220, 455, 100, 50}},
      {"offset", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50}, {230, 435, 100, 50}},
      {"bottom-left pivot", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {40, 30}, {75, 385, 40, 30}},
      {"top-right", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {40, 30}, {430, 550, 40, 30}},
      {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {70, 380, 400, 200}},
      {"stretch inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {80, 400, 380, 160}},
      {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {70, 550, 400, 30}},
  };
  for (const Case& c : cases) {
    GameObject* go = CreateUiObject(c.name, parent);
    RectTransform* rt = RectTransform::Of(go);
    // For the offset case the anchor point is the parent's centre (270, 480). Adding (10, -20)
    // puts the pivot at (280, 460), and half of 100 x 50 back from there gives the corner (230,
    // 435).
    rt->SetAnchors(c.aMin, c.aMax);
    rt->SetPivot(c.pivot);
    rt->SetAnchoredPosition(c.pos);
    rt->SetSizeDelta(c.size);
    EXPECT_EQ(rt->WorldRect(), c.world) << c.name;
    // Local and world sizes match because nothing in this tree is scaled.
    EXPECT_EQ(rt->width(), c.world.width) << c.name;
    EXPECT_EQ(rt->height(), c.world.height) << c.name;
  }
}

TEST_F(LayoutTest, OffsetsScaleAndCornersAgree) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* go = CreateUiObject("Panel", canvas);
  RectTransform* rt = RectTransform::Of(go);
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetOffsetMin({10, 20});
  rt->SetOffsetMax({-30, -40});
  // Each offset is measured from its own anchor corner of the 540 x 960 canvas: the right edge is
  // 540 - 30 = 510 and the top 960 - 40 = 920, which leaves 500 x 900.
  EXPECT_EQ(rt->WorldRect(), (Rect{10, 20, 500, 900}));
  EXPECT_EQ(rt->offsetMin(), (Vector2{10, 20}));
  EXPECT_EQ(rt->offsetMax(), (Vector2{-30, -40}));
  // Scale works around the pivot (the middle here) and scales the children.
  go->transform()->SetLocalScale({0.5f, 0.5f, 1});
  // The middle (260, 470) stays put while 500 x 900 halves to 250 x 450, so the corner moves to
  // 260 - 125 = 135 and 470 - 225 = 245.
  EXPECT_EQ(rt->WorldRect(), (Rect{135, 245, 250, 450}));
  GameObject* child = Box("Child", go, {100, 100});
  EXPECT_EQ(RectTransform::Of(child)->WorldRect().width, 50);
  Vector3 corners[4];
  rt->GetWorldCorners(corners);
  // Corner 0 is the bottom left and corner 2 the top right, 135 + 250 = 385 and 245 + 450 = 695.
  EXPECT_EQ(corners[0], (Vector3{135, 245, 0}));
  EXPECT_EQ(corners[2], (Vector3{385, 695, 0}));
  // A screen point comes back in local units relative to the pivot.
  EXPECT_EQ(rt->ScreenToLocal({260, 470}), (Vector2{0, 0}));
  // The scale is divided out again: (385 - 260) / 0.5 = 250 and (695 - 470) / 0.5 = 450.
  EXPECT_EQ(rt->ScreenToLocal({385, 695}), (Vector2{250, 450}));
}

TEST_F(LayoutTest, CanvasScalerMatchesWidthOrHeight) {
  struct Case {
    Vector2 screen;
    // 0 follows the width ratio, 1 the height ratio, and values between blend the logarithms of
    // the two. The last case tells this from a plain average, which would give (0.5 + 2) / 2 =
    // 1.25 instead of 1.
    float match;
    float scale;
  } cases[] = {
      {{540, 960}, 0, 1}, {{1080, 1920}, 0, 2}, {{1080, 960}, 0, 2}, {{1080, 960}, 1, 1},
      {{1080, 1920}, 0.5f, 2}, {{270, 1920}, 0.5f, 1},  // 2^((-1 + 1) / 2)
  };
  for (const Case& c : cases) {
    Input::SetScreenSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    // The new size has to be in place before the canvas is built and measured for this case.
    UiSystem::SyncScreenSize();
    GameObject* canvas = Canvas("Canvas", 0, {540, 960});
    canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight = c.match;
    EXPECT_FLOAT_EQ(canvas->GetComponent<eng::Canvas>()->scaleFactor(), c.scale) << c.screen << " " << c.match;
    // The root canvas covers the screen in its own units.
    RectTransform* rt = RectTransform::Of(canvas);
    // At 1080 x 960 matched to width the scale is 2, so the canvas is 540 units wide and still
    // covers 1080 pixels.
    EXPECT_FLOAT_EQ(rt->width() * c.scale, c.screen.x);
    EXPECT_EQ(rt->WorldRect(), (Rect{0, 0, c.screen.x, c.screen.y}));
    // The next case makes another root with the same name, so this one is removed first.
    Object::DestroyImmediate(canvas);
  }
}

TEST_F(LayoutTest, HorizontalGroupUsesPreferredWidthsInSiblingOrder) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* row = Box("Row", canvas, {500, 100});
  auto* g = row->AddComponent<HorizontalLayoutGroup>();
  g->padding = {10, 10, 5, 5};
  g->spacing = 4;
  // Without forced expansion the cells keep their preferred widths and the rest of the 500 units
  // stays empty on the right.
  g->childForceExpandWidth = false;
  g->childForceExpandHeight = true;
  float widths[] = {50, 120, 80};
  std::vector<GameObject*> cells;
  for (float w : widths) {
    GameObject* c = Box("Cell", row, {1, 1});
    c->AddComponent<LayoutElement>()->preferredWidth = w;
    cells.push_back(c);
  }
  // Reorder: the last cell first.
  cells[2]->transform()->SetAsFirstSibling();
  UiSystem::LayoutAll();
  Rect r = RectTransform::Of(row)->WorldRect();
  struct Expect {
    GameObject* go;
    // Each x is the previous cell's end plus the spacing: 10 + 80 + 4 = 94, then 94 + 50 + 4 =
    // 148.
    float x, width;
  } expects[] = {{cells[2], 10, 80}, {cells[0], 94, 50}, {cells[1], 148, 120}};
  for (const Expect& e : expects) {
    Rect c = RectTransform::Of(e.go)->WorldRect();
    EXPECT_FLOAT_EQ(c.x - r.x, e.x);
    EXPECT_FLOAT_EQ(c.width, e.width);
    EXPECT_FLOAT_EQ(c.height, 90);  // height minus padding, expanded
    EXPECT_FLOAT_EQ(c.yMax(), r.yMax() - 5);
  }
  // The group's own preferred width is padding + widths + spacing.
  EXPECT_FLOAT_EQ(GetPreferredSize(row, 0), 20 + 250 + 8);
  // An inactive child leaves no gap; flexible children share the surplus.
  cells[0]->SetActive(false);
  // The only flexible cell takes all that is left, 396 units, and moves up to 94, right after the
  // first cell and one gap.
  cells[1]->GetComponent<LayoutElement>()->flexibleWidth = 1;
  UiSystem::LayoutAll();
  EXPECT_FLOAT_EQ(RectTransform::Of(cells[1])->WorldRect().x - r.x, 94);
  EXPECT_FLOAT_EQ(RectTransform::Of(cells[1])->WorldRect().width, 500 - 20 - 4 - 80);
}

TEST_F(LayoutTest, VerticalGroupWithFitterGrowsWithWrappedText) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* col = Box("Column", canvas, {200, 10});
  auto* g = col->AddComponent<VerticalLayoutGroup>();
  g->spacing = 10;
  g->childForceExpandHeight = false;
  auto* fit = col->AddComponent<ContentSizeFitter>();
  // The fitter replaces the column's starting height of 10 with the group's preferred height,
  // while the width stays 200 and sets where the text wraps.
  fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  GameObject* title = Box("Title", col, {10, 10});
  auto* t = title->AddComponent<Text>();
  t->fontSize = 20;
  t->SetText("Short");
  GameObject* body = Box("Body", col, {10, 10});
  auto* b = body->AddComponent<Text>();
  b->fontSize = 20;
  b->SetText("one line");
  UiSystem::LayoutAll();
  float h1 = RectTransform::Of(col)->height();
  float bodyH1 = RectTransform::Of(body)->height();
  EXPECT_FLOAT_EQ(h1, RectTransform::Of(title)->height() + 10 + bodyH1);
  EXPECT_FLOAT_EQ(RectTransform::Of(body)->width(), 200);  // cross axis expanded
  b->SetText("a much longer body text that has to wrap over several lines in two hundred units");
  UiSystem::LayoutAll();
  // Two lines of equal height would not pass this bound; the text has to reach about three.
  EXPECT_GT(RectTransform::Of(body)->height(), bodyH1 * 2.5f);
  EXPECT_FLOAT_EQ(RectTransform::Of(col)->height(), RectTransform::Of(title)->height() + 10 +
                                                        RectTransform::Of(body)->height());
}

TEST_F(LayoutTest, TextPreferredWidthGrowsAndFitterFollows) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* label = Box("Label", canvas, {10, 10});
  auto* t = label->AddComponent<Text>();
  t->fontSize = 24;
  // With wrapping off, the starting width of 10 cannot break the text, so the preferred width is
  // that of one whole line.
  t->wrap = false;
  auto* fit = label->AddComponent<ContentSizeFitter>();
  fit->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  float last = 0;
  for (const char* s : {"1", "12", "1 234", "12 345 678", "12 345 678 901"}) {
    t->SetText(s);
    UiSystem::LayoutAll();
    float w = RectTransform::Of(label)->width();
    EXPECT_GT(w, last) << s;
    EXPECT_FLOAT_EQ(w, t->preferredWidth()) << s;
    last = w;
  }
}

TEST_F(LayoutTest, GridFillsRowsFromTheUpperLeft) {
  GameObject* canvas = Canvas("Canvas");
  GameObject* grid = Box("Grid", canvas, {330, 400});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 50};
  g->spacing = {10, 5};
  g->padding = {0, 0, 0, 0};
  std::vector<GameObject*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(Box("Cell", grid, {1, 1}));
  UiSystem::LayoutAll();
  Rect r = RectTransform::Of(grid)->WorldRect();
  for (int i = 0; i < 7; ++i) {
    Rect c = RectTransform::Of(cells[i])->WorldRect();
    // Three cells need 3 * 100 + 2 * 10 = 320 of the 330 units, and a fourth would not fit. Cell 5
    // is therefore in column 2 of row 1, at x 220 and 55 below the top.
    EXPECT_FLOAT_EQ(c.x - r.x, (i % 3) * 110.0f) << i;
    EXPECT_FLOAT_EQ(r.yMax() - c.yMax(), (i / 3) * 55.0f) << i;
    EXPECT_FLOAT_EQ(c.width, 100);
    EXPECT_FLOAT_EQ(c.height, 50);
  }
  // Preferred height follows the rows the width allows: 3 rows.
  EXPECT_FLOAT_EQ(GetPreferredSize(grid, 1), 3 * 50 + 2 * 5);
  g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  // With two columns the third cell opens the second row at x 0, and seven cells need four rows,
  // 215 units high.
  g->constraintCount = 2;
  UiSystem::LayoutAll();
  EXPECT_FLOAT_EQ(RectTransform::Of(cells[2])->WorldRect().x - r.x, 0);
  EXPECT_FLOAT_EQ(GetPreferredSize(grid, 1), 4 * 50 + 3 * 5);
}

}  // namespace
}  // namespace uitests
