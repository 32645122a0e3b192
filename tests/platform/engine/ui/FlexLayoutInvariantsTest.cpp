// Seeded random element trees checked against what CSS guarantees of every flex layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ui/FlexLayout.h"
#include "tests/platform/engine/ui/RandomFlexTree.h"
#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

using test_support::BoxFrame;
using test_support::Make;
using test_support::RandomStyle;
using test_support::kAlign;
using test_support::kDirections;
using test_support::kFactors;
using test_support::kJustify;
constexpr float kTolPx = 0.01f;

// A random tree below a new root of the panel, its elements with their frames in frames.
std::shared_ptr<VisualElement> RandomTree(RandomStyle& r, int depth, std::vector<std::pair<VisualElement*, BoxFrame>>& frames) {
  return test_support::BuildTree(test_support::RandomNodeTree(r, depth), frames);
}

TEST(FlexLayoutInvariantsTest, NoBoxIsSmallerThanItsPaddingAndBorder) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    RandomStyle r(seed);
    Panel panel;
    panel.SetScreenSize(r.Int(50, 500), r.Int(50, 500));
    std::vector<std::pair<VisualElement*, BoxFrame>> frames;
    panel.visualTree().Add(RandomTree(r, 0, frames));
    panel.UpdateStylesAndLayout();
    for (const auto& [element, frame] : frames) {
      const Rect box = element->layout();
      EXPECT_GE(box.width, frame.x - kTolPx) << "seed " << seed;
      EXPECT_GE(box.height, frame.y - kTolPx) << "seed " << seed;
    }
  }
}

// The boxes below e in tree order. A hidden element's own box is empty, but what lies below it has
// no box to compare: the layout leaves it as it was until the element shows again.
void CollectBoxes(const VisualElement& e, std::vector<Rect>& out) {
  for (const auto& c : e.Children()) {
    out.push_back(c->layout());
    if (c->computedStyle().display() != DisplayStyle::None) CollectBoxes(*c, out);
  }
}

// Laying out again after a change reuses what did not change; the boxes must be those of a
// tree that had the change from the start.
TEST(FlexLayoutInvariantsTest, RelayoutAfterAChangeMatchesAFreshLayout) {
  constexpr const char* kChanges[] = {"width: 37px",   "padding: 9px",      "flex-grow: 2",     "display: none",
                                      "height: 30%",   "flex-wrap: wrap",   "align-self: center", "margin: 4% 3px",
                                      "flex-basis: 0", "flex-direction: row"};
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    std::vector<Rect> boxes[2];
    for (int fresh = 0; fresh < 2; ++fresh) {
      RandomStyle r(seed);
      Panel panel;
      panel.SetScreenSize(r.Int(50, 500), r.Int(50, 500));
      std::vector<std::pair<VisualElement*, BoxFrame>> frames;
      auto root = RandomTree(r, 0, frames);
      panel.visualTree().Add(root);
      // Three changes, each laid out at once in the first tree, all before the only layout of
      // the second.
      for (int step = 0; step < 3; ++step) {
        VisualElement& changed = *frames[static_cast<std::size_t>(r.Int(0, static_cast<int>(frames.size()) - 1))].first;
        const char* change = r.Pick(kChanges);
        if (fresh == 0) panel.UpdateStylesAndLayout();
        test_support::SetInline(changed, change);
      }
      panel.UpdateStylesAndLayout();
      CollectBoxes(panel.visualTree(), boxes[fresh]);
    }
    ASSERT_EQ(boxes[0].size(), boxes[1].size());
    for (std::size_t i = 0; i < boxes[0].size(); ++i) {
      EXPECT_EQ(boxes[0][i], boxes[1][i]) << "seed " << seed << " element " << i;
    }
  }
}

// A container of definite size with leaf items that can grow (factors adding up to 1 or more)
// and have no maximum: when their hypothetical sizes fit, they fill the line exactly.
TEST(FlexLayoutInvariantsTest, GrowingItemsWithoutMaximumsFillTheLine) {
  int filled = 0;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    RandomStyle r(seed);
    const bool row = r.Chance(50);
    const float main = static_cast<float>(r.Int(100, 500));
    Panel panel;
    panel.SetScreenSize(600, 600);
    auto box = Make("box", std::string("flex-direction: ") + (row ? "row" : "column") + "; width: " +
                               std::to_string(row ? main : 300) + "px; height: " + std::to_string(row ? 300 : main) +
                               "px; justify-content: " + r.Pick(kJustify) + "; align-items: " + r.Pick(kAlign));
    const char* const mainSize = row ? "width" : "height";
    const int count = r.Int(1, 5);
    float hypotheticalSum = 0, growSum = 0;
    std::vector<float> margins;
    for (int i = 0; i < count; ++i) {
      const float grow = static_cast<float>(r.Int(0, 4)) * 0.25f;
      const int basis = r.Int(0, 80), minimum = r.Int(0, 60), padding = r.Int(0, 12), margin = r.Int(0, 10);
      const bool useBasis = r.Chance(50), useSize = r.Chance(40), useMin = r.Chance(30);
      std::string css = "flex-grow: " + std::to_string(grow) + "; margin: " + std::to_string(margin) + "px; padding: " +
                        std::to_string(padding) + "px; ";
      if (useBasis) css += "flex-basis: " + std::to_string(basis) + "px; ";
      if (useSize) css += std::string(mainSize) + ": " + std::to_string(basis + 7) + "px; ";
      if (useMin) css += std::string("min-") + mainSize + ": " + std::to_string(minimum) + "px; ";
      box->Add(Make("item", css));
      // An empty leaf's content size is 0; the basis, then the size property, replace it.
      const float base = useBasis ? static_cast<float>(basis) : useSize ? static_cast<float>(basis + 7) : 0.0f;
      const float hypothetical = std::max({base, useMin ? static_cast<float>(minimum) : 0.0f, 2.0f * padding});
      hypotheticalSum += hypothetical + 2.0f * margin;
      growSum += grow;
      margins.push_back(2.0f * margin);
    }
    if (growSum < 1 || hypotheticalSum > main) continue;
    panel.visualTree().Add(box);
    panel.UpdateStylesAndLayout();
    float used = 0;
    for (std::size_t i = 0; i < margins.size(); ++i) {
      const Rect item = box->Children()[i]->layout();
      used += (row ? item.width : item.height) + margins[i];
    }
    EXPECT_NEAR(used, main, kTolPx) << "seed " << seed;
    ++filled;
  }
  EXPECT_GT(filled, 100);  // the premise held often enough to mean something
}

