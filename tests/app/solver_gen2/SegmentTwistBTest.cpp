/*
 * Checks how SegmentTwistB turns a limb about the line between two of its joints, and how much of
 * that turn the end joint takes on. The fixture binds a twist to limb 4 of the plain profile,
 * hands it the settings, then applies it to a copy of the rest pose. The profile's own rest pose
 * is left untouched, so the tests build their expected rotations from it. One test gives the limb
 * no length, where no axis exists, and also covers the static vector helpers.
 */
#include "app/solver_gen2/SegmentTwistB.h"

#include <gtest/gtest.h>

#include "app/solver_gen2/RigProfilePlainB.h"
#include "tests/app/solver_gen2/SolverTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::SameRotation;

class SegmentTwistBTest : public test_support::Gen2SolverTest {
 protected:
  void SetUp() override { Bind(); }
  // Twists arm 4 of a rest working pose; returns it.
  PoseHierarchy Twist(float degrees, float follow) {
    SegmentTwistB twist(4);
    EXPECT_TRUE(twist.Bind(*p_.plain));
    SolverDataC2Range settings;
    settings.ValueA = degrees;
    settings.ValueB = follow;
    twist.ApplySettings(settings);
    PoseHierarchy work(*p_.plain->RestPose());
    twist.Apply(work);
    return work;
  }
  // Turns a position within slot 4's bone list into a bone index of the pose. The Kind2 and Kind3
  // positions are of the first sort, and LocalRef and GlobalRef need the second.
  int32_t Bone(int32_t position) const {
    return p_.plain->GetJointSlot(4)->BoneIndices()[static_cast<std::size_t>(position)];
  }
  int32_t Upper() const { return Bone(p_.plain->GetJointSlot(4)->Kind2Position()); }
  int32_t Lower() const { return Bone(p_.plain->GetJointSlot(4)->Kind3Position()); }
};

TEST_F(SegmentTwistBTest, NoAngleNoTurn) {
  const PoseHierarchy& rest = *p_.plain->RestPose();
  for (const float degrees : {0.0f, 0.00005f}) {
    const PoseHierarchy work = Twist(degrees, 1.0f);
    // Compares exactly, without a tolerance: an angle as small as 0.00005 degrees must leave the
    // locals as they were, not merely close to them.
    for (int32_t b = 0; b < rest.BoneCount(); ++b) EXPECT_EQ(work.LocalRef(b), rest.LocalRef(b)) << b;
  }
}

TEST_F(SegmentTwistBTest, TheLimbTurnsAboutItsAxisAndTheEndFollowsByItsWeight) {
  const PoseHierarchy& rest = *p_.plain->RestPose();
  const Vector3 axis = (rest.GlobalRef(Lower()).GetPosition() - rest.GlobalRef(Upper()).GetPosition()).normalized();
  const struct {
    float degrees;
    float follow;
    float endTurn;  // degrees of the end joint's own world turn
  } cases[] = {{90.0f, 1.0f, 90.0f}, {-90.0f, 1.0f, -90.0f}, {90.0f, 0.0f, 0.0f}, {90.0f, 0.5f, 45.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    SCOPED_TRACE(c.follow);
    const PoseHierarchy work = Twist(c.degrees, c.follow);
    EXPECT_TRUE(SameRotation(work.GlobalRef(Upper()).rotation(),
                             Quaternion::AngleAxis(c.degrees, axis) * rest.GlobalRef(Upper()).rotation()));
    // A follow of 0 keeps the end's world rotation at rest although the joints above it turned by
    // 90 degrees; a follow of 0.5 gives it 90 * 0.5 = 45.
    EXPECT_TRUE(SameRotation(work.GlobalRef(Lower()).rotation(),
                             Quaternion::AngleAxis(c.endTurn, axis) * rest.GlobalRef(Lower()).rotation()));
    // The end stays where it was: the turn is about the line through it.
    EXPECT_TRUE(test_support::Near(work.GlobalRef(Lower()).GetPosition(), rest.GlobalRef(Lower()).GetPosition()));
  }
}

TEST_F(SegmentTwistBTest, CoincidentJointsGiveNoAxisAndNoTurn) {
  auto rest = std::make_shared<PoseHierarchy>(*p_.plain->RestPose());
  const auto arm = p_.plain->GetJointSlot(4)->BoneIndices();
  // Starts one past the upper joint, so that joint keeps its place and the later ones up to the
  // end collapse onto it.
  for (int32_t i = p_.plain->GetJointSlot(4)->Kind2Position() + 1; i <= p_.plain->GetJointSlot(4)->Kind3Position(); ++i) {
    const Matrix4x4 local = rest->LocalRef(arm[static_cast<std::size_t>(i)]);
    rest->SetLocalMatrix(arm[static_cast<std::size_t>(i)], Matrix4x4::TRS(Vector3::zero, local.rotation(), Vector3::one));
  }
  // The working copy and the expected rotation are both read from rest, so its globals must match
  // the collapsed locals first.
  rest->UpdateGlobalsFrom(0);
  SegmentTwistB twist(4);
  twist.Bind(*p_.plain);
  twist.Settings().TwistDegrees = 45.0f;
  twist.Settings().ChildFollow = 1.0f;
  PoseHierarchy work(*rest);
  twist.Apply(work);
  EXPECT_TRUE(SameRotation(work.GlobalRef(Upper()).rotation(), rest->GlobalRef(Upper()).rotation()));
  EXPECT_TRUE(test_support::AllFinite(work));

  EXPECT_EQ(SegmentTwistB::DirectionBetween({1, 1, 1}, {1, 1, 1}), Vector3::zero);
  EXPECT_EQ(SegmentTwistB::DirectionBetween({0, 0, 0}, {0, 2, 0}), Vector3::up);
  // Column 0 of the identity is the plane's normal itself, so nothing is left of it on the plane.
  EXPECT_EQ(SegmentTwistB::ColumnOnPlane(Matrix4x4::identity, 0, Vector3::right), Vector3::zero);
  // A zero normal removes nothing, so column 1 comes back whole.
  EXPECT_EQ(SegmentTwistB::ColumnOnPlane(Matrix4x4::identity, 1, Vector3::zero), Vector3::up);
  EXPECT_THROW(SegmentTwistB::ColumnOnPlane(Matrix4x4::identity, 4, Vector3::up), IndexError);
}

}  // namespace
}  // namespace appweave
