// Recording fakes of the studio's view objects (the orbit camera, the ground ring, the capture-area
// box and the marker spawner): each keeps what the controllers set, which is what the tests read.
// AsRecording reaches a fake through the interface reference a controller holds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/StudioViewObjects.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::test_support {

class RecordingOrbitCamera final : public IOrbitCamera {
 public:
  bool Orthographic = false;
  std::int32_t PresetCount = 0;

  engine::Ref<engine::Camera> GetCamera() const override { return GetComponent<engine::Camera>(); }
  bool IsOrthographic() const override { return Orthographic; }
  void SetOrthographic(bool orthographic) override { Orthographic = orthographic; }
  void ViewPresetPlusX() override { ++PresetCount; }
  void ViewPresetMinusX() override { ++PresetCount; }
  void ViewPresetTop() override { ++PresetCount; }
  void ViewPresetPlusZ() override { ++PresetCount; }
  void ViewPresetMinusZ() override { ++PresetCount; }
  void ViewPresetOrthographic() override {
    Orthographic = true;
    ++PresetCount;
  }
  void ResetView() override { Orthographic = false; }
  void FollowTarget(engine::Vector3 point) override { Followed.push_back(point); }

  std::vector<engine::Vector3> Followed;
};

class RecordingGroundRing final : public IGroundRing {
 public:
  engine::Color Colour{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Vector2 Ground{0.0f, 0.0f};

  void SetColor(const engine::Color& colour) override { Colour = colour; }
  void SetGroundPosition(float x, float z) override { Ground = engine::Vector2(x, z); }
};

// The edge template is a LineRenderer on the fake's own object.
class RecordingAreaBoxView final : public IAreaBoxView {
 public:
  void SetPoints(const std::vector<engine::Vector3>& points) override {
    if (!points.empty() && points.size() != 4) throw engine::ArgumentException("the box needs 0 or 4 corners");
    points_ = points;
  }
  std::vector<engine::Vector3> GetPoints() const override { return points_; }
  void SetHeight(float height) override { height_ = height; }
  float GetHeight() const override { return height_; }
  void SetColors(const engine::Color& start, const engine::Color& end) override {
    start_ = start;
    end_ = end;
  }
  void SetGroupsVisible(bool bottom, bool top, bool verticals) override { groups_ = {bottom, top, verticals}; }
  engine::Ref<engine::LineRenderer> LineTemplate() const override { return GetComponent<engine::LineRenderer>(); }

  engine::Color StartColour() const { return start_; }
  engine::Color EndColour() const { return end_; }
  // Bottom, top, verticals.
  std::array<bool, 3> GroupsVisible() const { return groups_; }

 private:
  std::vector<engine::Vector3> points_;
  float height_ = 0.0f;
  engine::Color start_{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color end_{1.0f, 1.0f, 1.0f, 1.0f};
  std::array<bool, 3> groups_{false, false, false};
};

class RecordingMarkerSpawner final : public IMarkerSpawner {
 public:
  struct Marker {
    std::uint32_t Id = 0;
    engine::Vector3 Position;
    std::string Look;
  };
  std::string Look = kFirstLook;
  std::vector<Marker> Markers;
  std::int32_t SyncCount = 0;

  // One marker per object of frame at its position (x mirrored into the engine's frame).
  void SyncMarkers(const link::ObjsFrame& frame) override {
    Markers.clear();
    for (const link::ObjEntry& entry : frame.objs()) {
      Markers.push_back(
          Marker{entry.obj_id(), engine::Vector3(-entry.position_x(), entry.position_y(), entry.position_z()), Look});
    }
    ++SyncCount;
  }
  void SetDisplayMode(std::string_view mode) override { Look = std::string(mode); }
  void ClearMarkers() override { Markers.clear(); }
  std::int32_t Count() const override { return static_cast<std::int32_t>(Markers.size()); }
};

// The fake behind an interface reference; throws when the reference holds another component.
template <class Fake, class Interface>
Fake& AsRecording(const engine::Ref<Interface>& ref) {
  Fake* fake = dynamic_cast<Fake*>(ref.operator->());
  if (fake == nullptr) throw engine::ArgumentException("the view object is not the recording fake");
  return *fake;
}

}  // namespace appweave::test_support
