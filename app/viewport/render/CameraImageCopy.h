// `CameraImageCopy`: what the image shader draws when a view copies its camera picture, done
// straight into the view's colour buffer instead of through the general rasteriser: the picture
// scaled to the target with bilinear filtering and clamped edges (texel centres as the shader
// samples them), each channel times gain plus offset, opaque. The colour transform is one table
// of 256 bytes a frame; rows run in bands through the rasteriser's tile runner (the thread pool
// in the player). Results match the shader's to within one step of rounding. The tap tables are
// kept between frames (no allocation once warm). A picture as wide as the target (its column taps
// are the texels themselves) skips the column blend: each pixel is its texel's levels, the same
// bytes the blend gives. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/Texture.h"

namespace appweave {

class CameraImageCopy {
 public:
  // fastPaths false keeps every picture on the general blend (to check the fast path against).
  explicit CameraImageCopy(bool fastPaths = true) : fastPaths_(fastPaths) {}

  // Fills target with the picture (its sampled pixels, row 0 at the bottom as the target's).
  // Nothing happens for an empty picture.
  void Copy(const engine::PixelView& picture, engine::RenderTexture& target, float gain, float offset);

  // One output column's (or row's) two source texels and the second one's weight in 1/256.
  // Texels are blended by rows first, then by columns, each rounded to a byte.
  struct Tap {
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t weight = 0;
  };

 private:
  static void CopyBand(void* context, int band);

  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<engine::Color32> blended_;  // one picture row per band
  std::array<std::uint8_t, 256> levels_{};
  engine::PixelView picture_;
  engine::Color32* target_ = nullptr;
  int targetWidth_ = 0;
  int targetHeight_ = 0;
  bool fastPaths_ = true;
  bool sameColumns_ = false;  // output column x is texel x, unblended
};

}  // namespace appweave
