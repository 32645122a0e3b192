#pragma once
// Caps on sizes that come from callers, files or the network, checked in 64-bit arithmetic before
// anything is allocated: 16,384 pixels a side, 1 GiB a buffer, 2^26 vertices a draw.

#include <cstdint>

namespace engine::internal {

inline constexpr int64_t kMaxTextureSide = 16384;
inline constexpr int64_t kMaxBufferBytes = int64_t{1} << 30;
inline constexpr int64_t kMaxDrawVertices = int64_t{1} << 26;

// Throws ArgumentException (naming what) unless 1 <= width, height <= kMaxTextureSide.
void CheckTextureSize(int64_t width, int64_t height, const char* what);
// Throws ArgumentException unless 0 <= count, 0 <= stride and count × stride <= kMaxBufferBytes.
void CheckBufferSize(int64_t count, int64_t stride, const char* what);
// Throws ArgumentException unless 0 <= vertices <= kMaxDrawVertices.
void CheckDrawVertices(int64_t vertices, const char* what);

}  // namespace engine::internal
