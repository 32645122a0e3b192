// The upper-body re-fit: how its corrections reach the working pose, and the distance group that
// holds the two shoulders apart while the tree IK solves.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/pose/BonePoseTable.h"
#include "app/solver_gen2/LimbSolverB.h"
#include "app/solver_gen2/RigProfilePlainB.h"
#include "app/solver_gen2/RigProfileTablesB.h"
#include "tests/app/solver_gen2/SolverTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::Near;
using test_support::SameRotation;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kPoseTolM = 1e-4f;      // a pose rebuilt from rotations down a chain of ten bones
constexpr float kRotationTol = 1e-6f;  // 1 - |dot| of unit quaternions

class LimbSolverBRefitTest : public test_support::Gen2SolverTest {
 protected:
  void SetUp() override {
    Bind();
    data_->Offsets->UpperBodyReach = true;
    ASSERT_TRUE(Init());
    work_ = *p_.plain->RestPose();
    input_ = *p_.tables->RestPose();
  }
  LimbSolverB& Solver() { return *solver_->LimbSolver(); }

  // Arm A's target 5 cm beyond its straight arm's reach, turned 30 degrees about z; arm B's target
  // where its hand is. Arm A cannot reach, so the re-fit runs, and it pulls one shoulder only.
  LimbTargetsB DriftingTargets() {
    LimbTargetsB targets = Solver().ReadTargetsFromPose(work_);
    const LimbSolveStateB& arm = State(4);
    const Vector3 end = work_.GlobalRef(arm.TargetEndBone()).GetPosition();
    const Vector3 along = (end - work_.GlobalRef(arm.TargetRootBone()).GetPosition()).normalized();
    targets.Positions[2] = end + along * 0.05f;
    targets.Rotations[2] = kHandTurn;
    return targets;
  }

  const Quaternion kHandTurn = Quaternion::AngleAxis(30.0f, Vector3::forward);
  PoseHierarchy work_;
  PoseHierarchy input_;
};

TEST_F(LimbSolverBRefitTest, EachCorrectionTurnsItsBoneInItsOwnFrameSoTheSolvedPoseIsReached) {
  LimbTargetsB targets = DriftingTargets();
  const int before = Solver().RefitCount();
  Solver().Run(input_, work_, targets, nullptr, false, false, kDt);
  ASSERT_EQ(Solver().RefitCount(), before + 1);
  // Applied after each bone's current local transform, the corrections rebuild exactly the pose the
  // bone table solved: every re-fit bone stands at its solved position and rotation (applied before
  // it, they would turn each bone's offset from its parent as well and move it).
  const auto& bones = Solver().RefitBones();
  const std::vector<Matrix4x4> solved = Solver().BoneTable().SolvedMatrices();
  ASSERT_EQ(solved.size(), bones.size());
  for (std::size_t i = 0; i < bones.size(); ++i) {
    SCOPED_TRACE(bones[i]);
    const Matrix4x4& g = work_.GlobalRef(bones[i]);
    EXPECT_TRUE(Near(g.GetPosition(), solved[i].GetPosition(), kPoseTolM));
    EXPECT_TRUE(SameRotation(g.rotation(), solved[i].rotation(), kRotationTol));
  }
  // The hands take their targets' rotations: arm A's the 30 degree turn, arm B's its own.
  EXPECT_TRUE(SameRotation(work_.GlobalRef(State(4).TargetEndBone()).rotation(), kHandTurn, kRotationTol));
  EXPECT_TRUE(SameRotation(work_.GlobalRef(State(5).TargetEndBone()).rotation(), targets.Rotations[3], kRotationTol));
}

TEST_F(LimbSolverBRefitTest, BothArmsTakingPartKeepTheirShouldersAtTheirDistanceBeforeTheSolve) {
  LimbTargetsB targets = DriftingTargets();
  Solver().Run(input_, work_, targets, nullptr, false, false, kDt);
  // The same tree, solved here with and without the shoulder group: records chain..., root A,
  // end A, root B, end B, the effectors below the ends.
  const BonePoseTable& table = Solver().BoneTable();
  const auto& records = table.Records();
  const std::size_t chain = records.size() - 4;
  auto rebuild = [&](bool withGroup) {
    BonePoseTable t(table.Iterations(), table.Tolerance());
    for (const auto& r : records) {
      const std::optional<std::string> parent = r->Parent ? std::optional(r->Parent->Name) : std::nullopt;
      t.AddRecord(r->Name, parent, Matrix4x4::TRS(r->Position, r->Rotation, Vector3::one));
    }
    for (const auto& target : table.Targets()) {
      t.AddRecordWithChild(target->Name, target->EffectorParent->Name, target->Position, target->Rotation);
    }
    const BonePoseRecord& a = *records[chain];
    const BonePoseRecord& b = *records[chain + 2];
    if (withGroup) t.AddGroup("shoulders", a.Name, b.Name, (a.Position - b.Position).magnitude());
    t.UpdateTree();
    return t.CreateEntry();
  };
  const auto expected = rebuild(true);
  const auto ungrouped = rebuild(false);
  const auto& actual = Solver().RefitRotations();
  ASSERT_EQ(actual.size(), expected.size());
  bool groupMatters = false;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_TRUE(SameRotation(actual[i], expected[i], kRotationTol)) << i;
    groupMatters = groupMatters || !SameRotation(ungrouped[i], expected[i], kRotationTol);
  }
  EXPECT_TRUE(groupMatters) << "the case does not tell a grouped solve from an ungrouped one";
}

}  // namespace
}  // namespace appweave
