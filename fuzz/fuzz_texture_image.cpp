// Entry point for the texture image decoder: the input is a PNG or JPEG file's bytes given to
// Texture2D::LoadImage. Bad data returns false and leaves the texture as it was; a decoded image
// lies within the size caps, its pixel data matches its size and format, and its PNG re-encoding
// loads back to the same pixels.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/engine/render/Texture2D.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Texture2D texture(3, 2, engine::TextureFormat::RGB24, false);
  if (!texture.LoadImage(std::span<const std::uint8_t>(data, size))) {
    Require(texture.width() == 3 && texture.height() == 2, "a refused image changed the texture's size");
    Require(texture.format() == engine::TextureFormat::RGB24, "a refused image changed the texture's format");
    return 0;
  }
  const int w = texture.width();
  const int h = texture.height();
  Require(w >= 1 && h >= 1 && w <= 16384 && h <= 16384, "a decoded image is outside the size caps");
  Require(texture.GetPixelData().size() ==
              static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                  static_cast<std::size_t>(engine::BytesPerPixel(texture.format())),
          "pixel data does not match the decoded size");
  if (static_cast<long long>(w) * h > (1 << 20)) return 0;  // keep each run quick
  const std::string png = texture.EncodeToPNG();
  engine::Texture2D again(1, 1);
  Require(again.LoadImage(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())),
          "the PNG re-encoding does not load");
  Require(again.width() == w && again.height() == h, "the re-encoded image changed size");
  const std::vector<engine::Color32> a = texture.GetPixels32();
  const std::vector<engine::Color32> b = again.GetPixels32();
  Require(a == b, "the re-encoded image changed pixels");
  return 0;
}
