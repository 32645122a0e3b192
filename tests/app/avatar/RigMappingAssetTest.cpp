/*
 * Checks the reference skeleton and its joint entries, as shipped and as read from small JSON
 * texts, then uses the shipped one to bind generated avatars. An asset holds parallel lists of
 * bone names, positions and parent indices, plus joint entries whose links tie a keypoint number
 * to a bone. The last test runs the whole path: rest-pose capture, a stepped routine that hands
 * back a definition, then slot validation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/avatar/RigChainLayout.h"
#include "app/avatar/RigMappingAsset.h"
#include "app/avatar/RigProfileBase.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SolverHost.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/JsonUtility.h"
#include "tests/app/avatar/RigSolverFakes.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/FakePoseKinematics.h"
#include "tests/fixtures/HumanoidFixture.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using S = SkeletonDefinition;

// Overwrites a default asset with the fields in the text. Consistency is a separate matter, which
// the tests settle by calling Validate().
RigMappingAsset FromJson(const std::string& text) {
  RigMappingAsset asset;
  engine::JsonUtility::FromJsonOverwrite(text, asset);
  return asset;
}

// True when `ancestor` is reached walking up the parent list from `bone` (bone itself excluded).
bool IsBelow(const std::vector<int32_t>& parents, int32_t bone, int32_t ancestor) {
  // Stops at -1, the parent of a root. The list must have no cycles, which holds when parents come
  // before their bones, a rule Validate() enforces.
  for (int32_t p = parents[static_cast<size_t>(bone)]; p != -1;
       p = parents[static_cast<size_t>(p)]) {
    if (p == ancestor) return true;
  }
  return false;
}

TEST(RigMappingAssetTest, ShippedAssetIsTheReferenceSkeleton) {
  RigMappingAsset& asset = RigMappingAsset::Instance();
  EXPECT_EQ(&asset, &RigMappingAsset::Instance());  // loaded once

  ASSERT_EQ(asset.BoneNames().size(), 55u);
  ASSERT_EQ(asset.BonePositions().size(), 55u);
  ASSERT_EQ(asset.BoneGroups().size(), 55u);
  for (int32_t bone = 0; bone < S::Count; ++bone) {
    const auto b = static_cast<size_t>(bone);
    EXPECT_EQ(asset.BoneNames()[b], S::BoneNames[b]);
    EXPECT_EQ(asset.ParentBones()[b], S::StandardParents[b]);
  }
  EXPECT_EQ(asset.BonePositions()[S::Entity], engine::Vector3::zero);
  // T-pose: the avatar's left (side A) along -x, mirror images of the right side.
  const std::pair<int32_t, int32_t> twins[] = {{S::RightHand, S::LeftHand},
                                               {S::RightHandIndex3, S::LeftHandIndex3},
                                               {S::RightFoot, S::LeftFoot}};
  for (const auto& [right, left] : twins) {
    const engine::Vector3 r = asset.BonePositions()[static_cast<size_t>(right)];
    const engine::Vector3 l = asset.BonePositions()[static_cast<size_t>(left)];
    EXPECT_GT(r.x, 0.0f);
    // Compared without a tolerance: the left position must be the right one with the sign of x
    // flipped.
    EXPECT_EQ(l, engine::Vector3(-r.x, r.y, r.z));
  }
  EXPECT_GT(asset.BonePositions()[S::Head].y, asset.BonePositions()[S::Hips].y);
}

TEST(RigMappingAssetTest, JointEntriesFollowTheChainLayout) {
  const RigMappingAsset& asset = RigMappingAsset::Instance();
  ASSERT_EQ(asset.Joints().size(), 16u);
  std::set<int32_t> keypoints;
  for (const ChainLayout& layout : kChainLayouts) {
    SCOPED_TRACE(ToInt(layout.type));
    const RigJointEntry& entry = asset.GetJointEntry(ToInt(layout.type));
    // An ASSERT, because the loop below indexes the links by the layout's length.
    ASSERT_EQ(entry.Links().size(), static_cast<size_t>(layout.length));
    for (int32_t i = 0; i < layout.length; ++i) {
      const RigJointLink& link = entry.Links()[static_cast<size_t>(i)];
      EXPECT_EQ(link.Keypoint(), layout.points[static_cast<size_t>(i)].keypoint);
      EXPECT_EQ(link.Kind(), layout.points[static_cast<size_t>(i)].kind);
      EXPECT_EQ(asset.GetBoneForKeypoint(link.Keypoint()), link.LinkedId());
      keypoints.insert(link.Keypoint());
      // Each link's bone hangs below the one before it.
      if (i > 0) {
        // IsBelow() accepts bones in between, so a chain may skip bones but not turn back or
        // repeat one.
        EXPECT_TRUE(IsBelow(asset.ParentBones(), link.LinkedId(),
                            entry.Links()[static_cast<size_t>(i - 1)].LinkedId()));
      }
      // Side A (types 1, 4, 7-11) is the avatar's left, along -x.
      const int32_t type = ToInt(layout.type);
      const float x = asset.BonePositions()[static_cast<size_t>(link.LinkedId())].x;
      // Types 3 and 6 match neither branch, so their x is left unchecked.
      if (type == 1 || type == 4 || (type >= 7 && type <= 11)) {
        EXPECT_LT(x, 0.0f);
      } else if (type == 2 || type == 5 || type >= 12) {
        EXPECT_GT(x, 0.0f);
      }
    }
  }
  // Fifty-four distinct integers with lowest 1 and highest 54 cannot leave a gap.
  EXPECT_EQ(keypoints.size(), 54u);
  EXPECT_EQ(*keypoints.begin(), 1);
  EXPECT_EQ(*keypoints.rbegin(), 54);
  // No link reaches the root: the reference skeleton's bone 0 has no node.
  for (const RigJointEntry& entry : asset.Joints()) {
    for (int32_t id : entry.GetLinkedIds()) EXPECT_NE(id, 0);
  }
}

// Joint type 3 appears twice, and keypoint 24 is linked first to bone 1, then to bone 2. The later
// entry replaces the earlier one, hence two links and bone 2 as the answer. Validate() accepts
// such duplicates, so the order of entries in the JSON carries meaning.
TEST(RigMappingAssetTest, LookupsAreBuiltOnceAndLaterEntriesWin) {
  const RigMappingAsset asset = FromJson(R"({
    "joints": [
      {"jointType": 3, "links": [{"linkedId": 1, "keypoint": 24, "kind": 1}]},
      {"jointType": 3, "links": [{"linkedId": 2, "keypoint": 24, "kind": 1},
                                 {"linkedId": 2, "keypoint": 13, "kind": 0}]}],
    "boneNames": ["Root", "A", "B"], "bonePositions": [{"x": 0, "y": 0, "z": 0},
      {"x": 0, "y": 1, "z": 0}, {"x": 0, "y": 2, "z": 0}], "boneIds": [-1, 0, 1]})");
  EXPECT_NO_THROW(asset.Validate());
  const RigJointEntry& entry = asset.GetJointEntry(3);
  EXPECT_EQ(entry.Links().size(), 2u);
  EXPECT_EQ(&entry.GetLinkedIds(), &entry.GetLinkedIds());
  EXPECT_EQ(asset.GetBoneForKeypoint(24), 2);
  // An unknown type or keypoint throws; there is no -1 to test for.
  EXPECT_THROW(asset.GetJointEntry(4), IndexError);
  EXPECT_THROW(asset.GetBoneForKeypoint(99), IndexError);
}

TEST(RigMappingAssetTest, ValidateRejectsInconsistentAssets) {
  // In turn: two names against one position; bone 0 naming bone 1 as its parent, where a parent's
  // index must be the lower one; and a link to bone 2, where two bones allow 0 and 1.
  const char* bad[] = {
      // positions shorter than names
      R"({"boneNames": ["Root", "A"], "bonePositions": [{"x": 0, "y": 0, "z": 0}], "boneIds": [-1, 0]})",
      // a parent after its bone
      R"({"boneNames": ["Root", "A"], "bonePositions": [{"x": 0, "y": 0, "z": 0}, {"x": 0, "y": 0, "z": 0}],
          "boneIds": [1, -1]})",
      // a link outside the bones
      R"({"joints": [{"jointType": 1, "links": [{"linkedId": 2, "keypoint": 7, "kind": 2}]}],
          "boneNames": ["Root", "A"], "bonePositions": [{"x": 0, "y": 0, "z": 0}, {"x": 0, "y": 0, "z": 0}],
          "boneIds": [-1, 0]})",
  };
  for (const char* text : bad) EXPECT_THROW(FromJson(text).Validate(), InvalidDataError) << text;
}

class RigMappingBindingTest : public test_support::SceneTest {};

// The asset's reference names, matched to a rig of any naming style, give a definition whose
// sixteen joint slots pass the slot validation without a message.
TEST_F(RigMappingBindingTest, CreateRoutineGivesValidSlotsForEveryStyle) {
  using test_support::BoneNameStyle;
  using test_support::HumanoidVariant;
  const test_support::ScopedSeam<IPoseKinematicsFactory> kinematics(
      std::make_shared<test_support::FakePoseKinematicsFactory>());
  const test_support::ScopedSeam<IBodySolverGen1Factory> solver(
      std::make_shared<test_support::FakeBodySolverGen1Factory>());
  for (HumanoidVariant variant : {HumanoidVariant::Standard, HumanoidVariant::Extended70}) {
    for (BoneNameStyle style : test_support::kAllBoneNameStyles) {
      SCOPED_TRACE(test_support::StyleName(style));
      const test_support::HumanoidFixture f =
          test_support::BuildHumanoid({.style = style, .variant = variant});
      const engine::Ref<RestPoseSolver> rig = f.avatar->AddComponent<RestPoseSolver>();
      ASSERT_TRUE(rig->ComputeRestPose());
      std::shared_ptr<ISkeletonDefinitionA> definition;
      // The routine works in steps and delivers the definition through the callback. The lambda
      // writes to `definition` by reference, so that variable is declared first and outlives the
      // routine.
      engine::IEnumerator routine = SolverHost::CreateRoutine(
          RigMappingAsset::Instance(), rig,
          [&](std::shared_ptr<ISkeletonDefinitionA> d) { definition = std::move(d); });
      while (routine.MoveNext()) {
      }
      ASSERT_TRUE(definition);
      EXPECT_TRUE(definition->IsComplete());
      std::vector<std::string> report;
      EXPECT_TRUE(RigProfileBase::ValidateJointSlots(*definition, *rig, &report));
      // gtest evaluates the streamed part when the check fails, so front() is not called on an
      // empty report.
      EXPECT_TRUE(report.empty()) << report.front();
      // Validation lets empty limb slots pass, so filled slots need a check of their own.
      for (int32_t type = 1; type <= kJointSlotCount; ++type) {
        EXPECT_FALSE(definition->GetJointSlot(type)->Entries().empty()) << type;
      }
      // The next round builds its avatar in an empty scene.
      engine::Scene::Clear();
    }
  }
}

}  // namespace
}  // namespace appweave
