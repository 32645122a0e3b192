/*
 * Turns mouse input into a camera pose around a pivot object. Start records the pose that
 * ResetView returns to; each Update then checks that the mouse may drive the view and runs turn,
 * zoom, pan and the height floor in that order. Turning and perspective zooming change yaw, pitch
 * or distance and let ApplyOrbit place the camera, while panning and FollowTarget shift camera and
 * pivot by one offset, which leaves that state valid. Code that moves the camera alone has to call
 * SyncOrbitState afterwards, or the next ApplyOrbit overwrites the placement.
 */
#include "app/viewport/camera/OrbitCameraController.h"

#include <algorithm>
#include <cmath>

#include "app/core/AppState.h"
#include "app/foundation/VectorExt.h"
#include "app/viewport/seams/PointerOverPanel.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/gui/EventSystem.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/math/Rect.h"

namespace appweave {

using engine::Quaternion;
using engine::Vector3;

bool OrbitCameraController::IsMouseOverView() const {
  const Vector3 mouse = engine::Input::mousePosition();
  const engine::Rect r = GetCamera()->pixelRect();
  return mouse.x >= r.x && mouse.x < r.x + r.width && mouse.y >= r.y && mouse.y < r.y + r.height;
}

bool OrbitCameraController::IsPointerOverUi() {
  const engine::Ref<engine::EventSystem> events = engine::EventSystem::current();
  if (events && events->IsPointerOverGameObject()) return true;
  return PointerOverPanel::Get();
}

// Has to run before ResetView: until then startCameraRotation is the all-zero quaternion, which is
// no rotation.
void OrbitCameraController::CaptureStartPose() {
  const engine::Ref<engine::Transform> self = transform();
  startCameraPosition = self->position();
  startCameraRotation = self->rotation();
  if (target) {
    startTargetPosition = target->transform()->position();
    distance = (startCameraPosition - startTargetPosition).magnitude();
  }
  const Vector3 angles = self->eulerAngles();
  yaw = angles.y;
  pitch = angles.x;
}

void OrbitCameraController::UpdateInput() {
  if (inputEnabled && IsMouseOverView() && !IsPointerOverUi()) {
    Rotate();
    Zoom();
    Pan();
    KeepAboveMinimumHeight();
  }
  lastMousePosition = engine::Input::mousePosition();
}

void OrbitCameraController::Rotate() {
  if (!engine::Input::GetMouseButton(kRotateButton) || !target) return;
  const engine::Camera& camera = *GetCamera();
  const engine::Ref<engine::Transform> self = transform();
  const float n = camera.nearClipPlane();
  // Both mouse positions are converted with the current camera and into its local space, so a drag
  // measures the same whichever way the camera faces.
  const Vector3 p0 = self->InverseTransformPoint(camera.ScreenToWorldPoint(VectorExt::WithZ(lastMousePosition, n)));
  const Vector3 p1 =
      self->InverseTransformPoint(camera.ScreenToWorldPoint(VectorExt::WithZ(engine::Input::mousePosition(), n)));
  const Vector3 d = p1 - p0;
  const float s = AppState::Settings->OrbitSpeed;
  pitch -= d.y * s;
  // Wrapping has to precede the clamp: 365 becomes 5, while clamping first would give 89.
  if (pitch < -360.0f) pitch += 360.0f;
  if (pitch > 360.0f) pitch -= 360.0f;
  // Stopping short of 90 keeps the line of sight from lining up with the world up that LookAt is
  // given.
  pitch = std::clamp(pitch, -kPitchLimit, kPitchLimit);
  yaw = std::fmod(yaw + d.x * s, 360.0f);
  ApplyOrbit();
}

void OrbitCameraController::Zoom() {
  if (!target) return;
  engine::Camera& camera = *GetCamera();
  const float a = engine::Input::mouseScrollDelta().y;
  const float speed = AppState::Settings->ZoomSpeed;
  if (camera.orthographic()) {
    camera.SetOrthographicSize(camera.orthographicSize() - a * speed);
    camera.SetOrthographicSize(std::clamp(camera.orthographicSize(), kMinOrthographicSize, kMaxOrthographicSize));
    return;
  }
  // The near plane as lower bound keeps the pivot from coming closer than the camera can draw.
  // ApplyOrbit follows even when the wheel has not moved, so the pose is rebuilt from the orbit
  // state in every frame that reaches this line.
  distance = std::clamp(distance - a * speed, camera.nearClipPlane(), kMaxDistance);
  ApplyOrbit();
}

void OrbitCameraController::Pan() {
  if (!engine::Input::GetMouseButton(kPanButton)) return;
  const engine::Camera& camera = *GetCamera();
  const float n = camera.nearClipPlane();
  const Vector3 w0 = camera.ScreenToWorldPoint(VectorExt::WithZ(lastMousePosition, n));
  const Vector3 w1 = camera.ScreenToWorldPoint(VectorExt::WithZ(engine::Input::mousePosition(), n));
  // Old minus new makes the scene follow the pointer: with a positive speed, dragging right moves
  // the camera left.
  const Vector3 delta = (w0 - w1) * AppState::Settings->PanSpeed;
  transform()->SetPosition(transform()->position() + delta);
  if (target) target->transform()->SetPosition(target->transform()->position() + delta);
}

void OrbitCameraController::FollowTarget(Vector3 point) {
  if (!target) return;
  const Vector3 pivot = target->transform()->position();
  // Height is left alone: pivot (1, 1, 2) and point (3, 0, 2) give a shift of (2, 0, 0).
  const Vector3 delta(point.x - pivot.x, 0.0f, point.z - pivot.z);
  if (!std::isfinite(delta.x) || !std::isfinite(delta.z)) return;
  transform()->SetPosition(transform()->position() + delta);
  target->transform()->SetPosition(pivot + delta);
}

void OrbitCameraController::ApplyOrbit() {
  if (!target) return;
  const Vector3 pivot = target->transform()->position();
  const Quaternion r = Quaternion::Euler(pitch, yaw, 0.0f);
  // At pitch 0, yaw 90 and distance 5 the offset is (-5, 0, 0), behind the direction the camera
  // faces.
  transform()->SetPosition(pivot + r * Vector3(0.0f, 0.0f, -distance));
  transform()->LookAt(pivot, Vector3::up);
}

void OrbitCameraController::KeepAboveMinimumHeight() {
  const Vector3 p = transform()->position();
  // Only the position rises; rotation, pitch and distance keep their values.
  if (minimumHeight > p.y) transform()->SetPosition(VectorExt::WithY(p, minimumHeight));
}

void OrbitCameraController::SyncOrbitState() {
  const engine::Ref<engine::Transform> self = transform();
  if (target) distance = (self->position() - target->transform()->position()).magnitude();
  const Vector3 angles = self->eulerAngles();
  yaw = angles.y;
  pitch = angles.x;
  // The position is rebuilt from the angles just read, so a camera that was not facing the pivot
  // is moved until it does.
  ApplyOrbit();
  KeepAboveMinimumHeight();
}

void OrbitCameraController::ApplyPreset(Vector3 position, Vector3 direction) {
  // The pivot moves first because SyncOrbitState measures the distance from it.
  if (target) target->transform()->SetPosition(Vector3(0.0f, pivotHeight, 0.0f));
  transform()->SetPositionAndRotation(position, Quaternion::LookRotation(direction, Vector3::up));
  SyncOrbitState();
}

void OrbitCameraController::ViewPresetPlusX() {
  ApplyPreset(Vector3(kPresetDistance, pivotHeight, 0.0f), Vector3::left);
}

void OrbitCameraController::ViewPresetMinusX() {
  ApplyPreset(Vector3(-kPresetDistance, pivotHeight, 0.0f), Vector3::right);
}

void OrbitCameraController::ViewPresetTop() {
  ApplyPreset(Vector3(0.0f, pivotHeight + kPresetDistance, 0.0f), Vector3::down);
}

void OrbitCameraController::ViewPresetPlusZ() {
  ApplyPreset(Vector3(0.0f, pivotHeight, kPresetDistance), -Vector3::forward);
}

void OrbitCameraController::ViewPresetMinusZ() {
  ApplyPreset(Vector3(0.0f, pivotHeight, -kPresetDistance), Vector3::forward);
}

void OrbitCameraController::ViewPresetOrthographic() {
  // The other axis views keep the current projection; this one sets it.
  SetOrthographic(true);
  ResetOrthographicSize();
  ViewPresetPlusZ();
}

void OrbitCameraController::ResetView() {
  if (target) target->transform()->SetPosition(startTargetPosition);
  transform()->SetPositionAndRotation(startCameraPosition, startCameraRotation);
  SetOrthographic(false);
  SyncOrbitState();
}

void OrbitCameraController::ResetOrthographicSize() { GetCamera()->SetOrthographicSize(defaultOrthographicSize); }

}  // namespace appweave
