// The resampling copy (GraphicsDevice::CopyToViewport) against the plain per-pixel rule it
// implements, for every pixel: texture coordinates at the pixel centres of the viewport × scale
// + offset, clamped, two bilinear lerps a pixel (or the texel under the centre), value + 0.5
// truncated. Its row copies, near-texel shortcuts and vector lanes must not move a byte, run
// serially or in bands on the thread pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/raster/TileRunner.h"
#include "platform/parallel/ParallelFor.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

const Color32 kUntouched(1, 2, 3, 4);

// One output pixel by the rule, straight from the texture coordinates.
Color32 Expected(const Ref<RenderTexture>& source, const Rect& viewport, int px, int py, Vector2 scale, Vector2 offset,
                 FilterMode filter) {
  const int w = source->width(), h = source->height();
  const auto texel = [&](int x, int y) {
    // Coordinates past an edge read the nearest edge texel, which is the clamping part of the
    // rule.
    return source->colorBuffer()[std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)];
  };
  // The first case has its viewport at x = 50, 300 wide: pixel 50 gives u = 0.5 / 300, and times
  // 450 texels fx = 0.75. Results are compared byte for byte, so regrouping these float operations
  // could shift a rounding and fail the test.
  const float u = ((static_cast<float>(px) - viewport.x + 0.5f) / viewport.width) * scale.x + offset.x;
  const float v = ((static_cast<float>(py) - viewport.y + 0.5f) / viewport.height) * scale.y + offset.y;
  const float fx = u * static_cast<float>(w), fy = v * static_cast<float>(h);
  if (filter == FilterMode::Point) return texel(static_cast<int>(std::floor(fx)), static_cast<int>(std::floor(fy)));
  // Texel centres lie at half coordinates; taking off 0.5 puts the centre of texel i at i. For fx
  // = 0.75 this gives cx = 0.25: texels 0 and 1, with a quarter of the way towards texel 1.
  const float cx = fx - 0.5f, cy = fy - 0.5f;
  // Floor, not a plain cast, because cx can be negative: -0.25 must give x0 = -1 and tx = 0.75.
  // Both columns then clamp to texel 0 and the edge colour comes out unmixed.
  const int x0 = static_cast<int>(std::floor(cx)), y0 = static_cast<int>(std::floor(cy));
  const float tx = cx - std::floor(cx), ty = cy - std::floor(cy);
  const Color32 p00 = texel(x0, y0), p10 = texel(x0 + 1, y0), p01 = texel(x0, y0 + 1), p11 = texel(x0 + 1, y0 + 1);
  const auto mix = [&](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const float bottom = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * tx;
    const float top = static_cast<float>(c) + (static_cast<float>(d) - static_cast<float>(c)) * tx;
    // The clamp comes before the 0.5 is added, so the largest value is 255.5, which truncates to
    // 255 and still fits a byte. A value of 127.5 becomes 128.
    return static_cast<uint8_t>(std::clamp(bottom + (top - bottom) * ty, 0.0f, 255.0f) + 0.5f);
  };
  return Color32(mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g), mix(p00.b, p10.b, p01.b, p11.b),
                 mix(p00.a, p10.a, p01.a, p11.a));
}

