// `BezierSegment`: a cubic Bezier curve in world space from two end points and their unit
// tangents, evaluated at t in [0, 1] for a position and a unit tangent; and the frames the spline
// chain solver places its bones with: a position on the curve and a rotation interpolated between
// two end frames, its y axis turned to follow the curve.
//
// A frame's y axis is its matrix's second column. Normalising gives the zero vector at a length of
// 1e-5 or less. Value type, no allocation; any thread.
#pragma once

#include <array>

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class BezierSegment {
 public:
  // P0 = a, P1 = a + ta k / 3, P2 = b - tb k / 3, P3 = b: with unit tangents each inner control
  // point lies k / 3 from its end.
  BezierSegment(engine::Vector3 a, engine::Vector3 ta, engine::Vector3 b, engine::Vector3 tb, float k);

  // The point at t clamped to [0, 1]; tangent gets the normalised derivative there.
  engine::Vector3 Evaluate(float t, engine::Vector3& tangent) const;
  engine::Vector3 Evaluate(float t) const {
    engine::Vector3 tangent;
    return Evaluate(t, tangent);
  }

  // The frame that takes a chain apart: the rotation slerped between the look rotations of a and b
  // (forward = column 2, up = column 1), its z axis made perpendicular to the tangent (falling back
  // to its x axis when z runs along the tangent), y along the tangent; unit scale.
  static engine::Matrix4x4 FrameAt(const BezierSegment& segment, float t, const engine::Matrix4x4& a,
                                   const engine::Matrix4x4& b);
  // The frame that puts a chain together: rotation(a) slerped to rotation(b), then turned so that
  // its y axis lies along the tangent; unit scale.
  static engine::Matrix4x4 FrameAtSlerp(const BezierSegment& segment, float t, const engine::Matrix4x4& a,
                                        const engine::Matrix4x4& b);
  // a's rotation turned so that its y axis lies along the tangent; unit scale.
  static engine::Matrix4x4 FrameAtFromTo(const BezierSegment& segment, float t, const engine::Matrix4x4& a);
  // The engine's look rotation.
  static engine::Quaternion LookRotation(engine::Vector3 forward, engine::Vector3 up) {
    return engine::Quaternion::LookRotation(forward, up);
  }

  const std::array<engine::Vector3, 4>& Points() const { return points_; }

 private:
  std::array<engine::Vector3, 4> points_;
};

}  // namespace appweave
