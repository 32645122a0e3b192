/*
 * Checks the profile that binds a rig through alias chains, one list of transforms per joint slot,
 * and poses both hands from fixed rotation tables. The static tables are checked first, then
 * keypoint lookups, then the rest pose a bind produces. Further tests bind again with another rig
 * or with altered chains to pin down what is replaced and what survives a failure. The last ones
 * capture the live rig into snapshots, whose flags come from a pair value and a process-wide
 * switch.
 */
#include "app/solver_gen2/RigProfileTablesB.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/avatar/RigBindingTexts.h"
#include "app/foundation/Errors.h"
#include "app/solver_gen2/seams/SwapPairSetting.h"
#include "tests/app/solver_gen2/Gen2TestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Near;
using test_support::SameRotation;

// Alias chains a test can shuffle: the humanoid's own chains, in table order.
class ListAliasTable : public IBoneNameAliasTable {
 public:
  // The chains are copied, so a test can reorder or shorten them without touching the alias table
  // that the fixture shares.
  explicit ListAliasTable(const BoneNameAliasTable& from) {
    for (int32_t k = 0; k < kJointSlotCount; ++k) {
      const auto chain = from.Chain(k);
      chains[static_cast<size_t>(k)].assign(chain.begin(), chain.end());
    }
  }
  // The span views the vector directly: a later edit shows up at the next call, but one that
  // resizes the vector leaves earlier spans dangling.
  std::span<const engine::Ref<engine::Transform>> Chain(int32_t chain) const override {
    return chains.at(static_cast<size_t>(chain));
  }
  std::shared_ptr<IRigBoneFlags> BoneFlags() const override { return nullptr; }
  // Public on purpose for the tests, which change it between binds.
  std::array<std::vector<engine::Ref<engine::Transform>>, kJointSlotCount> chains;
};

class RigProfileTablesBTest : public test_support::SceneTest {
 protected:
  void SetUp() override {
    r_ = test_support::BuildGen2Rig();
    aliases_ = std::make_shared<BoneNameAliasTable>(*r_.rig);
  }
  void TearDown() override {
    // The installed switch is global and outlives the fixture, so it is cleared here even if a
    // test stops before its own reset. Otherwise the next test would read it.
    SwapPairSetting::Install(nullptr);
    SceneTest::TearDown();
  }

  test_support::Gen2Rig r_;
  std::shared_ptr<BoneNameAliasTable> aliases_;
  RigProfileTablesB tables_;
};

TEST(RigProfileTablesBStaticTest, KeypointDepthsFollowTheChains) {
  // The depth is the zero-based place in the chain: 24 starts the trunk (0), 16 ends it (4), and
  // 54 is the third joint of the last finger (2). Values outside 1 to 54 give -1.
  const std::pair<int32_t, int32_t> cases[] = {{27, 2}, {20, 3}, {21, 3}, {1, 1},  {7, 0},  {17, 0}, {22, 0},
                                               {24, 0}, {16, 4}, {55, -1}, {0, -1}, {-3, -1}, {54, 2}};
  for (const auto& [keypoint, depth] : cases) EXPECT_EQ(RigProfileTablesB::KeypointChainDepth(keypoint), depth) << keypoint;
}

TEST(RigProfileTablesBStaticTest, HandBTablesMirrorHandAAndTheWristsTurnTenDegrees) {
  const auto& poseA = RigProfileTablesB::FingerPoseTableA();
  const auto& poseB = RigProfileTablesB::FingerPoseTableB();
  const auto& restA = RigProfileTablesB::FingerRestPoseA();
  const auto& restB = RigProfileTablesB::FingerRestPoseB();
  for (size_t f = 0; f < 5; ++f) {
    for (size_t j = 0; j < 3; ++j) {
      for (const auto& [a, b] : {std::pair{poseA[f][j], poseB[f][j]}, std::pair{restA[f][j], restB[f][j]}}) {
        EXPECT_EQ(b.x, a.x);
        // Negating y and z while keeping x and w mirrors a rotation across the plane normal to the
        // x axis, which turns a left-hand pose into a right-hand one.
        EXPECT_EQ(b.y, -a.y);
        EXPECT_EQ(b.z, -a.z);
        EXPECT_EQ(b.w, a.w);
        EXPECT_NEAR(Quaternion::Dot(a, a), 1.0f, 2e-6f);  // unit rotations
      }
    }
  }
  // Stated values of the tables.
  EXPECT_EQ(poseA[0][0].x, 0.4282306f);
  EXPECT_EQ(poseB[4][2].y, -0.194539f);
  EXPECT_EQ(restB[0][1].y, 0.413365f);
  const Quaternion wristA = RigProfileTablesB::WristRotationA();
  const Quaternion wristB = RigProfileTablesB::WristRotationB();
  // Ten degrees about y is stored by its half angle: y = sin 5° = 0.0871557 and w = cos 5° =
  // 0.9961947. Hand B turns the other way, so only the sign of y changes.
  EXPECT_NEAR(wristA.y, 0.08715574f, 1e-6f);
  EXPECT_NEAR(wristA.w, 0.9961947f, 1e-6f);
  EXPECT_NEAR(wristB.y, -0.08715574f, 1e-6f);
  EXPECT_NEAR(wristB.w, 0.9961947f, 1e-6f);
  EXPECT_NEAR(wristA.x, 0.0f, 1e-7f);
  EXPECT_NEAR(wristA.z, 0.0f, 1e-7f);
}

