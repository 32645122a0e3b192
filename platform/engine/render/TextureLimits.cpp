/*
 * Range checks that throw ArgumentException, with the caller's what at the head of the message,
 * and return silently when the size is acceptable. The limits themselves are allowed values.
 */
#include "platform/engine/render/TextureLimits.h"

#include <string>

#include "platform/engine/base/EngineException.h"

namespace engine::internal {

void CheckTextureSize(int64_t width, int64_t height, const char* what) {
  if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide) {
    throw ArgumentException(std::string(what) + ": size " + std::to_string(width) + " x " + std::to_string(height) +
                            " is outside 1.." + std::to_string(kMaxTextureSide) + " pixels a side");
  }
}

// The tests run left to right, so the product is computed only once both factors are known to be
// in range. 2^20 elements of 1,024 bytes meet the cap exactly and pass; one more element throws.
void CheckBufferSize(int64_t count, int64_t stride, const char* what) {
  // count <= 2^31 and stride <= 2^31 keep the product inside int64.
  if (count < 0 || stride < 0 || count > (int64_t{1} << 31) || stride > (int64_t{1} << 31) ||
      count * stride > kMaxBufferBytes) {
    throw ArgumentException(std::string(what) + ": " + std::to_string(count) + " elements of " +
                            std::to_string(stride) + " bytes exceed the 1 GiB buffer cap");
  }
}

void CheckDrawVertices(int64_t vertices, const char* what) {
  if (vertices < 0 || vertices > kMaxDrawVertices) {
    throw ArgumentException(std::string(what) + ": " + std::to_string(vertices) +
                            " vertices are outside 0..2^26 for one draw");
  }
}

}  // namespace engine::internal
