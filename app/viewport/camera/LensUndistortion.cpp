/*
 * Inverts lens distortion for single points and uses that to derive pinhole intrinsics for an
 * undistorted image. ComputeNewIntrinsics sends points of each image edge through Undistort,
 * reduces them with Max and Min to an inner and an outer rectangle in normalised coordinates,
 * turns both into focal lengths and a principal point, and blends the two. SampleImageBorder is
 * the same calculation with the blend fixed at the inner rectangle.
 */
#include "app/viewport/camera/LensUndistortion.h"

#include <array>
#include <string>

#include "app/foundation/Errors.h"
#include "app/viewport/ViewportHelperValues.h"
#include "platform/engine/base/Debug.h"

namespace appweave {

namespace values = ViewportHelperValues;

namespace {

// Nine points make eight equal steps, hence the 0.125 in ComputeNewIntrinsics; change both
// together or the last sample misses the far corner.
constexpr int kSamplesPerEdge = 9;
constexpr int kFixedPointSteps = 5;

// The x and y of the undistorted samples along one image edge, corner to corner.
struct EdgeSamples {
  std::array<double, kSamplesPerEdge> x{};
  std::array<double, kSamplesPerEdge> y{};

  void Store(int i, engine::Vector2 p) {
    x[static_cast<size_t>(i)] = static_cast<double>(p.x);
    y[static_cast<size_t>(i)] = static_cast<double>(p.y);
  }
};

struct Rectangle {
  double left, right, top, bottom;
};

// Intrinsics that map the rectangle (normalised coordinates) onto the whole width x height image.
// False when it has no positive width or height.
bool RectangleIntrinsics(const Rectangle& r, int width, int height, std::array<double, 4>& out) {
  const double spanX = r.right - r.left;
  const double spanY = r.bottom - r.top;
  // The negated test refuses a NaN span too.
  if (!(spanX > 0.0) || !(spanY > 0.0)) return false;
  const double fx = static_cast<double>(width) / spanX;
  const double fy = static_cast<double>(height) / spanY;
  // The offsets send left and top to pixel 0: with left -0.5, right 0.5 and width 640, fx is 640
  // and cx is 320, so right lands on 640.
  out = {fx, fy, -fx * r.left, -fy * r.top};
  return true;
}

}  // namespace

engine::Vector2 LensUndistortion::Undistort(engine::Vector2 pixel, const LensModel& lens) {
  const double u = (static_cast<double>(pixel.x) - lens.cx) / lens.fx;
  const double v = (static_cast<double>(pixel.y) - lens.cy) / lens.fy;
  double x = u;
  double y = v;
  for (int step = 0; step < kFixedPointSteps; ++step) {
    // Each step estimates the distortion at the current x, y and removes it from the fixed u, v;
    // dx and dy are both taken before x changes. With k1 0.1, the other coefficients 0, u 0.5 and
    // v 0, x goes 0.5, 0.4878, 0.4884.
    const double r2 = x * x + y * y;
    const double radial = 1.0 + lens.k1 * r2 + lens.k2 * r2 * r2;
    const double dx = 2.0 * lens.p1 * x * y + lens.p2 * (r2 + 2.0 * x * x);
    const double dy = lens.p1 * (r2 + 2.0 * y * y) + 2.0 * lens.p2 * x * y;
    x = (u - dx) / radial;
    y = (v - dy) / radial;
  }
  return {static_cast<float>(x), static_cast<float>(y)};
}

LensIntrinsics LensUndistortion::ComputeNewIntrinsics(int width, int height, const LensIntrinsics& intrinsics,
                                                      const LensDistortion& distortion, float alpha) {
  if (width <= 0 || height <= 0) {
    engine::Debug::LogError(std::string(values::kLensZeroSizeLog));
    return intrinsics;
  }
  const LensModel lens{intrinsics.fx, intrinsics.fy, intrinsics.cx, intrinsics.cy,
                       distortion.k1, distortion.k2, distortion.p1, distortion.p2};
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  EdgeSamples top, bottom, left, right;  // the edges y = 0, y = height, x = 0, x = width
  for (int i = 0; i < kSamplesPerEdge; ++i) {
    const auto t = static_cast<float>(static_cast<double>(width) * i * 0.125);
    const auto s = static_cast<float>(static_cast<double>(height) * i * 0.125);
    top.Store(i, Undistort({t, 0.0f}, lens));
    bottom.Store(i, Undistort({t, h}, lens));
    left.Store(i, Undistort({0.0f, s}, lens));
    right.Store(i, Undistort({w, s}, lens));
  }
  // A curved edge gives a range of positions: if the left edge's x runs from -0.52 to -0.50, the
  // inner rectangle starts at -0.50 and the outer at -0.52.
  const Rectangle inner{Max(left.x), Min(right.x), Max(top.y), Min(bottom.y)};
  const Rectangle outer{Min(left.x), Max(right.x), Min(top.y), Max(bottom.y)};
  std::array<double, 4> in{}, out{};
  if (!RectangleIntrinsics(inner, width, height, in) || !RectangleIntrinsics(outer, width, height, out)) {
    engine::Debug::LogError(std::string(values::kLensDegenerateLog));
    return intrinsics;
  }
  // Alpha is not clamped, so a value outside 0 to 1 extrapolates.
  const auto a = static_cast<double>(alpha);
  const auto blend = [&](size_t k) { return static_cast<float>((1.0 - a) * in[k] + a * out[k]); };
  return {blend(0), blend(1), blend(2), blend(3)};
}

LensBorderSample LensUndistortion::SampleImageBorder(int width, int height, const LensIntrinsics& intrinsics,
                                                     const LensDistortion& distortion) {
  const LensIntrinsics inner = ComputeNewIntrinsics(width, height, intrinsics, distortion, 0.0f);
  return {{inner.fx, inner.fy}, {inner.cx, inner.cy}};
}

double LensUndistortion::Max(std::span<const double> values) {
  if (values.empty()) throw IndexError("LensUndistortion::Max: the array is empty");
  // Starting from an element rather than 0 matters for all-negative input, such as the x of a left
  // edge.
  double best = values[0];
  for (const double v : values) {
    if (v > best) best = v;
  }
  return best;
}

double LensUndistortion::Min(std::span<const double> values) {
  if (values.empty()) throw IndexError("LensUndistortion::Min: the array is empty");
  double best = values[0];
  for (const double v : values) {
    if (v < best) best = v;
  }
  return best;
}

}  // namespace appweave
