// The body solver's root pre-alignment: the Euler offset turns the slerped input root about its
// own axes (the offset applied after the slerp).
#include <gtest/gtest.h>

#include "app/solver_gen2/BodySolverB.h"
#include "app/solver_gen2/RigProfileTablesB.h"
#include "tests/app/solver_gen2/SolverTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kRotationTol = 1e-6f;  // 1 - |dot| of unit quaternions

class BodySolverBPreAlignmentTest : public test_support::Gen2SolverTest {};

TEST_F(BodySolverBPreAlignmentTest, TheEulerOffsetTurnsThePreAlignedRootAboutItsOwnYAxis) {
  Bind();
  ASSERT_EQ(p_.tables->PelvisIndex(), 0);  // the root the pre-alignment sets is the hips
  // The input root turned 90 degrees about x; offset (0, 90, 0). Rest rotations are the identity,
  // so the root stage gives the target hips the pre-aligned rotation itself.
  //   blend 1:   qx(90) * qy(90) = (0.5, 0.5, 0.5, 0.5);
  //   blend 0.5: qx(45) * qy(90) = (sin 22.5 cos 45, cos 22.5 sin 45, sin 22.5 sin 45, cos 22.5 cos 45)
  //              = (0.270598, 0.653281, 0.270598, 0.653281).
  // The offset applied first would give (0.5, 0.5, -0.5, 0.5) and (0.270598, 0.653281, -0.270598,
  // 0.653281).
  const struct {
    float blend;
    Quaternion expected;
  } cases[] = {{1.0f, Quaternion(0.5f, 0.5f, 0.5f, 0.5f)},
               {0.5f, Quaternion(0.270598f, 0.653281f, 0.270598f, 0.653281f)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blend);
    data_->Transform->FactorB = c.blend;
    data_->Transform->OffsetB = Vector3(0, 90, 0);
    ASSERT_TRUE(Init());
    RigWorldPoseSnapshot input(*p_.tables->RestPose());
    const Matrix4x4 root = input.LocalRef(0);
    const Quaternion turned = Quaternion::AngleAxis(90, Vector3::right);
    input.SetLocalMatrix(0, Matrix4x4::TRS(root.GetPosition(), turned, Vector3::one));
    input.UpdateGlobalsFrom(0);
    solver_->Update(true, false, false, false, &input, kDt, nullptr);
    EXPECT_TRUE(test_support::SameRotation(r_.humanoid.Bone(S::Hips)->rotation(), c.expected, kRotationTol));
  }
}

}  // namespace
}  // namespace appweave
