// The cubic Hermite curve of the spine curve model: `SpineCurve` (a curve with its end
// directions and a validity flag) and `HermiteSegment` (the four values of one segment), with the
// Hermite point and derivative. Value types; pure functions.
#pragma once

#include "platform/engine/math/Vector3.h"

namespace appweave {

struct HermiteSegment {
  engine::Vector3 P0;
  engine::Vector3 P1;
  engine::Vector3 T0;
  engine::Vector3 T1;
};

struct SpineCurve {
  engine::Vector3 Start;
  engine::Vector3 End;
  engine::Vector3 StartTangent;
  engine::Vector3 EndTangent;
  engine::Vector3 StartDirection;  // unit (zero when degenerate)
  engine::Vector3 EndDirection;
  bool Valid = false;

  HermiteSegment Segment() const { return {Start, End, StartTangent, EndTangent}; }
};

// h00 P0 + h10 T0 + h01 P1 + h11 T1 at t (not clamped).
engine::Vector3 HermitePoint(float t, const HermiteSegment& segment);
// The derivative with respect to t.
engine::Vector3 HermiteTangent(float t, const HermiteSegment& segment);

}  // namespace appweave
