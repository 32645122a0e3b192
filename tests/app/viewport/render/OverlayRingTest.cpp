// Composite B's ring, built once per frame from the mask, against the shader's own search around
// every pixel: both draws must give the same pixels, for masks with edges, holes, texels on the
// borders and values either side of the threshold, ellipses that are not circles (a mask of
// another size than the target) and widths under one texel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/viewport/render/OverlayOutlineShaders.h"
#include "app/viewport/render/ViewportRenderValues.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/raster/TileRunner.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

namespace values = ViewportRenderValues;

// A mask with a block, a sparse lattice, the first and last texels, and a texel just under
// (127) and one just over (128) the half threshold.
engine::Ref<engine::RenderTexture> MakeMask(int width, int height) {
  auto mask = engine::RenderTexture::Create(width, height, 0);
  engine::Color32* texels = mask->colorBuffer();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool block = x >= 5 && x <= 9 && y >= 4 && y <= 12;
      const bool lattice = (x * 7 + y * 13) % 29 == 0;
      const std::uint8_t r = block || lattice ? 255 : 0;
      texels[y * width + x] = engine::Color32(r, r, r, 255);
    }
  }
  texels[0] = engine::Color32(255, 255, 255, 255);
  texels[width * height - 1] = engine::Color32(255, 255, 255, 255);
  texels[2 * width + width - 3] = engine::Color32(127, 127, 127, 255);
  texels[(height - 3) * width + 2] = engine::Color32(128, 128, 128, 255);
  return mask;
}

engine::Ref<engine::RenderTexture> MakePicture(int width, int height) {
  auto picture = engine::RenderTexture::Create(width, height, 0);
  for (int i = 0; i < width * height; ++i) {
    picture->colorBuffer()[i] = engine::Color32(static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 11), 90, 255);
  }
  return picture;
}

// The band counts the runner was handed; it runs the bands last first, so a band that relied on
// one before it would show.
std::vector<int> gHandedBands;
void BackwardsRunner(int count, void* context, void (*body)(void*, int)) {
  gHandedBands.push_back(count);
  for (int i = count - 1; i >= 0; --i) body(context, i);
}

