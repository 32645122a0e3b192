// The studio scene's view objects: the orbit camera's controller, the marker toggle, the skeleton
// line view and the marker spawner as plain components; the foot-contact marker pair, the bone
// and pose overlays, the frame lines and the viewport renderer as interfaces that the viewport
// library implements, each with a stand-in that keeps what the controllers set (the core tests'
// fakes). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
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
#include "platform/engine/render/Material.h"

namespace appweave {

struct CameraImageItem;
struct CameraIntrinsicsEndpoint;

class OrbitCameraController : public engine::MonoBehaviour {
 public:
  bool Orthographic = false;
  std::int32_t PresetCount = 0;
  // Switches to the orthographic preset view.
  void ViewPresetOrthographic() {
    Orthographic = true;
    ++PresetCount;
  }
  void ViewPresetPerspective() { Orthographic = false; }
};

// The marker renderer whose colour and ground position follow the tracking state.
class RendererToggle : public engine::MonoBehaviour {
 public:
  engine::Color Colour{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Vector2 Ground{0.0f, 0.0f};
  void SetColor(const engine::Color& colour) { Colour = colour; }
  // Moves the marker in x and z, keeping y.
  void SetGroundPosition(float x, float z) { Ground = engine::Vector2(x, z); }
};

// A polyline (the capture-area outline) with its width, colours and drawing limits.
class SkeletonLineView : public engine::MonoBehaviour {
 public:
  void SetPoints(std::vector<engine::Vector3> points) { points_ = std::move(points); }
  std::vector<engine::Vector3> GetPoints() const { return points_; }
  void SetWidth(float width) { width_ = width; }
  float GetWidth() const { return width_; }
  void SetColors(const engine::Color& start, const engine::Color& end) {
    start_ = start;
    end_ = end;
  }
  engine::Color StartColour() const { return start_; }
  engine::Color EndColour() const { return end_; }
  void SetLimits(std::int32_t a, std::int32_t b, std::int32_t c) { limits_ = {a, b, c}; }
  std::array<std::int32_t, 3> Limits() const { return limits_; }

 private:
  std::vector<engine::Vector3> points_;
  float width_ = 0.0f;
  engine::Color start_{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color end_{1.0f, 1.0f, 1.0f, 1.0f};
  std::array<std::int32_t, 3> limits_{0, 0, 0};
};

// One marker per object id of the last synced frame.
class MarkerSpawner : public engine::MonoBehaviour {
 public:
  struct Marker {
    std::uint32_t Id = 0;
    engine::Vector3 Position;
    std::string Look;
  };
  static constexpr const char* kFirstLook = "first";
  static constexpr const char* kSecondLook = "second";
  std::string Look = kFirstLook;
  std::vector<Marker> Markers;
  std::int32_t SyncCount = 0;
  // One marker per object of frame, placed at its (mirrored) position; others are dropped.
  void SyncMarkers(const link::ObjsFrame& frame);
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
