#include "platform/engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/InstanceRegistry.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/ScreenToWorldMapping.h"

namespace engine {

namespace {

Camera* gCurrent = nullptr;

bool IsPerspective(const Matrix4x4& p) { return p.m32 != 0.0f; }

}  // namespace

Camera::Camera() {
  internal::InstanceRegistry<Camera>::Add(this);
  RenderPipeline::InstallRenderStep();
}

Camera::Camera(const Camera& other)
    : Behaviour(other),
      targetTexture_(other.targetTexture_),
      eventMask_(other.eventMask_),
      cullingMask_(other.cullingMask_),
      fieldOfView_(other.fieldOfView_),
      nearClipPlane_(other.nearClipPlane_),
      farClipPlane_(other.farClipPlane_),
      backgroundColor_(other.backgroundColor_),
      orthographic_(other.orthographic_),
      orthographicSize_(other.orthographicSize_),
      aspect_(other.aspect_),
      clearFlags_(other.clearFlags_),
      depth_(other.depth_),
      rect_(other.rect_),
      projection_(other.projection_),
      worldToCamera_(other.worldToCamera_),
      drawGizmos_(other.drawGizmos_) {
  internal::InstanceRegistry<Camera>::Add(this);
}

Camera::~Camera() {
  if (gCurrent == this) gCurrent = nullptr;
  internal::InstanceRegistry<Camera>::Remove(this);
}

int Camera::targetWidth() const { return targetTexture_ ? targetTexture_->width() : Screen::width(); }
int Camera::targetHeight() const { return targetTexture_ ? targetTexture_->height() : Screen::height(); }

Rect Camera::pixelRect() const {
  const float w = static_cast<float>(targetWidth());
  const float h = static_cast<float>(targetHeight());
  // The engine rounds the normalised rectangle to whole pixels of the target.
  const float x0 = std::nearbyint(std::clamp(rect_.x, 0.0f, 1.0f) * w);
  const float y0 = std::nearbyint(std::clamp(rect_.y, 0.0f, 1.0f) * h);
  const float x1 = std::nearbyint(std::clamp(rect_.x + rect_.width, 0.0f, 1.0f) * w);
  const float y1 = std::nearbyint(std::clamp(rect_.y + rect_.height, 0.0f, 1.0f) * h);
  return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

void Camera::SetPixelRect(const Rect& value) {
  const float w = static_cast<float>(targetWidth());
  const float h = static_cast<float>(targetHeight());
  rect_ = Rect(value.x / w, value.y / h, value.width / w, value.height / h);
}

int Camera::pixelWidth() const { return static_cast<int>(pixelRect().width); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().height); }

float Camera::aspect() const {
  if (aspect_) return *aspect_;
  const Rect r = pixelRect();
  return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
  if (projection_) return *projection_;
  const float a = aspect();
  if (orthographic_) {
    const float s = orthographicSize_;
    return Matrix4x4::Ortho(-s * a, s * a, -s, s, nearClipPlane_, farClipPlane_);
  }
  return Matrix4x4::Perspective(fieldOfView_, a, nearClipPlane_, farClipPlane_);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  if (worldToCamera_) return *worldToCamera_;
  const Ref<Transform> t = transform();
  const Matrix4x4 pose = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one);
  return Matrix4x4::Scale(Vector3(1.0f, 1.0f, -1.0f)) * pose.inverse();
}

Vector3 Camera::WorldToScreenPoint(Vector3 position) const {
  const Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(position);
  const Vector4 clip = projectionMatrix() * Vector4(v.x, v.y, v.z, 1.0f);
  const Rect r = pixelRect();
  if (clip.w == 0.0f) return Vector3(r.x, r.y, -v.z);
  const float nx = clip.x / clip.w;
  const float ny = clip.y / clip.w;
  // The same mapping the rasteriser uses from normalised device coordinates to pixels.
  return Vector3(r.x + (nx * 0.5f + 0.5f) * r.width, r.y + (ny * 0.5f + 0.5f) * r.height, -v.z);
}

