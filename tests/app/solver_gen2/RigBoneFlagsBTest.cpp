/*
 * Checks how nine bones are resolved against a bound skeleton, and how a pose and the skeleton's
 * bone records then become support flags, limb flags and bend directions. Binding the tables
 * profile also runs the bone checks, so most tests call Update directly on the flags it owns.
 * Update reads heights from the pose but motion from the bone records, which the tests write
 * through Record. Bend directions carry over from one Update to the next, so the order of calls
 * matters there.
 */
#include "app/solver_gen2/RigBoneFlagsB.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/foundation/Errors.h"
#include "tests/app/solver_gen2/Gen2TestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;
using Flags = std::optional<std::array<bool, 2>>;

class RigBoneFlagsBTest : public test_support::SceneTest {
 protected:
  void Bind(bool withSkeleton = true) {
    r_ = test_support::BuildGen2Rig({}, withSkeleton);
    tables_.Bind(r_.skeleton, r_.rig, std::make_shared<BoneNameAliasTable>(*r_.rig));
  }
  // The tables profile's rest pose lifted by height, with both knees bent forward by 30 degrees.
  PoseHierarchy Pose(float height, bool kneesBent = true) const {
    PoseHierarchy pose(*tables_.RestPose());
    const Matrix4x4 root = pose.LocalRef(0);
    // Multiplied on the left, so the lift acts in the space outside the root and not along the
    // root's own turned axes.
    pose.SetLocalMatrix(0, Matrix4x4::Translate({0, height, 0}) * root);
    if (kneesBent) {
      for (const int32_t knee : {6, 10}) {
        const Matrix4x4& m = pose.LocalRef(knee);
        pose.SetLocalMatrix(knee, Matrix4x4::TRS(m.GetPosition(), Quaternion::Euler(30, 0, 0), Vector3::one));
      }
    }
    // The edits above touch local matrices only; the global ones, from which heights are read,
    // follow here.
    pose.UpdateGlobalsFrom(0);
    return pose;
  }
  BoneHandle& Record(int32_t skeletonBone) {
    // Looks the bone up read-only and uses its offset from the start of the array to reach the
    // writable record, so the bone has to be part of the skeleton.
    const BoneHandle* handle = r_.skeleton->FindBone(r_.humanoid.Bone(skeletonBone));
    return r_.skeleton->MutableBones()[static_cast<size_t>(handle - r_.skeleton->Bones().data())];
  }

  test_support::Gen2Rig r_;
  RigProfileTablesB tables_;
};

TEST_F(RigBoneFlagsBTest, ChecksResolveTheNineBonesOfABoundRig) {
  Bind();
  RigBoneFlagsB& flags = *tables_.BoneFlags();
  for (int32_t k = 0; k < RigBoneFlagsB::kCheckCount; ++k) {
    ASSERT_TRUE(flags.Check(k)) << k;
    EXPECT_TRUE(flags.Check(k)->Resolved()) << k;
  }
  EXPECT_EQ(flags.Check(0)->BoneIndex(), 0);   // pelvis
  EXPECT_EQ(flags.Check(1)->BoneIndex(), 6);   // knee A
  EXPECT_EQ(flags.Check(8)->BoneIndex(), 20);  // wrist B
  EXPECT_EQ(flags.Check(3)->BoneRecord()->Transform(), r_.humanoid.Bone(S::LeftFoot));
}

TEST_F(RigBoneFlagsBTest, ChecksStopAtTheFirstBoneTheSkeletonLacks) {
  Bind();
  // A skeleton component without the right leg: check 2 (knee B) fails, 3 to 8 never run.
  std::vector<engine::Ref<engine::Transform>> bones;
  for (int32_t b = 1; b < S::Count; ++b) {
    if (b < S::RightUpLeg || b > S::RightToeBase) bones.push_back(r_.humanoid.Bone(b));
  }
  r_.skeleton->Init(std::span<const engine::Ref<engine::Transform>>(bones));
  // New flags, since those in tables_ were already resolved against the full skeleton at binding.
  RigBoneFlagsB flags;
  const CheckResult result = flags.RunChecks(tables_);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.code, 120);
  EXPECT_NE(result.message.find("RightLeg"), std::string::npos) << result.message;
  EXPECT_TRUE(flags.Check(1)->Resolved());
  for (int32_t k = 3; k < 9; ++k) {
    // 0 is also the pelvis's valid index, so Resolved is what tells an unrun check from a found
    // bone.
    EXPECT_EQ(flags.Check(k)->BoneIndex(), 0) << k;
    EXPECT_FALSE(flags.Check(k)->Resolved()) << k;
  }
  // A failed or unrun check never sets its flag, even for a grounded pelvis pose.
  const PoseHierarchy pose = Pose(-1.0f);
  flags.Update(tables_, pose, Flags{{true, true}});
  EXPECT_FALSE(flags.Support(2));
  EXPECT_FALSE(flags.Support(3));
  EXPECT_FALSE(flags.Support(4));
  EXPECT_TRUE(flags.Support(1));  // knee A, resolved, low and still
}

