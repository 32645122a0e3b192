#pragma once
// CubicBezierCurve: a cubic curve through two frames' origins, its handles along the frames' y axes
// scaled by s / 3 (the trunk curve solver's tension-driven bend). Value type; any thread.

#include <array>

#include "platform/engine/math/Vector3.h"

namespace appweave {

struct CubicBezierCurve {
  std::array<engine::Vector3, 4> points{};

  CubicBezierCurve() = default;
  // P0 = p0, P1 = p0 + t0 s / 3, P2 = p1 - t1 s / 3, P3 = p1.
  CubicBezierCurve(engine::Vector3 p0, engine::Vector3 t0, engine::Vector3 p1, engine::Vector3 t1, float s);
  // Position and unit tangent (zero when degenerate) at t clamped to [0, 1].
  void Evaluate(float t, engine::Vector3& position, engine::Vector3& tangent) const;
};

}  // namespace appweave