// Copies one patterned source through each case twice, first serially and then in bands, and
// compares the whole target with Expected inside the written area and with the fill colour outside
// it.
TEST(ResampleRowsTest, CopiesMatchThePerPixelRuleEverywhere) {
  test_support::RenderScope scope;
  // Every channel varies, neighbours differ a lot (so any lerp mistake shows).
  const Ref<RenderTexture> source = RenderTexture::Create(450, 300, 0);
  // The casts keep the low eight bits. Texel 450, the first of row 1, gets red 16650 mod 256 = 10,
  // green 4957 mod 256 = 93, blue 5 and alpha 255. Blue changes only between rows, so it shows
  // vertical mistakes by themselves.
  for (int i = 0; i < 450 * 300; ++i) {
    const auto k = static_cast<uint32_t>(i);
    source->colorBuffer()[i] = Color32(static_cast<uint8_t>(k * 37u), static_cast<uint8_t>(k * 11u + (k / 450u) * 7u),
                                       static_cast<uint8_t>((k / 450u) * 5u), static_cast<uint8_t>(255u - k % 3u));
  }
  constexpr int kW = 400, kH = 300;
  // A scale of -1 with offset 1 mirrors, as u runs from 1 down to 0. The scale 400 / 450 cancels
  // the size difference: pixel px lands on px + 0.5, the centre of source texel px.
  const struct Case {
    const char* name;
    Rect viewport;
    Vector2 scale, offset;
    FilterMode filter;
    bool scissor;
  } cases[] = {
      {"scaled down to a fitted rectangle", {50, 0, 300, 200}, {1, 1}, {0, 0}, FilterMode::Bilinear, false},
      {"scaled up", {0, 0, 400, 300}, {0.3f, 0.45f}, {0.2f, 0.1f}, FilterMode::Bilinear, false},
      {"mirrored", {20, 10, 300, 200}, {-1, 1}, {1, 0}, FilterMode::Bilinear, false},
      {"texel for texel", {0, 0, 400, 300}, {400.0f / 450.0f, 1}, {0, 0}, FilterMode::Bilinear, false},
      {"a sub-rectangle reaching past the target", {-30, 150, 450, 300}, {1, 1}, {0, 0}, FilterMode::Bilinear, false},
      {"point sampled, mirrored, in a scissor", {0, 0, 400, 300}, {-0.8f, 1.2f}, {0.9f, -0.1f}, FilterMode::Point, true},
  };
  const auto pool = [](int count, void* context, void (*body)(void*, int)) {
    ParallelFor(count, [&](int i) { body(context, i); });
  };
  for (const bool parallel : {false, true}) {
    // The plus turns the captureless lambda into a plain function pointer; without it the
    // conditional has no common type with nullptr.
    raster::SetTileRunner(parallel ? +pool : nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (parallel ? ", in bands on the pool" : ", serially"));
      const Ref<RenderTexture> target = RenderTexture::Create(kW, kH, 0);
      std::fill_n(target->colorBuffer(), kW * kH, kUntouched);
      GraphicsDevice& device = GraphicsDevice::Get();
      device.SetRenderTarget(target);
      device.SetViewport(c.viewport);
      const Rect scissor(37, 41, 250, 170);
      // Nothing here takes the scissor off again. The scissored case is the last in the list and
      // the second pass starts with unscissored ones, so the test counts on a newly set render
      // target dropping it.
      if (c.scissor) device.SetScissor(scissor);
      device.CopyToViewport(source, c.scale, c.offset, c.filter);
      int wrong = 0, written = 0;
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          // Both rectangles are half-open: the left and bottom edges belong to them, the right and
          // top ones do not.
          const bool inside = x >= c.viewport.x && x < c.viewport.x + c.viewport.width && y >= c.viewport.y &&
                              y < c.viewport.y + c.viewport.height &&
                              (!c.scissor || (x >= scissor.x && x < scissor.x + scissor.width && y >= scissor.y &&
                                              y < scissor.y + scissor.height));
          const Color32 expected = inside ? Expected(source, c.viewport, x, y, c.scale, c.offset, c.filter) : kUntouched;
          const Color32 got = target->colorBuffer()[y * kW + x];
          written += inside ? 1 : 0;
          // The increment stands after the comparison, so wrong counts each mismatch while only
          // the first three are printed.
          if (got != expected && ++wrong <= 3) ADD_FAILURE() << "(" << x << ", " << y << "): " << got << " not " << expected;
        }
      }
      EXPECT_EQ(wrong, 0);
      // The scissored case writes the fewest pixels, 250 × 170 = 42500, so it too is above the
      // limit.
      EXPECT_GT(written, 32768);  // enough to run in bands
      device.SetRenderTarget({});
    }
  }
  // The runner is global and must not stay set for later tests.
  raster::SetTileRunner(nullptr);
}

}  // namespace
}  // namespace engine