TEST_F(RigBoneFlagsBTest, GroundedMeansStillAndLowWithTheBoundariesIncluded) {
  Bind();
  RigBoneFlagsB& flags = *tables_.BoneFlags();
  const PoseHierarchy pose = Pose(0.0f);
  const float kneeHeight = pose.GlobalRef(6).m13;
  struct Case {
    const char* name;
    float heightLimit;
    float vector;
    bool grounded;
  };
  // The limit moves while the knee stays: nextafter gives the next float below the knee's height,
  // which puts the knee above the limit by the smallest step. A motion length of 0.1 still counts
  // as still, 0.1001 does not.
  const Case cases[] = {{"at the height limit, still", kneeHeight, 0.0f, true},
                        {"just above the limit", std::nextafter(kneeHeight, -1.0f), 0.0f, false},
                        {"vector exactly at the limit", kneeHeight, 0.1f, true},
                        {"vector above the limit", kneeHeight, 0.1001f, false},
                        {"high and still", 0.0f, 0.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flags.HeightLimit = c.heightLimit;
    Record(S::LeftLeg).SetUserPositionA({0, c.vector, 0});
    flags.Update(tables_, pose, std::nullopt);
    EXPECT_EQ(flags.Support(1), c.grounded);
    // Without pair flags the leg supports are off whatever the heights.
    EXPECT_FALSE(flags.HasLimb(1));
    EXPECT_FALSE(flags.HasLimb(2));
  }
}

TEST_F(RigBoneFlagsBTest, PairFlagsNeedALowAnkleAndIgnoreStillness) {
  Bind();
  RigBoneFlagsB& flags = *tables_.BoneFlags();
  // A length of 5 is far past the stillness limit of 0.1, yet the leg flag below is set.
  Record(S::LeftFoot).SetUserPositionA({5, 0, 0});  // moving fast
  flags.Update(tables_, Pose(0.0f), Flags{{true, false}});
  EXPECT_TRUE(flags.HasLimb(1));  // the ankle stands at 0.1
  EXPECT_FALSE(flags.HasLimb(2));
  flags.Update(tables_, Pose(1.0f), Flags{{true, true}});
  EXPECT_FALSE(flags.HasLimb(1));  // lifted by one unit
  EXPECT_FALSE(flags.HasLimb(3));
  EXPECT_FALSE(flags.HasLimb(6));
}

TEST_F(RigBoneFlagsBTest, AStraightLimbKeepsThePreviousBendDirection) {
  Bind();
  RigBoneFlagsB& flags = *tables_.BoneFlags();
  flags.Update(tables_, Pose(0.0f, false), std::nullopt);  // the T-pose: every limb straight
  // Hip, knee and ankle lie on one line and give no bend direction, so the starting values remain:
  // forward for this leg, back for this arm.
  EXPECT_EQ(flags.LegBend1, Vector3::forward);
  EXPECT_EQ(flags.ArmBend2, Vector3::back);
  flags.Update(tables_, Pose(0.0f, true), std::nullopt);
  // The shin turns back: the knee lies forward of, and a little below, the hip-ankle line.
  EXPECT_GT(flags.LegBend1.z, 0.9f);
  EXPECT_LT(flags.LegBend1.y, 0.0f);
  const Vector3 bent = flags.LegBend1;
  flags.Update(tables_, Pose(0.0f, false), std::nullopt);
  EXPECT_EQ(flags.LegBend1, bent);
  // Another straight pose would keep the bent direction, as just shown; the reset is what brings
  // back forward.
  flags.ResetDirections();
  EXPECT_EQ(flags.LegBend1, Vector3::forward);
}

TEST_F(RigBoneFlagsBTest, WithoutASkeletonComponentChecksPassButSetNoFlag) {
  Bind(false);
  RigBoneFlagsB& flags = *tables_.BoneFlags();
  for (int32_t k = 0; k < RigBoneFlagsB::kCheckCount; ++k) EXPECT_FALSE(flags.Check(k)->Resolved());
  // The pose is low enough and both pair flags are on, so the supports stay off because no bone
  // was resolved.
  flags.Update(tables_, Pose(-2.0f), Flags{{true, true}});
  for (int32_t k = 0; k < RigBoneFlagsB::kCheckCount; ++k) EXPECT_FALSE(flags.Support(k)) << k;
  // These flags never went through RunChecks, so Update throws; the bound ones above were checked
  // without resolving a bone, and Update accepts that.
  RigBoneFlagsB unrun;
  EXPECT_THROW(unrun.Update(tables_, Pose(0.0f), std::nullopt), InvalidOperationError);
}

}  // namespace
}  // namespace appweave
