// The smaller pieces of the first-generation limb solve: the rotation helpers, the target set, the
// offset record, the limb twist and the finger shaping switches.
#include <gtest/gtest.h>

#include "app/avatar/SkeletonDefinition.h"
#include "app/pose/LimbKinematics.h"
#include "app/pose/RigWorldPoseSnapshot.h"
#include "app/solver_gen1/LimbStateA.h"
#include "app/solver_gen1/LimbTargetSet.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Gen1Rig;

// Covers the small rotation helpers, including the inputs for which no rotation can be found:
// those give the identity, with or without a warning.
TEST(LimbKinematicsTest, AimFrameTurnsIntoThePlaneAndGuardsDegenerateAxes) {
  engine::LogCapture log;
  // B one unit off the x axis along z; the plane normal z: B must turn into the x-y plane.
  const Quaternion q = LimbKinematics::AimFrame({0, 0, 0}, {0.5f, 0, 1}, {1, 0, 0}, {0, 0, 1});
  // Turning about x keeps the 0.5 and moves the off-axis part, one unit along z, onto y. Either
  // sign of y lies in the plane, so both are accepted.
  EXPECT_TRUE(test_support::Near(q * Vector3(0.5f, 0, 1), {0.5f, 1, 0}) ||
              test_support::Near(q * Vector3(0.5f, 0, 1), {0.5f, -1, 0}));
  // A zero axis, and on the next line an axis parallel to the plane normal, leave no usable frame.
  // Each returns the identity and logs one warning, which makes the two counted below.
  EXPECT_EQ(LimbKinematics::AimFrame({0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}), Quaternion::identity);
  EXPECT_EQ(LimbKinematics::AimFrame({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}), Quaternion::identity);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 2u);
  EXPECT_EQ(LimbKinematics::AimFrame({0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 1}), Quaternion::identity);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 2u);  // B on the axis: silently
  // Twist about the rotation's own axis is the rotation; about a perpendicular one, none.
  const Quaternion turn = Quaternion::AngleAxis(40.0f, Vector3::up);
  EXPECT_TRUE(test_support::SameRotation(LimbKinematics::TwistAbout(turn, Vector3::up), turn));
  EXPECT_TRUE(test_support::SameRotation(LimbKinematics::TwistAbout(turn, Vector3::right), Quaternion::identity));
  Quaternion previous = turn;
  Quaternion delta;
  // The previous and current rotations are equal, so the step between them is the identity.
  LimbKinematics::StepDelta(previous, delta, turn);
  EXPECT_TRUE(test_support::SameRotation(delta, Quaternion::identity));
}

TEST(LimbTargetSetTest, BoneChangeMovesOnlyTheSelectedTargets) {
  LimbTargetSet set;
  for (size_t i = 0; i < 4; ++i) {
    set.Positions[i] = Vector3(static_cast<float>(i), 0, 0);
    set.Rotations[i] = Quaternion::identity;
  }
  set.TrunkEndRotation = Quaternion::identity;
  const Matrix4x4 before = Matrix4x4::identity;
  // Going from the identity to this matrix is a lift of one unit along y, so each selected target
  // should rise by exactly that.
  const Matrix4x4 after = Matrix4x4::TRS({0, 1, 0}, Quaternion::identity, Vector3::one);
  LimbTargetSet moved = set;
  // The mask 25 is 1 + 8 + 16: three bits for the three targets that move. The bits for 2 and 4
  // are clear, and Positions 0 and 1 stay put.
  moved.ApplyBoneChange(25, before, after);  // trunk end, ArmA, ArmB
  EXPECT_EQ(moved.TrunkEndPosition, Vector3(0, 1, 0));
  EXPECT_EQ(moved.Positions[0], set.Positions[0]);
  EXPECT_EQ(moved.Positions[1], set.Positions[1]);
  EXPECT_EQ(moved.Positions[2], set.Positions[2] + Vector3(0, 1, 0));
  EXPECT_EQ(moved.Positions[3], set.Positions[3] + Vector3(0, 1, 0));
  LimbTargetSet same = set;
  same.ApplyBoneChange(0, before, after);
  EXPECT_EQ(same.TrunkEndPosition, Vector3::zero);
}

