#include "app/viewport/render/CameraImageCopy.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/math/Color32.h"
#include "platform/engine/render/RenderTexture.h"

namespace appweave {
namespace {

using engine::Color32;

// Gain 0.5 and offset 0.2 keep every level half a step away from rounding:
// (v / 255 x 0.5 + 0.2) x 255 + 0.5 truncated is 51 for 0, 76 for 50, 101 for 100, 114 for 126
// and 177 for 252.
constexpr float kGain = 0.5f;
constexpr float kOffset = 0.2f;

std::vector<Color32> Copied(const std::vector<Color32>& picture, int width, int height, int targetHeight,
                            bool fastPaths) {
  const engine::Ref<engine::RenderTexture> target = engine::RenderTexture::Create(width, targetHeight, 0);
  CameraImageCopy copy(fastPaths);
  copy.Copy(engine::PixelView{picture.data(), width, height}, *target, kGain, kOffset);
  return std::vector<Color32>(target->colorBuffer(), target->colorBuffer() + width * targetHeight);
}

// A picture as wide as the view skips the column blend; it must give the general blend's bytes,
// whether its rows are the view's own or blended.
TEST(CameraImageCopyTest, APictureAsWideAsTheViewGivesTheGeneralBlendsPixels) {
  const Color32 black(0, 0, 0, 255);
  const Color32 mixed(100, 252, 0, 255);
  // 4 x 2, row 0 (the bottom) black, row 1 (100, 252, 0).
  const std::vector<Color32> picture = {black, black, black, black, mixed, mixed, mixed, mixed};

  const std::vector<Color32> same = Copied(picture, 4, 2, 2, true);
  EXPECT_EQ(same, Copied(picture, 4, 2, 2, false));
  EXPECT_EQ(same[0], Color32(51, 51, 51, 255));
  EXPECT_EQ(same[7], Color32(101, 177, 51, 255));

  // Three view rows over two picture rows: the middle one samples halfway (weight 128/256), the
  // blends (100 x 128 + 128) / 256 = 50 and (252 x 128 + 128) / 256 = 126 truncated.
  const std::vector<Color32> taller = Copied(picture, 4, 2, 3, true);
  EXPECT_EQ(taller, Copied(picture, 4, 2, 3, false));
  EXPECT_EQ(taller[0], Color32(51, 51, 51, 255));
  EXPECT_EQ(taller[4], Color32(76, 114, 51, 255));
  EXPECT_EQ(taller[7], Color32(76, 114, 51, 255));
  EXPECT_EQ(taller[11], Color32(101, 177, 51, 255));
}

}  // namespace
}  // namespace appweave
