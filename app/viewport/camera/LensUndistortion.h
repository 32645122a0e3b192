// `LensUndistortion`: pinhole cameras with Brown-Conrady lens distortion (radial k1, k2 and
// tangential p1, p2). Removes the distortion from a pixel position by fixed-point iteration and
// computes the intrinsics of an undistorted image of the same size, between the largest rectangle
// that holds only valid pixels (alpha 0) and the smallest that holds every source pixel (alpha 1).
// Stateless; any thread.
//
// All arithmetic is float64: float32 inputs are widened on entry and results narrowed on return.
// Only the image border is sampled (9 points an edge, corners included), so a distortion whose
// extreme lies inside the image is not seen.
#pragma once

#include <span>

#include "platform/engine/math/Vector2.h"

namespace appweave {

// Focal lengths and principal point in pixels.
struct LensIntrinsics {
  float fx = 0.0f;
  float fy = 0.0f;
  float cx = 0.0f;
  float cy = 0.0f;
};

// Brown-Conrady coefficients.
struct LensDistortion {
  float k1 = 0.0f;
  float k2 = 0.0f;
  float p1 = 0.0f;
  float p2 = 0.0f;
};

// The float64 lens `Undistort` works with: intrinsics in pixels, then the coefficients.
struct LensModel {
  double fx = 1.0;
  double fy = 1.0;
  double cx = 0.0;
  double cy = 0.0;
  double k1 = 0.0;
  double k2 = 0.0;
  double p1 = 0.0;
  double p2 = 0.0;
};

// What the image-border sample gives: the new focal lengths (fx, fy) and principal point (cx, cy).
struct LensBorderSample {
  engine::Vector2 focal;
  engine::Vector2 principal;
};

class LensUndistortion {
 public:
  LensUndistortion() = delete;

  // The undistorted position of pixel (pixels of the distorted image) in normalised image
  // coordinates: not multiplied back by the focal length, not offset by the principal point.
  // Exactly five fixed-point steps, no convergence test. The principal point gives (0, 0).
  static engine::Vector2 Undistort(engine::Vector2 pixel, const LensModel& lens);

  // The intrinsics of the undistorted width x height image: the inner (all-valid) rectangle's at
  // alpha 0, the outer (all-pixels) rectangle's at alpha 1, blended linearly between.
  // A width or height that is not positive, or a rectangle without a positive width and height,
  // is logged and gives the input intrinsics back.
  static LensIntrinsics ComputeNewIntrinsics(int width, int height, const LensIntrinsics& intrinsics,
                                             const LensDistortion& distortion, float alpha);

  // ComputeNewIntrinsics with alpha 0 (the inner rectangle), as the camera calibration record
  // stores it: focal lengths and principal point as two pairs.
  static LensBorderSample SampleImageBorder(int width, int height, const LensIntrinsics& intrinsics,
                                            const LensDistortion& distortion);

  // The largest and the smallest element, scanning from element 0. An empty array throws
  // IndexError.
  static double Max(std::span<const double> values);
  static double Min(std::span<const double> values);
};

}  // namespace appweave
