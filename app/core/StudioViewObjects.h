// The studio scene's view objects as interfaces the viewport library implements: the orbit
// camera, the ground ring, the capture-area box, the marker spawner, the foot-contact marker pair,
// the bone and pose overlays, the frame lines and the viewport renderer. The stand-ins that keep
// what the controllers set are the core tests' fakes. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/seams/ViewportSeam.h"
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

struct CameraImageItem;
struct CameraIntrinsicsEndpoint;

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
  // Orthographic at the default size, seen from +z.
  virtual void ViewPresetOrthographic() = 0;
  // Back to the pose found at start, in perspective.
  virtual void ResetView() = 0;
  // Moves the pivot along the floor to the point's x and z, and the camera with it by the same
  // vector: the view keeps its angles, distance and height while its subject moves.
  virtual void FollowTarget(engine::Vector3 point) = 0;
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

// ---- foot-contact marker pair ----

// The two foot-contact markers, left then right, on the ground plane.
class IPairMarker : public engine::MonoBehaviour {
 public:
  static constexpr float kVisibleConfidence = 0.6f;
  // Shows the first marker when pair.x >= 0.6 and the second when pair.y >= 0.6; hides otherwise.
  virtual void SetVisibleByConfidence(engine::Vector2 pair) = 0;
  // Places both markers at (x, 0, z) of their positions, unrotated, world scale 1.
  virtual void SetPoses(const engine::Vector3& first, const engine::Vector3& second) = 0;
};

// The core tests' marker pair: keeps what it was given, draws nothing.
class PairMarkerStandIn : public IPairMarker {
 public:
  std::array<bool, 2> Visible{false, false};
  std::array<engine::Vector3, 2> Positions;
  std::array<float, 2> Scale{1.0f, 1.0f};
  void SetVisibleByConfidence(engine::Vector2 pair) override {
    Visible = {pair.x >= kVisibleConfidence, pair.y >= kVisibleConfidence};
  }
  void SetPoses(const engine::Vector3& first, const engine::Vector3& second) override {
    Positions = {first, second};
    Scale = {1.0f, 1.0f};
  }
};

// ---- bone overlay ----

// The bone overlay's six targets: the camera it draws for, the target object (whose renderers
// make the silhouette), the first two bones of the character's bone list (the root, then the
// hips), the skeleton bone indices drawn at full size and those drawn small (the fingers). The
// viewport library's overlay draws the skeleton while all are set.
class IBoneOverlay : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::Camera> Camera;
  engine::Ref<engine::GameObject> Target;
  engine::Ref<engine::Transform> FirstBone;
  engine::Ref<engine::Transform> SecondBone;
  std::vector<std::int32_t> FirstIds;
  std::vector<std::int32_t> SecondIds;
  // Clears the six targets.
  void Clear() {
    Camera = {};
    Target = {};
    FirstBone = {};
    SecondBone = {};
    FirstIds.clear();
    SecondIds.clear();
  }
};

// The core tests' bone overlay: only the targets.
class BoneOverlayStandIn : public IBoneOverlay {};

// ---- raw pose overlay ----

// A character's skeleton as the raw pose overlay follows it: the transform of every skeleton
// bone by bone index (bone 0 the root) and every bone's parent index (-1 for none). Both views
// must outlive the call they are passed to.
struct SkeletonBinding {
  std::span<const engine::Ref<engine::Transform>> Bones;
  std::span<const std::int32_t> Parents;
};

// Draws the tracking service's raw body pose of one object (a packed frame of positions, then two
// rotation axes per bone) over the 3D view while AppState::ShowRawPose is set.
class IPoseOverlayDrawer : public engine::MonoBehaviour {
 public:
  // Decodes one packed frame (at least 9 floats per overlay bone) against binding; it is drawn by
  // the component's own render callback.
  virtual void LoadFrame(std::span<const float> values, const SkeletonBinding& binding) = 0;
};

// The core tests' drawer: keeps the last frame's values and counts the loads.
class PoseOverlayDrawerStandIn : public IPoseOverlayDrawer {
 public:
  std::vector<float> Values;
  std::int32_t LoadCount = 0;
  void LoadFrame(std::span<const float> values, const SkeletonBinding& binding) override {
    (void)binding;
    Values.assign(values.begin(), values.end());
    ++LoadCount;
  }
};

