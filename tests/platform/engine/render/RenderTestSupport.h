#pragma once
// Helpers of the renderer's tests: an RGBA canvas for the rasteriser, PNG files read back with
// libpng (independently of the writer), and a scope that resets the render globals.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math/Color32.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/raster/Rasterizer.h"

namespace engine::test_support {

struct Canvas {
  Canvas(int width, int height);
  raster::RasterTarget Target();
  Color32 At(int x, int y) const { return color[static_cast<size_t>(y * width + x)]; }

  int width;
  int height;
  std::vector<Color32> color;
  std::vector<float> depth;
};

// A clip-space vertex at pixel position (px, py) of a width × height target, NDC depth z.
raster::ClipVertex PixelVertex(float px, float py, float z, int width, int height);
// A fragment stage writing a fixed colour.
raster::FragmentStage SolidColor(const float* rgba);

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<Color32> pixels;  // top row first, as in the file
};
// Reads a PNG file as 8-bit RGBA with libpng; false when it cannot.
bool ReadPng(const std::string& path, PngImage& out);
bool ReadPngBytes(const std::string& bytes, PngImage& out);

// Resets scene, loop, device, GL and the device switch before and after a test.
class RenderScope {
 public:
  RenderScope();
  ~RenderScope();
};

// The colour buffer of a render texture as pixels, row 0 first.
std::vector<Color32> Pixels(const Ref<RenderTexture>& texture);

}  // namespace engine::test_support
