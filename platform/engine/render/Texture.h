#pragma once
// Base of the textures: a size in pixels, filtering and wrapping, and the RGBA8 pixels that
// drawing samples (row 0 is v = 0, the bottom of the image). Main thread only.

#include <cstdint>
#include <span>

#include "platform/engine/core/Object.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Color32.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/render/TextureFormat.h"

namespace engine {

// A read-only view of sampled pixels: width × height Color32 values, row by row from row 0.
struct PixelView {
  const Color32* pixels = nullptr;
  int width = 0;
  int height = 0;
  bool empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
};

class Texture : public Object {
 public:
  ~Texture() override = default;

  virtual int width() const = 0;
  virtual int height() const = 0;

  FilterMode filterMode() const { return filterMode_; }
  void SetFilterMode(FilterMode mode) { filterMode_ = mode; }
  TextureWrapMode wrapMode() const { return wrapMode_; }
  void SetWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }

  // The pixels drawing reads: for a Texture2D what the last Apply uploaded, for a render texture
  // its colour buffer. Empty when there is nothing to sample.
  virtual PixelView SampleView() const = 0;

  // The colour at texture coordinates uv with this texture's filter and wrap (black with zero
  // alpha when there is nothing to sample).
  Color Sample(Vector2 uv) const;

  // Changes whenever the pixels SampleView shows may have changed: a Texture2D's Apply or new
  // size, a render texture's buffers made or freed or its colour buffer handed out to be drawn
  // into. Lets a copy of what was drawn from the texture (a cached UI raster) know when to draw
  // again. Process-wide unique: a new texture never repeats a number an old one had.
  std::uint64_t contentVersion() const { return contentVersion_; }
  // The newest number any texture was given: a texture whose contentVersion is above the number
  // read at some moment has changed (or was made) since.
  static std::uint64_t latestContentVersion();

 protected:
  Texture() : contentVersion_(NextContentVersion()) {}
  Texture(const Texture& other)
      : Object(other), filterMode_(other.filterMode_), wrapMode_(other.wrapMode_), contentVersion_(NextContentVersion()) {}
  void MarkContentChanged() { contentVersion_ = NextContentVersion(); }

 private:
  static std::uint64_t NextContentVersion();

  FilterMode filterMode_ = FilterMode::Bilinear;
  TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
  std::uint64_t contentVersion_;
};

// Samples view at uv; point filtering picks the pixel whose square holds uv, bilinear blends the
// four nearest pixel centres. Non-finite coordinates give black with zero alpha.
Color SamplePixels(const PixelView& view, Vector2 uv, FilterMode filter, TextureWrapMode wrap);

// The colour of texel (x, y) of view (both in range), channels / 255: what point sampling of
// that texel gives.
inline Color TexelColor(const PixelView& view, int x, int y) {
  constexpr float kInv255 = 1.0f / 255.0f;
  const Color32 c = view.pixels[static_cast<size_t>(y) * static_cast<size_t>(view.width) + static_cast<size_t>(x)];
  return Color(c.r * kInv255, c.g * kInv255, c.b * kInv255, c.a * kInv255);
}

// The texel index i of a row or column of n texels resolves to under wrap.
int WrapTexel(int i, int n, TextureWrapMode wrap);

}  // namespace engine
