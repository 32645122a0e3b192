// `CaptureAreaOutline`: the floor rectangle of the tracking service's capture area as drawn in the
// live view (four edge lines), the tests whether the tracked person's root joint stands inside
// it, and the leave watch that raises the main controller's solve gate while the person is
// outside and the service's tracking quality for them has dropped.
//
// Frames: the outline points are held in the engine frame (the service's x negated); the centre
// is held as the service sent it (x then z) and its x is negated wherever it meets engine-frame
// geometry, as the rectangle's X range does. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/foundation/ValueRange.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/LineRenderer.h"

namespace appweave {

class MainController;

class CaptureAreaOutline {
 public:
  // The rectangle's two ranges in the engine frame (metres).
  struct Rectangle {
    ValueRange<float> X;
    ValueRange<float> Z;
  };

  // The rectangle around the square of halfSize about the centre (service frame: x, z; missing
  // elements count as 0), grown towards every outline point (engine frame) that lies beyond the
  // square by more than padding, so that the edge stays padding inside such a point. Without
  // outline points it is the square alone.
  static Rectangle ComputeRectangle(const std::vector<float>& centre, float halfSize,
                                    const std::vector<engine::Vector3>& outlinePoints,
                                    float padding);

  // Whether the outline's edges are shown. Off at start; nothing in the studio switches it on
  // yet (kept here until the application state holds it).
  static inline bool ShowAreaOutline = false;
  // Name of the object that holds the four edges, under the controller.
  static constexpr const char* kContainerName = "Capture area outline";
  // Index in NamedColorTable of the edges' colour.
  static constexpr int kEdgeColourIndex = 18;

  ValueRange<float> XRange;
  std::vector<float> Centre;
  float HalfSize = 0.0f;
  std::vector<engine::Vector3> OutlinePoints;
  ValueRange<float> ZRange;
  std::array<engine::Ref<engine::LineRenderer>, 4> Edges;
  engine::Ref<MainController> Controller;

  // Both ranges back to [0, 0].
  void ClearRanges();
  // The watcher reaction on (show outline, padding): recomputes the ranges, gives edge i the
  // corners i and i + 1 of (min x, min z), (max x, min z), (max x, max z), (min x, max z) (all at
  // y = 0) and shows or hides the four edges together.
  void Update(const std::pair<bool, float>& settings);

  // Both false unless the controller's first object is tracked and the tracked slot holds a
  // flagged object with a decoded pose; then whether the ranges contain the root joint's
  // position (x, and z shifted by the area's centre offset), respectively do not.
  bool IsSubjectInside() const;
  bool IsSubjectOutside() const;

  // The leave watch (unstarted): the gate stays false until the person has been inside; once
  // they step outside, the tracking quality at that moment is remembered and each frame the
  // gate is raised while the current quality is below LeaveQualityRatio times it. Coming back
  // inside or losing tracking lowers the gate again. Runs until stopped.
  static engine::IEnumerator CreateLeaveWatch(std::shared_ptr<CaptureAreaOutline> outline);

 private:
  // The reference position and quality of the tracked person; false under the preconditions of
  // the position tests.
  bool ReadSubject(engine::Vector3& position, std::uint32_t& quality) const;
  // 1 inside, 0 outside, -1 when the person is not usable.
  int Locate() const;
};

}  // namespace appweave
