#pragma once
// Seeded random element trees for the layout tests: each element's inline style text, its
// padding + border and its children, built into an element tree on demand (the same style text
// also serves as CSS for a browser laying out the same tree).

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/ui/VisualElement.h"
#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine::test_support {

// Style text from a seeded generator (std::mt19937's output is fixed by the standard and only
// its raw output is used, so the trees are the same on every platform).
class RandomStyle {
 public:
  explicit RandomStyle(std::uint32_t seed) : rng_(seed) {}
  int Int(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<std::uint32_t>(hi - lo + 1)); }
  bool Chance(int percent) { return Int(1, 100) <= percent; }
  template <std::size_t N>
  const char* Pick(const char* const (&values)[N]) {
    return values[Int(0, static_cast<int>(N) - 1)];
  }
  std::string Px(int lo, int hi) { return std::to_string(Int(lo, hi)) + "px"; }
  std::string Length(int hi) { return Chance(30) ? std::to_string(Int(0, 100)) + "%" : Px(0, hi); }

 private:
  std::mt19937 rng_;
};

inline constexpr const char* kDirections[] = {"row", "column", "row-reverse", "column-reverse"};
inline constexpr const char* kWraps[] = {"nowrap", "wrap", "wrap-reverse"};
inline constexpr const char* kJustify[] = {"flex-start", "center",       "flex-end",
                                           "space-between", "space-around", "space-evenly"};
inline constexpr const char* kAlign[] = {"flex-start", "center", "flex-end", "stretch"};
inline constexpr const char* kAlignContent[] = {"flex-start", "center",        "flex-end",
                                                "stretch",    "space-between", "space-around"};
inline constexpr const char* kFactors[] = {"0", "0.25", "0.5", "1", "2", "3"};

// Padding + border of an element, in px (the generated trees give both in px).
struct BoxFrame {
  float x = 0, y = 0;
};

struct RandomNode {
  std::string css;  // inline declarations, valid CSS as well
  BoxFrame frame;
  std::vector<RandomNode> children;
};

// A random element (and its subtree below depth).
inline RandomNode RandomNodeTree(RandomStyle& r, int depth) {
  RandomNode node;
  std::string& css = node.css;
  const auto add = [&css](const std::string& property, const std::string& value) { css += property + ": " + value + "; "; };
  if (r.Chance(30)) add("width", r.Length(120));
  if (r.Chance(30)) add("height", r.Length(120));
  if (r.Chance(10)) add("min-width", r.Length(120));
  if (r.Chance(10)) add("min-height", r.Length(120));
  if (r.Chance(10)) add("max-width", r.Length(120));
  if (r.Chance(10)) add("max-height", r.Length(120));
  if (r.Chance(40)) add("flex-direction", r.Pick(kDirections));
  if (r.Chance(25)) add("flex-wrap", r.Pick(kWraps));
  if (r.Chance(30)) add("flex-grow", r.Pick(kFactors));
  if (r.Chance(20)) add("flex-shrink", r.Pick(kFactors));
  if (r.Chance(25)) add("flex-basis", r.Length(120));
  if (r.Chance(20)) add("justify-content", r.Pick(kJustify));
  if (r.Chance(20)) add("align-items", r.Pick(kAlign));
  if (r.Chance(20)) add("align-self", r.Pick(kAlign));
  if (r.Chance(20)) add("align-content", r.Pick(kAlignContent));
  if (r.Chance(30)) {
    // Drawn in a fixed order (the operands of + may be evaluated in either).
    const std::string horizontal = r.Length(20);
    const std::string vertical = r.Length(20);
    add("margin", vertical + " " + horizontal);
  }
  const char* const sides[] = {"left", "top", "right", "bottom"};
  for (int side = 0; side < 4; ++side) {
    const int padding = r.Chance(30) ? r.Int(1, 25) : 0;
    const int border = r.Chance(15) ? r.Int(1, 6) : 0;
    if (padding > 0) add(std::string("padding-") + sides[side], std::to_string(padding) + "px");
    if (border > 0) add(std::string("border-") + sides[side] + "-width", std::to_string(border) + "px");
    (side % 2 == 0 ? node.frame.x : node.frame.y) += static_cast<float>(padding + border);
  }
  if (depth > 0 && r.Chance(8)) {
    add("position", "absolute");
    for (const char* side : sides) {
      if (r.Chance(40)) add(side, r.Length(50));
    }
  }
  if (depth < 4) {
    const int children = r.Int(0, depth == 0 ? 4 : 3);
    for (int i = 0; i < children; ++i) node.children.push_back(RandomNodeTree(r, depth + 1));
  }
  return node;
}

// The element tree of node, its elements in document order (with their frames) appended to
// elements.
inline std::shared_ptr<VisualElement> BuildTree(const RandomNode& node,
                                                std::vector<std::pair<VisualElement*, BoxFrame>>& elements) {
  auto e = Make("n", node.css);
  elements.emplace_back(e.get(), node.frame);
  for (const RandomNode& child : node.children) e->Add(BuildTree(child, elements));
  return e;
}

}  // namespace engine::test_support
