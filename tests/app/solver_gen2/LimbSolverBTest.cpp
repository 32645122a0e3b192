/*
 * Runs the limb solver's steps singly and as a whole, on a rig in its rest pose, and compares bone
 * poses and limb targets before and after. The solver changes the working pose and the targets in
 * place, so the tests keep copies as baselines. Offsets are edited in the shared solver data and
 * passed on with ApplySolverData before the solver is called. The last test needs no rig and
 * checks how the limb state repairs its arrays and copies that data.
 */
#include "app/solver_gen2/LimbSolverB.h"

#include <gtest/gtest.h>

#include "app/solver_gen2/RigProfilePlainB.h"
#include "app/solver_gen2/RigProfileTablesB.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/solver_gen2/SolverTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::Near;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kExact = 1e-5f;  // metres

class LimbSolverBTest : public test_support::Gen2SolverTest {
 protected:
  void SetUp() override {
    Bind();
    ASSERT_TRUE(Init());
    // Both poses are copies, so a test can bend work_ and still compare it with the profile's
    // untouched rest pose.
    work_ = *p_.plain->RestPose();
    input_ = *p_.tables->RestPose();
  }
  LimbSolverB& Solver() { return *solver_->LimbSolver(); }
  // Compares positions only: a target whose rotation changed still passes.
  static void ExpectSameTargets(const LimbTargetsB& a, const LimbTargetsB& b, float tolerance) {
    EXPECT_TRUE(Near(a.TrunkEndPosition, b.TrunkEndPosition, tolerance));
    for (std::size_t k = 0; k < 4; ++k) EXPECT_TRUE(Near(a.Positions[k], b.Positions[k], tolerance)) << k;
  }

  PoseHierarchy work_;
  PoseHierarchy input_;
};

TEST_F(LimbSolverBTest, SlotsByLimbType) {
  // Types 1 and 2 map to slots 0 and 1, types 4 and 5 to slots 2 and 3; -1 marks a type without a
  // slot. State(4) therefore goes with Positions[2] in these tests.
  const int32_t expected[] = {-1, 0, 1, -1, 2, 3, -1, -1};
  for (int32_t type = 0; type < 8; ++type) EXPECT_EQ(LimbSolverB::SlotOfLimbType(type), expected[type]) << type;
  EXPECT_TRUE(Solver().IsLimbEnabled(4));
  EXPECT_FALSE(Solver().IsLimbEnabled(3));
  EXPECT_FALSE(Solver().IsLimbEnabled(6));
  EXPECT_NE(Solver().HeadBone(), -1);
  EXPECT_TRUE(Solver().TrunkIsMultiBone());
}

TEST_F(LimbSolverBTest, ZeroOffsetsChangeNeitherThePoseNorTheTargets) {
  LimbTargetsB targets = Solver().BuildTargets(input_, work_);
  const LimbTargetsB before = targets.Clone();
  Solver().ApplyOffsets(targets, work_);
  ExpectSameTargets(targets, before, kExact);
  const PoseHierarchy& rest = *p_.plain->RestPose();
  for (int32_t b = 0; b < rest.BoneCount(); ++b) EXPECT_TRUE(Near(work_.LocalRef(b), rest.LocalRef(b), kExact)) << b;
}

TEST_F(LimbSolverBTest, TheRootOffsetCarriesTheTrunkAndArmTargetsButNotTheLegs) {
  data_->Offsets->TrunkOffsets->BaseOffset = VectorPairB({0, 0, 0.1f}, {0, 0, 0});
  // One spine offset: only the trunk target moves with it.
  (*data_->Offsets->TrunkOffsets->BoneOffsets) = {VectorPairB(), VectorPairB({0.05f, 0, 0}, {0, 0, 0})};
  solver_->ApplySolverData(*data_);
  LimbTargetsB targets = Solver().BuildTargets(input_, work_);
  const LimbTargetsB before = targets.Clone();
  Solver().ApplyRootOffset(work_, targets);
  // The root's rest frame is the world's: a shift of 10 cm along z.
  EXPECT_TRUE(Near(targets.TrunkEndPosition, before.TrunkEndPosition + Vector3(0, 0, 0.1f), kExact));
  EXPECT_TRUE(Near(targets.Positions[2], before.Positions[2] + Vector3(0, 0, 0.1f), kExact));
  EXPECT_TRUE(Near(targets.Positions[3], before.Positions[3] + Vector3(0, 0, 0.1f), kExact));
  EXPECT_TRUE(Near(targets.Positions[0], before.Positions[0], kExact));
  EXPECT_TRUE(Near(targets.Positions[1], before.Positions[1], kExact));

  // A second baseline, so that the checks below see the spine step's 5 cm without the 10 cm the
  // root step already added.
  const LimbTargetsB afterRoot = targets.Clone();
  Solver().ApplySpineOffsets(work_, targets);
  EXPECT_TRUE(Near(targets.TrunkEndPosition, afterRoot.TrunkEndPosition + Vector3(0.05f, 0, 0), kExact));
  for (std::size_t k = 0; k < 4; ++k) EXPECT_TRUE(Near(targets.Positions[k], afterRoot.Positions[k], kExact)) << k;
  // The offset bones' whole subtrees follow: the head moved with the trunk.
  const int32_t head = Solver().HeadBone();
  EXPECT_TRUE(Near(work_.GlobalRef(head).GetPosition(),
                   p_.plain->RestPose()->GlobalRef(head).GetPosition() + Vector3(0.05f, 0, 0.1f), kExact));
}

