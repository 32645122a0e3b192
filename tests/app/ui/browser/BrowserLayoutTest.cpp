// The browser page's regions on a 1280 x 720 screen with every edge of the frame open: the header
// fills the top bar, the library the left pane, the details the right pane, the 3D view the centre
// and the footer the bottom pane, each at its exact place (tab strip 56, left pane 260, right pane
// 280, bottom pane 200 and top bar 48 pixels), inside the screen and clear of one another.
#include <array>
#include <string_view>

#include "platform/engine/base/Screen.h"
#include "tests/app/ui/browser/BrowserTestSupport.h"

namespace appweave::browser {
namespace {

class BrowserLayoutTest : public BrowserPageTest {
 protected:
  void BeforeBuild() override { engine::Screen::SetResolution(1280, 720); }
  void TearDown() override {
    BrowserPageTest::TearDown();
    engine::Screen::SetResolution(1920, 1080);
  }
};

struct Region {
  std::string_view name;
  float x, y, width, height;
};

TEST_F(BrowserLayoutTest, EachRegionFillsItsOwnEdgeOfTheFrameWithoutOverlap) {
  Frames(2);
  // Worked out from the frame's sheet: the menu bar (28 high) spans the top and the frame fills
  // what is below it; the left pane starts after the tab strip (56), the centre after the left
  // pane (56 + 260 = 316) and ends before the right pane (1280 - 280 = 1000); the panes start
  // below the top bar (28 + 48 = 76) and the centre ends above the bottom pane (720 - 200).
  const std::array<Region, 6> regions{{
      {"menu-bar", 0, 0, 1280, 28},
      {BrowserTexts::kHeaderContainer, 0, 28, 1280, 48},
      {BrowserTexts::kLibraryArea, 56, 76, 260, 644},
      {BrowserTexts::kDetailsPage, 1000, 76, 280, 644},
      {BrowserTexts::kViewArea, 316, 76, 684, 444},
      {"browser-footer", 316, 520, 684, 200},
  }};
  constexpr float kTolPixel = 0.01f;
  std::array<engine::Rect, 6> rects;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    engine::VisualElement* element = Root().Q(regions[i].name);
    ASSERT_NE(element, nullptr) << regions[i].name;
    rects[i] = element->worldBound();
    EXPECT_NEAR(rects[i].x, regions[i].x, kTolPixel) << regions[i].name;
    EXPECT_NEAR(rects[i].y, regions[i].y, kTolPixel) << regions[i].name;
    EXPECT_NEAR(rects[i].width, regions[i].width, kTolPixel) << regions[i].name;
    EXPECT_NEAR(rects[i].height, regions[i].height, kTolPixel) << regions[i].name;
    EXPECT_GE(rects[i].x, -kTolPixel) << regions[i].name;
    EXPECT_GE(rects[i].y, -kTolPixel) << regions[i].name;
    EXPECT_LE(rects[i].x + rects[i].width, 1280 + kTolPixel) << regions[i].name;
    EXPECT_LE(rects[i].y + rects[i].height, 720 + kTolPixel) << regions[i].name;
  }
  for (std::size_t i = 0; i < rects.size(); ++i) {
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      const float overlapX = std::min(rects[i].x + rects[i].width, rects[j].x + rects[j].width) -
                             std::max(rects[i].x, rects[j].x);
      const float overlapY = std::min(rects[i].y + rects[i].height, rects[j].y + rects[j].height) -
                             std::max(rects[i].y, rects[j].y);
      EXPECT_FALSE(overlapX > kTolPixel && overlapY > kTolPixel) << regions[i].name << " / " << regions[j].name;
    }
  }
  // The record control lies inside the footer and the list inside the library.
  const engine::Rect record = Root().Q(BrowserTexts::kRecordButton)->worldBound();
  EXPECT_GE(record.x, rects[5].x);
  EXPECT_LE(record.y + record.height, rects[5].y + rects[5].height);
  const engine::Rect list = Root().Q(BrowserTexts::kDescriptionList)->worldBound();
  EXPECT_GE(list.y, rects[2].y);
  EXPECT_LE(list.y + list.height, rects[2].y + rects[2].height);
}

}  // namespace
}  // namespace appweave::browser
