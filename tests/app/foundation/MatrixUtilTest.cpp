/*
 * Takes transform matrices apart, edits them and combines them, then compares the results with
 * matrices built directly from known parts. One table of poses feeds the decomposition, setter and
 * mirror tests, while composition is judged by where it moves sample points. The mirror test also
 * counts log entries, because a refused axis is reported only there.
 */
#include "app/foundation/MatrixUtil.h"

#include <gtest/gtest.h>

#include "app/foundation/CommonExtensionsMirror.h"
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
using test_support::SameRotation;

struct Pose {
  Vector3 t;
  Quaternion r;
  Vector3 s;
};

// The scales are all positive because a matrix does not fix their signs: scaling x and y by -1 is
// the same as a half turn about z, so such a pose could not be recovered uniquely.
const Pose kPoses[] = {
    {{0, 0, 0}, Quaternion::identity, {1, 1, 1}},
    {{1, -2, 3}, Quaternion::AngleAxis(90, {0, 1, 0}), {2, 2, 2}},
    {{-0.5f, 4, 0.25f}, Quaternion::AngleAxis(-135, {1, 2, 3}), {0.5f, 3, 1.5f}},
    {{10, 0, -7}, Quaternion::AngleAxis(179, {0, 0, 1}), {1, 0.01f, 4}},
    {{0, 1, 0}, Quaternion::Euler(30, -60, 120), {3, 1, 0.2f}},
};

TEST(MatrixUtilTest, TakesTrsMatricesApart) {
  for (const Pose& p : kPoses) {
    SCOPED_TRACE(p.r.ToString());
    const Matrix4x4 m = Matrix4x4::TRS(p.t, p.r, p.s);
    EXPECT_TRUE(SameRotation(MatrixUtil::ExtractRotation(m), p.r));
    EXPECT_TRUE(Near(MatrixUtil::ExtractScale(m), p.s, 1e-5f));
    // The tolerance is 0 because the translation is stored in the matrix as it is and needs no
    // arithmetic to read back.
    EXPECT_TRUE(Near(MatrixUtil::GetTranslation(m), p.t, 0));
    // The unit axes are the rotated basis vectors whatever the scale.
    EXPECT_TRUE(Near(MatrixUtil::AxisX(m), p.r * Vector3::right, 1e-5f));
    EXPECT_TRUE(Near(MatrixUtil::AxisY(m), p.r * Vector3::up, 1e-5f));
    EXPECT_TRUE(Near(MatrixUtil::AxisZ(m), p.r * Vector3::forward, 1e-5f));
  }
  // A collapsed column normalises to zero instead of dividing by ~0.
  EXPECT_TRUE(Near(MatrixUtil::AxisY(Matrix4x4::Scale({1, 1e-7f, 1})), Vector3::zero, 0));
}

TEST(MatrixUtilTest, SettersReplaceOnePartAndKeepTheRest) {
  for (const Pose& p : kPoses) {
    SCOPED_TRACE(p.r.ToString());
    Matrix4x4 m = Matrix4x4::TRS(p.t, p.r, p.s);
    // The new scale replaces the old one and does not multiply it: a y scale of 0.01 becomes 2,
    // not 0.02.
    MatrixUtil::SetScale(m, {0.5f, 2, 1});
    EXPECT_TRUE(Near(m, Matrix4x4::TRS(p.t, p.r, {0.5f, 2, 1}), 1e-4f));

    Matrix4x4 axes = Matrix4x4::TRS(p.t, Quaternion::identity, p.s);
    // This writes unit axes, so the previous scale is lost and the expected matrix has scale one.
    // A caller that needs a scale has to set it afterwards.
    MatrixUtil::SetRotationAxes(axes, p.r);
    EXPECT_TRUE(Near(axes, Matrix4x4::TRS(p.t, p.r, Vector3::one), 1e-5f));

    MatrixUtil::SetTranslation(m, {7, 8, 9});
    EXPECT_TRUE(Near(MatrixUtil::GetTranslation(m), {7, 8, 9}, 0));
    // By now both scale and translation have been replaced, and the rotation must have survived
    // both edits.
    EXPECT_TRUE(SameRotation(MatrixUtil::ExtractRotation(m), p.r));
  }
}

TEST(MatrixUtilTest, ComposeAppliesTheFirstMatrixFirst) {
  const Matrix4x4 a = Matrix4x4::TRS({1, 2, 3}, Quaternion::AngleAxis(40, {1, 0, 0}), {2, 2, 2});
  const Matrix4x4 b = Matrix4x4::TRS({-4, 0, 1}, Quaternion::AngleAxis(-70, {0, 1, 1}), {1, 3, 1});
  const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0.5f, -2, 7}};
  for (const Vector3& p : points) {
    // Points are column vectors, so applying a first means the product b * a. The two matrices do
    // not commute, so swapped arguments would fail here.
    EXPECT_TRUE(Near(MatrixUtil::Compose(a, b).MultiplyPoint3x4(p),
                     b.MultiplyPoint3x4(a.MultiplyPoint3x4(p)), kPosTol));
    // A relative to B, re-applied through B, gives A again.
    EXPECT_TRUE(Near(b.MultiplyPoint3x4(MatrixUtil::RelativeTo(a, b).MultiplyPoint3x4(p)),
                     a.MultiplyPoint3x4(p), kPosTol));
  }
  EXPECT_TRUE(Near(MatrixUtil::RelativeTo(a, a), Matrix4x4::identity, 1e-5f));
}

TEST(MatrixUtilTest, MirrorMatchesReflectingAcrossThePlane) {
  // Must exist before the loop, so that the later check for zero entries covers every mirror call
  // in it.
  engine::LogCapture capture;
  for (const Pose& p : kPoses) {
    SCOPED_TRACE(p.r.ToString());
    const Matrix4x4 m = Matrix4x4::TRS(p.t, p.r, p.s);
    // Across the y-z plane: the pose with its position and rotation mirrored the same way.
    const Matrix4x4 mx = MatrixUtil::Mirror(Vector3::right, m);
    // Reflecting on both sides keeps the determinant positive, so the result is still a rotation
    // with a positive scale and TRS can build it. The translation (1, -2, 3) becomes (-1, -2, 3).
    EXPECT_TRUE(Near(mx,
                     Matrix4x4::TRS(CommonExtensions::MirrorPosition(p.t),
                                    CommonExtensions::MirrorRotation(p.r), p.s),
                     1e-5f));
    // Mirroring only flips signs, so doing it twice restores the matrix with no rounding at all.
    EXPECT_TRUE(Near(MatrixUtil::Mirror(Vector3::right, mx), m, 0));
    // Across the x-y plane: S · M · S with S = diag(1, 1, -1, 1).
    const Matrix4x4 s = Matrix4x4::Scale({1, 1, -1});
    EXPECT_TRUE(Near(MatrixUtil::Mirror(Vector3::forward, m), s * m * s, 1e-6f));
  }
  EXPECT_EQ(capture.Entries().size(), 0u);
  // Mirroring about y is refused: unchanged, one information line.
  const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 2, 3});
  EXPECT_TRUE(Near(MatrixUtil::Mirror({0, 1, 0}, m), m, 0));
  EXPECT_EQ(capture.Count(engine::LogType::Log), 1u);
  // Any other axis changes nothing and logs nothing.
  EXPECT_TRUE(Near(MatrixUtil::Mirror({1, 1, 0}, m), m, 0));
  EXPECT_EQ(capture.Entries().size(), 1u);
}

}  // namespace
}  // namespace appweave
