/*
 * Tests how the tables rig profile fills joint slots from alias chains, looks up transforms and
 * keypoints, and captures poses. Bind creates a definition through the fake solver factory, fills
 * its slots chain by chain and binds the base; only then does it straighten the rest pose and run
 * the alias table's checks. The factory keeps each definition it creates, so tests can read the
 * slots even after Bind throws or fails. The static tests need no rig and check the keypoint
 * layout and finger rotation tables.
 */
#include "app/avatar/RigProfileTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/avatar/RigChainLayout.h"
#include "app/foundation/Errors.h"
#include "tests/app/avatar/RigSolverFakes.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/FakeAppCore.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using S = SkeletonDefinition;
using test_support::FakeBoneNameAliasTable;
using test_support::Near;
using test_support::SameRotation;

// Member order matters: gen1_ comes before gen1Seam_, which is initialised from it, and tables_
// comes last so that it is destroyed while both seams are still installed.
class RigProfileTablesTest : public test_support::SceneTest {
 protected:
  void SetUp() override { r_ = test_support::BuildRiggedHumanoid(); }

  std::shared_ptr<FakeBoneNameAliasTable> Aliases() const {
    return std::make_shared<FakeBoneNameAliasTable>(test_support::HumanoidChains(r_.humanoid));
  }
  // The base profile's entries of a slot of the definition the last Bind built.
  std::vector<JointMapEntry> BuiltEntries(JointType type) const {
    // Needs a Bind that got as far as creating a definition, since back() on an empty vector is
    // undefined.
    const auto slot = gen1_->definitions.back()->GetJointSlot(ToInt(type));
    return {slot->Entries().begin(), slot->Entries().end()};
  }

  test_support::ScopedSeam<IPoseKinematicsFactory> kinematics_{
      std::make_shared<test_support::FakePoseKinematicsFactory>()};
  std::shared_ptr<test_support::FakeBodySolverGen1Factory> gen1_ =
      std::make_shared<test_support::FakeBodySolverGen1Factory>();
  test_support::ScopedSeam<IBodySolverGen1Factory> gen1Seam_{gen1_};
  test_support::RiggedHumanoid r_;
  RigProfileTables tables_;
};

TEST(RigProfileTablesStaticTest, KeypointChainDepthFollowsTheChainLayout) {
  // Entry k - 1 is keypoint k's place in its chain, counted from 0: leg A's keypoints 7, 9, 11 and
  // 20 give 0, 1, 2 and 3.
  const int32_t expected[54] = {1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2, 2, 1, 2, 3, 4, 0, 1,
                                2, 3, 3, 0, 0, 0, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2,
                                0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2};
  for (int32_t k = 1; k <= 54; ++k) EXPECT_EQ(RigProfileTables::KeypointChainDepth(k), expected[k - 1]) << k;
  for (const int32_t k : {0, 55, -1}) EXPECT_EQ(RigProfileTables::KeypointChainDepth(k), -1);
  // Every keypoint 1-54 has exactly one place.
  std::vector<int> uses(55, 0);
  for (const ChainLayout& layout : kChainLayouts) {
    for (int32_t i = 0; i < layout.length; ++i) ++uses[static_cast<size_t>(layout.points[static_cast<size_t>(i)].keypoint)];
  }
  for (int32_t k = 1; k <= 54; ++k) EXPECT_EQ(uses[static_cast<size_t>(k)], 1) << k;
}

TEST(RigProfileTablesStaticTest, HandBTablesMirrorHandAAcrossTheXPlane) {
  const auto& curledA = RigProfileTables::CurledFingersA();
  const auto& curledB = RigProfileTables::CurledFingersB();
  const auto& flatA = RigProfileTables::FlatFingersA();
  const auto& flatB = RigProfileTables::FlatFingersB();
  for (size_t f = 0; f < 5; ++f) {
    for (size_t j = 0; j < 3; ++j) {
      for (const auto* pair : {&curledA, &flatA}) {
        const engine::Quaternion a = (*pair)[f][j];
        const engine::Quaternion b = pair == &curledA ? curledB[f][j] : flatB[f][j];
        // Mirroring across the plane x = 0 keeps x and w of a rotation and negates y and z. Only
        // signs change, so these comparisons are exact, while the unit length needs a tolerance
        // for rounding.
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.y, -a.y);
        EXPECT_EQ(b.z, -a.z);
        EXPECT_EQ(b.w, a.w);
        EXPECT_NEAR(engine::Quaternion::Dot(a, a), 1.0f, 2e-5f);  // unit rotations
      }
    }
  }
  EXPECT_TRUE(SameRotation(flatA[1][1], engine::Quaternion::identity));
  // The curled index tip turns 80 degrees.
  float angle = 0.0f;
  engine::Vector3 axis;
  curledA[1][2].ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 80.0f, 0.01f);
}

