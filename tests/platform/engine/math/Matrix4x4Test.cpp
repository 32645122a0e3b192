/*
 * Checks 4x4 matrices as transforms: layout, building from translation, rotation and scale,
 * inversion, products, projection and text. A shared table of poses feeds the composition and
 * inverse tests, which compare the matrix with the same steps done by quaternion and vector math.
 * Vectors are columns, so a matrix stands to the left of what it transforms and the rightmost
 * factor acts first. Comparisons go mostly through the shared closeness helpers, because composed
 * floats rarely match bit for bit.
 */
#include "platform/engine/math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tests/platform/engine/math/MathTestUtil.h"

namespace engine {
namespace {

using test::Near;
using test::SameRotation;

constexpr float kTol = 1e-4f;  // metres, for points a few metres from the origin

// Arguments for one TRS matrix, in the order TRS takes them.
struct Pose {
  Vector3 t;
  Quaternion r;
  Vector3 s;
};

// Built on the first call from a test, so it doesn't depend on the order in which static objects
// in different files are initialised. Keep every scale positive: the tests compare lossyScale with
// it directly, need an inverse, and use the product of the scales as a tolerance.
const std::vector<Pose>& Poses() {
  static const std::vector<Pose> poses = {
      {{0, 0, 0}, Quaternion::identity, {1, 1, 1}},
      {{1, 2, 3}, Quaternion::Euler(30, 45, 60), {1, 1, 1}},
      {{-4, 0.5f, 2}, Quaternion::Euler(-80, 170, 5), {2, 0.5f, 3}},
      {{0.1f, -7, 0}, Quaternion::Euler(90, 30, 0), {0.01f, 1, 100}},
  };
  return poses;
}

TEST(Matrix4x4Test, LayoutIsColumnMajorWithTranslationInColumnThree) {
  const Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
  EXPECT_EQ(t.m03, 1.0f);
  EXPECT_EQ(t.m13, 2.0f);
  EXPECT_EQ(t.m23, 3.0f);
  EXPECT_EQ(t[12], 1.0f);  // index = row + 4 * column
  EXPECT_EQ(t(1, 3), 2.0f);
  EXPECT_EQ(t.GetColumn(3), (Vector4{1, 2, 3, 1}));
  // Translation shows up as the last element of each row: row 0 ends in x = 1.
  EXPECT_EQ(t.GetRow(0), (Vector4{1, 0, 0, 1}));
  EXPECT_TRUE(Matrix4x4::identity.isIdentity());
  // A default-constructed matrix is not the identity, so code that needs one must ask for it.
  EXPECT_FALSE(Matrix4x4().isIdentity());
  EXPECT_THROW(t(4, 0), std::out_of_range);
  EXPECT_THROW(t[16], std::out_of_range);
}

TEST(Matrix4x4Test, TRSMatchesScaleThenRotateThenTranslate) {
  const Vector3 p{0.3f, -1.2f, 2.5f};
  for (const Pose& pose : Poses()) {
    const Matrix4x4 m = Matrix4x4::TRS(pose.t, pose.r, pose.s);
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), pose.t + pose.r * Vector3::Scale(pose.s, p), kTol));
    EXPECT_TRUE(Near(m.MultiplyVector(p), pose.r * Vector3::Scale(pose.s, p), kTol));
    // Zero tolerance: the position must come back exactly as it was passed in, with no rounding
    // from rotation or scale.
    EXPECT_TRUE(Near(m.GetPosition(), pose.t, 0.0f));
    EXPECT_TRUE(SameRotation(m.rotation(), pose.r, 0.01f));
    EXPECT_TRUE(Near(m.lossyScale(), pose.s, kTol));
    EXPECT_TRUE(m.ValidTRS());
    // The product form: T * R * S.
    EXPECT_TRUE(Near(m, Matrix4x4::Translate(pose.t) * Matrix4x4::Rotate(pose.r) * Matrix4x4::Scale(pose.s), kTol));
  }
}

TEST(Matrix4x4Test, InverseUndoesTheTransform) {
  const Vector3 p{5, -2, 0.25f};
  for (const Pose& pose : Poses()) {
    const Matrix4x4 m = Matrix4x4::TRS(pose.t, pose.r, pose.s);
    const Matrix4x4 inv = m.inverse();
    EXPECT_TRUE(Near(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-3f));
    EXPECT_TRUE(Near(m * inv, Matrix4x4::identity, 1e-4f));
    // A rotation has determinant 1, so only the scales count: the third pose gives 2 * 0.5 * 3 =
    // 3. The tolerance is relative, one thousandth of that product.
    EXPECT_NEAR(m.determinant(), pose.s.x * pose.s.y * pose.s.z, 1e-3f * pose.s.x * pose.s.y * pose.s.z);
  }
  // General matrices invert too: a projection and a dense one with every element in play.
  const Matrix4x4 proj = Matrix4x4::Perspective(60, 1.5f, 0.3f, 100);
  EXPECT_TRUE(Near(proj * proj.inverse(), Matrix4x4::identity, 1e-4f));
  const Matrix4x4 dense{Vector4{2, 1, 0.5f, 0.25f}, Vector4{-1, 3, 0.3f, 0.1f}, Vector4{0.7f, -0.2f, 4, -0.5f},
                        Vector4{1, 2, 3, 5}};
  EXPECT_TRUE(Near(dense * dense.inverse(), Matrix4x4::identity, 1e-5f));
  EXPECT_TRUE(Near(dense.inverse() * dense, Matrix4x4::identity, 1e-5f));
  // Transposing and inverting may be done in either order, which catches swapped indices in the
  // inverse.
  EXPECT_TRUE(Near(dense.transpose().inverse(), dense.inverse().transpose(), 1e-6f));
}

