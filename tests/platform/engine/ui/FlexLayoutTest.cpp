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
  // Shared by several cases below.
  const std::vector<Tree> threeRowItems = {
      {"width: 150px; height: 10px"}, {"width: 150px; height: 20px"}, {"width: 150px; height: 30px"}};
  constexpr const char* kAbs20x30 = "position: absolute; width: 20px; height: 30px";
  const std::vector<Tree> twoLines = {{"width: 100px; height: 30px"}, {"width: 100px; height: 30px"}};
  // The shrink case with borders: 430 of hypothetical heights in 300; only the first (inner base
  // 10) and the last (400) can shrink, so they give up 130 × 10/410 and 130 × 400/410.
  constexpr float kFirst = 10 - 1300.0f / 410;
  // Inner base sizes 91 and 100 share 170 of overflow.
  constexpr float kInnerWeighted = 100 - 170 * 91.0f / 191;
  std::vector<TreeCase> cases = {
      // Percent padding and margins are of the containing block's width, on both axes.
      {"percent padding-top is of the containing block's width", 400, 300,
       {"", {{"padding-top: 5%", {{""}}}}},
       {{0, 0, 400, 20}, {0, 20, 400, 0}}},
      {"percent margins are of the containing block's width", 400, 300,
       {"", {{"margin-left: 10%; margin-top: 5%; height: 10px"}}},
       {{40, 20, 360, 10}}},
      {"a child's percent padding is of its parent's content width", 400, 300,
       {"padding: 50px", {{"padding-left: 10%; height: 5px", {{"height: 5px"}}}}},
       {{50, 50, 300, 5}, {80, 50, 270, 5}}},
      // Content sizes come from the items' flex base sizes.
      {"a container's content size takes its items' flex basis", 400, 300,
       {"", {{"", {{"flex-basis: 10px"}}}}},
       {{0, 0, 400, 10}, {0, 0, 400, 10}}},
      {"nested auto sizes", 400, 300,
       {"align-items: flex-start",
        {{"",
          {{"flex-direction: row", {{"width: 30px; height: 7px"}, {"width: 40px; height: 9px; margin: 2px"}}},
           {"", {{"flex-basis: 12px; padding: 3px"}}}}}}},
       // The row is 30 + 40 + 4 wide and 9 + 4 high; the column's item has its 12 px basis.
       {{0, 0, 74, 25}, {0, 0, 74, 13}, {0, 0, 30, 7}, {32, 2, 40, 9}, {0, 13, 74, 12}, {0, 13, 74, 12}}},
      // Lines.
      {"wrap-reverse starts a column's line at the far cross edge", 400, 300,
       {"flex-wrap: wrap-reverse", {{""}}},
       {{400, 0, 0, 0}}},
      {"nowrap shrinks one line", 400, 300,
       {"flex-direction: row; align-items: flex-start", threeRowItems},
       {{0, 0, 400.0f / 3, 10}, {400.0f / 3, 0, 400.0f / 3, 20}, {800.0f / 3, 0, 400.0f / 3, 30}}},
      {"wrap breaks lines downwards", 400, 300,
       {"flex-direction: row; flex-wrap: wrap; align-items: flex-start", threeRowItems},
       {{0, 0, 150, 10}, {150, 0, 150, 20}, {0, 20, 150, 30}}},
      {"wrap-reverse breaks them upwards from the bottom", 400, 300,
       {"flex-direction: row; flex-wrap: wrap-reverse; align-items: flex-start", threeRowItems},
       {{0, 290, 150, 10}, {150, 280, 150, 20}, {0, 250, 150, 30}}},
      // Flex factors that add up to less than 1 hand out only that share of the free space.
      {"a grow factor of 0.5 takes half the free space", 400, 510,
       {"", {{"flex-grow: 0.5"}}},
       {{0, 0, 400, 255}}},
      {"two grow factors of 0.25 take a quarter each", 400, 300,
       {"", {{"flex-grow: 0.25"}, {"flex-grow: 0.25"}}},
       {{0, 0, 400, 75}, {0, 75, 400, 75}}},
      {"grow factors below 1 after a max clamp", 400, 300,
       {"", {{"flex-grow: 0.25; flex-basis: 100px; max-height: 110px"}, {"flex-grow: 0.5"}}},
       // 0.75 of the 200 free: the first wants 150 and is held at 110; the second then gets
       // 0.5 of the first free space (100), which is less than the 190 left.
       {{0, 0, 400, 110}, {0, 110, 400, 100}}},
      {"shrink factors below 1 take part of the overflow", 400, 300,
       {"", {{"height: 100px; flex-shrink: 0.25"}, {"height: 300px; flex-shrink: 0.25"}}},
       // Half of the 100 overflow, weighted 100 : 300.
       {{0, 0, 400, 87.5f}, {0, 87.5f, 400, 262.5f}}},
      // A used size never goes below padding + border: not by shrinking, a zero basis, a max
      // or stretching; and the base starts there.
      {"boxes never smaller than padding and border", 400, 300,
       {"",
        {{"width: 10px; height: 10px; padding-right: 13px"},
         {"height: 3px; border-top-width: 5px"},
         {"flex-basis: 0; padding-top: 7px; border-bottom-width: 2px"},
         {"max-height: 2px; padding-top: 6px; flex-shrink: 0"},
         {"height: 400px"}}},
       {{0, 0, 13, kFirst},
        {0, kFirst, 400, 5},
        {0, kFirst + 5, 400, 9},
        {0, kFirst + 14, 400, 6},
        {0, kFirst + 20, 400, 400 - 52000.0f / 410}}},
      {"a stretched item keeps its borders", 400, 300,
       {"", {{"flex-direction: row; height: 4px", {{"width: 10px; border-top-width: 3px; border-bottom-width: 3px"}}}}},
       {{0, 0, 400, 4}, {0, 0, 10, 6}}},
      {"a zero basis grows from its padding", 100, 300,
       {"flex-direction: row", {{"flex-basis: 0; padding-left: 20px; flex-grow: 1"}, {"flex-basis: 0; flex-grow: 1"}}},
       {{0, 0, 60, 300}, {60, 0, 40, 300}}},
      // Reversed directions start from the other side, margins included.
      {"column-reverse: the bottom margin is at the main start", 400, 300,
       {"", {{"flex-direction: column-reverse", {{"margin-bottom: 3px; height: 10px"}}}}},
       {{0, 0, 400, 13}, {0, 0, 400, 10}}},
      {"row-reverse: the right margin is at the main start", 520, 300,
       {"flex-direction: row-reverse", {{"margin-right: 5px; width: 10px"}}},
       {{505, 0, 10, 300}}},
      {"space-around overflowing a reversed row packs at the left", 400, 300,
       {"flex-direction: row-reverse; justify-content: space-around",
        {{"width: 300px; flex-shrink: 0"}, {"width: 300px; flex-shrink: 0"}}},
       {{300, 0, 300, 300}, {0, 0, 300, 300}}},
      // Absolutely positioned elements: without insets where they would be as the only item.
      {"an absolute element without insets starts inside the padding", 400, 300,
       {"", {{"padding-top: 10px", {{"position: absolute"}}}}},
       {{0, 0, 400, 10}, {0, 10, 0, 0}}},
      {"absolute static positions follow justify-content and align-self", 400, 300,
       {"justify-content: center; align-items: center; padding: 10px",
        {{kAbs20x30}, {"position: absolute; width: 20px; height: 30px; align-self: flex-end"},
         {"position: absolute; width: 20px; height: 30px; margin: 5px"}}},
       {{190, 135, 20, 30}, {370, 135, 20, 30}, {190, 135, 20, 30}}},
      {"absolute static position in reversed directions", 400, 300,
       {"flex-direction: row-reverse; flex-wrap: wrap-reverse; padding: 10px", {{kAbs20x30}}},
       {{370, 260, 20, 30}}},
      {"absolute insets, percent insets and padding, max-width", 400, 300,
       {"",
        {{"position: absolute; left: 10px; right: 10%; top: 10%; bottom: 10px; padding: 5%", {{"height: 50%"}}},
         {"position: absolute; right: 10px; bottom: 10px; width: 10px; height: 10px; margin: 3px"},
         {"position: absolute; left: 10px; width: 500px; max-width: 50%"}}},
       // 350 × 260 at (10, 30); 20 px padding leaves 220 of height, half of it for the child.
       {{10, 30, 350, 260}, {30, 50, 310, 110}, {377, 277, 10, 10}, {10, 0, 200, 0}}},
      {"align-self centres an absolute element between top and bottom", 400, 300,
       {"flex-direction: row",
        {{"position: absolute; top: 10px; bottom: 20px; align-self: center", {{"height: 30px; width: 10px"}}}}},
       {{0, 130, 10, 30}, {0, 130, 10, 30}}},
      // Percentages of a size that depends on the content.
      {"a percent width in a shrink-to-fit parent", 200, 300,
       {"", {{"align-self: center", {{"width: 55%"}}}}},
       {{100, 0, 0, 0}, {100, 0, 0, 0}}},
      {"a percent width of the width the parent fitted to its content", 400, 300,
       {"", {{"align-self: center; padding: 4%", {{"width: 55%; height: 10px"}, {"width: 30px; height: 5px"}}}}},
       // 16 px padding around the 30 px child; the other child is 55% of those 30.
       {{169, 0, 62, 47}, {185, 16, 16.5f, 10}, {185, 26, 30, 5}}},
      {"a percent height in an auto-height parent is auto", 400, 300,
       {"flex-direction: row; align-items: flex-start", {{"", {{"height: 20px"}, {"height: 50%"}}}}},
       {{0, 0, 0, 20}, {0, 0, 0, 20}, {0, 20, 0, 0}}},
      {"a percent height in a stretched parent", 400, 300,
       {"flex-direction: row", {{"width: 10px", {{"height: 50%"}}}}},
       {{0, 0, 10, 300}, {0, 0, 10, 150}}},
      // align-content (the other values below the table).
      {"align-content: stretch", 100, 100,
       {"flex-direction: row; flex-wrap: wrap; align-content: stretch", {{"width: 100px; height: 30px"}, {"width: 100px"}}},
       // Lines of 30 and 0 each get half of the 70 left; the second item stretches with its line.
       {{0, 0, 100, 30}, {0, 65, 100, 35}}},
      {"align-content: flex-start packs wrap-reverse lines at the bottom", 100, 100,
       {"flex-direction: row; flex-wrap: wrap-reverse", twoLines},
       {{0, 70, 100, 30}, {0, 40, 100, 30}}},
      {"align-content: center overflows on both sides", 100, 50,
       {"flex-direction: row; flex-wrap: wrap; align-content: center",
        {{"width: 100px; height: 40px"}, {"width: 100px; height: 40px"}}},
       {{0, -15, 100, 40}, {0, 25, 100, 40}}},
      // The resolution of flexible lengths.
      {"shrinking is weighted by the inner base size", 400, 300,
       {"", {{"height: 30px", {{"flex-basis: 100px; padding-bottom: 9px"}, {"height: 100px"}}}}},
       {{0, 0, 400, 30}, {0, 0, 400, kInnerWeighted}, {0, kInnerWeighted, 400, 30 - kInnerWeighted}}},
      {"a min clamp freezes the item and the rest is shared again", 400, 430,
       {"", {{"flex-basis: 14%", {{"flex-grow: 2"}, {"flex-grow: 1; min-height: 50px"}}}}},
       // 60.2 high: the second child is held at its 50, the first takes the 10.2 left.
       {{0, 0, 400, 60.2f}, {0, 0, 400, 10.2f}, {0, 10.2f, 400, 50}}},
      {"min wins over a smaller max", 400, 300,
       {"flex-direction: row", {{"flex-grow: 1; min-width: 120px; max-width: 80px"}, {"flex-grow: 1"}}},
       {{0, 0, 120, 300}, {120, 0, 280, 300}}},
      // Sizes from the content, where the height is known before the width.
      {"a content-sized wrapping column breaks at its height, percent heights inside of it", 200, 100,
       {"", {{"flex-wrap: wrap; height: 100px; align-self: flex-start",
              {{"width: 30px; height: 60%"}, {"width: 40px; flex-basis: 60%"}}}}},
       // 60 + 60 overflow 100: two lines, 30 and 40 wide.
       {{0, 0, 70, 100}, {0, 0, 30, 60}, {30, 0, 40, 60}}},
      {"a wrapping column breaks at its height as its minimum raises it", 200, 100,
       {"flex-direction: row; align-items: flex-start", {{"flex-wrap: wrap; height: 50px; min-height: 100px",
              {{"width: 30px; height: 40px"}, {"width: 40px; height: 40px"}}}}},
       {{0, 0, 40, 100}, {0, 0, 30, 40}, {0, 40, 40, 40}}},
      {"an absolute wrapping column breaks at the height its insets leave", 200, 100,
       {"", {{"position: absolute; flex-wrap: wrap; top: 0; bottom: 50px",
              {{"width: 30px; height: 40px"}, {"width: 40px; height: 40px"}}}}},
       {{0, 0, 70, 50}, {0, 0, 30, 40}, {30, 0, 40, 40}}},
      {"a wrapping column stretched across a row of given height breaks there as the row's width is worked out",
       200, 100,
       {"align-items: flex-start",
        {{"flex-direction: row; height: 50px",
          {{"flex-wrap: wrap; margin: 6px 0", {{"width: 30px; height: 20px"}, {"width: 40px; height: 20px"}}}}}}},
       // Stretched to 50 less its margins, 38: 20 + 20 make two lines.
       {{0, 0, 70, 50}, {0, 6, 70, 38}, {0, 6, 30, 20}, {30, 6, 40, 20}}},
      {"percent heights in a content-sized item flexed in a column of given height resolve", 200, 100,
       {"", {{"align-self: flex-start; flex-grow: 1",
              {{"flex-wrap: wrap; height: 50%", {{"width: 30px; height: 40px"}, {"width: 40px; height: 40px"}}}}}}},
       // Grown to 100, the item's wrapping child is 50 tall: two lines.
       {{0, 0, 70, 100}, {0, 0, 70, 50}, {0, 0, 30, 40}, {30, 0, 40, 40}}},
      {"a wrapping row is at least as wide as its widest item, whatever its basis", 200, 100,
       {"align-items: flex-start",
        {{"flex-direction: row; flex-wrap: wrap", {{"width: 110px; flex-basis: 38px"}, {"width: 55px"}}}}},
       {{0, 0, 110, 0}, {0, 0, 38, 0}, {38, 0, 55, 0}}},
      // Absolute elements and the room their insets or static position leave.
      {"explicitly aligned absolutes that overflow the room between their insets come back into it", 200, 100,
       {"",
        {{"position: absolute; width: 5px; height: 10px; top: 60px; bottom: 60px; align-self: flex-start"},
         {"position: absolute; width: 5px; height: 10px; top: 60px; bottom: 60px; align-self: center"},
         {"position: absolute; width: 5px; height: 10px; top: 60px; bottom: 60px; align-self: flex-end"},
         {"position: absolute; width: 5px; height: 20px; top: 95px; bottom: -10px; align-self: flex-start"},
         {"position: absolute; width: 5px; height: 20px; top: 95px; bottom: -10px"}}},
       // The insets cross: no room, at 60. 95 to 110 leaves 15 for 20: back to end at 110, unless
       // the alignment is auto (the top inset holds).
       {{0, 60, 5, 10}, {97.5f, 55, 5, 10}, {195, 50, 5, 10}, {0, 90, 5, 20}, {0, 95, 5, 20}}},
      {"an absolute without left or right is as wide as its static position leaves", 83, 50,
       {"padding-left: 20px; padding-right: 40px; border-left-width: 3px",
        {{"position: absolute; flex-direction: row; flex-wrap: wrap", {{"width: 30px; height: 5px"}, {"width: 40px; height: 5px"}}},
         {"position: absolute; flex-direction: row; flex-wrap: wrap; align-self: center",
          {{"width: 30px; height: 5px"}, {"width: 40px; height: 5px"}}},
         {"position: absolute; flex-direction: row; flex-wrap: wrap; align-self: flex-end",
          {{"width: 30px; height: 5px"}, {"width: 40px; height: 5px"}}}}},
       // The padding box is 3 to 83, the content 23 to 43: from 23 to 83 at the start, twice the
       // 30 to the left of the centre 33, from 3 to 43 at the end; 30 + 40 wrap in all three.
       {{23, 0, 60, 10}, {23, 0, 30, 5}, {23, 5, 40, 5}, {3, 0, 60, 10}, {3, 0, 30, 5}, {3, 5, 40, 5},
        {3, 0, 40, 10}, {3, 0, 30, 5}, {3, 5, 40, 5}}},
  };
  // align-content: two lines of 30 in 100 leave 40 to share.
  const struct {
    const char* container;
    float firstY, secondY;
  } lines[] = {{"flex-direction: row; flex-wrap: wrap; align-content: flex-start", 0, 30},
               {"flex-direction: row; flex-wrap: wrap; align-content: flex-end", 40, 70},
               {"flex-direction: row; flex-wrap: wrap; align-content: center", 20, 50},
               {"flex-direction: row; flex-wrap: wrap; align-content: space-between", 0, 70},
               {"flex-direction: row; flex-wrap: wrap; align-content: space-around", 10, 60}};
  for (const auto& l : lines) {
    cases.push_back({l.container, 100, 100, {l.container, twoLines}, {{0, l.firstY, 100, 30}, {0, l.secondY, 100, 30}}});
  }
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

