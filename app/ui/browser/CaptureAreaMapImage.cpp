/*
 * Paints the icon texel by texel into a clear buffer, then copies it into a new texture for the
 * map drawing to use.
 */
#include "app/ui/browser/CaptureAreaMapImage.h"

#include <cstddef>
#include <vector>

namespace appweave::browser::CaptureAreaMapImage {

engine::Ref<engine::Texture2D> Create() {
  std::vector<engine::Color32> pixels(static_cast<std::size_t>(kSize) * kSize, kClear);
  constexpr float kCentre = kSize / 2.0f;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Measured from the texel's centre, which keeps the lens symmetrical: texels 10 and 21 lie
      // at -5.5 and 5.5.
      const float dx = static_cast<float>(x) + 0.5f - kCentre;
      const float dy = static_cast<float>(y) + 0.5f - kCentre;
      engine::Color32& pixel = pixels[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)];
      // Tested before the body, so the lens stays visible where the two overlap.
      if (dx * dx + dy * dy <= kLensRadius * kLensRadius) {
        pixel = kLensColour;
      } else if (x >= kBodyMin && x <= kBodyMax && y >= kBodyBottom && y <= kBodyTop) {
        pixel = kBodyColour;
      }
    }
  }
  engine::Ref<engine::Texture2D> texture = engine::Texture2D::Create(kSize, kSize);
  texture->SetPixels32(pixels);
  texture->Apply();
  texture->SetWrapMode(engine::TextureWrapMode::Clamp);
  return texture;
}

}  // namespace appweave::browser::CaptureAreaMapImage
