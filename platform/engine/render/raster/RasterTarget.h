#pragma once
// Where a draw lands: RGBA8 colour and float depth buffers of width × height (row 0 first), the
// viewport that normalised device coordinates map to, an optional scissor rectangle, and the
// device's row order for this target.
//
// Device model: with flipY false, NDC y = -1 is row 0 (GL-like). With flipY true (render
// textures when SystemInfo::graphicsUVStartsAtTop is set), NDC y = +1 is row 0 and the device
// conversion negates clip y before mapping, as the engine does for matrices given in GL form;
// both together leave the image in the engine's orientation, and faces keep their winding.

#include <cstdint>

#include "platform/engine/math/Color32.h"

namespace engine::raster {

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct RasterTarget {
  Color32* color = nullptr;  // width × height, may be null (depth only)
  float* depth = nullptr;    // width × height window depth, may be null (no depth test or write)
  int width = 0;
  int height = 0;
  PixelRect viewport;         // in pixels; NDC [-1, 1] maps onto it
  bool scissorEnabled = false;
  PixelRect scissor;          // pixels outside it are not touched when enabled
  bool flipY = false;         // see the device model above
};

}  // namespace engine::raster
