// Seeded random element trees laid out by our flex layout and by headless Chromium, box by box.
// The browser gets the same trees as HTML, its elements given the engine's defaults; a script in
// the page writes every box into the DOM, which the browser dumps once the page has loaded.
// Skipped where no Chromium is installed (STUDIO_CHROMIUM names one elsewhere).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/engine/ui/HeadlessChromium.h"
#include "tests/platform/engine/ui/RandomFlexTree.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test_support::RandomNode;
using test_support::RandomStyle;

constexpr std::uint32_t kTrees = 400;
// The browser keeps lengths in 1/64 px and rounds each one it resolves; a few of those add up
// along a path of nested boxes.
constexpr float kTolPx = 0.1f;
constexpr int kBrowserTimeoutSeconds = 180;

// The engine's defaults written as CSS: every element a flex column of border-box sizes whose
// minimums are 0, lines packed at the start, a containing block for its absolute children.
constexpr const char* kPageHead = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
body { margin: 0; }
div { display: flex; flex-direction: column; flex-shrink: 1; align-items: stretch; align-content: flex-start;
      min-width: 0; min-height: 0; box-sizing: border-box; position: relative; border: 0 solid black; }
</style></head><body>
)";
// Each box as "x y width height" from its panel's top-left corner, a "panel" line before each
// panel's boxes.
constexpr const char* kPageTail = R"(<pre id="boxes"></pre>
<script>
const lines = [];
for (const panel of document.querySelectorAll('body > div')) {
  const p = panel.getBoundingClientRect();
  lines.push('panel');
  for (const e of panel.querySelectorAll('div')) {
    const r = e.getBoundingClientRect();
    lines.push([r.left - p.left, r.top - p.top, r.width, r.height].join(' '));
  }
}
document.getElementById('boxes').textContent = lines.join('\n');
</script></body></html>
)";

struct Tree {
  int width = 0, height = 0;
  RandomNode root;
  std::vector<std::string> paths;  // each element's position in the tree, in document order
  std::vector<Rect> boxes;         // our layout, from the panel's top-left corner
};

void WriteHtml(const RandomNode& node, std::ostringstream& html) {
  html << "<div style=\"" << node.css << "\">";
  for (const RandomNode& child : node.children) WriteHtml(child, html);
  html << "</div>";
}

void Collect(const VisualElement& e, Vector2 origin, const std::string& path, Tree& tree) {
  const Rect r = e.layout();
  const Vector2 at(origin.x + r.x, origin.y + r.y);
  tree.paths.push_back(path);
  tree.boxes.emplace_back(at.x, at.y, r.width, r.height);
  const auto children = e.Children();
  for (std::size_t i = 0; i < children.size(); ++i) Collect(*children[i], at, path + "/" + std::to_string(i), tree);
}

Tree LaidOut(std::uint32_t seed) {
  RandomStyle r(seed);
  Tree tree;
  tree.width = r.Int(50, 500);
  tree.height = r.Int(50, 500);
  tree.root = test_support::RandomNodeTree(r, 0);
  Panel panel;
  panel.SetScreenSize(tree.width, tree.height);
  std::vector<std::pair<VisualElement*, test_support::BoxFrame>> elements;
  auto root = test_support::BuildTree(tree.root, elements);
  panel.visualTree().Add(root);
  panel.UpdateStylesAndLayout();
  Collect(*root, Vector2(0, 0), "0", tree);
  return tree;
}

// The boxes of every panel, in page order, from the page the browser dumped.
bool ReadBrowserBoxes(const std::string& dom, std::vector<std::vector<Rect>>& panels) {
  const std::string open = "<pre id=\"boxes\">";
  const std::size_t begin = dom.find(open);
  if (begin == std::string::npos) return false;
  const std::size_t end = dom.find("</pre>", begin);
  if (end == std::string::npos) return false;
  std::istringstream lines(dom.substr(begin + open.size(), end - begin - open.size()));
  std::string line;
  while (std::getline(lines, line)) {
    if (line == "panel") {
      panels.emplace_back();
      continue;
    }
    std::istringstream numbers(line);
    float x = 0, y = 0, w = 0, h = 0;
    if (panels.empty() || !(numbers >> x >> y >> w >> h)) return false;
    panels.back().emplace_back(x, y, w, h);
  }
  return true;
}