TEST_F(RigProfileTablesTest, UnboundLookupsOutsideTheKeypointsGiveNone) {
  // Numbers outside 1 to 54 are answered even while unbound; a valid one such as 3 needs a bound
  // profile and throws.
  EXPECT_FALSE(tables_.GetJointTransform(0));
  EXPECT_FALSE(tables_.GetJointTransform(55));
  EXPECT_THROW(tables_.GetJointTransform(3), InvalidOperationError);
}

TEST_F(RigProfileTablesTest, BindFillsSlotsFromTheChainsAndStraightensTheRestPose) {
  const auto aliases = Aliases();
  const CheckResult result = tables_.Bind({}, r_.rig, aliases);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(aliases->flags->runs, 1);
  ASSERT_TRUE(tables_.IsBound());

  const auto leg = BuiltEntries(JointType::LegA);
  ASSERT_EQ(leg.size(), 4u);
  const std::pair<int32_t, int32_t> expected[4] = {{7, 2}, {9, 0}, {11, 3}, {20, 4}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(leg[i].keypoint, expected[i].first);
    EXPECT_EQ(leg[i].kind, expected[i].second);
    // Relies on the leg bones being numbered consecutively from LeftUpLeg to LeftToeBase; the rig
    // ids themselves need not be.
    EXPECT_EQ(leg[i].nodeIndex, r_.Id(S::LeftUpLeg + static_cast<int32_t>(i)));
  }

  // Chains run trunk, head, legs A and B, arms A and B, so arm A is chain 4, and keypoint 3 has
  // depth 2 in it.
  EXPECT_EQ(tables_.GetJointTransform(3), aliases->chains[4][2]);   // arm A, elbow
  EXPECT_EQ(tables_.GetJointTransform(24), aliases->chains[0][0]);  // pelvis
  // Profile positions don't count through the slots: trunk 5, head 3 and legs 8 would put the
  // elbow at 16 + 2 = 18.
  EXPECT_EQ(tables_.GetJointBoneIndex(3), 15);  // left forearm's profile position
  EXPECT_EQ(tables_.GetTransformKeypoint(r_.humanoid.Bone(S::RightToeBase)), 21);
  EXPECT_THROW(tables_.GetTransformKeypoint(r_.humanoid.armature), IndexError);

  // Rest pose: identity rotations, translations and scales kept, globals their products.
  RigProfilePlain plain;
  // The cast reaches the base's two-argument Bind, which the plain profile's three-argument Bind
  // hides.
  ASSERT_TRUE(static_cast<RigProfileBase&>(plain).Bind(gen1_->definitions.back(), r_.rig));
  const IPoseHierarchy& rest = *tables_.RestPose();
  for (int32_t i = 0; i < rest.BoneCount(); ++i) {
    const engine::Matrix4x4 m = rest.GetLocalMatrix(i);
    EXPECT_TRUE(SameRotation(m.rotation(), engine::Quaternion::identity));
    EXPECT_TRUE(Near(m.GetPosition(), plain.RestPose()->GetLocalMatrix(i).GetPosition()));
    const int32_t p = rest.ParentIndices()[static_cast<size_t>(i)];
    // A negative parent marks a root, whose global is its local. Straightening changes the locals,
    // so globals left from the old rotations would fail here.
    const engine::Matrix4x4 global = p < 0 ? m : rest.GetGlobalMatrix(p) * m;
    EXPECT_TRUE(Near(rest.GetGlobalMatrix(i), global, 1e-5f));
  }
}

TEST_F(RigProfileTablesTest, ChainsLongerOrSharedFollowTheLayoutRules) {
  auto aliases = Aliases();
  // A trunk of six transforms: the sixth carries no keypoint and no kind.
  aliases->chains[0].push_back(r_.humanoid.Bone(S::Neck));
  // Two head keypoints on one transform: it keeps the higher keypoint.
  aliases->chains[1] = {r_.humanoid.Bone(S::Neck), r_.humanoid.Bone(S::Head), r_.humanoid.Bone(S::Head)};
  const CheckResult result = tables_.Bind({}, r_.rig, aliases);

  const auto trunk = BuiltEntries(JointType::Trunk);
  ASSERT_EQ(trunk.size(), 6u);
  const int32_t keypoints[5] = {24, 13, 14, 15, 16};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(trunk[i].keypoint, keypoints[i]);
  EXPECT_EQ(trunk[0].kind, JointEntryKind::TrunkRoot);
  // Keypoint numbers start at 1, so 0 marks an entry without one.
  EXPECT_EQ(trunk[5].keypoint, 0);
  EXPECT_EQ(trunk[5].kind, 0);
  // The head chain's keypoints are 17, 18 and 19, so this bone is met at 18 and again at 19. The
  // lookup answers although Bind failed.
  EXPECT_EQ(tables_.GetTransformKeypoint(r_.humanoid.Bone(S::Head)), 19);

  // The neck ends the trunk and starts the head, and the head repeats a bone: the base binding
  // refuses the definition, so Bind reports that before touching any rest pose or check.
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.code, RigProfileTables::kBaseBindFailed);
  EXPECT_FALSE(tables_.IsBound());
  EXPECT_EQ(tables_.RestPose(), nullptr);
  EXPECT_EQ(aliases->flags->runs, 0);
}

