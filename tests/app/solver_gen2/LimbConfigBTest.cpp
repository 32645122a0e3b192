/*
 * Checks the limb records one at a time: their static rotation helpers on hand-made numbers, then
 * records built on a fixture rig. A record gets its chains from the source tables and the plain
 * target profile, then its solver data. The finger tests go on to read the bend axes in world
 * space and to rebuild known bends from a changed pose. The last tests feed in chains or solver
 * data that cannot be used and expect a skipped record, repaired gains or an exception.
 */
#include "app/solver_gen2/LimbConfigB.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/foundation/Errors.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/solver_gen2/Gen2TestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::LogType;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Near;
using test_support::SameRotation;

constexpr float kAngleTolerance = 1e-3f;  // degrees

TEST(LimbConfigBStaticTest, FingerTypesAndIndices) {
  // Types 7 to 11 and 12 to 16 are two runs of five, each counted from 0, so 9 gives 9 - 7 = 2 and
  // 16 gives 16 - 12 = 4. The neighbours 6 and 17 pin both ends of the range; a type outside it
  // gives -1.
  const std::pair<int32_t, int32_t> cases[] = {{6, -1}, {17, -1}, {-1, -1}, {7, 0}, {11, 4}, {12, 0}, {16, 4}, {9, 2}};
  for (const auto& [type, index] : cases) EXPECT_EQ(LimbConfigB::FingerIndexOf(type), index) << type;
  EXPECT_TRUE(LimbConfigB::IsThumbType(12));
  EXPECT_FALSE(LimbConfigB::IsThumbType(8));
  // 11 is the last type of the first run and 12 the first of the second, so this pair catches a
  // boundary that is off by one.
  EXPECT_TRUE(LimbConfigB::IsFirstHandFingerType(11));
  EXPECT_FALSE(LimbConfigB::IsFirstHandFingerType(12));
}

// The turn is about the axis through a and e, so a point keeps its place along the axis and its
// distance from it. Inputs that define no turn give identity, and AimPoint then hands back c
// itself.
TEST(LimbConfigBStaticTest, AimFrameTurnsAPointIntoThePlaneByTheSmallerTurn) {
  const Vector3 a{0, 0, 0};
  const Vector3 e{1, 0, 0};      // axis +x
  const Vector3 n{0, 0, 1};      // plane x-y
  // c already in the plane, on either side of the axis: no turn.
  EXPECT_TRUE(SameRotation(LimbConfigB::AimFrame(a, {0.5f, 1, 0}, e, n), Quaternion::identity));
  // With y = -1 the point lies on the far half of the plane. A frame that aimed at one fixed half
  // would turn it by 180 degrees here.
  EXPECT_TRUE(SameRotation(LimbConfigB::AimFrame(a, {0.5f, -1, 0}, e, n), Quaternion::identity));
  // c off the plane by 30 degrees: turned back into it, keeping its distance from the axis.
  const Vector3 c{0.5f, std::cos(0.5236f), std::sin(0.5236f)};
  // c is (0.5, 0.866, 0.5), at distance sqrt(0.75 + 0.25) = 1 from the x axis. Turned 30 degrees
  // back into the plane it must land on y = 1, z = 0.
  const Quaternion q = LimbConfigB::AimFrame(a, c, e, n);
  const Vector3 turned = q * c;
  EXPECT_NEAR(turned.z, 0.0f, 1e-5f);
  EXPECT_NEAR(turned.y, 1.0f, 1e-5f);
  EXPECT_TRUE(Near(LimbConfigB::AimPoint(a, c, e, n), turned, 1e-5f));

  engine::LogCapture log;
  // The third argument equals a, which leaves no axis to turn about: identity and one warning.
  EXPECT_TRUE(SameRotation(LimbConfigB::AimFrame(a, c, a, n), Quaternion::identity));
  EXPECT_EQ(log.Count(LogType::Warning), 1u);
  // A normal along the axis describes no plane that contains the axis, so this counts as bad input
  // too and adds the second warning.
  EXPECT_TRUE(SameRotation(LimbConfigB::AimFrame(a, c, e, {2, 0, 0}), Quaternion::identity));
  EXPECT_EQ(log.Count(LogType::Warning), 2u);
  EXPECT_TRUE(SameRotation(LimbConfigB::AimFrame(a, {3, 0, 0}, e, n), Quaternion::identity));
  EXPECT_EQ(log.Count(LogType::Warning), 2u);  // c on the axis: no warning
  EXPECT_TRUE(Near(LimbConfigB::AimPoint(a, c, a, n), c));
}

