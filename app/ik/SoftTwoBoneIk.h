// `SoftTwoBoneIk`: moves the end point of a two-bone limb (shoulder-elbow-hand, hip-knee-foot)
// toward a target while keeping the limb from snapping straight: the reach is limited softly below
// the extension at which the middle joint is still bent by 15 degrees, the bend angle is blended
// by a weight, and the limb's direction is blended on the sphere. Only the new end point is
// computed; the middle joint is not placed here.
//
// Used by the torso-relative hand placement and, through the first generation's stage seam, by its
// spring stage. Pure function, single precision, any thread.
#pragma once

#include "platform/engine/math/Vector3.h"

namespace appweave {

class SoftTwoBoneIk {
 public:
  SoftTwoBoneIk() = delete;

  // cos 15 degrees: the soft limit's reach is that of a limb still bent by 15 degrees.
  static constexpr float kReachCosine = 0.9659258f;

  // root: the limb's base joint; current: the present end point; target: the wanted end point;
  // lengthA, lengthB: the two bone lengths (symmetric). Returns current itself when weight is not
  // above 0 (NaN included) or either length is not above 0. The present extension keeps any
  // mismatch with the bone lengths (a stretched pose stays stretched).
  static engine::Vector3 Solve(engine::Vector3 root, engine::Vector3 current, engine::Vector3 target, float weight,
                               float lengthA, float lengthB);
};

}  // namespace appweave
