/*
 * Checks three things: turning distorted pixels into normalised, undistorted positions, deriving
 * new pinhole intrinsics from the undistorted image border, and scanning value lists for their
 * extremes. The border samples span an inner and an outer rectangle, and alpha blends the
 * intrinsics between the two, 0 giving the inner one and 1 the outer. Lens models without
 * distortion give closed-form answers, the distorted ones are compared with stored numbers. Inputs
 * that leave no usable border must hand the camera's intrinsics back and log one error.
 */
#include "app/viewport/camera/LensUndistortion.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "app/foundation/Errors.h"
#include "platform/engine/base/LogCapture.h"

namespace appweave {
namespace {

// Float32 values near 1000 are about 6e-5 apart, so this leaves room for some rounding steps but
// not for a real change of the result.
constexpr float kTolPx = 1e-3f;          // intrinsics, pixels
constexpr float kTolNormalised = 1e-6f;  // undistorted positions, normalised image units

void ExpectIntrinsics(const LensIntrinsics& got, const LensIntrinsics& want, const char* what) {
  EXPECT_NEAR(got.fx, want.fx, kTolPx) << what;
  EXPECT_NEAR(got.fy, want.fy, kTolPx) << what;
  EXPECT_NEAR(got.cx, want.cx, kTolPx) << what;
  EXPECT_NEAR(got.cy, want.cy, kTolPx) << what;
}

// The tracking cameras' reference image.
constexpr int kWidth = 1440;
constexpr int kHeight = 1080;
constexpr LensIntrinsics kCamera{1000.0f, 1000.0f, 720.0f, 540.0f};

// With zero coefficients only (p - c) / f remains: x = 1440 gives (1440 - 700.5) / 1200 = 0.61625.
TEST(LensUndistortion, WithoutDistortionPixelsOnlyLoseTheIntrinsics) {
  const LensModel lens{1200.0, 1100.0, 700.5, 530.25, 0.0, 0.0, 0.0, 0.0};
  for (const engine::Vector2 p : {engine::Vector2(0.0f, 0.0f), engine::Vector2(1440.0f, 1080.0f),
                                  engine::Vector2(100.5f, 900.0f)}) {
    const engine::Vector2 u = LensUndistortion::Undistort(p, lens);
    EXPECT_NEAR(u.x, (p.x - 700.5f) / 1200.0f, kTolNormalised);
    EXPECT_NEAR(u.y, (p.y - 530.25f) / 1100.0f, kTolNormalised);
  }
}

// An undistorted border is a straight rectangle, so the inner and outer rectangles coincide and
// alpha blends two equal values.
TEST(LensUndistortion, WithoutDistortionTheIntrinsicsComeBackForAnyAlpha) {
  const LensIntrinsics camera{1200.0f, 1100.0f, 700.5f, 530.25f};
  for (const float alpha : {0.0f, 0.25f, 1.0f}) {
    ExpectIntrinsics(LensUndistortion::ComputeNewIntrinsics(kWidth, kHeight, camera, {}, alpha), camera, "alpha");
  }
}

// Radial and tangential terms all carry a factor of x or y, so at (0, 0) the correction vanishes
// whatever the coefficients. 712.5 and 533 are exact in float32, which is why exact equality can
// be asked for.
TEST(LensUndistortion, ThePrincipalPointUndistortsToTheOrigin) {
  const LensDistortion cases[] = {{-0.3f, 0.1f, 0.0f, 0.0f}, {0.2f, -0.05f, 0.001f, -0.002f}, {0.0f, 0.0f, 0.01f, 0.02f}};
  for (const LensDistortion& d : cases) {
    const LensModel lens{1000.0, 900.0, 712.5, 533.0, d.k1, d.k2, d.p1, d.p2};
    const engine::Vector2 u = LensUndistortion::Undistort({712.5f, 533.0f}, lens);
    EXPECT_EQ(u.x, 0.0f);
    EXPECT_EQ(u.y, 0.0f);
  }
}

// Expected values from an independent float64 evaluation of the same sampling (border points
// narrowed to float32 as the samples are, results narrowed at the end).
TEST(LensUndistortion, NewIntrinsicsChooseBetweenTheInnerAndOuterRectangles) {
  struct Case {
    const char* name;
    LensDistortion distortion;
    float alpha;
    LensIntrinsics want;
  };
  const LensDistortion barrel{-0.3f, 0.1f, 0.0f, 0.0f};
  const LensDistortion tangential{-0.3f, 0.1f, 0.001f, -0.002f};
  const LensDistortion pincushion{0.2f, 0.0f, 0.0f, 0.0f};
  // The halfway case is the plain mean of the two before it: fx = (831.40826 + 777.57916) / 2 =
  // 804.49371. Radial distortion about the image centre leaves the principal point at (720, 540);
  // only the tangential terms make the border lopsided and shift it.
  const Case cases[] = {
      {"barrel, inner", barrel, 0.0f, {831.40826f, 906.07104f, 720.0f, 540.0f}},
      {"barrel, outer", barrel, 1.0f, {777.57916f, 777.57922f, 720.0f, 540.0f}},
      {"barrel, halfway", barrel, 0.5f, {804.49371f, 841.82513f, 720.0f, 540.0f}},
      {"tangential, inner", tangential, 0.0f, {831.27991f, 906.05536f, 713.87671f, 541.29749f}},
      {"tangential, outer", tangential, 1.0f, {775.84540f, 773.16833f, 713.24176f, 542.50171f}},
      {"pincushion, inner", pincushion, 0.0f, {1127.5323f, 1127.5323f, 720.0f, 540.0f}},
      {"pincushion, outer", pincushion, 1.0f, {1087.6545f, 1052.6342f, 720.0f, 540.0f}},
  };
  for (const Case& c : cases) {
    ExpectIntrinsics(LensUndistortion::ComputeNewIntrinsics(kWidth, kHeight, kCamera, c.distortion, c.alpha), c.want,
                     c.name);
  }
}

// The same numbers as the "tangential, inner" case at alpha 0, here read straight from the border
// sample.
TEST(LensUndistortion, TheImageBorderSampleIsTheInnerRectanglesIntrinsics) {
  const LensDistortion tangential{-0.3f, 0.1f, 0.001f, -0.002f};
  const LensBorderSample sample = LensUndistortion::SampleImageBorder(kWidth, kHeight, kCamera, tangential);
  EXPECT_NEAR(sample.focal.x, 831.27991f, kTolPx);
  EXPECT_NEAR(sample.focal.y, 906.05536f, kTolPx);
  EXPECT_NEAR(sample.principal.x, 713.87671f, kTolPx);
  EXPECT_NEAR(sample.principal.y, 541.29749f, kTolPx);
}

TEST(LensUndistortion, NoImageOrABorderWithoutAreaKeepsTheIntrinsicsAndLogs) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    int width, height;
    LensIntrinsics camera;
    LensDistortion distortion;
  };
  // An infinite focal length divides each pixel offset to 0, so the border shrinks to a point. The
  // NaN sits in the distortion and not in the camera because the intrinsics are compared with
  // EXPECT_EQ, and NaN never equals itself, while infinity does.
  const Case cases[] = {
      {"zero width", 0, kHeight, kCamera, {}},
      {"negative height", kWidth, -1, kCamera, {}},
      {"infinite focal length: every sample at the centre", kWidth, kHeight, {kInf, kInf, 720.0f, 540.0f}, {}},
      {"not-a-number coefficient", kWidth, kHeight, kCamera, {kNaN, 0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    // A capture per case, so that the count of one error is not a running total.
    engine::LogCapture log;
    const LensIntrinsics got = LensUndistortion::ComputeNewIntrinsics(c.width, c.height, c.camera, c.distortion, 0.0f);
    EXPECT_EQ(got.fx, c.camera.fx) << c.name;
    EXPECT_EQ(got.fy, c.camera.fy) << c.name;
    EXPECT_EQ(got.cx, c.camera.cx) << c.name;
    EXPECT_EQ(got.cy, c.camera.cy) << c.name;
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u) << c.name;
  }
}

// A scan that began at 0 would report 0 as the maximum of {-2.5}. An empty list has no first
// element, hence the IndexError.
TEST(LensUndistortion, MaxAndMinScanFromTheFirstElement) {
  const std::vector<double> values{3.0, -1.0, 7.0, 7.0, -1.0};
  EXPECT_EQ(LensUndistortion::Max(values), 7.0);
  EXPECT_EQ(LensUndistortion::Min(values), -1.0);
  const std::vector<double> one{-2.5};
  EXPECT_EQ(LensUndistortion::Max(one), -2.5);
  EXPECT_EQ(LensUndistortion::Min(one), -2.5);
  EXPECT_THROW(LensUndistortion::Max({}), IndexError);
  EXPECT_THROW(LensUndistortion::Min({}), IndexError);
}

}  // namespace
}  // namespace appweave