TEST_F(RigProfileTablesBTest, LookupsBeforeBindingAndOutsideTheKeypoints) {
  // Keypoints 0 and 55 lie outside the range and give null even before a bind, whereas a valid
  // keypoint on an unbound profile throws.
  EXPECT_FALSE(tables_.GetKeypointTransform(0));
  EXPECT_FALSE(tables_.GetKeypointTransform(55));
  EXPECT_THROW(tables_.GetKeypointTransform(3), InvalidOperationError);
  tables_.Bind(r_.skeleton, r_.rig, aliases_);
  EXPECT_EQ(tables_.GetKeypointTransform(3), r_.humanoid.Bone(S::LeftForeArm));
  EXPECT_EQ(tables_.GetKeypointTransform(24), r_.humanoid.Bone(S::Hips));
  EXPECT_EQ(tables_.GetKeypointTransform(54), r_.humanoid.Bone(S::RightHandPinky3));
  // Arm A starts at profile index 13 and the forearm is its third bone, so the index is 13 + 2 =
  // 15.
  EXPECT_EQ(tables_.GetKeypointBoneIndex(3), 15);
  EXPECT_EQ(tables_.GetKeypointOfTransform(r_.humanoid.Bone(S::RightToeBase)), 21);
  // The reverse lookup throws for a transform that is not a keypoint, unlike the forward one,
  // which returns null out of range.
  EXPECT_THROW(tables_.GetKeypointOfTransform(r_.humanoid.armature), IndexError);
  EXPECT_THROW(tables_.GetKeypointBoneIndex(0), IndexError);
}

TEST_F(RigProfileTablesBTest, BindingPosesBothHandsFromTheTablesAndKeepsTranslations) {
  std::vector<RigValidationIssueB> issues;
  const CheckResult result = tables_.Bind(r_.skeleton, r_.rig, aliases_, &issues);
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_TRUE(issues.empty());
  ASSERT_TRUE(tables_.IsBound());
  const PoseHierarchy& rest = *tables_.RestPose();
  const auto& restA = RigProfileTablesB::FingerRestPoseA();
  const auto& restB = RigProfileTablesB::FingerRestPoseB();
  for (int32_t f = 0; f < 5; ++f) {
    for (int32_t j = 0; j < 3; ++j) {
      for (const bool handA : {true, false}) {
        // Slot types 7 to 11 are the fingers of hand A and 12 to 16 those of hand B. The slot
        // turns finger and joint into a profile index, the one that the pose and the bone list
        // share.
        const int32_t bone = tables_.GetJointSlot((handA ? 7 : 12) + f)->BoneIndices()[static_cast<size_t>(j)];
        const Quaternion expected = (handA ? restA : restB)[static_cast<size_t>(f)][static_cast<size_t>(j)];
        EXPECT_TRUE(SameRotation(rest.LocalRef(bone).rotation(), expected, 1e-6f)) << f << " " << j;
        // The bone's offset from its parent is the rig's.
        const auto& t = tables_.BoneList()[static_cast<size_t>(bone)];
        // Binding replaces only the rotation, because the offsets carry the proportions of this
        // particular rig.
        EXPECT_TRUE(Near(rest.LocalRef(bone).GetPosition(), t->localPosition()));
      }
    }
  }
  // Profile bones 16 and 20 are the two hands, the last bones of their arm chains.
  const Quaternion wristA = rest.LocalRef(16).rotation();
  const Quaternion wristB = rest.LocalRef(20).rotation();
  EXPECT_NEAR(wristA.y, 0.08715574f, 1e-6f);
  EXPECT_NEAR(wristA.w, 0.9961947f, 1e-6f);
  EXPECT_NEAR(wristB.y, -0.08715574f, 1e-6f);
  EXPECT_NEAR(wristB.w, 0.9961947f, 1e-6f);
  for (const Quaternion& wrist : {wristA, wristB}) {
    EXPECT_NEAR(wrist.x, 0.0f, 1e-6f);
    EXPECT_NEAR(wrist.z, 0.0f, 1e-6f);
  }
  EXPECT_TRUE(Near(rest.LocalRef(16).GetPosition(), r_.humanoid.Bone(S::LeftHand)->localPosition()));
  // Globals of the hands' descendants follow the new rotations; other bones are the rig's.
  for (int32_t i = 0; i < rest.BoneCount(); ++i) {
    // Each global must equal its parent's global times its own local. A hand whose local rotation
    // changed without its fingers being recomputed would fail here. The root has parent -1, so
    // GetGlobalMatrix must accept that value.
    EXPECT_TRUE(test_support::Near(rest.GlobalRef(i), rest.GetGlobalMatrix(rest.ParentIndices()[static_cast<size_t>(i)]) *
                                                          rest.LocalRef(i),
                                   1e-5f))
        << i;
  }
  // The forearm lies above the turned wrist and must not move, whereas the third thumb joint (24 +
  // 2 = 26) lies below it and must.
  EXPECT_TRUE(Near(rest.GlobalRef(15).GetPosition(), r_.humanoid.Bone(S::LeftForeArm)->position()));
  EXPECT_FALSE(Near(rest.GlobalRef(26).GetPosition(), r_.humanoid.Bone(S::LeftHandThumb3)->position(), 1e-3f));
}

