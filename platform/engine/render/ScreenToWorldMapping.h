#pragma once
// A camera's screen-to-world and viewport-to-world conversions with its matrices taken once:
// Camera::ScreenToWorldPoint and ViewportToWorldPoint go through it, and code that converts many
// points of a camera that does not change in between (screen-space overlays) keeps one. It holds
// the camera's values from when it was made. Main thread only.

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector3.h"

namespace engine {

class Camera;

class ScreenToWorldMapping {
 public:
  ScreenToWorldMapping() = default;
  explicit ScreenToWorldMapping(const Camera& camera);

  // Screen pixels of the camera's target (z: metres in front of the camera) to world.
  Vector3 ScreenToWorld(Vector3 screenPoint) const;
  // 0..1 of the camera's pixel rectangle (z: metres in front of the camera) to world.
  Vector3 ViewportToWorld(Vector3 viewportPoint) const;

 private:
  Rect pixelRect_;
  Matrix4x4 inverseProjection_ = Matrix4x4::identity;
  Matrix4x4 cameraToWorld_ = Matrix4x4::identity;
  bool perspective_ = true;
};

}  // namespace engine
