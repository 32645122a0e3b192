#pragma once
// The pixel loop of a resampling copy (GraphicsDevice::CopyToViewport, and Blit without a
// material): every written pixel mixes up to four source texels chosen by per-column and per-row
// taps. A large copy runs in bands of rows through the rasteriser's tile runner; each band writes
// only its own rows and each pixel is computed alone, so any runner gives the same pixels.

#include <cstdint>

#include "platform/engine/math/Color32.h"
#include "platform/engine/render/Texture.h"

namespace engine::internal {

// Where one written column (or row) samples: texels a and b (b = a when unfiltered) and the
// weight t of b. near is the texel the tap all but lands on (a when t < kNear, b when
// t > 1 - kNear), else -1. A pixel whose column and row taps are both near stores that texel
// whole: each lerp then stays within 255 x kNear (0.07) of it, both together within 0.13 plus
// rounding, and value + 0.5 truncated gives the texel. Such taps come from pixel centres that
// fall on texel centres, up to rounding, as in a copy at the source's size.
struct ResampleTap {
  static constexpr float kNear = 1.0f / 4096.0f;
  int a;
  int b;
  float t;
  int near;
};

struct ResampleJob {
  Color32* target = nullptr;
  int targetWidth = 0;
  PixelView source;
  const ResampleTap* columns = nullptr;  // one per written column, the first for column x
  const ResampleTap* rows = nullptr;     // one per written row, the first for row y
  int x = 0;
  int width = 0;
  int y = 0;
  int height = 0;
  // Every column i is near texel columns[0].near + i (a copy at the source's size): rows whose
  // tap is near are plain copies.
  bool contiguous = false;
};

// Writes the job's pixels. Per channel, with A, B the row-a texels of the column's taps and C, D
// the row-b ones: bottom = A + (B - A)·tx, top = C + (D - C)·tx, value = bottom + (top - bottom)·ty,
// stored as value + 0.5 truncated.
void RunResample(const ResampleJob& job);

}  // namespace engine::internal