// CopyFrom mixes two kinds of copying: limb targets are copied by value into parts the state
// already owns, while the trunk's bone offsets are shared by pointer.
TEST(LimbStateATest, CopiesValuesSharesTheTrunkArrayAndRepairsItsArrays) {
  LimbStateA state;
  EXPECT_EQ(state.ReachTolerance, 0.001f);
  EXPECT_EQ(state.HeadOffsets->FollowWeight, 1.0f);
  SolverDataCLimbState data;
  data.TrunkOffsets->BoneOffsets->push_back(VectorPairA({1, 0, 0}, {}));
  (*data.LimbTargets)[2]->TargetPosition = {0, 0, 1};
  data.ReachTolerance = 0.01f;
  // Kept across the copy to show that the part object itself survives, so code holding a pointer
  // to it sees the new values.
  const auto part = (*state.LimbTargets())[2];
  state.CopyFrom(data);
  EXPECT_EQ((*state.LimbTargets())[2], part);  // parts are kept, values copied
  EXPECT_EQ(part->TargetPosition, Vector3(0, 0, 1));
  // Equal pointers mean one array with two holders: an offset added through the data is also seen
  // by the state.
  EXPECT_EQ(state.TrunkOffsets->BoneOffsets, data.TrunkOffsets->BoneOffsets);
  (*data.LimbTargets)[2]->TargetPosition = {5, 5, 5};
  EXPECT_EQ(part->TargetPosition, Vector3(0, 0, 1));
  // A shorter source array copies what it has.
  (*state.LimbTargets())[3]->TargetPosition = {7, 7, 7};
  // The source now has three targets, so the fourth part of the state keeps its 7, 7, 7.
  data.LimbTargets->pop_back();
  EXPECT_NO_THROW(state.CopyFrom(data));
  EXPECT_EQ((*state.LimbTargets())[3]->TargetPosition, Vector3(7, 7, 7));
  engine::LogCapture log;
  state.LimbTargetsField->pop_back();
  // The getter finds three parts instead of four and rebuilds the array. Element 2 held 5, 5, 5
  // from the second copy and now reads zero, so the whole array is renewed, not just the lost
  // part. The repair logs one error, and later calls find four parts and log nothing.
  EXPECT_EQ(state.LimbTargets()->size(), 4u);
  EXPECT_EQ((*state.LimbTargets())[2]->TargetPosition, Vector3::zero);
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
}

class LimbRigTest : public test_support::SceneTest {
 protected:
  void SetUp() override { test_support::InstallGen1Seams(); }
};

TEST_F(LimbRigTest, TwistTurnsTheStartAndTheEndFollowsByItsWeight) {
  Gen1Rig r(test_support::MakeRiggedAvatar());
  const auto& slot = *r.plain.GetJointSlot(JointType::ArmA);
  // ChainStartIndex is a position within the slot, and BoneIndices turns it into the bone index
  // that the pose uses.
  const int32_t shoulder = slot.BoneIndices()[static_cast<size_t>(slot.ChainStartIndex())];
  const int32_t wrist = slot.BoneIndices()[static_cast<size_t>(slot.ChainEndIndex())];
  LimbTwistA& twist = *r.solver->SegmentTwists()[2];
  ASSERT_TRUE(twist.Usable());
  for (const float follow : {0.0f, 1.0f}) {
    // Each pass starts from a new copy of the rest pose, so the second twist does not add to the
    // first.
    PoseHierarchy work = dynamic_cast<const PoseHierarchy&>(*r.plain.RestPose());
    const Quaternion wristBefore = work.GlobalRef(wrist).rotation();
    twist.Twist() = TwistSettingsA{30.0f, follow};
    twist.Apply(work);
    // The arm points along negative x at rest, so the twist axis is left. The turn is multiplied
    // on the left because it is applied in global space.
    const Quaternion expected = Quaternion::AngleAxis(30.0f, Vector3::left) * wristBefore;
    // The shoulder is compared with the bare turn, which relies on its global rotation being the
    // identity at rest.
    EXPECT_TRUE(test_support::SameRotation(work.GlobalRef(shoulder).rotation(),
                                           Quaternion::AngleAxis(30.0f, Vector3::left)));
    // With a follow weight of 0 the wrist keeps its global rotation although its parent chain has
    // turned; with 1 it takes the full 30 degrees.
    EXPECT_TRUE(test_support::SameRotation(work.GlobalRef(wrist).rotation(), follow == 0.0f ? wristBefore : expected));
  }
  PoseHierarchy work = dynamic_cast<const PoseHierarchy&>(*r.plain.RestPose());
  twist.Twist() = TwistSettingsA{0.00005f, 1.0f};
  twist.Apply(work);
  // A twist of 0.00005 is treated as none: the tolerance is zero, so the wrist matrix must be
  // exactly unchanged even at full follow weight.
  EXPECT_TRUE(test_support::Near(work.GlobalRef(wrist), dynamic_cast<const PoseHierarchy&>(*r.plain.RestPose()).GlobalRef(wrist), 0.0f));
}