TEST_F(RigProfileTablesTest, AShortChainFailsPartWayAndTheChecksDecideTheResult) {
  auto aliases = Aliases();
  aliases->chains[2].pop_back();  // leg A without its toe
  // A chain may be longer than its layout but not shorter: leg A has 3 of its 4 places, and the
  // error leaves Bind as an exception, not as a CheckResult.
  EXPECT_THROW(tables_.Bind({}, r_.rig, aliases), IndexError);
  EXPECT_EQ(BuiltEntries(JointType::Head).size(), 3u);  // slots before the leg were filled
  // A slot gets its entries only once its whole chain has been read, so the three good leg bones
  // are not left behind.
  EXPECT_TRUE(BuiltEntries(JointType::LegA).empty());

  aliases = Aliases();
  aliases->flags->result = CheckResult::Failure(120, "left foot missing");
  const CheckResult result = tables_.Bind({}, r_.rig, aliases);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.code, 120);
  EXPECT_EQ(result.message, "left foot missing");
  EXPECT_TRUE(CheckResult::Success().ok);
  EXPECT_EQ(CheckResult::Success().code, 0);
}

TEST_F(RigProfileTablesTest, PairValueSwapsOnRequestOrWithTheMirrorSetting) {
  // The first flag consults the mirror setting, the second swaps regardless of it.
  tables_.SetPairValue(false, true, {0.2f, 0.9f});
  EXPECT_EQ(*tables_.PairValue(), engine::Vector2(0.9f, 0.2f));
  tables_.SetPairValue(true, false, {0.2f, 0.9f});  // no core installed: mirroring off
  EXPECT_EQ(*tables_.PairValue(), engine::Vector2(0.2f, 0.9f));

  auto core = std::make_shared<test_support::FakeAppCore>();
  core->settings.mirrorPose = true;
  test_support::ScopedSeam<IAppCore> coreSeam(core);
  tables_.SetPairValue(true, false, {0.2f, 0.9f});
  EXPECT_EQ(*tables_.PairValue(), engine::Vector2(0.9f, 0.2f));
  tables_.SetPairValue(false, false, {0.0f, 0.0f});
  ASSERT_TRUE(tables_.PairValue().has_value());
  EXPECT_EQ(*tables_.PairValue(), engine::Vector2(0.0f, 0.0f));
}

TEST_F(RigProfileTablesTest, CaptureWorldPoseDescribesTheLiveBonesWithPairFlags) {
  ASSERT_TRUE(tables_.Bind({}, r_.rig, Aliases()).ok);
  // Changing the avatar and an arm after Bind makes the live pose differ from the captured one, so
  // a snapshot built from stored matrices would fail.
  r_.humanoid.avatar->transform()->SetPosition({1.0f, 0.0f, 2.0f});
  r_.humanoid.Bone(S::LeftArm)->SetLocalRotation(engine::Quaternion::Euler(0.0f, 0.0f, 45.0f));

  auto snapshot = tables_.CaptureWorldPose();
  // Until a pair value is set there are no flags at all, rather than two false ones.
  EXPECT_FALSE(snapshot->PoseFlags().has_value());
  ASSERT_EQ(snapshot->BoneCount(), static_cast<int32_t>(tables_.Bones().size()));
  // The root's local is its world matrix; every global is the bone's live world matrix.
  EXPECT_TRUE(Near(snapshot->GetLocalMatrix(0), tables_.Bones()[0]->localToWorldMatrix(), 1e-5f));
  for (int32_t i = 0; i < snapshot->BoneCount(); ++i) {
    EXPECT_TRUE(Near(snapshot->GetGlobalMatrix(i), tables_.Bones()[static_cast<size_t>(i)]->localToWorldMatrix(), 1e-5f));
  }

  tables_.SetPairValue(false, false, {0.5f, 0.51f});
  snapshot = tables_.CaptureWorldPose();
  ASSERT_TRUE(snapshot->PoseFlags().has_value());
  // Exactly one half still counts as off; 0.51 is on.
  EXPECT_FALSE((*snapshot->PoseFlags())[0]);
  EXPECT_TRUE((*snapshot->PoseFlags())[1]);
}

}  // namespace
}  // namespace appweave