Vector3 Camera::WorldToViewportPoint(Vector3 position) const { return ScreenToViewportPoint(WorldToScreenPoint(position)); }

Vector3 Camera::ScreenToViewportPoint(Vector3 p) const {
  const Rect r = pixelRect();
  return Vector3(r.width != 0.0f ? (p.x - r.x) / r.width : 0.0f, r.height != 0.0f ? (p.y - r.y) / r.height : 0.0f, p.z);
}

Vector3 Camera::ViewportToScreenPoint(Vector3 p) const {
  const Rect r = pixelRect();
  return Vector3(r.x + p.x * r.width, r.y + p.y * r.height, p.z);
}

Vector3 Camera::ViewportToWorldPoint(Vector3 p) const { return ScreenToWorldMapping(*this).ViewportToWorld(p); }

Vector3 Camera::ScreenToWorldPoint(Vector3 position) const { return ScreenToWorldMapping(*this).ScreenToWorld(position); }

Ray Camera::ViewportPointToRay(Vector3 position) const {
  const Vector3 a = ViewportToWorldPoint(Vector3(position.x, position.y, nearClipPlane_));
  const Vector3 b = ViewportToWorldPoint(Vector3(position.x, position.y, nearClipPlane_ + 1.0f));
  return Ray(a, b - a);
}

Ray Camera::ScreenPointToRay(Vector3 position) const { return ViewportPointToRay(ScreenToViewportPoint(position)); }

void Camera::CalculateFrustumCorners(const Rect& viewport, float z, MonoOrStereoscopicEye /*eye*/,
                                     std::array<Vector3, 4>& corners) const {
  const Matrix4x4 proj = projectionMatrix();
  const Matrix4x4 inv = proj.inverse();
  const Vector2 uv[4] = {{viewport.x, viewport.y},
                         {viewport.x, viewport.y + viewport.height},
                         {viewport.x + viewport.width, viewport.y + viewport.height},
                         {viewport.x + viewport.width, viewport.y}};
  for (int i = 0; i < 4; ++i) {
    const float nx = uv[i].x * 2.0f - 1.0f;
    const float ny = uv[i].y * 2.0f - 1.0f;
    Vector3 view;
    if (IsPerspective(proj)) {
      const Vector3 onNear = inv.MultiplyPoint(Vector3(nx, ny, -1.0f));
      view = onNear.z != 0.0f ? onNear * (z / -onNear.z) : Vector3::zero;
    } else {
      view = inv.MultiplyPoint(Vector3(nx, ny, 0.0f));
      view.z = -z;
    }
    // Camera-local space looks along +z.
    corners[static_cast<size_t>(i)] = Vector3(view.x, view.y, -view.z);
  }
}

Ref<Camera> Camera::main() {
  for (Camera* c : internal::InstanceRegistry<Camera>::All()) {
    if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
    if (c->gameObject()->CompareTag("MainCamera")) return c->SelfAs<Camera>();
  }
  return {};
}

Ref<Camera> Camera::current() { return gCurrent != nullptr && !gCurrent->IsDestroyed() ? gCurrent->SelfAs<Camera>() : Ref<Camera>(); }

void Camera::SetCurrent(Camera* camera) { gCurrent = camera; }

std::vector<Ref<Camera>> Camera::allCameras() {
  std::vector<Ref<Camera>> out;
  for (Camera* c : internal::InstanceRegistry<Camera>::All()) {
    if (!c->IsDestroyed() && c->isActiveAndEnabled()) out.push_back(c->SelfAs<Camera>());
  }
  return out;
}

void Camera::Render() {
  // Asked for by name: drawn, whatever changed.
  const bool skipping = internal::CameraSkippingAllowed();
  internal::SetCameraSkippingAllowed(false);
  try {
    RenderPipeline::RenderCamera(*this);
  } catch (...) {
    internal::SetCameraSkippingAllowed(skipping);
    throw;
  }
  internal::SetCameraSkippingAllowed(skipping);
}

}  // namespace engine