bool Near(const Rect& a, const Rect& b) {
  return std::abs(a.x - b.x) <= kTolPx && std::abs(a.y - b.y) <= kTolPx && std::abs(a.width - b.width) <= kTolPx &&
         std::abs(a.height - b.height) <= kTolPx;
}

std::string Describe(const Rect& r) {
  std::ostringstream s;
  s << r.x << "," << r.y << " " << r.width << "x" << r.height;
  return s.str();
}

const RandomNode& At(const RandomNode& root, const std::string& path) {
  const RandomNode* node = &root;
  std::size_t i = path.find('/');
  while (i != std::string::npos) {
    const std::size_t next = path.find('/', i + 1);
    node = &node->children[static_cast<std::size_t>(std::stoi(path.substr(i + 1, next - i - 1)))];
    i = next;
  }
  return *node;
}

TEST(FlexLayoutBrowserTest, RandomTreesAgreeWithChromium) {
  const fs::path chromium = test_support::HeadlessChromium::Find();
  if (chromium.empty()) {
    GTEST_SKIP() << "Chromium is not installed (apt-get install chromium, or set STUDIO_CHROMIUM to its path)";
  }
  std::vector<Tree> trees;
  std::ostringstream html;
  html << kPageHead;
  for (std::uint32_t seed = 1; seed <= kTrees; ++seed) {
    trees.push_back(LaidOut(seed));
    const Tree& t = trees.back();
    html << "<div style=\"width: " << t.width << "px; height: " << t.height << "px\">";
    WriteHtml(t.root, html);
    html << "</div>\n";
  }
  html << kPageTail;
  const fs::path page = fs::path(testing::TempDir()) / ("flex_browser_" + std::to_string(::getpid()) + ".html");
  std::ofstream(page) << html.str();
  std::string dom, error;
  const bool ran = test_support::HeadlessChromium(chromium).DumpDom(page, kBrowserTimeoutSeconds, dom, error);
  fs::remove(page);
  ASSERT_TRUE(ran) << error;
  std::vector<std::vector<Rect>> browser;
  ASSERT_TRUE(ReadBrowserBoxes(dom, browser)) << "the page wrote no boxes";
  ASSERT_EQ(browser.size(), trees.size());

  std::uint32_t agreeing = 0;
  for (std::size_t t = 0; t < trees.size(); ++t) {
    const Tree& tree = trees[t];
    ASSERT_EQ(browser[t].size(), tree.boxes.size()) << "seed " << t + 1;
    bool agrees = true;
    for (std::size_t i = 0; i < tree.boxes.size(); ++i) {
      if (Near(tree.boxes[i], browser[t][i])) continue;
      if (agrees) {
        ADD_FAILURE() << "seed " << t + 1 << " (" << tree.width << "x" << tree.height << "), element " << tree.paths[i]
                      << " {" << At(tree.root, tree.paths[i]).css << "}: ours " << Describe(tree.boxes[i])
                      << ", the browser's " << Describe(browser[t][i]);
      }
      agrees = false;
    }
    if (agrees) ++agreeing;
    // Every box of one tree, for working out where a difference starts.
    if (const char* dump = std::getenv("FLEX_BROWSER_DUMP_SEED"); dump != nullptr && std::to_string(t + 1) == dump) {
      for (std::size_t i = 0; i < tree.boxes.size(); ++i) {
        std::cout << tree.paths[i] << " {" << At(tree.root, tree.paths[i]).css << "} ours " << Describe(tree.boxes[i])
                  << " browser " << Describe(browser[t][i]) << "\n";
      }
    }
  }
  std::cout << agreeing << " of " << trees.size() << " trees agree with the browser\n";
}

}  // namespace
}  // namespace engine
