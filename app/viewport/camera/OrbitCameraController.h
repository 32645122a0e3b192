// `OrbitCameraController`: the mouse-driven camera of a 3D view. It sits on the camera's object and
// orbits the camera around `target`: the right mouse button turns it (yaw about world up, pitch
// kept within ±89° once turned), the scroll wheel zooms (the distance within [near plane, 20] in
// perspective, the orthographic size within [0.1, 20]), and the middle button pans camera and
// target together. Five axis views at distance 5, a reset to the start pose, an orthographic switch
// and a reset of the orthographic size serve the scene-orientation gizmo and the controllers.
//
// The orbit state (yaw, pitch, distance) places the camera whenever the orbit is applied: camera =
// target + Euler(pitch, yaw, 0) × (0, 0, -distance), looking at the target. Presets, ResetView and
// SyncOrbitState derive the state from the transforms instead; a pitch read from the camera stays
// as read (330 for a camera looking slightly up) until the next turn clamps it. The mouse counts
// only inside the camera's pixel rectangle (right and top edges excluded) and off the UI; the
// previous mouse position is kept current in every frame, so entering the view causes no jump. The
// camera never goes below `minimumHeight` after a frame's input or a re-derivation. Speeds are the
// settings' OrbitSpeed (degrees per camera-local near-plane unit), ZoomSpeed (per wheel notch) and
// PanSpeed, read at each use.
//
// Without a target the orbit has no pivot: turning, zooming and applying the orbit do nothing,
// panning moves the camera alone, presets and ResetView place the camera only, and the start pose
// and SyncOrbitState keep the distance. Main thread only.
#pragma once

#include "app/core/StudioViewObjects.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Camera.h"

namespace appweave {

class OrbitCameraController final : public IOrbitCamera {
 public:
  static constexpr float kMaxDistance = 20.0f;
  static constexpr float kMinOrthographicSize = 0.1f;
  static constexpr float kMaxOrthographicSize = 20.0f;
  static constexpr float kPitchLimit = 89.0f;
  static constexpr float kPresetDistance = 5.0f;
  static constexpr int kRotateButton = 1;  // right
  static constexpr int kPanButton = 2;     // middle

  OrbitCameraController() = default;
  OrbitCameraController(const OrbitCameraController& other) = default;

  engine::Ref<engine::GameObject> target;  // the pivot; moved by panning and the presets
  float defaultOrthographicSize = 1.5f;
  float minimumHeight = 0.1f;  // floor of the camera's world y
  bool inputEnabled = true;
  float pivotHeight = 0.0f;  // world y at which the presets put the target

  // The orbit state and the start pose (filled when the component starts).
  engine::Vector3 lastMousePosition;
  engine::Vector3 startTargetPosition;
  engine::Vector3 startCameraPosition;
  engine::Quaternion startCameraRotation{0.0f, 0.0f, 0.0f, 0.0f};
  float yaw = 0.0f;       // degrees about world up
  float pitch = 0.0f;     // degrees of elevation
  float distance = 0.0f;  // camera to target

  engine::Ref<engine::Camera> GetCamera() const override { return GetComponent<engine::Camera>(); }
  bool IsOrthographic() const override { return GetCamera()->orthographic(); }
  void SetOrthographic(bool orthographic) override { GetCamera()->SetOrthographic(orthographic); }
  // The mouse lies in the camera's pixel rectangle: x in [x, x + width), y in [y, y + height).
  bool IsMouseOverView() const;
  // The current event system has a UI element under the mouse, or the UI panel has.
  static bool IsPointerOverUi();

  // Records the start pose and derives the orbit state from it without moving anything.
  void CaptureStartPose();
  // Turn, zoom, pan and the height floor when the mouse may drive the view; then remembers the
  // mouse position.
  void UpdateInput();
  void KeepAboveMinimumHeight();
  void ApplyOrbit();
  // The orbit state from the transforms, applied, then the height floor.
  void SyncOrbitState();

  void ViewPresetPlusX() override;
  void ViewPresetMinusX() override;
  void ViewPresetTop() override;
  void ViewPresetPlusZ() override;
  void ViewPresetMinusZ() override;
  // Orthographic on, the default size, then the +z view.
  void ViewPresetOrthographic() override;
  void ResetView() override;
  void FollowTarget(engine::Vector3 point) override;
  void ResetOrthographicSize();

 protected:
  void Start() override { CaptureStartPose(); }
  void Update() override { UpdateInput(); }

 private:
  void Rotate();
  void Zoom();
  void Pan();
  // Target to (0, pivotHeight, 0), the camera at position looking along direction, then sync.
  void ApplyPreset(engine::Vector3 position, engine::Vector3 direction);
};

}  // namespace appweave