TEST_F(LimbRigTest, FingerShapingWithEveryOptionOffLeavesTheInputAndACurlNeedsMoreThanAHundredth) {
  Gen1Rig r(test_support::MakeRiggedAvatar());
  // Configs are counted from 0 and joint types from 1, so element 7 belongs to type 8; the next
  // check guards that offset.
  LimbConfigA& index = *r.solver->LimbConfigs()[7];  // joint type 8
  ASSERT_EQ(index.LimbType(), 8);
  ASSERT_TRUE(index.HasFingerRest());
  EXPECT_GT(index.RestAngleSum(), 30.0f);
  // Bend the index finger so curl and spread have something to act on.
  RigWorldPoseSnapshot bent = test_support::CaptureInput(r);
  for (const int32_t b : index.TablesSlot()->BoneIndices()) {
    const Matrix4x4 local = bent.LocalRef(b);
    bent.SetLocalMatrix(b, Matrix4x4::TRS(local.GetPosition(), Quaternion::Euler(0, 0, 40), Vector3::one));
  }
  bent.UpdateGlobalsFrom(0);
  // Runs one solve with the given settings on new copies of the bent input and the working pose,
  // so calls do not affect each other. The settings reach the limb through ApplySolverData, which
  // must come before SolveLimb. It returns the source pose because finger shaping is written
  // there.
  auto solvedSource = [&](float curl, bool blend, float spread) {
    r.data->Hands->fingerRestBlendA = blend;
    r.data->Hands->spreadStrengthA = spread;
    (*r.data->Hands->curlA)[0] = curl;
    index.ApplySolverData(*r.data);
    RigWorldPoseSnapshot source = bent;
    PoseHierarchy work = r.solver->WorkingPose();
    index.SolveLimb(source, work);
    return source;
  };
  const auto off = solvedSource(0.0f, false, 0.0f);
  const auto tiny = solvedSource(0.01f, false, 0.0f);
  // The threshold is exclusive: a curl of 0.01 must leave the locals exactly as they were, while
  // 0.0101 must change the first bone.
  const auto curled = solvedSource(0.0101f, false, 0.0f);
  for (const int32_t b : index.TablesSlot()->BoneIndices()) {
    EXPECT_TRUE(test_support::Near(off.LocalRef(b), bent.LocalRef(b), 0.0f)) << b;
    EXPECT_TRUE(test_support::Near(tiny.LocalRef(b), bent.LocalRef(b), 0.0f)) << b;
  }
  const int32_t first = index.TablesSlot()->BoneIndices()[0];
  const int32_t second = index.TablesSlot()->BoneIndices()[1];
  // The curl is barely over the threshold, so the change is tiny and the tolerance has to be just
  // as small to notice it.
  EXPECT_FALSE(test_support::Near(curled.LocalRef(first), bent.LocalRef(first), 1e-7f));
  // A curl turns only the first bone: the second keeps its global matrix.
  EXPECT_TRUE(test_support::Near(curled.GlobalRef(second), bent.GlobalRef(second), 1e-5f));
  // The blend and spread keep the pose finite.
  const auto shaped = solvedSource(0.5f, true, 1.0f);
  for (const int32_t b : index.TablesSlot()->BoneIndices()) {
    // All 16 matrix elements are checked, since a bad value in the rotation part would not show in
    // the position.
    for (int e = 0; e < 16; ++e) EXPECT_TRUE(std::isfinite(shaped.GlobalRef(b)[e]));
  }
}

}  // namespace
}  // namespace appweave