TEST(OverlayRingTest, TheBuiltRingDrawsWhatThePerPixelSearchDraws) {
  engine::test_support::RenderScope scope;
  OverlayOutlineShaders::Register();
  const struct {
    int maskWidth, maskHeight, targetWidth, targetHeight;
    float width;
    bool ringExpected;
    std::vector<int> handed;  // the ring's rows in bands of 32 when its box holds 32,768 texels
    int clearedRows = 0;      // the mask's first rows emptied
  } cases[] = {
      {37, 23, 37, 23, 2.0f, true, {}},   // the studio's setting: a circle of radius 2
      {37, 23, 37, 23, 3.5f, true, {}},   // a wider, fractional radius
      {40, 20, 20, 40, 1.5f, true, {}},   // the mask twice as wide, half as high: radii 3 and 0.75
      {16, 16, 16, 16, 0.4f, false, {}},  // under a texel: only the texel itself, never a ring
      {16, 16, 16, 16, 0.0f, false, {}},
      {240, 150, 240, 150, 2.0f, true, {5}},  // the lattice reaches every row: a box of 36,000 texels
      // Rows from 38 on (40 emptied, less the radius): 162 rows of 300, six bands from row 38.
      {300, 200, 300, 200, 2.0f, true, {6}, 40},
  };
  engine::raster::SetTileRunner(&BackwardsRunner);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maskWidth << "x" << c.maskHeight << " width " << c.width);
    const auto mask = MakeMask(c.maskWidth, c.maskHeight);
    std::fill_n(mask->colorBuffer(), c.clearedRows * c.maskWidth, engine::Color32(0, 0, 0, 255));
    const auto picture = MakePicture(c.targetWidth, c.targetHeight);
    const auto material = engine::Material::Create(engine::Shader::Find(values::kOverlayCompositeShaderB));
    const engine::Vector4 texel(1.0f / static_cast<float>(c.targetWidth), 1.0f / static_cast<float>(c.targetHeight), 0, 0);
    material->SetColor(values::kOverlayColorProperty, engine::Color(0, 1, 0, 1));
    material->SetFloat(values::kOverlayWidthProperty, c.width);
    material->SetVector(values::kOverlayTexelProperty, texel);
    material->SetTexture(values::kOverlayMaskTextureB, mask);
    const auto searched = engine::RenderTexture::Create(c.targetWidth, c.targetHeight, 0);
    engine::Graphics::Blit(picture, searched, *material, 0);

    const auto ring = engine::RenderTexture::Create(c.maskWidth, c.maskHeight, 0);
    OverlayOutlineShaders::RingScratch scratch;
    gHandedBands.clear();
    const OverlayOutlineShaders::TexelBox box =
        OverlayOutlineShaders::BuildRing(mask->SampleView(), c.width, texel, ring->colorBuffer(), scratch);
    EXPECT_EQ(gHandedBands, c.handed);
    if (c.clearedRows > 0) {
      EXPECT_EQ(box.top, c.clearedRows - 2);
    }
    material->SetTexture(values::kOverlayRingTextureB, ring);
    const auto built = engine::RenderTexture::Create(c.targetWidth, c.targetHeight, 0);
    engine::Graphics::Blit(picture, built, *material, 0);

    int ringTexels = 0, outlined = 0, differing = 0;
    for (int i = 0; i < c.maskWidth * c.maskHeight; ++i) ringTexels += ring->colorBuffer()[i].r != 0 ? 1 : 0;
    for (int i = 0; i < c.targetWidth * c.targetHeight; ++i) {
      outlined += searched->colorBuffer()[i] == engine::Color32(0, 255, 0, 255) ? 1 : 0;
      differing += searched->colorBuffer()[i] == built->colorBuffer()[i] ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(ringTexels > 0, c.ringExpected);
    EXPECT_EQ(outlined > 0, c.ringExpected);

    // Every ring texel lies in the returned box.
    for (int y = 0; y < c.maskHeight; ++y) {
      for (int x = 0; x < c.maskWidth; ++x) {
        if (ring->colorBuffer()[y * c.maskWidth + x].r == 0) continue;
        EXPECT_TRUE(x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) << x << ", " << y;
      }
    }
    // A mask the target's size: the direct composite writes the shader's bytes.
    if (c.maskWidth == c.targetWidth && c.maskHeight == c.targetHeight) {
      const auto direct = engine::RenderTexture::Create(c.targetWidth, c.targetHeight, 0);
      OverlayOutlineShaders::CompositeRing(picture->SampleView(), ring->colorBuffer(), box, engine::Vector4(0, 1, 0, 1),
                                           direct->colorBuffer());
      EXPECT_EQ(engine::test_support::Pixels(direct), engine::test_support::Pixels(built));
    }
  }
}

// The ring rebuilt into the same buffer, for a mask that moved, keeps nothing of the last one.
TEST(OverlayRingTest, ARebuiltRingForgetsTheLastOne) {
  engine::test_support::RenderScope scope;
  const engine::Vector4 texel(1.0f / 32.0f, 1.0f / 32.0f, 0, 0);
  const auto first = MakeMask(32, 32);
  auto moved = engine::RenderTexture::Create(32, 32, 0);
  for (int y = 20; y < 26; ++y) {
    for (int x = 22; x < 28; ++x) moved->colorBuffer()[y * 32 + x] = engine::Color32(255, 255, 255, 255);
  }
  const auto reused = engine::RenderTexture::Create(32, 32, 0);
  const auto fresh = engine::RenderTexture::Create(32, 32, 0);
  OverlayOutlineShaders::RingScratch scratch, other;
  OverlayOutlineShaders::BuildRing(first->SampleView(), 2.0f, texel, reused->colorBuffer(), scratch);
  const OverlayOutlineShaders::TexelBox box =
      OverlayOutlineShaders::BuildRing(moved->SampleView(), 2.0f, texel, reused->colorBuffer(), scratch);
  OverlayOutlineShaders::BuildRing(moved->SampleView(), 2.0f, texel, fresh->colorBuffer(), other);
  EXPECT_EQ(engine::test_support::Pixels(reused), engine::test_support::Pixels(fresh));
  // The 6 x 6 block at (22, 20) with two texels around it.
  EXPECT_EQ(box.left, 20);
  EXPECT_EQ(box.top, 18);
  EXPECT_EQ(box.right, 29);
  EXPECT_EQ(box.bottom, 27);
}

}  // namespace
}  // namespace appweave
