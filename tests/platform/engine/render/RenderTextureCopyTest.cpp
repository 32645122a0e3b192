#include "platform/engine/render/RenderTextureCopy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/engine/render/raster/TileRunner.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace engine::internal {
namespace {

constexpr int kW = 256, kH = 200;
const Color32 kUntouched(1, 2, 3, 4);
constexpr float kUntouchedDepth = -7.0f;

Color32 SourceColour(int x, int y) {
  return Color32(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y), 255);
}
float SourceDepth(int x, int y) { return static_cast<float>(x + 1000 * y); }

Ref<RenderTexture> Patterned() {
  const Ref<RenderTexture> t = RenderTexture::Create(kW, kH, 24);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      t->colorBuffer()[y * kW + x] = SourceColour(x, y);
      t->depthBuffer()[y * kW + x] = SourceDepth(x, y);
    }
  }
  return t;
}

// The band counts the runner was handed; it runs the bands in order.
std::vector<int> gHanded;
void RecordingRunner(int count, void* context, void (*body)(void*, int)) {
  gHanded.push_back(count);
  raster::RunTilesSerially(count, context, body);
}

TEST(RenderTextureCopyTest, BlocksLandWhereAskedAndLargeOnesGoInBandsOfRows) {
  const test_support::RenderScope scope;
  struct Case {
    const char* name;
    int srcX, srcY, dstX, dstY, width, height;
    bool depth;
    bool sameTexture;
    // The block as clipped to both textures: [dstX, dstX + w) x [dstY, dstY + h) of the target.
    int w, h;
    std::vector<int> handed;  // bands of 32 rows, when there are 32,768 pixels or more
  };
  const Case cases[] = {
      {"the whole texture with depth", 0, 0, 0, 0, kW, kH, true, false, kW, kH, {7}},
      {"an offset block, colour only", 30, 10, 0, 15, 200, 180, false, false, 200, 180, {6}},
      {"a block past the target's corner, clipped", 0, 0, 60, 20, kW, kH, false, false, 196, 180, {6}},
      {"a small block", 10, 20, 40, 5, 150, 100, true, false, 150, 100, {}},
      {"upwards within one texture", 0, 40, 0, 0, kW, 160, true, true, kW, 160, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ref<RenderTexture> from = Patterned();
    Ref<RenderTexture> to = from;
    if (!c.sameTexture) {
      to = RenderTexture::Create(kW, kH, 24);
      std::fill_n(to->colorBuffer(), kW * kH, kUntouched);
      std::fill_n(to->depthBuffer(), kW * kH, kUntouchedDepth);
    }
    gHanded.clear();
    raster::SetTileRunner(&RecordingRunner);
    CopyPixels(*from, c.srcX, c.srcY, *to, c.dstX, c.dstY, c.width, c.height, c.depth);
    raster::SetTileRunner(nullptr);
    EXPECT_EQ(gHanded, c.handed);
    int wrong = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const bool inside = x >= c.dstX && x < c.dstX + c.w && y >= c.dstY && y < c.dstY + c.h;
        const int sx = x - c.dstX + c.srcX, sy = y - c.dstY + c.srcY;
        // Outside the block a copy within one texture keeps its own pattern.
        const Color32 colour = inside ? SourceColour(sx, sy) : c.sameTexture ? SourceColour(x, y) : kUntouched;
        const float depth = inside && c.depth ? SourceDepth(sx, sy) : c.sameTexture ? SourceDepth(x, y) : kUntouchedDepth;
        const size_t i = static_cast<size_t>(y * kW + x);
        if ((to->colorBuffer()[i] != colour || to->depthBuffer()[i] != depth) && ++wrong <= 3) {
          ADD_FAILURE() << "(" << x << ", " << y << "): " << to->colorBuffer()[i] << " depth " << to->depthBuffer()[i];
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Bands may run side by side on the pool, so they must not be the first to take a texture's
// buffers: taking one creates the storage of a texture never drawn into (a camera target on its
// first frame). By the time the runner is handed the bands, both textures exist.
const RenderTexture* gTarget = nullptr;
bool gCreatedWhenHanded = false;
void CheckingRunner(int count, void* context, void (*body)(void*, int)) {
  gCreatedWhenHanded = gTarget->IsCreated();
  raster::RunTilesSerially(count, context, body);
}

TEST(RenderTextureCopyTest, ATargetNeverDrawnIntoIsCreatedBeforeItsBandsAreHandedOut) {
  const test_support::RenderScope scope;
  const Ref<RenderTexture> from = Patterned();
  const Ref<RenderTexture> to = RenderTexture::Create(kW, kH, 24);
  ASSERT_FALSE(to->IsCreated());
  gTarget = to.get();
  gCreatedWhenHanded = false;
  raster::SetTileRunner(&CheckingRunner);
  CopyPixels(*from, 0, 0, *to, 0, 0, kW, kH, true);
  raster::SetTileRunner(nullptr);
  EXPECT_TRUE(gCreatedWhenHanded);
  EXPECT_EQ(to->colorBuffer()[17 * kW + 5], SourceColour(5, 17));
  EXPECT_EQ(to->depthBuffer()[17 * kW + 5], SourceDepth(5, 17));
}

}  // namespace
}  // namespace engine::internal
