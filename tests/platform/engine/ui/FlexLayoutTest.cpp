#include "platform/engine/ui/FlexLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

using test_support::Make;

struct FlexCase {
  const char* what;
  const char* container;              // inline style of the 200 × 100 container
  std::vector<const char*> children;  // inline styles
  std::vector<Rect> expected;         // child rects, relative to the container
};

TEST(FlexLayoutTest, MatchesHandComputedRects) {
  const FlexCase cases[] = {
      {"column defaults stretch", "", {"height: 20px", "height: 30px"}, {{0, 0, 200, 20}, {0, 20, 200, 30}}},
      {"row grow shares free space", "flex-direction: row", {"width: 20px; flex-grow: 1", "width: 40px; flex-grow: 3"},
       {{0, 0, 55, 100}, {55, 0, 145, 100}}},
      {"shrink by basis", "flex-direction: row", {"width: 150px", "width: 150px; flex-shrink: 3"},
       {{0, 0, 125, 100}, {125, 0, 75, 100}}},
      {"basis wins over width", "flex-direction: row", {"flex-basis: 30px; width: 80px", "width: 10px"},
       {{0, 0, 30, 100}, {30, 0, 10, 100}}},
      {"space-between", "flex-direction: row; justify-content: space-between", {"width: 20px", "width: 20px", "width: 20px"},
       {{0, 0, 20, 100}, {90, 0, 20, 100}, {180, 0, 20, 100}}},
      {"centre both axes", "justify-content: center; align-items: center", {"width: 40px; height: 20px"}, {{80, 40, 40, 20}}},
      {"flex-end and align-self", "flex-direction: row; justify-content: flex-end; align-items: flex-start",
       {"width: 10px; height: 10px", "width: 10px; height: 10px; align-self: flex-end"}, {{180, 0, 10, 10}, {190, 90, 10, 10}}},
      {"max clamps grow, rest goes on", "flex-direction: row", {"flex-grow: 1; max-width: 50px", "flex-grow: 1"},
       {{0, 0, 50, 100}, {50, 0, 150, 100}}},
      {"min stops shrink", "flex-direction: row", {"width: 150px; min-width: 140px", "width: 150px"},
       {{0, 0, 140, 100}, {140, 0, 60, 100}}},
      {"percent sizes", "", {"width: 50%; height: 25%"}, {{0, 0, 100, 25}}},
      {"absolute insets", "", {"position: absolute; left: 10px; right: 20px; top: 5px; height: 10px", "position: absolute; right: 0; bottom: 0; width: 30px; height: 40px"},
       {{10, 5, 170, 10}, {170, 60, 30, 40}}},
      {"margins", "flex-direction: row", {"width: 20px; margin: 5px 10px", "width: 20px; margin-left: 3px"},
       {{10, 5, 20, 90}, {43, 0, 20, 100}}},
      {"padding and borders", "padding: 10px; border-width: 2px", {"height: 10px"}, {{12, 12, 176, 10}}},
      {"display none leaves no gap", "", {"height: 10px; display: none", "height: 10px"}, {{0, 0, 0, 0}, {0, 0, 200, 10}}},
      {"wrap onto a second line", "flex-direction: row; flex-wrap: wrap; align-items: flex-start",
       {"width: 120px; height: 10px", "width: 120px; height: 20px"}, {{0, 0, 120, 10}, {0, 10, 120, 20}}},
      {"auto height from children", "align-items: flex-start", {"padding: 2px"}, {{0, 0, 4, 4}}},
      {"row-reverse", "flex-direction: row-reverse", {"width: 20px", "width: 30px"}, {{180, 0, 20, 100}, {150, 0, 30, 100}}},
      {"relative offset", "", {"height: 10px; left: 5px; top: 7px", "height: 10px"}, {{5, 7, 200, 10}, {0, 10, 200, 10}}},
  };
  for (const FlexCase& c : cases) {
    Panel panel;
    panel.SetScreenSize(400, 300);
    auto box = Make("box", "width: 200px; height: 100px");
    test_support::SetInline(*box, c.container);
    for (const char* css : c.children) box->Add(Make("child", css));
    panel.visualTree().Add(box);
    panel.UpdateStylesAndLayout();
    ASSERT_EQ(box->layout(), Rect(0, 0, 200, 100)) << c.what;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const Rect r = box->ElementAt(static_cast<int>(i))->layout();
      const Rect e = c.expected[i];
      EXPECT_NEAR(r.x, e.x, 1e-3) << c.what << " child " << i;
      EXPECT_NEAR(r.y, e.y, 1e-3) << c.what << " child " << i;
      EXPECT_NEAR(r.width, e.width, 1e-3) << c.what << " child " << i;
      EXPECT_NEAR(r.height, e.height, 1e-3) << c.what << " child " << i;
    }
  }
}

// A small element tree: inline styles and children.
struct Tree {
  const char* css;
  std::vector<Tree> children = {};
};

