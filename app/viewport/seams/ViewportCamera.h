// `IViewportCamera`: the studio view's viewport camera as the viewport overlays read it: the
// layer overlay objects are put on and the overlay line width. The studio view (which builds
// later) implements it; `FixedViewportCamera` is the stand-in for scenes and tests without one.
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/engine/math/Bounds.h"

namespace appweave {

class IViewportCamera {
 public:
  virtual ~IViewportCamera() = default;
  // The layer given to overlay objects.
  virtual std::int32_t OverlayLayer() const = 0;
  // 0.00135 x the height (twice the y extent) of the bounds the camera frames, in metres.
  virtual float GetOverlayLineWidth() const = 0;
};

// A viewport camera framing fixed bounds on a fixed overlay layer.
class FixedViewportCamera final : public IViewportCamera {
 public:
  static constexpr float kLineWidthPerHeight = 0.00135f;

  FixedViewportCamera(std::int32_t layer, const engine::Bounds& framed) : layer_(layer), framed_(framed) {}

  std::int32_t OverlayLayer() const override { return layer_; }
  float GetOverlayLineWidth() const override { return kLineWidthPerHeight * framed_.size().y; }

 private:
  std::int32_t layer_;
  engine::Bounds framed_;
};

}  // namespace appweave
