/*
 * Computes camera numbers without keeping state: the view passes in its distance or angles and
 * stores the results. FitDistance gives the unit of zoom, and RefitDistance and WheelDistance
 * limit the distance to multiples of it.
 */
#include "app/ui/studio/ViewportFraming.h"

#include <algorithm>
#include <cmath>

namespace appweave {

std::optional<RenderTargetSize> ViewportFraming::TextureSize(float w, float h, float scale) {
  // The negated comparisons also reject NaN.
  if (!(scale > 0.0f) || !(w > 0.0f) || !(h > 0.0f) || !std::isfinite(w * h * scale)) return std::nullopt;
  double pw = 2.0 * w * scale;
  double ph = 2.0 * h * scale;
  const double over = std::max(pw, ph) / kMaxTexture;
  // Dividing both sides keeps the aspect ratio: 1500 x 600 at scale 1 gives 3000 x 1200, which
  // becomes 2048 x 819.
  if (over > 1.0) {
    pw /= over;
    ph /= over;
  }
  // Halves go to the even integer (the default rounding mode).
  const auto side = [](double v) { return std::max(kMinTexture, static_cast<int>(std::nearbyint(v))); };
  return RenderTargetSize{side(pw), side(ph)};
}

float ViewportFraming::FitDistance(const engine::Bounds& framed, int width, int height) {
  const float radius = (framed.extents * 2.0f).magnitude() / 2.0f;
  // In a view narrower than it is tall, the horizontal half-angle is the smaller one and decides
  // the fit.
  const float tangent = std::min(kTanHalfFov, static_cast<float>(width) * kTanHalfFov / static_cast<float>(height));
  return radius / tangent * kFitMargin;
}

float ViewportFraming::RefitDistance(float distance, float oldFit, float newFit) {
  const float ratio = oldFit > 0.0f ? distance / oldFit : 1.0f;
  return newFit * std::clamp(ratio, kMinZoom, kMaxZoom);
}

float ViewportFraming::WheelDistance(float distance, float fit, float wheelY) {
  return std::clamp(distance * std::exp(kWheelStep * wheelY), kMinZoom * fit, kMaxZoom * fit);
}

void ViewportFraming::Orbit(engine::Vector2 delta, float& yaw, float& pitch) {
  yaw += kOrbitDegreesPerUnit * delta.x;
  pitch = std::clamp(pitch + kOrbitDegreesPerUnit * delta.y, -kMaxPitch, kMaxPitch);
}

float ViewportFraming::PanScale(float distance, float elementHeight) {
  return elementHeight > 0.0f ? 2.0f * distance * kTanHalfFov / elementHeight : 0.0f;
}

}  // namespace appweave
