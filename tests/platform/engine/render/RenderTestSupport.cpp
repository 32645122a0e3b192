/*
 * Backs the renderer's tests with memory they can inspect: canvases and vertices for driving the
 * rasteriser directly, and pixels read back from PNG data or render textures. RenderScope runs the
 * same reset when it is built and when it is destroyed, so a test starts from known global state
 * and leaves none of its own, even when a failed ASSERT returns early.
 */
#include "tests/platform/engine/render/RenderTestSupport.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/engine/base/Screen.h"
#include "platform/engine/base/SystemInfo.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/Gizmos.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/raster/TileRunner.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace engine::test_support {

Canvas::Canvas(int w, int h)
    : width(w), height(h), color(static_cast<size_t>(w * h), Color32(0, 0, 0, 255)), depth(static_cast<size_t>(w * h), 1.0f) {}

// The target holds raw pointers into the canvas's vectors, so it is valid only while the canvas
// lives and its vectors are not resized.
raster::RasterTarget Canvas::Target() {
  raster::RasterTarget t;
  t.color = color.data();
  t.depth = depth.data();
  t.width = width;
  t.height = height;
  t.viewport = {0, 0, width, height};
  return t;
}

// Runs the viewport mapping backwards. With w = 1 the perspective divide changes nothing, so px =
// 25 in a width of 100 becomes 25 / 100 * 2 - 1 = -0.5.
raster::ClipVertex PixelVertex(float px, float py, float z, int width, int height) {
  raster::ClipVertex v;
  v.position = Vector4(px / static_cast<float>(width) * 2.0f - 1.0f, py / static_cast<float>(height) * 2.0f - 1.0f, z, 1.0f);
  return v;
}

// The pointer itself becomes the stage's context and is read again for each fragment, so the four
// floats must outlive the stage.
raster::FragmentStage SolidColor(const float* rgba) {
  return {rgba, [](const void* c, const float*, float* out) { std::memcpy(out, c, 4 * sizeof(float)); }, 0};
}

bool ReadPngBytes(const std::string& bytes, PngImage& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return false;
  // Beginning the read fills in the size from the header; the format set here makes libpng convert
  // whatever the file holds to four bytes a pixel, which is what Color32 must match.
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  // A row stride of 0 means tightly packed rows. On failure the size and pixel vector of out have
  // already been changed, so callers must go by the result.
  if (png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, PngImage& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadPngBytes(bytes, out);
}

namespace {
void ResetAll() {
  PlayerLoop::Reset();
  GraphicsDevice::Get().Reset();
  GL::Reset();
  Gizmos::Clear();
  SystemInfo::SetGraphicsUVStartsAtTop(false);
  RenderTexture::SetActive({});
  RenderTexture::ReleaseUnusedTemporaries();
  RenderPipeline::SetCameraRenderingEnabled(true);
  RenderPipeline::SetPipeline(nullptr);
  raster::SetTileRunner(nullptr);
  Screen::SetResolution(1920, 1080);
}
}  // namespace

RenderScope::RenderScope() { ResetAll(); }
RenderScope::~RenderScope() { ResetAll(); }

// Copies the pixels, so the result stays as it is when the texture is later drawn into or
// released.
std::vector<Color32> Pixels(const Ref<RenderTexture>& texture) {
  const PixelView v = texture->SampleView();
  return std::vector<Color32>(v.pixels, v.pixels + static_cast<size_t>(v.width) * static_cast<size_t>(v.height));
}

}  // namespace engine::test_support
