// Keeping Euler angles continuous from one sample to the next. A rotation has many Euler triples:
// each angle can move by whole turns, and every triple has an alternative solution (middle angle
// 180 minus itself, the two outer angles plus 180) whatever the rotation order. Writers that store
// angles per frame or per key pick, among these, the triple nearest the previous one, so that a
// reader interpolating the channels never spins a joint round the long way. Any thread.
#pragma once

#include "platform/engine/math/Vector3.h"

namespace appweave::EulerContinuity {

// The signed angle (degrees, in (-180, 180]) from a to b along the shorter way.
float DeltaAngle(float a, float b);
// The equivalent of e (degrees) nearest previous: e and its alternative solution (middleAxis is
// the index, 0 for x to 2 for z, of the angle applied second in the rotation order), each angle
// moved by whole turns towards previous; e's own form wins a tie.
engine::Vector3 Nearest(engine::Vector3 e, engine::Vector3 previous, int middleAxis);

}  // namespace appweave::EulerContinuity
