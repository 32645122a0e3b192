/*
 * Turns screen or viewport points back into world points by undoing the viewport, the projection
 * and the camera transform in turn, with matrices taken at construction.
 */
#include "platform/engine/render/ScreenToWorldMapping.h"

#include "platform/engine/render/Camera.h"

namespace engine {

ScreenToWorldMapping::ScreenToWorldMapping(const Camera& camera)
    : pixelRect_(camera.pixelRect()), cameraToWorld_(camera.cameraToWorldMatrix()) {
  const Matrix4x4 projection = camera.projectionMatrix();
  inverseProjection_ = projection.inverse();
  // A GL perspective matrix has -1 here, which puts view depth into w; an orthographic one has 0.
  perspective_ = projection.m32 != 0.0f;
}

Vector3 ScreenToWorldMapping::ScreenToWorld(Vector3 p) const {
  const Rect& r = pixelRect_;
  return ViewportToWorld(
      Vector3(r.width != 0.0f ? (p.x - r.x) / r.width : 0.0f, r.height != 0.0f ? (p.y - r.y) / r.height : 0.0f, p.z));
}

Vector3 ScreenToWorldMapping::ViewportToWorld(Vector3 p) const {
  const float nx = p.x * 2.0f - 1.0f;
  const float ny = p.y * 2.0f - 1.0f;
  Vector3 view;
  if (perspective_) {
    const Vector3 onNear = inverseProjection_.MultiplyPoint(Vector3(nx, ny, -1.0f));
    // Stretches the ray through the near-plane point to the wanted depth: near z -0.3 and p.z 3
    // give t = 10, so view z is -3.
    const float t = onNear.z != 0.0f ? p.z / -onNear.z : 0.0f;
    view = onNear * t;
  } else {
    view = inverseProjection_.MultiplyPoint(Vector3(nx, ny, 0.0f));
    view.z = -p.z;
  }
  return cameraToWorld_.MultiplyPoint3x4(view);
}

}  // namespace engine
