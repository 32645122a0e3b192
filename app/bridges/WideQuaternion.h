// A rotation's components widened to double precision and normalised. The exporters' angle
// decompositions and interpolation checks work on these: in single precision, rounding alone
// blurs hundredths of a degree near the poles and near a dot product of 1. Any thread.
#pragma once

#include <cmath>

#include "platform/engine/math/Quaternion.h"

namespace appweave {

struct WideQuaternion {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 1.0;

  // q widened and normalised (a zero rotation stays zero).
  static WideQuaternion Of(engine::Quaternion q) {
    WideQuaternion r{q.x, q.y, q.z, q.w};
    const double length = std::sqrt(Dot(r, r));
    if (length > 0.0) {
      r.x /= length;
      r.y /= length;
      r.z /= length;
      r.w /= length;
    }
    return r;
  }
  static double Dot(const WideQuaternion& a, const WideQuaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
};

}  // namespace appweave
