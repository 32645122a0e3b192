/*
 * Checks the vector helpers against values worked out by hand or by the engine's own matrix and
 * quaternion operations. Forward and inverse transforms are tested as round trips, array forms
 * against their single-value forms, and the rest mostly through tables of input and expected
 * result. A tolerance of 0 in Near marks results that must match without any rounding slack;
 * looser ones allow for float error. The statistics tests also fix what happens on empty input,
 * bad weights and masks that are too short.
 */
#include "app/foundation/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/foundation/Errors.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/foundation/MathTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::kAngleTol;
using test_support::kPosTol;
using test_support::Near;
namespace VM = VectorMath;

// kA scales all axes alike. kB is tilted and scales each axis differently, so an inverse that
// assumed uniform scale would fail the round trips.
const Matrix4x4 kA = Matrix4x4::TRS({1, 2, 3}, Quaternion::AngleAxis(50, {0, 1, 0}), {2, 2, 2});
const Matrix4x4 kB = Matrix4x4::TRS({-3, 0, 5}, Quaternion::AngleAxis(-20, {1, 0, 1}), {1, 0.5f, 3});

TEST(VectorMathTest, PointAndDirectionTransforms) {
  const Vector3 points[] = {{0, 0, 0}, {1, -1, 2}, {-4, 0.5f, 10}};
  // This repeats the rotation inside kA and must be kept in step with it, since the rotation-only
  // checks compare the two.
  const Quaternion rA = Quaternion::AngleAxis(50, {0, 1, 0});
  for (const Vector3& p : points) {
    EXPECT_TRUE(Near(VM::InverseTransformPoint(VM::TransformPoint(p, kA), kA), p, kPosTol));
    // Rotation-only forms ignore translation and scale.
    EXPECT_TRUE(Near(VM::RotateByMatrix(p, kA), rA * p, kPosTol));
    EXPECT_TRUE(Near(VM::InverseRotateByMatrix(VM::RotateByMatrix(p, kA), kA), p, kPosTol));
    EXPECT_TRUE(Near(VM::InverseRotate(VM::Rotate(p, rA), rA), p, kPosTol));
    // A point expressed in A's space is re-expressed through B.
    EXPECT_TRUE(Near(VM::TransferPoint(kA.MultiplyPoint3x4(p), kA, kB), kB.MultiplyPoint3x4(p),
                     kPosTol));
    // Going from a space to itself must give the direction back.
    EXPECT_TRUE(Near(VM::TransferDirection(rA * p, kA, kA), rA * p, kPosTol));
    EXPECT_TRUE(Near(VM::InverseMultiplyVector(VM::MultiplyVector(p, kB), kB), p, kPosTol));
  }
  // Projective transform divides by the bottom row's dot product.
  Matrix4x4 proj = Matrix4x4::identity;
  proj.m30 = 1;  // w = x + 1
  // With x = 1 the divisor w is 2, so (1, 4, 6) becomes (0.5, 2, 3), all exact in binary.
  EXPECT_TRUE(Near(VM::MultiplyPoint({1, 4, 6}, proj), {0.5f, 2, 3}, 0));
  EXPECT_TRUE(Near(VM::InverseMultiplyPoint(VM::MultiplyPoint({1, 4, 6}, proj), proj), {1, 4, 6},
                   kPosTol));
}

TEST(VectorMathTest, ArrayFormsWriteInPlaceOnlyWhenAsked) {
  using Fn = std::vector<Vector3> (*)(std::vector<Vector3>&, bool, const Matrix4x4&);
  // Pairs each array form with the single-value form that defines its expected results.
  struct Row {
    const char* name;
    Fn fn;
    Vector3 (*single)(Vector3, const Matrix4x4&);
  };
  const Row rows[] = {
      {"TransformPoints", VM::TransformPoints, VM::TransformPoint},
      {"InverseTransformPoints", VM::InverseTransformPoints, VM::InverseTransformPoint},
      {"RotateByMatrixAll", VM::RotateByMatrixAll, VM::RotateByMatrix},
      {"InverseRotateByMatrixAll", VM::InverseRotateByMatrixAll, VM::InverseRotateByMatrix},
  };
  const std::vector<Vector3> input{{1, 0, 0}, {0, 2, 0}, {3, -1, 4}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<Vector3> copy = input;
    // With false the input must stay as it was and the results come back in a separate vector.
    const std::vector<Vector3> out = r.fn(copy, false, kA);
    ASSERT_EQ(out.size(), input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
      EXPECT_TRUE(Near(copy[i], input[i], 0));  // untouched
      EXPECT_TRUE(Near(out[i], r.single(input[i], kA), 0));
    }
    // With true the same results must land in `copy`; `out` from the first call serves as the
    // expected values.
    const std::vector<Vector3> same = r.fn(copy, true, kA);
    for (std::size_t i = 0; i < input.size(); ++i) EXPECT_TRUE(Near(copy[i], out[i], 0));
    EXPECT_EQ(same.size(), input.size());
  }
  std::vector<Vector3> pts = input;
  // This one takes two matrices and does not fit the table's function type, so it is checked on
  // its own.
  VM::TransferPoints(pts, true, kA, kB);
  for (std::size_t i = 0; i < input.size(); ++i) {
    EXPECT_TRUE(Near(pts[i], VM::TransferPoint(input[i], kA, kB), 0));
  }
}

