// The studio scene's view objects: the orbit camera, the ground ring, the capture-area box and the
// marker spawner as interfaces the viewport library implements; the foot-contact marker pair, the
// bone and pose overlays and the viewport renderer as plain components. The rasteriser that would
// draw the plain ones builds later; until then each keeps what the controllers set and counts its
// draws, which is what the controllers' behaviour is observed by. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/tracking/proto/objs_frame.pb.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/Material.h"

namespace appweave {

// Opaque record of the service camera (pose and projection) handed to the renderer.
using CameraRecordItem = std::shared_ptr<const void>;

// The mouse-driven orbit camera of a 3D view. The viewport library's OrbitCameraController is
// the component the scenes hold; the core's tests use a recording fake.
class IOrbitCamera : public engine::MonoBehaviour {
 public:
  // The camera on the controller's object (missing when there is none).
  virtual engine::Ref<engine::Camera> GetCamera() const = 0;
  virtual bool IsOrthographic() const = 0;
  virtual void SetOrthographic(bool orthographic) = 0;
  // Fixed views at distance 5 around the pivot, looking at it: from +x, from -x, from above, from
  // +z and from -z.
  virtual void ViewPresetPlusX() = 0;
  virtual void ViewPresetMinusX() = 0;
  virtual void ViewPresetTop() = 0;
  virtual void ViewPresetPlusZ() = 0;
  virtual void ViewPresetMinusZ() = 0;
  void ViewPreset3() { ViewPresetTop(); }
  void ViewPreset4() { ViewPresetPlusZ(); }
  void ViewPreset5() { ViewPresetMinusZ(); }
  // Orthographic at the default size, seen from +z.
  virtual void ViewPresetOrthographic() = 0;
  // Back to the pose found at start, in perspective.
  virtual void ResetView() = 0;
};

// The dashed ring on the floor that marks the character's place. The viewport library's
// GroundRing is the component the scenes hold; the core's tests use a recording fake.
class IGroundRing : public engine::MonoBehaviour {
 public:
  // The colour of the ring's own material.
  virtual void SetColor(const engine::Color& colour) = 0;
  // Moves the ring to (x, its current height, z).
  virtual void SetGroundPosition(float x, float z) = 0;
};

// The outline of the capture area: a box standing on four ground corners, drawn as a bottom
// outline, a top outline and four vertical edges. The viewport library's AreaBoxView is the
// component the scenes hold; the core's tests use a recording fake.
class IAreaBoxView : public engine::MonoBehaviour {
 public:
  // Replaces the corners by a copy: four points around the area, or none (which hides the box).
  // Any other count is refused (ArgumentException) and changes nothing.
  virtual void SetPoints(const std::vector<engine::Vector3>& points) = 0;
  // A copy of the corners.
  virtual std::vector<engine::Vector3> GetPoints() const = 0;
  // The height of the top outline.
  virtual void SetHeight(float height) = 0;
  virtual float GetHeight() const = 0;
  // The start and end colours of every edge.
  virtual void SetColors(const engine::Color& start, const engine::Color& end) = 0;
  // Shows or hides the bottom outline, the top outline and the vertical edges.
  virtual void SetGroupsVisible(bool bottom, bool top, bool verticals) = 0;
  // The line the edges are copied from (others may copy it too).
  virtual engine::Ref<engine::LineRenderer> LineTemplate() const = 0;
};

// One floor marker per tracked object of the last synced frame. The viewport library's
// MarkerSpawner is the component the scenes hold; the core's tests use a recording fake.
class IMarkerSpawner : public engine::MonoBehaviour {
 public:
  // The two looks of a marker: the first shows its first renderer, the second its second.
  static constexpr const char* kFirstLook = "first";
  static constexpr const char* kSecondLook = "second";
  // Creates, moves and removes markers so that there is one per object of frame.
  virtual void SyncMarkers(const link::ObjsFrame& frame) = 0;
  // The look given to every marker at the next sync.
  virtual void SetDisplayMode(std::string_view mode) = 0;
  // Removes every marker.
  virtual void ClearMarkers() = 0;
  virtual std::int32_t Count() const = 0;
};

// The two foot-contact markers, left then right.
class PairMarker : public engine::MonoBehaviour {
 public:
  static constexpr float kVisibleConfidence = 0.6f;
  std::array<bool, 2> Visible{false, false};
  std::array<engine::Vector3, 2> Positions;
  std::array<float, 2> Scale{1.0f, 1.0f};
  void SetVisibleByConfidence(engine::Vector2 pair) {
    Visible = {pair.x >= kVisibleConfidence, pair.y >= kVisibleConfidence};
  }
  void SetPoses(const engine::Vector3& first, const engine::Vector3& second) {
    Positions = {first, second};
    Scale = {1.0f, 1.0f};
  }
};

// The bone overlay's targets (camera, target object, two bones, two id lists).
class BoneOverlay : public engine::MonoBehaviour {
 public:
  bool HasCamera = false;
  engine::Ref<engine::GameObject> Target;
  engine::Ref<engine::Transform> FirstBone;
  engine::Ref<engine::Transform> SecondBone;
  std::vector<std::int32_t> FirstIds;
  std::vector<std::int32_t> SecondIds;
  void Clear() {
    HasCamera = false;
    Target = {};
    FirstBone = {};
    SecondBone = {};
    FirstIds.clear();
    SecondIds.clear();
  }
};

// Draws one frame of packed overlay values (points, then two axis vectors per bone).
class PoseOverlayDrawer : public engine::MonoBehaviour {
 public:
  std::vector<float> Values;
  std::int32_t LoadCount = 0;
  void LoadFrame(std::span<const float> values) {
    Values.assign(values.begin(), values.end());
    ++LoadCount;
  }
};

// Six frame lines with a start and end colour.
struct LineGroup {
  engine::Color Start{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color End{1.0f, 1.0f, 1.0f, 1.0f};
  // Whether the six lines are shown.
  bool Active = true;
  void SetActive(bool value) { Active = value; }
  void SetColor(const engine::Color& start, const engine::Color& end) {
    Start = start;
    End = end;
  }
};

// Renders the registered views for a frame. Counts its draws and keeps the last inputs.
class ViewportRenderer : public engine::MonoBehaviour {
 public:
  // The object the renderer's record holds (hidden by the studio at start).
  engine::Ref<engine::GameObject> RecordObject;
  LineGroup FrameLines;
  std::int32_t RenderCount = 0;
  std::int32_t RenderWithFrameCount = 0;
  std::int32_t LastItemCount = 0;
  bool LastViewOption = false;
  std::shared_ptr<const link::ObjsFrame> LastFrame;
  std::int32_t ProjectionCount = 0;
  std::int32_t PlaceCount = 0;
  engine::Matrix4x4 LastCameraMatrix = engine::Matrix4x4::identity;
  std::vector<engine::Vector3> Target;

  void RenderViews(const std::shared_ptr<const void>& image, std::shared_ptr<const link::ObjsFrame> frame,
                   bool viewOption, std::int32_t itemCount) {
    (void)image;
    ++RenderCount;
    if (frame) ++RenderWithFrameCount;
    LastFrame = std::move(frame);
    LastViewOption = viewOption;
    LastItemCount = itemCount;
  }
  void SetProjectionMaterial(const CameraRecordItem& camera,
                             std::span<const engine::Ref<engine::Material>> materials,
                             const engine::Matrix4x4& matrix) {
    (void)camera;
    (void)materials;
    LastCameraMatrix = matrix;
    ++ProjectionCount;
  }
  void PlaceRenderCamera(const CameraRecordItem& camera, bool flag, const engine::Matrix4x4& matrix) {
    (void)camera;
    (void)flag;
    LastCameraMatrix = matrix;
    ++PlaceCount;
  }
  // Stores the framing target (near and far planes follow from it when drawing).
  void SetTarget(std::vector<engine::Vector3> points) { Target = std::move(points); }
};

}  // namespace appweave
