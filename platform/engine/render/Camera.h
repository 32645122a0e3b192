#pragma once
// A camera: what it renders into (a render texture, or the screen), which layers it draws and
// which pointer events it takes, its projection, viewport, clear settings and render order, and
// the engine's documented matrices and point conversions. Main thread only.
//
// Matrices:
// - worldToCameraMatrix = Scale(1, 1, -1) × inverse(world pose without scale): camera space
//   looks down -z, as GL's eye space. A matrix set with SetWorldToCameraMatrix holds until
//   ResetWorldToCameraMatrix.
// - projectionMatrix is GL form: Perspective(fieldOfView, aspect, near, far), or Ortho(-size ×
//   aspect, size × aspect, -size, size, near, far); a matrix set with SetProjectionMatrix holds
//   until ResetProjectionMatrix.
// - aspect is pixelWidth / pixelHeight unless set (ResetAspect goes back to that).
// Screen points are pixels of the target (x right, y up from the bottom row, z metres in front
// of the camera); viewport points are the same in 0..1 of the camera's pixel rectangle.
//
// Rendering: every enabled camera on an active object renders once per frame in `depth` order
// (lower first; equal depths in creation order) through the render pipeline (RenderPipeline.h);
// a camera none of whose inputs changed since it last drew is left as it is (its target keeps
// its picture: CameraDrawRecord.h).

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/engine/core/Behaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Ray.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/CameraDrawRecord.h"
#include "platform/engine/render/RenderTexture.h"

namespace engine {

// Skybox draws the sky as a solid colour (backgroundColor): there is no sky here.
enum class CameraClearFlags : int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

enum class MonoOrStereoscopicEye : int32_t { Left = 0, Right = 1, Mono = 2 };

class Camera : public Behaviour {
 public:
  Camera();
  Camera(const Camera& other);
  ~Camera() override;

  // Missing: the camera draws to the screen.
  const Ref<RenderTexture>& targetTexture() const { return targetTexture_; }
  void SetTargetTexture(Ref<RenderTexture> texture) { targetTexture_ = std::move(texture); }
  // Layers (bit per layer) whose pointer events the camera takes; 0 takes none.
  int32_t eventMask() const { return eventMask_; }
  void SetEventMask(int32_t mask) { eventMask_ = mask; }
  int32_t cullingMask() const { return cullingMask_; }
  void SetCullingMask(int32_t mask) { cullingMask_ = mask; }

  float fieldOfView() const { return fieldOfView_; }  // degrees, vertical
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float nearClipPlane() const { return nearClipPlane_; }
  void SetNearClipPlane(float metres) { nearClipPlane_ = metres; }
  float farClipPlane() const { return farClipPlane_; }
  void SetFarClipPlane(float metres) { farClipPlane_ = metres; }
  Color backgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(Color value) { backgroundColor_ = value; }

  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool value) { orthographic_ = value; }
  float orthographicSize() const { return orthographicSize_; }  // half the view height, metres
  void SetOrthographicSize(float metres) { orthographicSize_ = metres; }
  float aspect() const;
  void SetAspect(float value) { aspect_ = value; }
  void ResetAspect() { aspect_.reset(); }

  CameraClearFlags clearFlags() const { return clearFlags_; }
  void SetClearFlags(CameraClearFlags value) { clearFlags_ = value; }
  float depth() const { return depth_; }
  void SetDepth(float value) { depth_ = value; }

  // Normalised viewport rectangle (0..1 of the target); pixelRect is it in the target's pixels.
  const Rect& rect() const { return rect_; }
  void SetRect(const Rect& value) { rect_ = value; }
  Rect pixelRect() const;
  void SetPixelRect(const Rect& value);
  int pixelWidth() const;
  int pixelHeight() const;
  // The target's size in pixels (the screen's without a target texture).
  int targetWidth() const;
  int targetHeight() const;

  Matrix4x4 projectionMatrix() const;
  void SetProjectionMatrix(const Matrix4x4& value) { projection_ = value; }
  void ResetProjectionMatrix() { projection_.reset(); }
  Matrix4x4 worldToCameraMatrix() const;
  void SetWorldToCameraMatrix(const Matrix4x4& value) { worldToCamera_ = value; }
  void ResetWorldToCameraMatrix() { worldToCamera_.reset(); }
  Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }

  Vector3 WorldToScreenPoint(Vector3 position) const;
  Vector3 WorldToViewportPoint(Vector3 position) const;
  Vector3 ScreenToWorldPoint(Vector3 position) const;
  Vector3 ViewportToWorldPoint(Vector3 position) const;
  Vector3 ScreenToViewportPoint(Vector3 position) const;
  Vector3 ViewportToScreenPoint(Vector3 position) const;
  Ray ScreenPointToRay(Vector3 position) const;
  Ray ViewportPointToRay(Vector3 position) const;
  // The four corners of the viewport rectangle `viewport` (0..1) at distance z in front of the
  // camera, in camera-local space (x right, y up, z forward): bottom-left, top-left, top-right,
  // bottom-right.
  void CalculateFrustumCorners(const Rect& viewport, float z, MonoOrStereoscopicEye eye,
                               std::array<Vector3, 4>& corners) const;

  // Gizmos drawn over this camera's image (off by default).
  bool drawGizmos() const { return drawGizmos_; }
  void SetDrawGizmos(bool value) { drawGizmos_ = value; }

  // The first enabled camera on an active object tagged "MainCamera", or missing.
  static Ref<Camera> main();
  // The camera rendering now (during its render messages), or missing.
  static Ref<Camera> current();
  static void SetCurrent(Camera* camera);
  // Enabled cameras on active objects, in creation order.
  static std::vector<Ref<Camera>> allCameras();

  // Renders this camera now (as the render step does), whether or not it is enabled; it draws
  // even when nothing it shows changed.
  void Render();

  // What its last drawing depended on (the render pipelines keep it; see CameraDrawRecord.h).
  internal::CameraDrawRecord& drawRecord() { return drawRecord_; }

 private:
  Ref<RenderTexture> targetTexture_;
  int32_t eventMask_ = -1;
  int32_t cullingMask_ = -1;
  float fieldOfView_ = 60.0f;
  float nearClipPlane_ = 0.3f;
  float farClipPlane_ = 1000.0f;
  Color backgroundColor_{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
  bool orthographic_ = false;
  float orthographicSize_ = 5.0f;
  std::optional<float> aspect_;
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
  float depth_ = 0.0f;
  Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
  std::optional<Matrix4x4> projection_;
  std::optional<Matrix4x4> worldToCamera_;
  bool drawGizmos_ = false;
  internal::CameraDrawRecord drawRecord_;
};

}  // namespace engine