// ---- frame lines ----

// Six lines drawing a camera's viewing frustum (near and far rectangles and the four edges).
class ILineGroup : public engine::MonoBehaviour {
 public:
  // Start and end colour of all six lines.
  virtual void SetColor(const engine::Color& start, const engine::Color& end) = 0;
  void SetColor(const engine::Color& colour) { SetColor(colour, colour); }
  // Shows or hides the lines (the group's object).
  void SetActive(bool value) { gameObject()->SetActive(value); }
};

// The core tests' line group: keeps its colours.
class LineGroupStandIn : public ILineGroup {
 public:
  using ILineGroup::SetColor;
  engine::Color Start{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color End{1.0f, 1.0f, 1.0f, 1.0f};
  void SetColor(const engine::Color& start, const engine::Color& end) override {
    Start = start;
    End = end;
  }
};

// ---- viewport renderer ----

// The renderer of one camera view: its render camera's texture gets the tracking camera's
// picture, the callers' extra drawing and the service's 2D observations of a frame; its camera
// can take a calibrated camera's pose and projection.
class IViewRenderer : public engine::MonoBehaviour {
 public:
  // The object the renderer's record holds (hidden by the studio at start).
  engine::Ref<engine::GameObject> RecordObject;
  // The view's frame lines; missing in views without them.
  engine::Ref<ILineGroup> FrameLines;

  // Renders one frame of the view: the picture (none: black), then every step of extraDraws in
  // order with the view's command buffer, then the frame's observations (none: nothing), with the
  // keypoint skeletons when drawKeypoints is set.
  virtual void RenderViews(const CameraImageItem* image, const link::ObjsFrame* frame, bool drawKeypoints,
                           std::span<const DrawStep> extraDraws) = 0;
  // Stores the framing target (world points) and fits the far clip plane to it.
  virtual void SetTarget(std::vector<engine::Vector3> points) = 0;
  // Moves the render camera to the recorded camera's position and gives it that camera's
  // projection; sceneFromTracking maps the tracking space into the scene.
  virtual void PlaceRenderCamera(const CameraIntrinsicsEndpoint& record,
                                 const engine::Matrix4x4& sceneFromTracking) = 0;
  // Loads the recorded camera's world-to-camera matrix and intrinsics into every material.
  virtual void SetProjectionMaterial(const CameraIntrinsicsEndpoint& record,
                                     std::span<const engine::Ref<engine::Material>> materials,
                                     const engine::Matrix4x4& sceneFromTracking) = 0;
};

// The core tests' renderer: counts its draws and keeps the last inputs.
class ViewportRendererStandIn : public IViewRenderer {
 public:
  std::int32_t RenderCount = 0;
  std::int32_t RenderWithFrameCount = 0;
  std::int32_t LastDrawCount = 0;
  bool LastViewOption = false;
  const link::ObjsFrame* LastFrame = nullptr;
  std::int32_t ProjectionCount = 0;
  std::int32_t PlaceCount = 0;
  engine::Matrix4x4 LastCameraMatrix = engine::Matrix4x4::identity;
  std::vector<engine::Vector3> Target;

  void RenderViews(const CameraImageItem* image, const link::ObjsFrame* frame, bool drawKeypoints,
                   std::span<const DrawStep> extraDraws) override {
    (void)image;
    ++RenderCount;
    if (frame != nullptr) ++RenderWithFrameCount;
    LastFrame = frame;
    LastViewOption = drawKeypoints;
    LastDrawCount = static_cast<std::int32_t>(extraDraws.size());
  }
  void SetProjectionMaterial(const CameraIntrinsicsEndpoint& record,
                             std::span<const engine::Ref<engine::Material>> materials,
                             const engine::Matrix4x4& sceneFromTracking) override {
    (void)record;
    (void)materials;
    LastCameraMatrix = sceneFromTracking;
    ++ProjectionCount;
  }
  void PlaceRenderCamera(const CameraIntrinsicsEndpoint& record, const engine::Matrix4x4& sceneFromTracking) override {
    (void)record;
    LastCameraMatrix = sceneFromTracking;
    ++PlaceCount;
  }
  void SetTarget(std::vector<engine::Vector3> points) override { Target = std::move(points); }
};

}  // namespace appweave