TEST(VectorMathTest, CurvesAndAngles) {
  const Vector3 p0{0, 0, 0}, p1{1, 2, 0}, p2{3, 2, 1}, p3{4, 0, 1};
  // Parameter 0 gives the second point and 1 the third; the outer two merely shape the curve.
  EXPECT_TRUE(Near(VM::CatmullRom(0, p0, p1, p2, p3), p1, 0));
  EXPECT_TRUE(Near(VM::CatmullRom(1, p0, p1, p2, p3), p2, kPosTol));
  // Evenly spaced collinear points move linearly.
  EXPECT_TRUE(Near(VM::CatmullRom(0.25f, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}),
                   {1.25f, 0, 0}, kPosTol));
  // The offset from the pivot is (1, 0, 0). A quarter turn about +y in the left-handed system
  // takes it to (0, 0, -1), and adding the pivot gives (1, 0, -1).
  EXPECT_TRUE(Near(VM::RotateAround({2, 0, 0}, {1, 0, 0}, 90, {0, 1, 0}), {1, 0, -1}, kPosTol));
  struct Row {
    Vector3 a, b, n;
    float degrees;
  };
  const Row rows[] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, -90},  // left-handed: x to z about +y is negative
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 90},
      {{2, 0, 0}, {0, 5, 0}, {0, 0, 1}, 90},
      {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, 180},
      {{1, 0, 0}, {1, 1, 0}, {0, 0, -1}, -45},
  };
  // The table includes vectors of length 2 and 5, as the angle must not depend on length, and an
  // opposite pair that must give +180.
  for (const Row& r : rows) EXPECT_NEAR(VM::SignedAngle(r.a, r.b, r.n), r.degrees, kAngleTol);
}

TEST(VectorMathTest, ComponentEditsByIndexAndAxis) {
  const Vector3 v{1, 2, 3};
  struct Row {
    int index;
    Vector3 mirrored, flattened;
  };
  // Indices 0 to 2 pick x, y or z. Anything else, such as 3 or -1, must return the vector
  // unchanged.
  const Row rows[] = {{0, {-1, 2, 3}, {0, 2, 3}},
                      {1, {1, -2, 3}, {1, 0, 3}},
                      {2, {1, 2, -3}, {1, 2, 0}},
                      {3, v, v},
                      {-1, v, v}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_TRUE(Near(VM::MirrorByIndex(r.index, v), r.mirrored, 0));
    EXPECT_TRUE(Near(VM::FlattenByIndex(r.index, v), r.flattened, 0));
    // Indexing `axis` is valid for 0 to 2 only, so the out-of-range rows skip the axis form.
    if (r.index >= 0 && r.index < 3) {
      Vector3 axis;
      axis[r.index] = 1;
      EXPECT_TRUE(Near(VM::MirrorByAxis(v, axis), r.mirrored, 0));
    }
  }
  // Only a positive unit axis selects a component: a diagonal or a negative axis leaves the vector
  // alone.
  EXPECT_TRUE(Near(VM::MirrorByAxis(v, {1, 1, 0}), v, 0));
  EXPECT_TRUE(Near(VM::MirrorByAxis(v, {0, 0, -1}), v, 0));
  EXPECT_TRUE(Near(VM::Abs({-1, 2, -0.0f}), {1, 2, 0}, 0));
  // The sign bit is read because -0 == 0 would hide the difference.
  EXPECT_TRUE(std::signbit(VM::NegativeAbs({1, -2, 0}).z));
  EXPECT_TRUE(Near(VM::WithY(v, 9), {1, 9, 3}, 0));
  EXPECT_EQ(VM::WithY2D({1, 2}, 5).y, 5.0f);
}

