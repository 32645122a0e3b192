/*
 * Fits an image by comparing the two aspects: cropping narrows the source and keeps the screen
 * rectangle, while fitting shrinks the screen rectangle and keeps the whole source.
 */
#include "platform/engine/gui/ScaledTextureRects.h"

#include <cmath>

namespace engine {

ScaledTextureRects CalculateScaledTextureRects(const Rect& position, ScaleMode scaleMode, float imageAspect) {
  ScaledTextureRects out;
  out.screen = position;
  // Zero height yields aspect 0, which fails the check below and ends in stretching instead of a
  // division by zero.
  const float destAspect = position.height != 0.0f ? position.width / position.height : 0.0f;
  const bool usable = std::isfinite(destAspect) && destAspect > 0.0f && std::isfinite(imageAspect) && imageAspect > 0.0f;
  if (!usable || scaleMode == ScaleMode::StretchToFill) return out;
  if (scaleMode == ScaleMode::ScaleAndCrop) {
    if (destAspect > imageAspect) {
      const float stretch = imageAspect / destAspect;
      // A 200 x 100 target and a square image give stretch 0.5, so the source is the middle band
      // from 0.25 to 0.75.
      out.source = Rect(0.0f, (1.0f - stretch) * 0.5f, 1.0f, stretch);
    } else {
      const float stretch = destAspect / imageAspect;
      out.source = Rect(0.5f - stretch * 0.5f, 0.0f, stretch, 1.0f);
    }
    return out;
  }
  if (destAspect > imageAspect) {
    const float stretch = imageAspect / destAspect;
    // With the same sizes the image is drawn 100 wide, 50 in from the left.
    out.screen = Rect(position.x + position.width * (1.0f - stretch) * 0.5f, position.y, stretch * position.width,
                      position.height);
  } else {
    const float stretch = destAspect / imageAspect;
    out.screen = Rect(position.x, position.y + position.height * (1.0f - stretch) * 0.5f, position.width,
                      stretch * position.height);
  }
  return out;
}

}  // namespace engine
