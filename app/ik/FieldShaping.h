// The shaping functions the body-field deformers share: the angular weight by horizontal
// azimuth, the Gaussian window and the centre remap of a height coordinate. Pure functions.
#pragma once

#include "platform/engine/math/Vector3.h"

namespace appweave::FieldShaping {

// |atan2(local.x, local.z)| / pi in [0, 1]: 0 toward local +z, 0.5 sideways, 1 toward -z.
float Azimuth(engine::Vector3 local);
// The horizontal direction from centre to point (y dropped), unit; zero within 1e-5 of the axis.
engine::Vector3 HorizontalDirection(engine::Vector3 point, engine::Vector3 centre);
// front at azimuth 0, side at 0.5, back at 1, linear in between.
float AngularWeight(float front, float side, float back, float azimuth);
// 0 for |x| >= 1, else (exp(-s x^2) - exp(-s)) * amplitude / (1 - exp(-s)): amplitude at 0,
// falling to 0 at |x| = 1. A sharpness whose window has no height (1 - exp(-s) == 0) gives 0.
float GaussianWindow(float x, float amplitude, float sharpness);
// Moves the centre of [-1, 1] to 2 * centre - 1 (centre in [0, 1]); each half is stretched
// linearly. Centres within 0.0005 of an end leave m as it is.
float CentreRemap(float m, float centre);

}  // namespace appweave::FieldShaping
