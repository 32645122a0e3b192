#pragma once
// A vertex after the vertex stage: clip-space position (GL form: visible when -w <= x, y, z <= w)
// and up to kMaxVaryings floats interpolated perspective-correctly across the primitive.

#include <array>

#include "platform/engine/math/Vector4.h"

namespace engine::raster {

inline constexpr int kMaxVaryings = 12;

struct ClipVertex {
  Vector4 position;
  std::array<float, kMaxVaryings> varyings{};
};

// The per-pixel stage: shade returns the fragment's colour (0..1 per channel, values outside are
// clamped when written) from the interpolated varyings. context is handed back unchanged;
// varyingCount says how many varyings the shade function reads. Called concurrently from tile
// workers, so shade must not write shared state.
struct FragmentStage {
  const void* context = nullptr;
  void (*shade)(const void* context, const float* varyings, float* rgbaOut) = nullptr;
  int varyingCount = 0;
};

}  // namespace engine::raster
