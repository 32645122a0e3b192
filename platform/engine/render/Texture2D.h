#pragma once
// A texture whose pixels scripts write and read: the data in its format (RGB24, RGBA32, ARGB32,
// R8, Alpha8) as scripts see it, and the RGBA8 copy drawing samples, refreshed by Apply (as the
// engine uploads to the device). Row 0 is v = 0, the bottom of the image. Main thread only.
//
// Sizes are checked before anything is allocated (1..16,384 pixels a side); a refused size
// throws ArgumentException and leaves the texture as it was.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/render/Texture.h"

namespace engine {

class Texture2D final : public Texture {
 public:
  // A texture of width × height pixels, all zero bytes (black, alpha 0). mipChain is accepted
  // and ignored: there is one level.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);
  Texture2D(const Texture2D& other) = default;
  ~Texture2D() override = default;
  static Ref<Texture2D> Create(int width, int height, TextureFormat format = TextureFormat::RGBA32,
                               bool mipChain = true);

  // Shared 4 × 4 textures: black (0, 0, 0, 1 — opaque, as the engine's) and white.
  static const Ref<Texture2D>& blackTexture();
  static const Ref<Texture2D>& whiteTexture();

  int width() const override { return width_; }
  int height() const override { return height_; }
  TextureFormat format() const { return format_; }
  bool isReadable() const { return readable_; }

  // Copies width × height × bytes-per-pixel bytes of data, starting at sourceDataStartIndex, into
  // the pixel data (mip level 0 only; other levels throw ArgumentException). Data too short for
  // the texture throws std::out_of_range and changes nothing.
  void SetPixelData(std::span<const uint8_t> data, int mipLevel, int sourceDataStartIndex = 0);
  std::span<const uint8_t> GetPixelData() const { return data_; }

  // Pixel access in the texture's format; coordinates outside the texture are clamped.
  void SetPixel(int x, int y, Color color);
  Color GetPixel(int x, int y) const;
  // The bilinear colour at uv of the pixel data (not the applied copy).
  Color GetPixelBilinear(float u, float v) const;
  // Every pixel, row by row from row 0; SetPixels32 needs exactly width × height values
  // (otherwise ArgumentException).
  std::vector<Color32> GetPixels32() const;
  void SetPixels32(std::span<const Color32> pixels);

  // Makes the pixel data what drawing samples. makeNoLongerReadable drops script access.
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
  // New size (and format); the pixels become zero. Returns true; a refused size throws
  // ArgumentException with the texture unchanged.
  bool Reinitialize(int width, int height);
  bool Reinitialize(int width, int height, TextureFormat format, bool hasMipMap);

  // Copies the source rectangle of the active render texture (the screen when none is active)
  // to (destX, destY) of the pixel data; the parts outside either are skipped. Apply to sample.
  void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);

  // Decodes a PNG or JPEG into this texture (size and format replaced: RGBA32 for images with
  // alpha, RGB24 otherwise) and applies it. Bad or oversized data returns false and leaves the
  // texture as it was.
  bool LoadImage(std::span<const uint8_t> bytes, bool markNonReadable = false);

  // The PNG bytes of the pixel data, and the same written atomically to path (IOException when
  // the path cannot be written).
  std::string EncodeToPNG() const;
  void WritePng(const std::string& path) const;

  PixelView SampleView() const override;

 private:
  // Checks, then takes the size and format with zeroed pixel data (nothing uploaded).
  void Resize(int width, int height, TextureFormat format, const char* what);
  Color32 Decode(size_t pixelIndex) const;
  void Encode(size_t pixelIndex, Color32 c);

  int width_ = 0;
  int height_ = 0;
  TextureFormat format_ = TextureFormat::RGBA32;
  bool readable_ = true;
  std::vector<uint8_t> data_;      // width × height × bytes per pixel, row 0 first
  std::vector<Color32> uploaded_;  // what drawing samples, set by Apply
};

}  // namespace engine