std::shared_ptr<VisualElement> Build(const Tree& t) {
  auto e = Make("n", t.css);
  for (const Tree& c : t.children) e->Add(Build(c));
  return e;
}

// The border boxes of e's descendants in pre-order, relative to e's border box.
void Boxes(const VisualElement& e, float x, float y, std::vector<Rect>& out) {
  for (const auto& c : e.Children()) {
    const Rect r = c->layout();
    out.push_back(Rect(x + r.x, y + r.y, r.width, r.height));
    Boxes(*c, x + r.x, y + r.y, out);
  }
}

struct TreeCase {
  const char* what;
  float width, height;  // the panel (the root's border box)
  Tree root;
  std::vector<Rect> expected;  // every element below the root, pre-order, relative to the root
};

// Boxes worked out by hand from the CSS flexbox and box model rules (and the same a browser
// gives for these trees, with the defaults of this toolkit: column, shrink 1, minimum sizes 0,
// border-box sizes, align-content flex-start).
TEST(FlexLayoutTest, SmallTreesGetTheirCssBoxes) {
  constexpr float kTolPx = 0.01f;
  const TreeCase cases[] = {
      // Percent padding and margins are of the containing block's width, on both axes.
      {"percent padding-top of a 400 wide panel", 400, 300, {"", {{"padding-top: 5%", {{""}}}}},
       {{0, 0, 400, 20}, {0, 20, 400, 0}}},
      {"percent margins", 400, 300, {"", {{"margin-left: 10%; margin-top: 5%; height: 10px"}}},
       {{40, 20, 360, 10}}},
      {"percent padding of a child is of its parent's content width", 400, 300,
       {"padding: 50px", {{"padding-left: 10%; height: 5px", {{"height: 5px"}}}}},
       {{50, 50, 300, 5}, {80, 50, 270, 5}}},
  };
  for (const TreeCase& c : cases) {
    Panel panel;
    panel.SetScreenSize(static_cast<int>(c.width), static_cast<int>(c.height));
    auto root = Build(c.root);
    test_support::SetInline(*root, "width: " + std::to_string(c.width) + "px; height: " + std::to_string(c.height) + "px");
    panel.visualTree().Add(root);
    panel.UpdateStylesAndLayout();
    std::vector<Rect> boxes;
    Boxes(*root, 0, 0, boxes);
    ASSERT_EQ(boxes.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const Rect r = boxes[i], e = c.expected[i];
      EXPECT_NEAR(r.x, e.x, kTolPx) << c.what << ": element " << i + 1;
      EXPECT_NEAR(r.y, e.y, kTolPx) << c.what << ": element " << i + 1;
      EXPECT_NEAR(r.width, e.width, kTolPx) << c.what << ": element " << i + 1;
      EXPECT_NEAR(r.height, e.height, kTolPx) << c.what << ": element " << i + 1;
    }
  }
}

TEST(FlexLayoutTest, ContentRectHoldsThePaddingTheLayoutResolved) {
  Panel panel;
  panel.SetScreenSize(400, 300);
  auto box = Make("box", "padding: 5% 10px 2% 25%; border-width: 1px; height: 100px");
  panel.visualTree().Add(box);
  panel.UpdateStylesAndLayout();
  // Padding: top 5% and bottom 2% of the 400 px wide panel, left 25% of it; borders 1 px.
  EXPECT_EQ(box->contentRect(), Rect(101, 21, 400 - 101 - 11, 100 - 21 - 9));
}

TEST(FlexLayoutTest, GeometryChangedOnlyWhenARectChanges) {
  Panel panel;
  panel.SetScreenSize(400, 300);
  auto a = Make("a", "height: 10px");
  auto b = Make("b", "height: 10px");
  panel.visualTree().Add(a);
  panel.visualTree().Add(b);
  int aChanges = 0, bChanges = 0;
  Rect bNew;
  a->RegisterCallback<GeometryChangedEvent>([&](GeometryChangedEvent&) { ++aChanges; });
  b->RegisterCallback<GeometryChangedEvent>([&](GeometryChangedEvent& e) {
    ++bChanges;
    bNew = e.newRect;
  });
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(aChanges, 1);
  EXPECT_EQ(bChanges, 1);
  panel.UpdateStylesAndLayout();  // nothing changed
  a->style().SetLength(StyleProperty::Height, Length::Pixels(25));
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(aChanges, 2);
  EXPECT_EQ(bChanges, 2);
  EXPECT_EQ(bNew, Rect(0, 25, 400, 10));
  // A transform moves picking and drawing, not layout.
  b->style().SetTranslate(Length::Pixels(100), Length::Pixels(0));
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(bChanges, 2);
  EXPECT_EQ(b->worldBound(), Rect(100, 25, 400, 10));
  EXPECT_EQ(panel.Pick(Vector2(50, 30)), &panel.visualTree());
  EXPECT_EQ(panel.Pick(Vector2(450, 30)), b.get());
}

}  // namespace
}  // namespace engine
