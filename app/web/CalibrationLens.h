// What the camera calibration record needs of the viewport's lens model: the intrinsics of the
// undistorted image (LensUndistortion::SampleImageBorder of app/viewport/camera), which the record
// keeps as two pairs. The calibration record calls it only through here.
#pragma once

#include "platform/engine/math/Vector2.h"

namespace appweave::CalibrationLens {

struct BorderSample {
  engine::Vector2 Focal;      // fx, fy of the undistorted image
  engine::Vector2 Principal;  // cx, cy of the undistorted image
};

// The border sample of a width x height image taken with these intrinsics (pixels) and
// Brown-Conrady coefficients.
BorderSample SampleImageBorder(int width, int height, float fx, float fy, float cx, float cy, float k1, float k2,
                               float p1, float p2);

}  // namespace appweave::CalibrationLens
