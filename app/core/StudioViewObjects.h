// The studio scene's view objects as plain components: the orbit camera's controller, the marker
// toggle, the skeleton line view, the marker spawner, the foot-contact marker pair, the bone and
// pose overlays and the viewport renderer. The rasteriser that would draw them builds later;
// until then each keeps what the controllers set and counts its draws, which is what the
// controllers' behaviour is observed by. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/tracking/proto/objs_frame.pb.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Material.h"

namespace appweave {

// Opaque record of the service camera (pose and projection) handed to the renderer.
using CameraRecordItem = std::shared_ptr<const void>;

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
