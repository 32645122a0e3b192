#pragma once
// The immediate-mode primitive the drawing kit has open, and the engine's GL mode of each.

#include <cstdint>

namespace appweave {

enum class GlDrawMode : int32_t { None = 0, Lines = 1, Triangles = 2, TriangleStrip = 3, Quads = 4 };

// GL.Begin's code of a primitive (LINES 1, TRIANGLES 4, TRIANGLE_STRIP 5, QUADS 7), indexed by
// mode − 1; None and values outside the table have none (0).
inline int GlDrawModeCode(GlDrawMode mode) {
  static constexpr int kCodes[4] = {1, 4, 5, 7};
  const int index = static_cast<int>(mode) - 1;
  return index >= 0 && index < 4 ? kCodes[index] : 0;
}

}  // namespace appweave
