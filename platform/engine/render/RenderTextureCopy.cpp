#include "platform/engine/render/RenderTextureCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/engine/render/raster/TileRunner.h"

namespace engine::internal {

namespace {

constexpr int kBandRows = 32;
// Blocks of fewer pixels are copied on the calling thread: handing bands out would cost more.
constexpr int64_t kMinBandedPixels = 32768;

// Moves a block's start inside [0, size) on both sides, shortening it as needed.
void Clip(int& src, int& dst, int& length, int srcSize, int dstSize) {
  if (src < 0) length += src, dst -= src, src = 0;
  if (dst < 0) length += dst, src -= dst, dst = 0;
  length = std::min({length, srcSize - src, dstSize - dst});
}

template <class T>
void CopyRows(const T* from, int fromWidth, int sx, int sy, T* to, int toWidth, int dx, int dy, int width, int height) {
  for (int y = 0; y < height; ++y) {
    std::memcpy(to + static_cast<size_t>(dy + y) * static_cast<size_t>(toWidth) + static_cast<size_t>(dx),
                from + static_cast<size_t>(sy + y) * static_cast<size_t>(fromWidth) + static_cast<size_t>(sx),
                static_cast<size_t>(width) * sizeof(T));
  }
}

// The buffers are taken on the calling thread: taking one creates a texture's storage on first
// use and marks its content changed, which the bands must not do side by side.
struct CopyJob {
  const Color32* fromColor;
  Color32* toColor;
  const float* fromDepth;  // null when depth is not copied
  float* toDepth;
  int fromWidth, toWidth;
  int srcX, srcY, dstX, dstY, width, height;
};

// Rows [kBandRows band, kBandRows band + kBandRows) of the block.
void CopyBand(void* context, int band) {
  const CopyJob& j = *static_cast<const CopyJob*>(context);
  const int row = band * kBandRows;
  const int rows = std::min(kBandRows, j.height - row);
  CopyRows(j.fromColor, j.fromWidth, j.srcX, j.srcY + row, j.toColor, j.toWidth, j.dstX, j.dstY + row, j.width, rows);
  if (j.fromDepth != nullptr) {
    CopyRows(j.fromDepth, j.fromWidth, j.srcX, j.srcY + row, j.toDepth, j.toWidth, j.dstX, j.dstY + row, j.width, rows);
  }
}

}  // namespace

void CopyPixels(RenderTexture& from, int srcX, int srcY, RenderTexture& to, int dstX, int dstY, int width, int height,
                bool depth) {
  Clip(srcX, dstX, width, from.width(), to.width());
  Clip(srcY, dstY, height, from.height(), to.height());
  if (width <= 0 || height <= 0) return;
  // Bands write disjoint rows of another texture, so any runner gives the same pixels; a copy
  // within one texture keeps to one thread, in order.
  CopyJob job{from.colorBuffer(), to.colorBuffer(), depth ? from.depthBuffer() : nullptr,
              depth ? to.depthBuffer() : nullptr, from.width(), to.width(), srcX, srcY, dstX, dstY, width, height};
  const int bands = (height + kBandRows - 1) / kBandRows;
  if (&from != &to && bands > 1 && int64_t{width} * height >= kMinBandedPixels) {
    raster::GetTileRunner()(bands, &job, &CopyBand);
    return;
  }
  CopyRows(job.fromColor, job.fromWidth, srcX, srcY, job.toColor, job.toWidth, dstX, dstY, width, height);
  if (depth) CopyRows(job.fromDepth, job.fromWidth, srcX, srcY, job.toDepth, job.toWidth, dstX, dstY, width, height);
}

}  // namespace engine::internal