TEST_F(RigProfileTablesBTest, BindingAgainRebuildsEverything) {
  tables_.Bind(r_.skeleton, r_.rig, aliases_);
  const auto firstFlags = tables_.BoneFlags();
  const engine::Ref<engine::Transform> firstHead = r_.humanoid.Bone(S::Head);

  // The second rig stands elsewhere and has its own transforms, so anything left over from the
  // first bind would show.
  auto other = test_support::BuildGen2Rig({.origin = {2, 0, 0}});
  tables_.Bind(other.skeleton, other.rig, std::make_shared<BoneNameAliasTable>(*other.rig));
  EXPECT_NE(tables_.BoneFlags(), firstFlags);
  // The reverse lookup is emptied on a new bind: a transform of the old rig is unknown now, not
  // mapped to a stale keypoint.
  EXPECT_THROW(tables_.GetKeypointOfTransform(firstHead), IndexError);
  EXPECT_EQ(tables_.GetKeypointOfTransform(other.humanoid.Bone(S::Head)), 19);
  EXPECT_EQ(tables_.Mapping(), other.rig);
}

TEST_F(RigProfileTablesBTest, ATransformOfTwoKeypointsMapsToTheLargerAndLongChainsGetPlainEntries) {
  auto chains = std::make_shared<ListAliasTable>(*aliases_);
  // The trunk's last element is also the head chain's first; the head chain gets a fourth bone.
  chains->chains[1][0] = r_.humanoid.Bone(S::Spine3);
  // Spine3 is now both keypoint 16, at the end of the trunk, and 17, at the start of the head
  // chain. The larger of the two wins.
  chains->chains[1] = {r_.humanoid.Bone(S::Spine3), r_.humanoid.Bone(S::Neck), r_.humanoid.Bone(S::Neck1),
                       r_.humanoid.Bone(S::Head)};
  tables_.Bind(r_.skeleton, r_.rig, chains);
  EXPECT_EQ(tables_.GetKeypointOfTransform(r_.humanoid.Bone(S::Spine3)), 17);
  const auto head = tables_.BoundDefinition()->GetJointSlot(JointType::Head)->Entries();
  ASSERT_EQ(head.size(), 4u);
  // The head chain has keypoints for three bones only (17 to 19), so the fourth entry gets
  // keypoint 0 and kind 0.
  EXPECT_EQ(head[3].keypoint, 0);
  EXPECT_EQ(head[3].kind, 0);

  chains->chains[5].pop_back();
  // A chain that is too short throws, whereas a wrong bone order only makes the bind report
  // failure.
  EXPECT_THROW(tables_.Bind(r_.skeleton, r_.rig, chains), IndexError);
}

