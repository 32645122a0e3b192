// `PaddedBounds`: a box (centre and half-extents) grown by a margin on every side, and the point
// at fractions of its extent along each axis (fractions clamped to [0, 1]). Pure value type.
#pragma once

#include "platform/engine/math/Bounds.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct PaddedBounds {
  engine::Bounds bounds;
  float margin = 0.0f;

  engine::Vector3 Low() const { return bounds.center - bounds.extents - engine::Vector3{margin, margin, margin}; }
  engine::Vector3 High() const { return bounds.center + bounds.extents + engine::Vector3{margin, margin, margin}; }
  // lo + (hi - lo) × clamp01(t) per axis.
  engine::Vector3 PointAt(float tx, float ty, float tz) const {
    const engine::Vector3 lo = Low();
    const engine::Vector3 hi = High();
    return {lo.x + (hi.x - lo.x) * engine::Mathf::Clamp01(tx), lo.y + (hi.y - lo.y) * engine::Mathf::Clamp01(ty),
            lo.z + (hi.z - lo.z) * engine::Mathf::Clamp01(tz)};
  }
};

}  // namespace appweave
