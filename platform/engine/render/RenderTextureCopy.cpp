#include "platform/engine/render/RenderTextureCopy.h"

#include <algorithm>
#include <cstring>

namespace engine::internal {

namespace {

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

}  // namespace

void CopyPixels(RenderTexture& from, int srcX, int srcY, RenderTexture& to, int dstX, int dstY, int width, int height,
                bool depth) {
  Clip(srcX, dstX, width, from.width(), to.width());
  Clip(srcY, dstY, height, from.height(), to.height());
  if (width <= 0 || height <= 0) return;
  CopyRows(from.colorBuffer(), from.width(), srcX, srcY, to.colorBuffer(), to.width(), dstX, dstY, width, height);
  if (depth) CopyRows(from.depthBuffer(), from.width(), srcX, srcY, to.depthBuffer(), to.width(), dstX, dstY, width, height);
}

}  // namespace engine::internal
