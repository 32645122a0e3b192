// `ViewportFraming`: the numbers of a studio 3D view's orbit camera: the render texture's pixel
// size for an element size, the distance at which framed bounds fit the view, how the zoom
// survives a refit, the wheel zoom and the orbit and pan of a pointer drag. Pure functions; any
// thread.
#pragma once

#include <optional>

#include "platform/engine/math/Bounds.h"
#include "platform/engine/math/Vector2.h"

namespace appweave {

struct RenderTargetSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const RenderTargetSize&, const RenderTargetSize&) = default;
};

class ViewportFraming {
 public:
  ViewportFraming() = delete;

  // tan 30°: half of the views' 60° vertical field of view.
  static constexpr float kTanHalfFov = 0.57735026f;
  static constexpr float kFieldOfView = 60.0f;
  // The texture has twice the element's pixels a side, at most kMaxTexture on the longer side and
  // at least kMinTexture a side.
  static constexpr int kMaxTexture = 2048;
  static constexpr int kMinTexture = 16;
  // The enclosing sphere fits with this margin.
  static constexpr float kFitMargin = 1.15f;
  // Zoom limits as multiples of the fit distance.
  static constexpr float kMinZoom = 0.02f;
  static constexpr float kMaxZoom = 5.0f;
  // One wheel notch multiplies the distance by e^kWheelStep.
  static constexpr float kWheelStep = 0.1f;
  // Orbit degrees per layout unit of secondary-button drag; the pitch stays within ±kMaxPitch.
  static constexpr float kOrbitDegreesPerUnit = 0.3f;
  static constexpr float kMaxPitch = 89.0f;

  // The texture size for an element of w x h layout units at scale pixels a unit; none when any
  // of the three is not positive (or not finite).
  static std::optional<RenderTargetSize> TextureSize(float w, float h, float scale);
  // The distance at which the framed bounds' enclosing sphere fits a W x H view.
  static float FitDistance(const engine::Bounds& framed, int width, int height);
  // The distance after the fit distance changed from oldFit to newFit: the zoom ratio (distance /
  // oldFit, or 1 before any fit) clamped to the zoom limits, times newFit.
  static float RefitDistance(float distance, float oldFit, float newFit);
  // The distance after wheelY notches (positive: away), within the zoom limits of fit.
  static float WheelDistance(float distance, float fit, float wheelY);
  // Yaw and pitch after an orbit drag by delta layout units.
  static void Orbit(engine::Vector2 delta, float& yaw, float& pitch);
  // World units per layout unit at the pivot's depth: the visible height 2 d tan 30° spread over
  // the element's height (0 for a height that is not positive).
  static float PanScale(float distance, float elementHeight);
};

}  // namespace appweave