TEST(Matrix4x4Test, SingularInverseIsZero) {
  // A zero y scale flattens space onto a plane, which can't be undone. The inverse is then the
  // zero matrix rather than infinities or NaN, so callers can test for it.
  EXPECT_EQ(Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 0, 1}).inverse(), Matrix4x4::zero);
  EXPECT_EQ(Matrix4x4::zero.inverse(), Matrix4x4::zero);
  Matrix4x4 repeated = Matrix4x4::identity;
  // Two equal columns make the determinant 0 although no column is zero.
  repeated.SetColumn(1, repeated.GetColumn(0));
  EXPECT_EQ(repeated.inverse(), Matrix4x4::zero);
}

TEST(Matrix4x4Test, ProductAppliesRightOperandFirst) {
  // With p = (1, 2, 3), b scales, pitches and shifts it to (2, -6, 6), and a then turns and shifts
  // that to (7, -6, -2). Taking a first would end at (8, 2, 6), so the two orders can't be
  // confused.
  const Matrix4x4 a = Matrix4x4::TRS({1, 0, 0}, Quaternion::Euler(0, 90, 0), Vector3::one);
  const Matrix4x4 b = Matrix4x4::TRS({0, 0, 2}, Quaternion::Euler(90, 0, 0), {2, 2, 2});
  const Vector3 p{1, 2, 3};
  EXPECT_TRUE(Near((a * b).MultiplyPoint3x4(p), a.MultiplyPoint3x4(b.MultiplyPoint3x4(p)), kTol));
  EXPECT_FALSE(Near((a * b).MultiplyPoint3x4(p), b.MultiplyPoint3x4(a.MultiplyPoint3x4(p)), 0.1f));
  const Vector4 h = (a * b) * Vector4{p.x, p.y, p.z, 1.0f};
  EXPECT_TRUE(Near(Vector3(h), a.MultiplyPoint3x4(b.MultiplyPoint3x4(p)), kTol));
}

TEST(Matrix4x4Test, MultiplyPointIsProjectiveAndMultiplyPoint3x4IsAffine) {
  // OpenGL-style projection: a point on the near plane maps to z = -1, on the far plane to +1.
  const Matrix4x4 proj = Matrix4x4::Perspective(90, 1, 1, 10);
  EXPECT_TRUE(Near(proj.MultiplyPoint({0, 0, -1}), {0, 0, -1}, 1e-5f));
  EXPECT_TRUE(Near(proj.MultiplyPoint({0, 0, -10}), {0, 0, 1}, 1e-5f));
  // At depth 2 with a 90 degree view, x and y are divided by 2. Depth doesn't depend on x or y, so
  // it equals that of the on-axis point.
  EXPECT_TRUE(Near(proj.MultiplyPoint({2, 1, -2}), {1, 0.5f, proj.MultiplyPoint({0, 0, -2}).z}, 1e-5f));
  // The affine form ignores the bottom row: no divide.
  const Vector3 affine = proj.MultiplyPoint3x4({2, 1, -2});
  // A 90 degree square view leaves x and y unscaled before the divide, so they stay 2 and 1.
  EXPECT_TRUE(Near(affine, {2, 1, -2 * proj.m22 + proj.m23}, 1e-5f));
  // For a TRS matrix the two agree.
  const Matrix4x4 trs = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
  // The bottom row of a TRS matrix is (0, 0, 0, 1), so w stays 1 and the divide changes nothing.
  EXPECT_TRUE(Near(trs.MultiplyPoint({4, 5, 6}), trs.MultiplyPoint3x4({4, 5, 6}), kTol));
  EXPECT_TRUE(Near(trs.MultiplyVector({4, 5, 6}), trs.MultiplyPoint3x4({4, 5, 6}) - trs.GetPosition(), kTol));
}

TEST(Matrix4x4Test, LookAtAndOrthoMeanWhatTheySay) {
  // Looking along +z needs no turn, so only the translation to the eye remains. The result places
  // an object at the eye; it is not the inverse, world-to-view matrix.
  const Matrix4x4 look = Matrix4x4::LookAt({1, 1, 1}, {1, 1, 5}, Vector3::up);
  EXPECT_TRUE(Near(look, Matrix4x4::Translate({1, 1, 1}), 1e-6f));
  const Matrix4x4 ortho = Matrix4x4::Ortho(-2, 2, -1, 1, 0.5f, 10);
  // The visible volume lies along -z: z = -10 is the far plane and maps to +1, z = -0.5 the near
  // plane and maps to -1.
  EXPECT_TRUE(Near(ortho.MultiplyPoint({2, 1, -10}), {1, 1, 1}, 1e-5f));
  EXPECT_TRUE(Near(ortho.MultiplyPoint({-2, -1, -0.5f}), {-1, -1, -1}, 1e-5f));
}

TEST(Matrix4x4Test, TextFormIsFourTabSeparatedRows) {
  EXPECT_EQ(Matrix4x4::identity.ToString(),
            "1.00000\t0.00000\t0.00000\t0.00000\n"
            "0.00000\t1.00000\t0.00000\t0.00000\n"
            "0.00000\t0.00000\t1.00000\t0.00000\n"
            "0.00000\t0.00000\t0.00000\t1.00000\n");
  // The first row is 16 characters long: four numbers of three, three tabs and the newline.
  EXPECT_EQ(Matrix4x4::Translate({1.5f, 0, 0}).ToString("F1").substr(0, 16), "1.0\t0.0\t0.0\t1.5\n");
}

}  // namespace
}  // namespace engine
