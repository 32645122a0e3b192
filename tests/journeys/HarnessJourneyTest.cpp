// The harness's own measures, on small hand-made pictures: what a journey concludes from pixels
// is only as good as these.
#include <gtest/gtest.h>

#include "tests/journeys/JourneyHarness.h"

namespace appweave::journeys {
namespace {

XwdImage Picture(int width, int height, std::uint32_t colour) {
  XwdImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width * height), colour);
  return image;
}

TEST(HarnessJourneyTest, ChangedShareCountsPixelsBeyondTheToleranceInsideTheClippedBox) {
  const XwdImage before = Picture(4, 4, 0x102030);
  XwdImage after = before;
  after.pixels[0] = 0x102030 + 25;           // blue +25: beyond 24
  after.pixels[5] = 0x102030 + (24 << 8);    // green +24: within
  after.pixels[15] = 0x102030 - (0x10 << 16);  // red -16 only: within
  after.pixels[10] = 0xFF2030;                // red +239
  struct Case {
    Box box;
    double share;
  } cases[] = {
      {{0, 0, 4, 4}, 2.0 / 16.0},
      {{0, 0, 1, 1}, 1.0},
      {{1, 1, 3, 3}, 1.0 / 9.0},    // pixel 10 (2,2) only
      {{-5, -5, 7, 7}, 1.0 / 4.0},  // clipped to 0,0 2x2: pixels 0 and 5 changed, one beyond
      {{4, 4, 3, 3}, 0.0},          // wholly outside
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ChangedShare(before, after, c.box), c.share) << c.box.x << "," << c.box.y;
  }
  EXPECT_DOUBLE_EQ(ChangedShare(before, after, {0, 0, 4, 4}, 0), 4.0 / 16.0);
  EXPECT_THROW(ChangedShare(before, Picture(4, 3, 0), {0, 0, 4, 4}), std::invalid_argument);
}

TEST(HarnessJourneyTest, ShareOfColourFindsAColourWithinItsTolerance) {
  XwdImage image = Picture(2, 2, 0x314D79);
  image.pixels[1] = 0x314D79 + 9;  // blue +9: beyond 8
  image.pixels[2] = 0x2A2E35;
  EXPECT_DOUBLE_EQ(ShareOfColour(image, {0, 0, 2, 2}, 0x314D79), 2.0 / 4.0);
  EXPECT_DOUBLE_EQ(ShareOfColour(image, {0, 0, 2, 2}, 0x314D79, 9), 3.0 / 4.0);
}

}  // namespace
}  // namespace appweave::journeys