TEST(VectorMathTest, Clamping) {
  struct Row {
    const char* name;
    Vector3 got, want;
  };
  // In the XY rows (3, 4) has length 5, so a limit of 2.5 halves it to (1.5, 2) and z is kept. The
  // "around" forms clamp the offset from the centre: (13 - 10, 4) becomes (1.5, 2), then 10 is
  // added back to x. The centre's component on the free axis plays no part. A vector that is too
  // short is stretched to the minimum, but zero has no direction and stays zero.
  const Row rows[] = {
      {"XY outside", VM::ClampXY({3, 4, 7}, 2.5f), {1.5f, 2, 7}},
      {"XY inside", VM::ClampXY({0.3f, 0.4f, 7}, 2.5f), {0.3f, 0.4f, 7}},
      {"XY around", VM::ClampXYAround({13, 4, 7}, 2.5f, {10, 0, -1}), {11.5f, 2, 7}},
      {"XZ outside", VM::ClampXZ({3, 9, 4}, 1), {0.6f, 9, 0.8f}},
      {"XZ around", VM::ClampXZAround({3, 9, 4}, 1, {3, 0, 0}), {3, 9, 1}},
      {"range long", VM::ClampMagnitudeRange({0, 10, 0}, 1, 2), {0, 2, 0}},
      {"range short", VM::ClampMagnitudeRange({0, 0, 0.5f}, 1, 2), {0, 0, 1}},
      {"range inside", VM::ClampMagnitudeRange({1.5f, 0, 0}, 1, 2), {1.5f, 0, 0}},
      {"range zero", VM::ClampMagnitudeRange({0, 0, 0}, 1, 2), {0, 0, 0}},
      {"normalize XZ", VM::NormalizeXZ({3, 7, 4}), {0.6f, 7, 0.8f}},
      {"normalize XZ tiny", VM::NormalizeXZ({1e-6f, 7, 0}), {0, 7, 0}},
  };
  for (const Row& r : rows) EXPECT_TRUE(Near(r.got, r.want, 1e-6f)) << r.name;
  EXPECT_FLOAT_EQ(VM::Hypot(3, 4), 5);
  EXPECT_FLOAT_EQ(VM::ComponentMean({1, 2, 6}), 3);
  EXPECT_FLOAT_EQ(VM::Mean2(1, 2), 1.5f);
}