TEST_F(RigProfileTablesBTest, AFirstBindWhoseJointMapFailsPosesNothingAndReportsIt) {
  auto chains = std::make_shared<ListAliasTable>(*aliases_);
  std::swap(chains->chains[0][1], chains->chains[0][3]);  // a trunk that runs the wrong way
  std::vector<RigValidationIssueB> issues;
  const CheckResult result = tables_.Bind(r_.skeleton, r_.rig, chains, &issues);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(tables_.IsBound());
  // Nothing was bound before, so there is no rest pose to fall back on and the hands cannot be
  // posed.
  EXPECT_EQ(tables_.RestPose(), nullptr);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].Message(), rig_texts::kTablesBaseBindFailed);

  // After a good binding, a failing one poses and checks what the good one left.
  tables_.Bind(r_.skeleton, r_.rig, aliases_);
  const auto rest = tables_.RestPose();
  issues.clear();
  // The result is ok although the new map was rejected, since the checks ran on the earlier rest
  // pose. A caller who needs to know whether the new chains were taken must ask IsBound.
  EXPECT_TRUE(tables_.Bind(r_.skeleton, r_.rig, chains, &issues).ok);
  EXPECT_FALSE(tables_.IsBound());
  EXPECT_EQ(tables_.RestPose(), rest);
  // The hands are posed a second time on the same rest pose, so its matrices are checked to be
  // still finite.
  EXPECT_TRUE(test_support::AllFinite(*rest));
}

TEST_F(RigProfileTablesBTest, PairValuesBecomeTheFlagsOfEachCapture) {
  tables_.Bind(r_.skeleton, r_.rig, aliases_);
  // Without a pair value the flags are absent, which differs from both being false.
  EXPECT_FALSE(tables_.CaptureWorldPose()->PoseFlags().has_value());
  struct Case {
    bool global, force, switchOn;
    std::array<bool, 2> flags;
  };
  // The vector is the same in the four cases, so only the booleans decide. With global set,
  // turning the switch on changes {false, true} to {true, false}. The switch does nothing while
  // global is off, and force gives {true, false} without either.
  const Case cases[] = {{true, false, false, {false, true}},
                        {true, false, true, {true, false}},
                        {false, false, true, {false, true}},
                        {false, true, false, {true, false}}};
  for (const Case& c : cases) {
    // The value is captured by copy, so the installed function does not depend on the loop
    // variable.
    SwapPairSetting::Install([on = c.switchOn] { return on; });
    tables_.SetPairValue(c.global, c.force, Vector2(0.5f, 0.51f));
    const auto flags = tables_.CaptureWorldPose()->PoseFlags();
    ASSERT_TRUE(flags.has_value());
    EXPECT_EQ(*flags, c.flags);
  }
  SwapPairSetting::Install(nullptr);
  // With nothing installed the switch reads as false.
  EXPECT_FALSE(SwapPairSetting::Read());
}

TEST_F(RigProfileTablesBTest, CaptureReadsTheLiveRigAndARefilledSnapshotEqualsANewOne) {
  tables_.Bind(r_.skeleton, r_.rig, aliases_);
  // The rig is changed after the bind, so a capture that reused the bind-time pose would miss both
  // the bent arm and the moved avatar.
  r_.humanoid.Bone(S::LeftArm)->SetLocalRotation(Quaternion::Euler(0, 0, 35));
  r_.humanoid.avatar->transform()->SetPosition({1, 0, 0});
  const auto fresh = tables_.CaptureWorldPose();
  EXPECT_TRUE(test_support::Near(fresh->GlobalRef(0), r_.humanoid.Bone(S::Hips)->localToWorldMatrix(), 1e-6f));
  EXPECT_TRUE(Near(fresh->GlobalRef(16).GetPosition(), r_.humanoid.Bone(S::LeftHand)->position()));

  RigWorldPoseSnapshot reused;
  // The rig and the pair value change between the two fills, so any matrix or flag left from the
  // first one would differ from the fresh snapshot.
  tables_.CaptureWorldPose(reused);  // first fill
  r_.humanoid.Bone(S::RightLeg)->SetLocalRotation(Quaternion::Euler(20, 0, 0));
  tables_.SetPairValue(false, false, Vector2(1, 0));
  tables_.CaptureWorldPose(reused);  // refill in place
  const auto expected = tables_.CaptureWorldPose();
  // The counts must match first, because memcmp takes its length from one snapshot and reads both.
  ASSERT_EQ(reused.BoneCount(), expected->BoneCount());
  // Comparing bytes leaves no tolerance: refilling has to give exactly the same floats as a new
  // snapshot, down to the sign of a zero.
  EXPECT_EQ(std::memcmp(reused.LocalMatrices().data(), expected->LocalMatrices().data(),
                        sizeof(Matrix4x4) * reused.LocalMatrices().size()),
            0);
  EXPECT_EQ(std::memcmp(reused.GlobalMatrices().data(), expected->GlobalMatrices().data(),
                        sizeof(Matrix4x4) * reused.GlobalMatrices().size()),
            0);
  EXPECT_EQ(reused.PoseFlags(), expected->PoseFlags());
}

}  // namespace
}  // namespace appweave