// wrap-reverse lays out the lines of wrap in the opposite cross direction: the same main
// positions and sizes, each margin box mirrored across the content box's cross axis.
TEST(FlexLayoutInvariantsTest, WrapReverseMirrorsWrap) {
  // Alignments whose overflow fallback is the flow's own start, so that mirroring holds.
  constexpr const char* kMirroredContent[] = {"flex-start", "center", "flex-end", "stretch", "space-between"};
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    RandomStyle r(seed);
    const int padStart = r.Int(0, 10), padEnd = r.Int(0, 10);
    std::string container = std::string("flex-direction: ") + r.Pick(kDirections) + "; width: " + r.Px(80, 400) +
                            "; height: " + r.Px(80, 400) + "; justify-content: " + r.Pick(kJustify) +
                            "; align-items: " + r.Pick(kAlign) + "; align-content: " + r.Pick(kMirroredContent) +
                            "; padding: " + std::to_string(padStart) + "px " + std::to_string(padEnd) + "px";
    std::vector<std::string> items;
    std::vector<Rect> margins;  // left, top, right, bottom as x, y, width, height
    const int count = r.Int(1, 8);
    for (int i = 0; i < count; ++i) {
      const Rect m(static_cast<float>(r.Int(0, 8)), static_cast<float>(r.Int(0, 8)), static_cast<float>(r.Int(0, 8)),
                   static_cast<float>(r.Int(0, 8)));
      margins.push_back(m);
      std::string css = "flex-grow: " + std::string(r.Pick(kFactors)) + "; flex-shrink: " + r.Pick(kFactors) +
                        "; margin: " + std::to_string(m.y) + "px " + std::to_string(m.width) + "px " +
                        std::to_string(m.height) + "px " + std::to_string(m.x) + "px" + "; padding: " + r.Px(0, 6) +
                        "; align-self: " + r.Pick(kAlign);
      if (r.Chance(70)) css += "; width: " + r.Px(5, 150);
      if (r.Chance(70)) css += "; height: " + r.Px(5, 150);
      if (r.Chance(20)) css += "; flex-basis: " + r.Px(5, 150);
      items.push_back(css);
    }
    std::vector<Rect> boxes[2];
    Rect content;
    bool column = false;
    for (int reversed = 0; reversed < 2; ++reversed) {
      Panel panel;
      panel.SetScreenSize(500, 500);
      auto box = Make("box", container + (reversed ? "; flex-wrap: wrap-reverse" : "; flex-wrap: wrap"));
      for (const std::string& css : items) box->Add(Make("item", css));
      panel.visualTree().Add(box);
      panel.UpdateStylesAndLayout();
      // Margin boxes: the cross-start margin is on the other side when the lines are reversed.
      for (std::size_t i = 0; i < margins.size(); ++i) {
        const Rect b = box->Children()[i]->layout(), m = margins[i];
        boxes[reversed].push_back(Rect(b.x - m.x, b.y - m.y, b.width + m.x + m.width, b.height + m.y + m.height));
      }
      content = box->contentRect();
      const auto direction = box->computedStyle().Enum<FlexDirection>(StyleProperty::FlexDirection);
      column = direction == FlexDirection::Column || direction == FlexDirection::ColumnReverse;
    }
    for (std::size_t i = 0; i < boxes[0].size(); ++i) {
      const Rect a = boxes[0][i], b = boxes[1][i];
      EXPECT_NEAR(a.width, b.width, kTolPx) << "seed " << seed << " item " << i;
      EXPECT_NEAR(a.height, b.height, kTolPx) << "seed " << seed << " item " << i;
      if (column) {
        EXPECT_NEAR(a.y, b.y, kTolPx) << "seed " << seed << " item " << i;
        EXPECT_NEAR(b.x - content.x, content.width - (a.x - content.x) - a.width, kTolPx) << "seed " << seed << " item " << i;
      } else {
        EXPECT_NEAR(a.x, b.x, kTolPx) << "seed " << seed << " item " << i;
        EXPECT_NEAR(b.y - content.y, content.height - (a.y - content.y) - a.height, kTolPx) << "seed " << seed << " item " << i;
      }
    }
  }
}

}  // namespace
}  // namespace engine