TEST_F(LimbSolverBTest, TheRefitRunsOnlyPastADriftOf1Millimetre) {
  data_->Offsets->UpperBodyReach = true;
  solver_->ApplySolverData(*data_);
  // Arm 4 is straight in the rest pose: a target just beyond its end along the arm stays
  // unreachable by that distance.
  const LimbSolveStateB& arm = State(4);
  const Vector3 end = work_.GlobalRef(arm.TargetEndBone()).GetPosition();
  const Vector3 along = (end - work_.GlobalRef(arm.TargetRootBone()).GetPosition()).normalized();
  // Targets 0 and 0.9 mm past the hand stay within the 1 mm limit and cause no re-fit; 5 mm
  // exceeds it and causes one.
  const struct {
    float beyond;
    int refits;
  } cases[] = {{0.0f, 0}, {0.0009f, 0}, {0.005f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.beyond);
    // Each case solves its own rest pose, so an earlier solve cannot bring the arm closer to the
    // next target.
    PoseHierarchy work(*p_.plain->RestPose());
    LimbTargetsB targets = Solver().ReadTargetsFromPose(work);
    targets.Positions[2] = end + along * c.beyond;
    const int before = Solver().RefitCount();
    Solver().Run(input_, work, targets, nullptr, false, false, kDt);
    EXPECT_EQ(Solver().RefitCount() - before, c.refits);
    EXPECT_TRUE(test_support::AllFinite(work));
  }
  // Off: never.
  data_->Offsets->UpperBodyReach = false;
  solver_->ApplySolverData(*data_);
  LimbTargetsB targets = Solver().ReadTargetsFromPose(work_);
  targets.Positions[2] = end + along * 0.5f;
  const int before = Solver().RefitCount();
  Solver().Run(input_, work_, targets, nullptr, false, false, kDt);
  EXPECT_EQ(Solver().RefitCount(), before);
}

TEST_F(LimbSolverBTest, AnOverrideRecordReplacesTheFourLimbTargetsButNeverTheTrunks) {
  LimbTargetsB targets = Solver().BuildTargets(input_, work_);
  const Vector3 trunk = targets.TrunkEndPosition;
  LimbTargetsB overrides = Solver().ReadTargetsFromPose(work_);
  // Lifts of 2, 4, 6 and 8 cm differ per slot, so a target copied into the wrong slot fails the
  // check.
  for (std::size_t k = 0; k < 4; ++k) overrides.Positions[k] += Vector3(0, 0.02f * static_cast<float>(k + 1), 0);
  overrides.TrunkEndPosition = Vector3(9, 9, 9);
  Solver().Run(input_, work_, targets, &overrides, true, true, kDt);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(targets.Positions[k], overrides.Positions[k]) << k;
  EXPECT_TRUE(Near(targets.TrunkEndPosition, trunk, kExact));
}

TEST_F(LimbSolverBTest, HeadFollowZeroReturnsTheHeadToItsRotationBeforeTheSolver) {
  data_->Offsets->HeadOffsets->FollowWeight = 0.0f;
  solver_->ApplySolverData(*data_);
  const int32_t head = Solver().HeadBone();
  // Has to be read before the trunk end turns, as that turn carries the head along.
  const Quaternion start = work_.GlobalRef(head).rotation();
  // Turn the trunk end; the head follows its parent in the solve, then returns.
  TurnWorld(work_, p_.plain->GetJointSlot(JointType::Trunk)->BoneIndices().back(), Quaternion::Euler(0, 0, 20));
  // With a follow weight of 0 the given rotation is restored in full, undoing the 20 degrees the
  // head took from the trunk.
  Solver().ApplyHeadOffset(work_, start);
  EXPECT_TRUE(test_support::SameRotation(work_.GlobalRef(head).rotation(), start));
}

TEST(LimbStateBTest, ArraysOfTheWrongLengthAreRepairedAndTheCopyStaysInRange) {
  engine::LogCapture log;
  LimbStateB state;
  // Leaves three of the four entries; the first LimbEnds call restores the length and logs one
  // error, the second finds nothing to mend.
  state.LimbEndsField()->pop_back();
  EXPECT_EQ(state.LimbEnds().size(), 4u);
  EXPECT_EQ(state.LimbEnds().size(), 4u);  // repaired once
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u);

  // A short and a missing source array: the copy walks the shorter one.
  SolverDataC2LimbState source;
  // One entry against the state's four: the copy stops after slot 0.
  source.LimbTargets->resize(1);
  (*source.LimbTargets)[0]->TargetPosition = {1, 2, 3};
  // A null array copies nothing, and the state keeps its own two clavicles.
  source.ArmParents = nullptr;
  source.ReachTolerance = 0.01f;
  state.CopyFrom(source);
  EXPECT_EQ(state.LimbEnds()[0]->TargetPosition, Vector3(1, 2, 3));
  EXPECT_EQ(state.Clavicles().size(), 2u);
  EXPECT_FLOAT_EQ(state.Tolerance, 0.01f);
  // The spine offsets stay shared with the data.
  source.TrunkOffsets->BoneOffsets->push_back(VectorPairB({1, 0, 0}, {}));
  // The entry was pushed after CopyFrom and is still seen, as both sides hold the same list.
  EXPECT_EQ(state.SpineOffsets().size(), 1u);
  (*source.LimbTargets)[0]->TargetPosition = {0, 0, 0};
  // Limb ends are copied by value, so zeroing the source afterwards leaves the state's numbers
  // alone.
  EXPECT_EQ(state.LimbEnds()[0]->TargetPosition, Vector3(1, 2, 3));
}

}  // namespace
}  // namespace appweave
