#include "app/web/CalibrationLens.h"

namespace appweave::CalibrationLens {

// The viewport's lens model is not part of this build yet. Until it is linked, a lens without
// distortion stands in: for it the undistorted image has the same intrinsics, which is what the
// lens model gives for coefficients of zero.
BorderSample SampleImageBorder(int /*width*/, int /*height*/, float fx, float fy, float cx, float cy, float /*k1*/,
                               float /*k2*/, float /*p1*/, float /*p2*/) {
  return {{fx, fy}, {cx, cy}};
}

}  // namespace appweave::CalibrationLens
