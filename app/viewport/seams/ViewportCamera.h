// What the polyline sets use of the studio view's viewport camera (a component of the studio view,
// which builds later): the layer its overlay objects go on and the width of its overlay lines.
// The studio view implements it; tests use fakes. Main thread only.
#pragma once

#include <cstdint>

namespace appweave {

class IViewportCamera {
 public:
  virtual ~IViewportCamera() = default;
  // The layer given to overlay objects.
  virtual std::int32_t OverlayLayer() const = 0;
  // 0.00135 × the height (twice the y extent) of the bounds the camera frames.
  virtual float GetOverlayLineWidth() const = 0;
};

}  // namespace appweave
