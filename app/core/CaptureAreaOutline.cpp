/*
 * Computes the capture area's floor rectangle, draws it as four edges and tests the tracked
 * person's position against it. Update stores the two ranges that Locate later reads, so the
 * position tests answer for the rectangle of the last Update or ClearRanges. The leave watch is
 * built on those tests and writes its result to the controller's SolveGate.
 */
#include "app/core/CaptureAreaOutline.h"

#include <algorithm>
#include <limits>

#include "app/core/AppState.h"
#include "app/core/MainController.h"
#include "app/foundation/TransformUtil.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/base/WaitWhile.h"

namespace appweave {
namespace {

// The slot of tracked frames (ObjState TRACKING).
constexpr std::int32_t kTrackedState = 3;

float CentreAt(const std::vector<float>& centre, std::size_t index) {
  return index < centre.size() ? centre[index] : 0.0f;
}

// [centre - halfSize, centre + halfSize] widened to reach within padding of the extreme values.
ValueRange<float> RangeAround(float centre, float halfSize, float smallest, float largest,
                              float padding, bool hasPoints) {
  float minimum = centre - halfSize;
  float maximum = centre + halfSize;
  // With centre 0, halfSize 1 and padding 0.2, a smallest value of -1.5 moves the minimum from -1
  // to -1.3, while a largest value of 1.1 gives only 0.9 and leaves the maximum at 1. Points can
  // widen the square but not shrink it.
  if (hasPoints) {
    minimum = std::min(minimum, smallest + padding);
    maximum = std::max(maximum, largest - padding);
  }
  return ValueRange<float>::Create(minimum, maximum);
}

}  // namespace

CaptureAreaOutline::Rectangle CaptureAreaOutline::ComputeRectangle(
    const std::vector<float>& centre, float halfSize, const std::vector<engine::Vector3>& outlinePoints,
    float padding) {
  // The extremes start inverted, at plus and minus infinity, so the first point sets all four.
  float minX = std::numeric_limits<float>::infinity();
  float maxX = -minX;
  float minZ = minX;
  float maxZ = -minX;
  for (const engine::Vector3& p : outlinePoints) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  const bool hasPoints = !outlinePoints.empty();
  // The centre's x is in the service's frame; the points are already in the engine's.
  return Rectangle{RangeAround(-CentreAt(centre, 0), halfSize, minX, maxX, padding, hasPoints),
                   RangeAround(CentreAt(centre, 1), halfSize, minZ, maxZ, padding, hasPoints)};
}

void CaptureAreaOutline::ClearRanges() {
  XRange = {};
  ZRange = {};
}

void CaptureAreaOutline::Update(const std::pair<bool, float>& settings) {
  const Rectangle rectangle = ComputeRectangle(Centre, HalfSize, OutlinePoints, settings.second);
  // Stored even when the outline is hidden, because the position tests need the ranges either way.
  XRange = rectangle.X;
  ZRange = rectangle.Z;
  const std::array<engine::Vector3, 4> corners{
      engine::Vector3(XRange.Minimum, 0.0f, ZRange.Minimum), engine::Vector3(XRange.Maximum, 0.0f, ZRange.Minimum),
      engine::Vector3(XRange.Maximum, 0.0f, ZRange.Maximum), engine::Vector3(XRange.Minimum, 0.0f, ZRange.Maximum)};
  for (std::size_t i = 0; i < Edges.size(); ++i) {
    if (!Edges[i]) continue;
    // The modulo closes the outline: edge 3 runs from corner 3 back to corner 0.
    const std::array<engine::Vector3, 2> ends{corners[i], corners[(i + 1) % corners.size()]};
    Edges[i]->SetPositionCount(2);
    Edges[i]->SetPositions(ends);
  }
  TransformUtil::SetActiveAll(Edges, settings.first);
}

// Both outputs are written only on success. A true result also implies a valid Controller, which
// the leave watch relies on.
bool CaptureAreaOutline::ReadSubject(engine::Vector3& position, std::uint32_t& quality) const {
  if (!Controller || !Controller->IsFirstObjectTracked()) return false;
  const auto slot = Controller->Slots.find(kTrackedState);
  if (slot == Controller->Slots.end() || !slot->second.HasFlaggedObject() || !slot->second.HasPose()) {
    return false;
  }
  const PoseRecord& pose = slot->second.Poses->front();
  if (!pose.IsRented() || !pose.Source) return false;
  // The root joint, shifted by the area's centre offset (0, 0, centre z); x is not shifted.
  position = (*pose.Positions)[0] + engine::Vector3(0.0f, 0.0f, CentreAt(Centre, 1));
  quality = pose.Source->obj_kind();
  return true;
}

int CaptureAreaOutline::Locate() const {
  engine::Vector3 position;
  std::uint32_t quality = 0;
  if (!ReadSubject(position, quality)) return -1;
  return XRange.Contains(position.x) && ZRange.Contains(position.z) ? 1 : 0;
}

bool CaptureAreaOutline::IsSubjectInside() const { return Locate() == 1; }

// Not the negation of IsSubjectInside: for a person who cannot be read Locate gives -1, and both
// tests are false.
bool CaptureAreaOutline::IsSubjectOutside() const { return Locate() == 0; }

// The routine and its conditions hold the shared pointer by value, so the outline lives as long as
// the watch does.
engine::IEnumerator CaptureAreaOutline::CreateLeaveWatch(std::shared_ptr<CaptureAreaOutline> outline) {
  const engine::WaitUntil inside{[outline] { return outline->IsSubjectInside(); }};
  const engine::WaitWhile whileInside{[outline] { return outline->IsSubjectInside(); }};
  for (;;) {
    if (outline->Controller) outline->Controller->SolveGate = false;
    co_yield inside;
    co_yield whileInside;
    engine::Vector3 position;
    std::uint32_t entryQuality = 0;
    // The wait above also ends when tracking is lost. Only a person read outside goes on;
    // otherwise the next pass lowers the gate and waits for a new entry.
    if (!outline->IsSubjectOutside() || !outline->ReadSubject(position, entryQuality)) continue;
    std::uint32_t quality = 0;
    while (outline->IsSubjectOutside() && outline->ReadSubject(position, quality)) {
      // With a ratio of 0.5, for example, and a quality of 80 on leaving, the gate is up at 39 and
      // down at 40. It is set anew each frame, so it drops again when the quality recovers.
      outline->Controller->SolveGate =
          static_cast<float>(entryQuality) * AppState::LeaveQualityRatio > static_cast<float>(quality);
      co_yield nullptr;
    }
  }
}

}  // namespace appweave
