/*
 * Tests the pass that brings a knee lying behind the plane of both hips and the ankle back onto
 * that plane. Each test copies the rest pose, bends one or both legs, runs the pass on the copy in
 * place and compares positions or local matrices with values saved beforehand. Bones 51 to 54 form
 * one leg from hip to toe end, and 47 to 50 the other.
 */
#include <gtest/gtest.h>

#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "app/ik/LimbPairAlignPassB.h"
#include "tests/app/ik/Gen2HelperTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::HumanoidProfileB;
using test_support::Near;
using test_support::TurnBone;

constexpr float kTolerance = 1e-4f;  // metres

Vector3 At(const PoseHierarchy& pose, int32_t bone) { return pose.GlobalRef(bone).GetPosition(); }

// The leg of the hip bone with its knee swung back (behind the plane of the hips and the ankle)
// by turning the thigh about x and the shin back by twice as much.
void KneeBack(PoseHierarchy& pose, int32_t hip, float degrees) {
  // The shin is found as the bone after the hip, so only 51 and 47 make sense here. A negative
  // angle swings the knee forward instead.
  TurnBone(pose, hip, Quaternion::Euler(degrees, 0.0f, 0.0f));
  TurnBone(pose, hip + 1, Quaternion::Euler(-2.0f * degrees, 0.0f, 0.0f));
}

// The pass sees changes made to the profile after it was set, which the slot tests below depend
// on. The profile is declared first so that it is destroyed after the pass that uses it.
class LimbPairAlign : public ::testing::Test {
 protected:
  void SetUp() override {
    pass_.SetProfile(*profile_);
    pass_.SetEnabled(true);
  }
  std::unique_ptr<test_support::TestRigProfileB> profile_ = HumanoidProfileB();
  LimbPairAlignPassB pass_;
};

TEST_F(LimbPairAlign, DisabledPassChangesNothing) {
  // A pass starts out disabled, so this one is given a profile but never switched on.
  LimbPairAlignPassB off;
  off.SetProfile(*profile_);
  EXPECT_FALSE(off.Enabled());
  PoseHierarchy pose = profile_->RestCopy();
  KneeBack(pose, 51, 20.0f);
  const PoseHierarchy before = pose;
  off.Run(pose);
  EXPECT_EQ(off.LastPose(), nullptr);
  EXPECT_TRUE(Near(pose.LocalRef(52), before.LocalRef(52), 0.0f));
}

TEST_F(LimbPairAlign, AKneeBehindThePlaneIsBroughtOntoIt) {
  PoseHierarchy pose = profile_->RestCopy();
  KneeBack(pose, 51, 20.0f);
  // Hip, knee and ankle are read before the run, since the pass rewrites the pose it is given.
  const Vector3 a = At(pose, 51);
  const Vector3 c = At(pose, 52);
  const Vector3 d = At(pose, 53);
  ASSERT_LT(c.z, -0.1f) << "the knee lies behind";
  const float l1 = (a - c).magnitude();
  const float l2 = (c - d).magnitude();

  pass_.Run(pose);
  EXPECT_EQ(pass_.LastPose(), &pose);
  const Vector3 knee = At(pose, 52);
  const Vector3 ankle = At(pose, 53);
  // The normal comes from the old ankle and the other hip, so the check measures how far the new
  // knee lies from the original plane.
  const Vector3 normal = Vector3::Cross(d - a, At(pose, 47) - a).normalized();
  EXPECT_NEAR(Vector3::Dot(normal, knee - a), 0.0f, kTolerance) << "on the plane of the hips and the ankle";
  EXPECT_NEAR((knee - a).magnitude(), l1, kTolerance) << "the thigh keeps its length";
  // The cross product with the old hip-ankle direction vanishes only when the new ankle is on the
  // same line.
  EXPECT_NEAR(Vector3::Cross(ankle - a, d - a).magnitude(), 0.0f, kTolerance) << "the ankle stays on the hip-ankle line";
  EXPECT_NEAR((ankle - c).magnitude(), l2, kTolerance) << "measured from the knee before correction";
  EXPECT_TRUE(Near(At(pose, 51), a, kTolerance));
  // The thigh's y axis points back along the corrected chain.
  EXPECT_TRUE(Near(MatrixUtil::AxisY(pose.GlobalRef(51)), (a - knee).normalized(), kTolerance));
  // The other leg is untouched.
  EXPECT_TRUE(Near(At(pose, 49), At(profile_->RestCopy(), 49), 0.0f));
}

TEST_F(LimbPairAlign, MirroredPosesGiveMirroredResults) {
  PoseHierarchy pose = profile_->RestCopy();
  KneeBack(pose, 51, 25.0f);
  KneeBack(pose, 47, 25.0f);
  pass_.Run(pose);
  // Each pair joins a knee, ankle or foot bone to its counterpart four indices lower; mirroring
  // flips the sign of x alone.
  for (const auto& [left, right] : {std::pair{52, 48}, std::pair{53, 49}, std::pair{54, 50}}) {
    const Vector3 l = At(pose, left);
    const Vector3 r = At(pose, right);
    EXPECT_TRUE(Near(l, {-r.x, r.y, r.z}, kTolerance)) << left;
  }
}

TEST_F(LimbPairAlign, KneesInFrontOrOnALineAreLeftAlone) {
  PoseHierarchy pose = profile_->RestCopy();
  KneeBack(pose, 51, -20.0f);  // the knee bent forward
  const PoseHierarchy forward = pose;
  pass_.Run(pose);
  // A tolerance of zero: a leg that needs no correction must not even be rewritten with rounding
  // differences.
  EXPECT_TRUE(Near(pose.LocalRef(51), forward.LocalRef(51), 0.0f));
  EXPECT_TRUE(Near(pose.LocalRef(52), forward.LocalRef(52), 0.0f));

  // The mirror root on the root-to-end line: no plane (here it is the ankle itself).
  profile_->SetSlot(2, {53}, -1, -1);
  PoseHierarchy line = profile_->RestCopy();
  KneeBack(line, 51, 20.0f);
  const PoseHierarchy collinear = line;
  // Aligning slot 1 takes its mirror root from the first bone of slot 2. With the ankle there,
  // both edges of the plane are the same vector and their cross product is zero.
  pass_.AlignLimb(line, 1);
  EXPECT_TRUE(Near(line.LocalRef(52), collinear.LocalRef(52), 0.0f));
}

TEST_F(LimbPairAlign, ShortSlotsAreIndexErrors) {
  PoseHierarchy pose = profile_->RestCopy();
  profile_->SetSlot(2, {}, -1, -1);
  EXPECT_THROW(pass_.AlignLimb(pose, 1), IndexError) << "the mirror slot has no bone";
  // Two bones are too few when the slot is the limb being aligned, which needs a root, a mid joint
  // and an end.
  profile_->SetSlot(2, {47, 48}, 0, 1);
  EXPECT_THROW(pass_.AlignLimb(pose, 2), IndexError);
  LimbPairAlignPassB noProfile;
  EXPECT_THROW(noProfile.AlignLimb(pose, 1), ArgumentMissingError);
}

}  // namespace
}  // namespace appweave