// Each helper is checked on a case that can be worked out by hand. Rotations are compared as
// rotations, so the sign of a quaternion matters only where w is tested directly.
TEST(LimbConfigBStaticTest, TwistSwingAndSmallUtilities) {
  const Vector3 axis{0, 1, 0};
  const Quaternion aboutAxis = Quaternion::AngleAxis(40, axis);
  // The axis is passed at three times unit length: the twist must not depend on how long the axis
  // is.
  EXPECT_TRUE(SameRotation(LimbConfigB::ExtractTwistCanonical(aboutAxis, axis * 3.0f), aboutAxis));
  // The negated quaternion is the same rotation, but its w is -cos(20 degrees), about -0.94. The
  // canonical form has to flip it back to w >= 0.
  EXPECT_GE(LimbConfigB::ExtractTwistCanonical(Quaternion(-aboutAxis.x, -aboutAxis.y, -aboutAxis.z, -aboutAxis.w), axis).w,
            0.0f);
  // A turn about x has no part about y, so nothing is left as twist.
  EXPECT_TRUE(SameRotation(LimbConfigB::ExtractTwistCanonical(Quaternion::AngleAxis(40, {1, 0, 0}), axis),
                           Quaternion::identity));
  EXPECT_TRUE(SameRotation(LimbConfigB::ExtractTwistCanonical(aboutAxis, Vector3::zero), Quaternion::identity));
  const Quaternion q = Quaternion::Euler(25, 40, -15);
  // The order matters: the twist is applied first and the swing after it. Multiplied the other way
  // round, the two would not in general give q back.
  EXPECT_TRUE(SameRotation(LimbConfigB::ExtractSwing(q, axis) * LimbConfigB::ExtractTwistCanonical(q, axis), q));
  EXPECT_TRUE(SameRotation(LimbConfigB::ExtractTwist(q, axis), LimbConfigB::ExtractTwistCanonical(q, axis)));

  EXPECT_FLOAT_EQ(LimbConfigB::EaseOutCubic(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(LimbConfigB::EaseOutCubic(1.0f), 1.0f);
  // 1 - (1 - 0.5)^3 = 1 - 0.125 = 0.875.
  EXPECT_FLOAT_EQ(LimbConfigB::EaseOutCubic(0.5f), 0.875f);
  Quaternion stored = Quaternion::identity;
  // The first call leaves q in stored, which is all that is wanted of it here. The second call
  // then finds no change and returns identity.
  LimbConfigB::TakeRotationDelta(stored, q);
  EXPECT_TRUE(SameRotation(LimbConfigB::TakeRotationDelta(stored, q), Quaternion::identity));
  std::vector<Quaternion> list{Quaternion::identity, aboutAxis};
  LimbConfigB::PremultiplyAll(list, aboutAxis);
  EXPECT_TRUE(SameRotation(list[1], Quaternion::AngleAxis(80, axis)));
  const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::identity, {2, 2, 2});
  // The turn acts on the rotation part alone. Turning the whole matrix about the origin would have
  // moved the position from (1, 2, 3) to (3, 2, -1).
  const Matrix4x4 rotated = LimbConfigB::RotateMatrix(90, axis, m);
  EXPECT_TRUE(Near(rotated.GetPosition(), {1, 2, 3}));
  EXPECT_TRUE(Near(rotated.lossyScale(), {2, 2, 2}));
  EXPECT_TRUE(SameRotation(rotated.rotation(), Quaternion::AngleAxis(90, axis)));
}

// Binds a fresh pair of profiles for each test, so a test may edit their slots without touching
// another. Such edits have to come before the record is built, because BuildChains reads the
// slots.
class LimbConfigBTest : public test_support::SceneTest {
 protected:
  void SetUp() override {
    r_ = test_support::BuildGen2Rig();
    p_ = test_support::BindBoth(r_);
  }
  LimbConfigB Built(int32_t type) {
    LimbConfigB record(type);
    // BuildChains also returns true for a record that ends up skipped, so this check holds for the
    // unsolvable records below as well. It has to be an EXPECT: a fatal ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(record.BuildChains(*p_.tables, *p_.plain));
    record.ApplySolverData(*SolverDataC2::CreateDefault());
    return record;
  }

  test_support::Gen2Rig r_;
  test_support::BoundProfiles p_;
};

// An arm record has entry depths but no bend axes, bend sum or tip offset; those belong to the
// fingers. A slot emptied on the target side is not a failure: the record still counts as built,
// with no entries to solve.
TEST_F(LimbConfigBTest, BodyRecordsHoldDepthsOnlyAndEmptySlotsLeaveARecordUnbound) {
  const LimbConfigB arm = Built(4);
  EXPECT_TRUE(arm.Built());
  EXPECT_FALSE(arm.Skipped());
  EXPECT_EQ(arm.EntryDepths(), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_TRUE(arm.RestBendAxes().empty());
  EXPECT_TRUE(arm.JointBendAxes().empty());
  EXPECT_EQ(arm.RestBendSum(), 0.0f);
  EXPECT_TRUE(Near(arm.TipOffset(), Vector3::zero));

  p_.plain->GetJointSlot(JointType::Head)->SetBoneIndices({});
  LimbConfigB head(6);
  EXPECT_TRUE(head.BuildChains(*p_.tables, *p_.plain));
  EXPECT_TRUE(head.Built());
  EXPECT_TRUE(head.EntryDepths().empty());
}

// Types 8 and 13 both have finger index 1, one on each hand, so the same checks run on mirrored
// chains.
TEST_F(LimbConfigBTest, AFingerBendsAboutAHorizontalAxisAcrossItsBonesHeldInItsParentsFrame) {
  // The fixture's hand A fingers run along -x, hand B's along +x (turned a little about y by the
  // rest pose's wrists): up x direction is a horizontal axis across the finger, +z for hand A.
  for (const int32_t type : {8, 13}) {
    SCOPED_TRACE(type);
    const LimbConfigB finger = Built(type);
    ASSERT_EQ(finger.JointBendAxes().size(), 3u);
    ASSERT_EQ(finger.RestBendAxes().size(), 3u);
    const PoseHierarchy& rest = *p_.tables->RestPose();
    const auto s = finger.SourceSlot()->BoneIndices();
    for (size_t j = 0; j < 3; ++j) {
      // The axes are stored in the frame of each joint's parent, so the parent's global matrix
      // brings them to world space. For joint 0 that parent is the bone above the finger's chain.
      const int32_t parent = p_.tables->Parents()[static_cast<size_t>(s[j])];
      const Vector3 world = rest.GetGlobalMatrix(parent).MultiplyVector(finger.JointBendAxes()[j]);
      // The bone runs from joint j to the next one. The last joint has no successor in the chain,
      // so the clamps make j = 2 reuse the direction from joint 1 to joint 2.
      const Vector3 bone = rest.GlobalRef(s[std::min<size_t>(j + 1, 2)]).GetPosition() -
                           rest.GlobalRef(s[std::min<size_t>(j, 1)]).GetPosition();
      EXPECT_NEAR(world.magnitude(), 1.0f, 1e-5f) << j;
      EXPECT_NEAR(world.y, 0.0f, 1e-5f) << j;
      EXPECT_NEAR(Vector3::Dot(world, bone.normalized()), 0.0f, 1e-5f) << j;
      // The hands point opposite ways along x, which flips the sign of the axis. The bound of 0.9
      // leaves about 25 degrees of room for the turned wrists.
      EXPECT_GT(type == 8 ? world.z : -world.z, 0.9f) << j;
    }
    // The fingertip lies 0.018 beyond the last joint.
    EXPECT_NEAR(finger.TipOffset().magnitude(), 0.018f, 1e-6f);
    EXPECT_GT(finger.RestBendSum(), 30.0f);
  }
}

// Puts known bends into the two outer joints and expects the frame solve to find them again, each
// as an angle about that joint's stored axis.
TEST_F(LimbConfigBTest, FingerFrameRebuildsTheBendsAboutTheRestBendAxes) {
  const LimbConfigB finger = Built(9);
  const auto s = finger.SourceSlot()->BoneIndices();
  const PoseHierarchy& rest = *p_.tables->RestPose();
  // Bend the middle and last joints about their bend axes by 30 and 20 degrees.
  PoseHierarchy pose(rest);
  for (const auto& [j, degrees] : {std::pair{1, 30.0f}, std::pair{2, 20.0f}}) {
    const Matrix4x4& m = pose.LocalRef(s[static_cast<size_t>(j)]);
    // The bend multiplies from the left because the axis is given in the parent's frame. The old
    // rotation is read from m before the call writes to the same matrix.
    finger.SetJointRotation(j, pose, Quaternion::AngleAxis(degrees, finger.JointBendAxes()[static_cast<size_t>(j)]) * m.rotation());
  }
  // The bends were written as local rotations, so the globals from the finger's root down are
  // brought up to date before the solve.
  pose.UpdateGlobalsFrom(s[0]);
  const LimbConfigB::FingerFrame frame = finger.SolveFingerFrame(pose);
  // Only the size of the angles is checked here. The sign is covered by the next checks, which
  // rebuild q1 and q2 from the signed alpha and beta over the rest locals.
  EXPECT_NEAR(std::fabs(frame.alpha), 30.0f, 0.05f);
  EXPECT_NEAR(std::fabs(frame.beta), 20.0f, 0.05f);
  EXPECT_TRUE(SameRotation(frame.q1, Quaternion::AngleAxis(frame.alpha, finger.JointBendAxes()[1]) *
                                         rest.LocalRef(s[1]).rotation()));
  EXPECT_TRUE(SameRotation(frame.q2, Quaternion::AngleAxis(frame.beta, finger.JointBendAxes()[2]) *
                                         rest.LocalRef(s[2]).rotation()));

  // A finger straight in its plane has no bend.
  PoseHierarchy flat(rest);
  for (int32_t j = 0; j < 3; ++j) finger.SetJointRotation(j, flat, Quaternion::identity);
  flat.UpdateGlobalsFrom(s[0]);
  const LimbConfigB::FingerFrame straight = finger.SolveFingerFrame(flat);
  EXPECT_NEAR(straight.alpha, 0.0f, kAngleTolerance);
  EXPECT_NEAR(straight.beta, 0.0f, kAngleTolerance);
}

TEST_F(LimbConfigBTest, SetAndBlendJointRotationKeepTranslationAndScale) {
  const LimbConfigB arm = Built(4);
  PoseHierarchy pose(*p_.tables->RestPose());
  const int32_t bone = arm.SourceSlot()->BoneIndices()[2];
  // The translation and the uneven scale differ from plain defaults, so a write that rebuilt the
  // matrix from the rotation alone would show.
  pose.SetLocalMatrix(bone, Matrix4x4::TRS({0.3f, 0, 0}, Quaternion::identity, {1, 2, 1}));
  arm.SetJointRotation(2, pose, Quaternion::Euler(0, 0, 90));
  EXPECT_TRUE(Near(pose.LocalRef(bone).GetPosition(), {0.3f, 0, 0}));
  EXPECT_TRUE(Near(pose.LocalRef(bone).lossyScale(), {1, 2, 1}));
  EXPECT_TRUE(SameRotation(pose.LocalRef(bone).rotation(), Quaternion::Euler(0, 0, 90)));
  // Halfway between 90 degrees and identity is 45. A weight of 0.5 does not tell which end a
  // weight of 1 would reach.
  arm.BlendJointRotation(2, pose, 0.5f, Quaternion::identity);
  EXPECT_TRUE(SameRotation(pose.LocalRef(bone).rotation(), Quaternion::Euler(0, 0, 45)));
}

// Shows that a skipped record may still be solved each frame: it warns and leaves the working
// pose's locals as they were.
TEST_F(LimbConfigBTest, UnsolvableRecordsAreSkippedWithAWarningEveryFrame) {
  // A finger of two joints on the source side, and a head entry without a place on its chain.
  p_.tables->GetJointSlot(JointType::FingerA3)->SetBoneIndices(
      std::vector<int32_t>(p_.tables->GetJointSlot(JointType::FingerA3)->BoneIndices().begin(),
                           p_.tables->GetJointSlot(JointType::FingerA3)->BoneIndices().begin() + 2));
  auto entries = std::vector<JointMapEntry>(p_.plain->GetJointSlot(JointType::Head)->Entries().begin(),
                                            p_.plain->GetJointSlot(JointType::Head)->Entries().end());
  entries[1].keypoint = 0;
  // The bone indices are copied before the entries are assigned and put back afterwards, so the
  // slot keeps its bones and only the keypoint of entry 1 differs.
  const auto indices = std::vector<int32_t>(p_.plain->GetJointSlot(JointType::Head)->BoneIndices().begin(),
                                            p_.plain->GetJointSlot(JointType::Head)->BoneIndices().end());
  p_.plain->GetJointSlot(JointType::Head)->AssignEntries(entries);
  p_.plain->GetJointSlot(JointType::Head)->SetBoneIndices(indices);

  LimbConfigB finger = Built(9);
  LimbConfigB head = Built(6);
  EXPECT_TRUE(finger.Skipped());
  EXPECT_TRUE(head.Skipped());
  PoseHierarchy input(*p_.tables->RestPose());
  PoseHierarchy work(*p_.plain->RestPose());
  const PoseHierarchy before(work);
  engine::LogCapture log;
  for (int frame = 0; frame < 2; ++frame) {
    finger.SolveLimb(input, work);
    head.SolveLimb(input, work);
  }
  // Two records over two frames, one warning each time: 2 x 2 = 4.
  EXPECT_EQ(log.Count(LogType::Warning), 4u);
  EXPECT_TRUE(log.Contains(LogType::Warning, "type 9"));
  EXPECT_EQ(work.LocalDifference(before), 0.0f);
}

// Solver data can be applied before any chains are built. The record takes its own copy of the
// gains, so later edits to the shared data reach it only through another ApplySolverData.
TEST_F(LimbConfigBTest, ApplySolverDataNeedsTheArmAndHandRecords) {
  LimbConfigB finger(7);
  auto data = SolverDataC2::CreateDefault();
  EXPECT_EQ(*finger.GetFingerCurve().curlA, (std::vector<float>{0, 0, 0, 0}));  // before any data
  *data->Hands->curlA = {0.5f, 0.25f, 0, 1};
  data->Hands->firstFingerTwistKeepB = 0.25f;
  finger.ApplySolverData(*data);
  EXPECT_EQ(*finger.GetFingerCurve().curlA, (std::vector<float>{0.5f, 0.25f, 0, 1}));
  // This compares the pointers, not the values: equal contents in a different array.
  EXPECT_NE(finger.GetFingerCurve().curlA, data->Hands->curlA);  // the record's own copy
  EXPECT_EQ(finger.GetFingerCurve().firstFingerTwistKeepB, 0.25f);
  // A gain array of another length is repaired to four zero gains, never read past its end.
  data->Hands->curlB = std::make_shared<std::vector<float>>(std::vector<float>{0.5f});
  finger.ApplySolverData(*data);
  EXPECT_EQ(*finger.GetFingerCurve().curlB, (std::vector<float>{0, 0, 0, 0}));
  // Unlike a gain array of the wrong length, a missing hand record is not repaired but reported by
  // an exception.
  data->Hands = nullptr;
  EXPECT_THROW(finger.ApplySolverData(*data), ArgumentMissingError);
}

}  // namespace
}  // namespace appweave
