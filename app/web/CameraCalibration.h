// `CameraCalibration`: a camera calibration as the local tracking service writes it (the probe's
// calibration text, app/web/LocalServiceProtocol.h): lens coefficients and the camera's pose,
// read from the text with a named-group pattern. Numbers are read with a point as decimal
// separator whatever the process locale. A text that cannot be read gives the record of the
// built-in default text, with the reason logged once as an exception; the default text always
// reads. Stateless; main thread (it logs).
#pragma once

#include <string_view>

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector2.h"

namespace appweave {

struct CameraCalibration {
  // The image size the border bounds are taken for (pixels).
  static constexpr int kImageWidth = 1440;
  static constexpr int kImageHeight = 1080;

  engine::Vector2 FocalLength;           // fx, fy (pixels)
  engine::Vector2 PrincipalPoint;        // cx, cy (pixels)
  engine::Vector2 RadialDistortion;      // k1, k2
  engine::Vector2 TangentialDistortion;  // p1, p2
  // The camera's pose in the engine's frame (the service's rows mirrored across x = 0).
  engine::Matrix4x4 Pose;
  // What the viewport's lens model (LensUndistortion::SampleImageBorder) gives for a
  // kImageWidth x kImageHeight image with these coefficients: the undistorted image's focal
  // lengths and principal point.
  engine::Vector2 BorderFocal;
  engine::Vector2 BorderPrincipal;

  // The built-in default calibration text (the initial calibration text of the probe endpoint).
  static std::string_view DefaultText();
  // The record of text, or of DefaultText() when text cannot be read (logged).
  static CameraCalibration Parse(std::string_view text);
  // The record of text; throws InvalidDataError (saying why) when it cannot be read.
  static CameraCalibration ParseOrThrow(std::string_view text);
  // Parse of the second built-in text.
  static CameraCalibration FromBuiltInText();
};

}  // namespace appweave