// A hidden element's subtree is not laid out while it is hidden; it gets the layout a tree that
// was never hidden has once it shows again, a change made below it meanwhile included.
TEST(FlexLayoutTest, AHiddenSubtreeIsLaidOutWhenItShowsAgain) {
  Panel panel;
  panel.SetScreenSize(400, 300);
  auto a = Make("a", "height: 10px");
  auto line = Make("line", "flex-direction: row; height: 20px; padding-left: 5px");
  auto x = Make("x", "width: 30px");
  auto y = Make("y", "flex-grow: 1");
  auto b = Make("b", "height: 10px");
  line->Add(x);
  line->Add(y);
  panel.visualTree().Add(a);
  panel.visualTree().Add(line);
  panel.visualTree().Add(b);
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(x->layout(), Rect(5, 0, 30, 20));
  EXPECT_EQ(y->layout(), Rect(35, 0, 365, 20));

  test_support::SetInline(*line, "display: none");
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(line->layout(), Rect(0, 0, 0, 0));
  EXPECT_EQ(b->layout(), Rect(0, 10, 400, 10));
  // Below the hidden line, after the pass that hid it: the change must still be laid out.
  test_support::SetInline(*x, "width: 50px");
  panel.UpdateStylesAndLayout();

  test_support::SetInline(*line, "display: flex");
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(line->layout(), Rect(0, 10, 400, 20));
  EXPECT_EQ(x->layout(), Rect(5, 0, 50, 20));
  EXPECT_EQ(y->layout(), Rect(55, 0, 345, 20));
  EXPECT_EQ(b->layout(), Rect(0, 30, 400, 10));

  // Hidden and shown again with nothing changed below: the same boxes.
  test_support::SetInline(*line, "display: none");
  panel.UpdateStylesAndLayout();
  test_support::SetInline(*line, "display: flex");
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(x->layout(), Rect(5, 0, 50, 20));
  EXPECT_EQ(y->layout(), Rect(55, 0, 345, 20));
}

}  // namespace
}  // namespace engine