TEST(VectorMathTest, RoundToIntSendsHalvesToEven) {
  // Ties go to the even neighbour: 2.5 to 2, 3.5 to 4 and -2.5 to -2.
  const engine::Vector3Int r = VM::RoundToInt({2.5f, 3.5f, -2.5f});
  EXPECT_EQ(r.x, 2);
  EXPECT_EQ(r.y, 4);
  EXPECT_EQ(r.z, -2);
  // The first value is just under a tie and goes down; -0.5 is a tie between -1 and 0, and 0 is
  // the even one.
  const engine::Vector3Int s = VM::RoundToInt({2.4999998f, -0.5f, 7.51f});
  EXPECT_EQ(s.x, 2);
  EXPECT_EQ(s.y, 0);
  EXPECT_EQ(s.z, 8);
  // Values without an integer of their own saturate (NaN gives 0) instead of converting out of
  // range.
  const float inf = std::numeric_limits<float>::infinity();
  const engine::Vector3Int big = VM::RoundToInt({inf, -3e9f, std::numeric_limits<float>::quiet_NaN()});
  EXPECT_EQ(big.x, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(big.y, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(big.z, 0);
}

TEST(VectorMathTest, ArrayStatistics) {
  const std::vector<Vector3> none;
  const std::vector<Vector3> one{{1, 2, 3}};
  const std::vector<Vector3> two{{1, 5, 2}, {3, 0, 2}};
  const std::vector<Vector3> three{{1, 0, 0}, {0, 1, 0}, {2, 2, 2}};
  EXPECT_TRUE(Near(VM::Longest({{1, 0, 0}, {0, 1, 0}}), {1, 0, 0}, 0));  // first on ties
  EXPECT_TRUE(Near(VM::Longest(three), {2, 2, 2}, 0));
  // Maximum and minimum are taken per component, so (3, 5, 2) mixes both inputs and equals
  // neither.
  EXPECT_TRUE(Near(VM::Max(two), {3, 5, 2}, 0));
  EXPECT_TRUE(Near(VM::Min(two), {1, 0, 2}, 0));
  // All five share two rules: an empty list gives zero and a single vector comes back exactly.
  for (auto f : {VM::Max, VM::Min, VM::Sum, VM::Mean, VM::Longest}) {
    EXPECT_TRUE(Near(f(none), Vector3::zero, 0));
    EXPECT_TRUE(Near(f(one), one[0], 0));
  }
  EXPECT_TRUE(Near(VM::Sum(three), {3, 3, 2}, 0));
  EXPECT_TRUE(Near(VM::Mean(two), {2, 2.5f, 2}, 0));
  // The sum (3, 3, 2) is divided by 3. Two thirds has no exact float, hence the small tolerance.
  EXPECT_TRUE(Near(VM::Mean(three), {1, 1, 2.0f / 3.0f}, 1e-7f));
  EXPECT_EQ(VM::Magnitudes(three), (std::vector<float>{1, 1, std::sqrt(12.0f)}));
  EXPECT_EQ(VM::Ys(two), (std::vector<float>{5, 0}));
}

TEST(VectorMathTest, WeightedMeanReportsBadWeights) {
  const std::vector<Vector3> v{{2, 0, 0}, {0, 4, 0}};
  engine::LogCapture capture;
  // The weights add up to 4: x is 2 * 1 / 4 = 0.5 and y is 4 * 3 / 4 = 3.
  EXPECT_TRUE(Near(VM::WeightedMean(v, {1, 3}), {0.5f, 3, 0}, 1e-6f));
  EXPECT_EQ(capture.Entries().size(), 0u);
  // A weight count that does not match the vectors gives zero and one plain log line.
  EXPECT_TRUE(Near(VM::WeightedMean(v, {1}), Vector3::zero, 0));
  EXPECT_EQ(capture.Count(engine::LogType::Log), 1u);
  // These weights add up to zero, so there is nothing to divide by; zero and a second line are
  // expected.
  EXPECT_TRUE(Near(VM::WeightedMean(v, {1, -1}), Vector3::zero, 0));
  EXPECT_EQ(capture.Count(engine::LogType::Log), 2u);
  // One vector needs no weights at all.
  EXPECT_TRUE(Near(VM::WeightedMean({{7, 7, 7}}, {}), {7, 7, 7}, 0));
}

TEST(VectorMathTest, GaussianMean) {
  const std::vector<Vector3> two{{0, 0, 0}, {2, 4, 6}};
  // Two points lie equally far from the centre and weigh the same whatever the power, so the
  // result is the plain mean.
  EXPECT_TRUE(Near(VM::GaussianMean(two, nullptr, 1), {1, 2, 3}, 1e-6f));
  EXPECT_TRUE(Near(VM::GaussianMean(two, nullptr, 5), {1, 2, 3}, 1e-6f));
  // Five points: centre 2, width 1, weights exp(-(i - 2)²) (power 2 squares them).
  const std::vector<Vector3> five{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 0, 0}};
  // Distances from the centre are 2, 1, 0, 1, 2, which gives two weights w4, two w1 and one of 1.
  // Only the last point is non-zero, so the numerator is 10 * w4.
  const float w4 = std::exp(-4.0f), w1 = std::exp(-1.0f);
  EXPECT_NEAR(VM::GaussianMean(five, nullptr, 1).x, 10 * w4 / (1 + 2 * w1 + 2 * w4), 1e-6f);
  EXPECT_NEAR(VM::GaussianMean(five, nullptr, 2).x,
              10 * w4 * w4 / (1 + 2 * w1 * w1 + 2 * w4 * w4), 1e-6f);
  const std::vector<bool> mask{false, false, false, true, true};
  // The mask keeps the last two points. Their weights are still measured from the centre of all
  // five, which leaves w1 + w4 as the divisor.
  EXPECT_NEAR(VM::GaussianMean(five, &mask, 1).x, 10 * w4 / (w1 + w4), 1e-5f);
  // One mask entry for five points must throw instead of being read past its end.
  const std::vector<bool> shortMask{true};
  EXPECT_THROW(VM::GaussianMean(five, &shortMask, 1), IndexError);
}

}  // namespace
}  // namespace appweave
