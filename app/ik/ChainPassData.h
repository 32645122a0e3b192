// `ChainPassData`: a smooth path along a character's trunk (hips to head), built once from the rig's
// trunk joints in rest pose and re-posed every frame from the current joint rotations (both by
// ChainPassSet). A chain parameter runs from 0 at the first joint through 1 at the split joint to 2
// at the last; every parameter has a position (cubic Hermite through the stored points) and a frame
// (slerped between the points' frames: forward = local z along the body's facing, up = local y
// along the trunk), and any point near the trunk can be located as a parameter plus coordinates in
// that frame.
//
// The torso volume uses it as its axis and the hand placement relates the source and target bodies
// through it. Length (the arc length up to the split joint) is the unit of the profile radii.
//
// Invariant: every per-point list holds the same number n >= 2 of entries (ChainPassSet::Build
// guarantees it), so the queries cannot fail. Reads on several threads are safe while nobody
// re-poses the chain.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class ChainPassData {
 public:
  // The frame at chain parameter t: position and rotation interpolated within the segment that
  // holds t (t beyond the ends gives the end point's frame); unit scale.
  engine::Matrix4x4 Evaluate(float t) const;
  // The chain parameter of point, within [Params.front, Params.back], and in local the point in the
  // frame at that parameter. Near a joint the parameter passes smoothly through the joint's plane;
  // where the joints' planes squeeze the point (inside a strong bend) it leans toward the
  // parameter of the point's projection on the first-to-last chord.
  float Locate(engine::Vector3 point, engine::Vector3& local) const;
  // The parameter of point within segment (a, a + 1): its chord fraction where the two joint planes
  // converge, its fraction between the planes where they stand apart.
  float SegmentParameter(int32_t segment, engine::Vector3 point) const;
  // Height of point above the plane through stored point `index` with that frame's up axis as its
  // normal.
  float AxisHeight(int32_t index, engine::Vector3 point) const;
  // The largest i in [1, n - 2] with Params[i] <= t; 0 when none.
  int32_t FindSegment(float t) const;

  int32_t PointCount() const { return static_cast<int32_t>(params_.size()); }
  float Length() const { return length_; }
  float ExtensionLength() const { return extensionLength_; }
  const std::vector<float>& Params() const { return params_; }
  const std::vector<engine::Quaternion>& RestRotations() const { return restRotations_; }
  const std::vector<engine::Vector3>& RestTangents() const { return restTangents_; }
  const std::vector<int32_t>& PointJoints() const { return pointJoints_; }
  const std::vector<engine::Vector3>& Positions() const { return positions_; }
  const std::vector<engine::Quaternion>& Rotations() const { return rotations_; }
  const std::vector<engine::Vector3>& Tangents() const { return tangents_; }

 private:
  friend class ChainPassSet;

  std::vector<float> params_;
  float length_ = 0.0f;
  float extensionLength_ = 0.0f;
  std::vector<engine::Quaternion> restRotations_;  // per point: inverse(joint rest rotation) * rest frame
  std::vector<engine::Vector3> restTangents_;      // per point: inverse(joint rest rotation) * rest tangent
  std::vector<int32_t> pointJoints_;               // the rig joint behind each point
  std::vector<engine::Vector3> positions_;
  std::vector<engine::Quaternion> rotations_;
  std::vector<engine::Vector3> tangents_;
};

}  // namespace appweave
