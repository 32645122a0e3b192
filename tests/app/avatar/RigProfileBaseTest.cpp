/*
 * Checks the class that turns a skeleton definition and a captured rig into a compact skeleton,
 * and later writes solved poses back to the transforms. Bind() tests the joint slots, copies them
 * and lines up their bones chain by chain. Three numberings are in play: skeleton constants, rig
 * ids (which slot entries store) and profile positions (which a bound profile hands out). Slot
 * validation is static and is tested alone; the pose calls need a successful Bind() first, which
 * SolvedPoseTest supplies in SetUp().
 */
#include "app/avatar/RigProfileBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/avatar/RigBindingTexts.h"
#include "app/avatar/RigProfilePlain.h"
#include "tests/app/avatar/RigSolverFakes.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using S = SkeletonDefinition;
using test_support::FakeSkeletonDefinitionA;
using test_support::Near;
using test_support::SameRotation;

// The profile with its fields reachable, as the subclasses see them.
class TestProfile : public RigProfileBase {
 public:
  using RigProfileBase::boneIndexByTransform_;
};

class RigProfileBaseTest : public test_support::SceneTest {
 protected:
  // A member and not a local, so the factory is installed before a derived fixture's SetUp() binds
  // a profile.
  test_support::ScopedSeam<IPoseKinematicsFactory> kinematics_{
      std::make_shared<test_support::FakePoseKinematicsFactory>()};
};

TEST_F(RigProfileBaseTest, SlotsExistForTypesOneToSixteenOnceInitialised) {
  TestProfile profile;
  // The range goes past 1 to 16 on both sides; before InitJointSlots() even the valid types give
  // null.
  for (int32_t type = -1; type <= 17; ++type) EXPECT_EQ(profile.GetJointSlot(type), nullptr) << type;
  profile.InitJointSlots();
  EXPECT_EQ(profile.GetJointSlot(0), nullptr);
  EXPECT_EQ(profile.GetJointSlot(17), nullptr);
  EXPECT_EQ(profile.GetJointSlot(-1), nullptr);
  std::vector<IJointSlot*> seen;
  for (int32_t type = 1; type <= 16; ++type) {
    const auto slot = profile.GetJointSlot(type);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->Entries().empty());
    // Types must not share a slot, or filling one chain would overwrite another.
    for (IJointSlot* other : seen) EXPECT_NE(other, slot.get());
    seen.push_back(slot.get());
  }
}

TEST_F(RigProfileBaseTest, RigComponentIndexOutsideTheBonesIsMinusOneWithoutARig) {
  TestProfile profile;  // no rig component: touching it would throw
  EXPECT_EQ(profile.ToRigComponentIndex(-1), -1);
  EXPECT_EQ(profile.ToRigComponentIndex(0), -1);
  // Starting at 7 shows that a miss resets the output to 0. In a bound profile 0 is also the trunk
  // root's position, so callers have to go by the return value.
  int32_t position = 7;
  EXPECT_FALSE(profile.TryGetBoneIndex(engine::Ref<engine::Transform>(), position));
  EXPECT_EQ(position, 0);
}

TEST_F(RigProfileBaseTest, StaticTables) {
  EXPECT_TRUE(RigProfileBase::BuildChildLists({}).empty());
  // Bones 1 and 2 name 0 as their parent and bone 3 names 1. The root's -1 puts it in no list, and
  // leaves keep an empty one, so the result has one list per bone.
  const std::vector<int32_t> parents{-1, 0, 0, 1};
  const std::vector<std::vector<int32_t>> expected{{1, 2}, {3}, {}, {}};
  EXPECT_EQ(RigProfileBase::BuildChildLists(parents), expected);

  auto kinds = RigProfileBase::ExpectedEntryKinds(JointType::LegA);
  EXPECT_EQ(kinds, (std::vector<int32_t>{0, 2, 3, 4}));
  // Editing the returned list must not show in the next call.
  kinds.push_back(9);
  EXPECT_EQ(RigProfileBase::ExpectedEntryKinds(JointType::LegA), (std::vector<int32_t>{0, 2, 3, 4}));
  // Kinds stand in the order they must take along the limb, not in numeric order: an arm has its
  // clavicle (5) before limb root (2) and limb end (3).
  EXPECT_EQ(RigProfileBase::ExpectedEntryKinds(JointType::ArmB), (std::vector<int32_t>{0, 5, 2, 3}));
  EXPECT_EQ(RigProfileBase::ExpectedEntryKinds(JointType::Head), (std::vector<int32_t>{0}));

  EXPECT_EQ(RigProfileBase::EntryKindName(6), rig_texts::kUnknown);
  EXPECT_EQ(RigProfileBase::FingerName(JointType::Head), rig_texts::kUnknown);
  EXPECT_NE(RigProfileBase::FingerName(JointType::FingerB5), rig_texts::kUnknown);
  EXPECT_NE(RigProfileBase::EntryKindName(5), RigProfileBase::EntryKindName(4));
  EXPECT_TRUE(RigProfileBase::IsFingerJointA(JointType::FingerA5));
  EXPECT_FALSE(RigProfileBase::IsFingerJointA(JointType::FingerB1));
  EXPECT_TRUE(RigProfileBase::IsFingerJoint(JointType::FingerB1));
}

// ---- joint-slot validation ----

struct ValidationCase {
  const char* name;
  // Edits a definition that passes as built, so the messages come from this change.
  std::function<void(FakeSkeletonDefinitionA&, const test_support::RiggedHumanoid&)> change;
  // Exact texts in reporting order; an empty list means validation must return true.
  std::vector<std::string> messages;
};

void SetSlot(FakeSkeletonDefinitionA& d, JointType type, std::vector<JointMapEntry> entries) {
  d.GetJointSlot(ToInt(type))->SetEntries(std::move(entries));
}

// Turns skeleton constants into the rig ids that entries store. Missing kinds become 0: {3, 2} for
// three bones gives 3, 2, 0.
std::vector<JointMapEntry> Entries(const test_support::RiggedHumanoid& r, std::vector<int32_t> bones,
                                   std::vector<int32_t> kinds = {}) {
  std::vector<JointMapEntry> out;
  for (size_t i = 0; i < bones.size(); ++i) {
    JointMapEntry e;
    e.nodeIndex = r.Id(bones[i]);
    e.kind = i < kinds.size() ? kinds[i] : 0;
    out.push_back(e);
  }
  return out;
}

TEST_F(RigProfileBaseTest, ValidateJointSlotsReportsEachFailedTestInOrder) {
  const std::vector<ValidationCase> cases = {
      {"layout definition passes", [](auto&, auto&) {}, {}},
      {"all slots empty",
       [](FakeSkeletonDefinitionA& d, auto&) {
         for (int32_t t = 1; t <= 16; ++t) d.GetJointSlot(t)->SetEntries({});
       },
       {"The trunk slot has no entries."}},
      {"trunk out of order leaves its end unset, so arms and head go untested",
       [](FakeSkeletonDefinitionA& d, auto& r) {
         // Neighbours are tested in order: Spine would have to be an ancestor of Hips. The head
         // slot below would fail against a trunk end, so its silence shows that none was set.
         SetSlot(d, JointType::Trunk, Entries(r, {S::Spine, S::Hips, S::Spine1, S::Spine2, S::Spine3}, {1}));
         SetSlot(d, JointType::LegA, {});
         SetSlot(d, JointType::LegB, {});
         SetSlot(d, JointType::Head, Entries(r, {S::Hips}));  // not below the trunk end
       },
       {"Chain trunk: Spine does not lie above Hips."}},
      {"a bone is not its own ancestor",
       [](FakeSkeletonDefinitionA& d, auto& r) {
         SetSlot(d, JointType::Head, Entries(r, {S::Neck, S::Neck, S::Head}));
       },
       {"Chain head: Neck does not lie above Neck."}},
      {"leg kinds end before root",
       [](FakeSkeletonDefinitionA& d, auto& r) {
         // The bones are in order here; the kinds 3, 2, 0 are not, as a leg wants 2 before 3.
         SetSlot(d, JointType::LegA, Entries(r, {S::LeftUpLeg, S::LeftLeg, S::LeftFoot}, {3, 2}));
       },
       {"Slot leg A has its entry kinds out of order; expected limb root, limb end, toe, in that order."}},
      {"leg with a clavicle",
       [](FakeSkeletonDefinitionA& d, auto& r) {
         // Kind 5 has no place in a leg's list, and that is reported with the same text as a wrong
         // order.
         SetSlot(d, JointType::LegB, Entries(r, {S::RightUpLeg, S::RightLeg}, {5}));
       },
       {"Slot leg B has its entry kinds out of order; expected limb root, limb end, toe, in that order."}},
      {"leg root twice",
       [](FakeSkeletonDefinitionA& d, auto& r) {
         // The repeated 2 is reported first, then the order, which a second 2 fails as well.
         SetSlot(d, JointType::LegA, Entries(r, {S::LeftUpLeg, S::LeftLeg}, {2, 2}));
       },
       {"Slot leg A: limb root occurs more than once.",
        "Slot leg A has its entry kinds out of order; expected limb root, limb end, toe, in that order."}},
      {"arm 5, 2, 3 then unclassified: its last entry is the hand",
       [](FakeSkeletonDefinitionA& d, auto& r) {
         // A trailing 0 does not break the order 5, 2, 3, and the fingers are tested against the
         // slot's last bone whatever its kind.
         SetSlot(d, JointType::ArmA,
                 Entries(r, {S::LeftShoulder, S::LeftArm, S::LeftForeArm, S::LeftHand}, {5, 2, 3, 0}));
       },
       {}},
      {"finger without its hand is not chain-tested",
       [](FakeSkeletonDefinitionA& d, auto& r) {
         SetSlot(d, JointType::ArmA, {});
         SetSlot(d, JointType::ArmB, {});
         // Leaves FingerA1, type 7, as the one filled finger. Its chain is broken too, yet the
         // report names the missing hand alone.
         for (int32_t t = 8; t <= 16; ++t) d.GetJointSlot(t)->SetEntries({});
         SetSlot(d, JointType::FingerA1, Entries(r, {S::RightHandThumb1, S::Hips}));  // broken chain
       },
       {"Finger thumb A has no hand: the arm A slot is empty."}},
      {"finger below the other hand",
       [](FakeSkeletonDefinitionA& d, auto& r) {
         // The thumb chain itself is sound, but both bones belong to the right hand, so the left
         // hand is not above them.
         SetSlot(d, JointType::FingerA1, Entries(r, {S::RightHandThumb1, S::RightHandThumb2}));
       },
       {"Hand A bone LeftHand does not lie above thumb A."}},
      {"bone id outside the rig",
       [](FakeSkeletonDefinitionA& d, auto&) {
         JointMapEntry e;
         // An id beyond the rig's bones must end as a message, not as an exception.
         e.nodeIndex = 999;
         d.GetJointSlot(ToInt(JointType::Head))->SetEntries({e});
       },
       {"Slot head names a bone the rig does not have."}},
  };
  for (const ValidationCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rigged = test_support::BuildRiggedHumanoid();
    const auto definition = test_support::LayoutDefinition(rigged);
    c.change(*definition, rigged);
    // The leftover line shows that validation clears the report it is given, even when the case
    // passes.
    std::vector<std::string> report{"stale"};
    const bool ok = RigProfileBase::ValidateJointSlots(*definition, *rigged.rig, &report);
    EXPECT_EQ(report, c.messages);
    EXPECT_EQ(ok, c.messages.empty());
    // The report is optional; null gives the same verdict.
    EXPECT_EQ(RigProfileBase::ValidateJointSlots(*definition, *rigged.rig, nullptr), ok);
    engine::Scene::Clear();
  }
}

// ---- binding ----

TEST_F(RigProfileBaseTest, BindBuildsTheCompactSkeletonChainByChain) {
  const auto r = test_support::BuildRiggedHumanoid();
  RigProfilePlain profile;
  ASSERT_TRUE(static_cast<RigProfileBase&>(profile).Bind(test_support::LayoutDefinition(r), r.rig));
  ASSERT_TRUE(profile.IsBound());

  // Trunk 0-4, leg A 5-8, leg B 9-12, arm A 13-16, arm B 17-20, head 21-23, fingers A 24-38
  // below hand A (16), fingers B 39-53 below hand B (20).
  const std::vector<int32_t> order = {1,  2,  3,  4,  5,  51, 52, 53, 54, 47, 48, 49, 50, 28,
                                      29, 30, 31, 9,  10, 11, 12, 6,  7,  8,  32, 33, 34, 35,
                                      36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 13, 14, 15,
                                      16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
  // Fifty-four positions: constant 0, the armature, is not bound. Position 5 holds constant 51,
  // the start of leg A, and position 16 holds constant 31, hand A.
  ASSERT_EQ(profile.Bones().size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(profile.Bones()[i], r.humanoid.Bone(order[i])) << i;
  const auto& parents = profile.ParentIndices();
  EXPECT_EQ(parents[0], -1);
  EXPECT_EQ(parents[5], 0);    // leg A hangs from the trunk's first bone
  EXPECT_EQ(parents[13], 4);   // arm A from the trunk's last
  EXPECT_EQ(parents[21], 4);   // head too
  EXPECT_EQ(parents[24], 16);  // thumb A from hand A
  EXPECT_EQ(parents[39], 20);  // thumb B from hand B
  // Parents come before their children, so one forward pass can build global matrices from local
  // ones.
  for (size_t i = 1; i < parents.size(); ++i) EXPECT_LT(parents[i], static_cast<int32_t>(i));
  EXPECT_EQ(profile.ChildIndices()[0], (std::vector<int32_t>{1, 5, 9}));

  EXPECT_EQ(profile.TrunkRootBone(), 0);
  EXPECT_EQ(profile.LegRootBoneA(), 5);
  EXPECT_EQ(profile.ToeBoneA(), 8);
  EXPECT_EQ(profile.LegRootBoneB(), 9);
  EXPECT_EQ(profile.ToeBoneB(), 12);
  EXPECT_EQ(profile.ClavicleBoneA(), 13);
  EXPECT_EQ(profile.ClavicleBoneB(), 17);
  // These are rig ids, unlike ToeBoneA() and the others above, which give profile positions.
  EXPECT_EQ(profile.LegEndBoneIds(), std::make_pair(r.Id(S::LeftToeBase), r.Id(S::RightToeBase)));

  const auto arm = profile.GetJointSlot(JointType::ArmA);
  EXPECT_EQ(std::vector<int32_t>(arm->BoneIndices().begin(), arm->BoneIndices().end()),
            (std::vector<int32_t>{13, 14, 15, 16}));
  // Start and end are offsets within the slot: 0 is the clavicle (13), 1 the limb root (14) and 3
  // the hand (16).
  EXPECT_EQ(arm->ChainStartIndex(), 1);
  EXPECT_EQ(arm->ChainEndIndex(), 3);
  // The profile's slots are copies: the definition's own slots got no bone indices.
  EXPECT_TRUE(profile.Definition()->GetJointSlot(ToInt(JointType::ArmA))->BoneIndices().empty());

  // The rest pose stands where the rig's bones stand, in profile order.
  const IPoseHierarchy& rest = *profile.RestPose();
  ASSERT_EQ(rest.BoneCount(), static_cast<int32_t>(order.size()));
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_TRUE(Near(rest.GlobalMatrices()[i].GetPosition(),
                     r.rig->WorldMatrices()[static_cast<size_t>(r.Id(order[i]))].GetPosition()));
  }
}

TEST_F(RigProfileBaseTest, EmptyLimbSlotsBindWithoutTheirBones) {
  const auto r = test_support::BuildRiggedHumanoid();
  RigProfilePlain profile;
  auto definition = test_support::LayoutDefinition(r);
  SetSlot(*definition, JointType::LegA, {});
  SetSlot(*definition, JointType::ArmB, {});
  // The fingers must go with their arm, since a filled finger slot without a hand makes Bind()
  // fail.
  for (int32_t t = 12; t <= 16; ++t) definition->GetJointSlot(t)->SetEntries({});
  ASSERT_TRUE(static_cast<RigProfileBase&>(profile).Bind(definition, r.rig));
  // That leaves 31 bones: leg A and arm B take four each, the fingers of hand B fifteen.
  EXPECT_EQ(profile.Bones().size(), 54u - 4u - 4u - 15u);
  // A missing limb is reported as -1, so test for it before indexing with these values.
  EXPECT_EQ(profile.LegRootBoneA(), -1);
  EXPECT_EQ(profile.ToeBoneA(), -1);
  EXPECT_EQ(profile.ClavicleBoneB(), -1);
  EXPECT_EQ(profile.LegEndBoneIds().first, -1);

  // A leg with a limb end but no toe ends at the limb end.
  definition = test_support::LayoutDefinition(r);
  SetSlot(*definition, JointType::LegB, Entries(r, {S::RightUpLeg, S::RightLeg, S::RightFoot}, {2, 0, 3}));
  ASSERT_TRUE(static_cast<RigProfileBase&>(profile).Bind(definition, r.rig));
  EXPECT_EQ(profile.LegEndBoneIds().second, r.Id(S::RightFoot));

  // Arm B empty but a finger of hand B filled: refused.
  const size_t boundBones = profile.Bones().size();
  definition = test_support::LayoutDefinition(r);
  SetSlot(*definition, JointType::ArmB, {});
  // Starting at 13 leaves type 12, the first finger of hand B, filled.
  for (int32_t t = 13; t <= 16; ++t) definition->GetJointSlot(t)->SetEntries({});
  EXPECT_FALSE(static_cast<RigProfileBase&>(profile).Bind(definition, r.rig));
  // A refused Bind() clears the bound flag even after an earlier success. Check IsBound(), not
  // whether Bones() holds something.
  EXPECT_FALSE(profile.IsBound());
  // ... keeping the earlier binding's lists, with the new definition stored.
  EXPECT_EQ(profile.Bones().size(), boundBones);
  EXPECT_EQ(profile.Definition(), definition);
}

TEST_F(RigProfileBaseTest, ATransformBoundTwiceMapsToItsLaterPosition) {
  const auto r = test_support::BuildRiggedHumanoid();
  TestProfile profile;
  auto definition = test_support::LayoutDefinition(r);
  SetSlot(*definition, JointType::Head, Entries(r, {S::LeftShoulder}));
  ASSERT_TRUE(profile.Bind(definition, r.rig));
  // Arm A's clavicle is at 13; the head slot (bound after both arms) holds it again at 21.
  int32_t position = 0;
  ASSERT_TRUE(profile.TryGetBoneIndex(r.humanoid.Bone(S::LeftShoulder), position));
  EXPECT_EQ(position, 21);
  EXPECT_EQ(profile.ClavicleBoneA(), 13);
  // The transform lookup keeps the last position, 21, whereas the head slot's own index resolves
  // to the first, 13.
  EXPECT_EQ(profile.GetJointSlot(JointType::Head)->BoneIndices()[0], 13);
}

TEST_F(RigProfileBaseTest, BindRejectsADefinitionMadeForAnotherRig) {
  const auto r = test_support::BuildRiggedHumanoid();
  auto definition = test_support::LayoutDefinition(r);
  // One local fewer than the definition built for this rig; Bind() answers with false and does not
  // throw.
  definition->locals.pop_back();
  TestProfile profile;
  EXPECT_FALSE(profile.Bind(definition, r.rig));
}

TEST_F(RigProfileBaseTest, RestPoseIsScaleFreeEvenWhenTheRigIsScaled) {
  auto humanoid = test_support::BuildHumanoid();
  humanoid.Bone(S::Spine)->SetLocalScale({2.0f, 2.0f, 2.0f});
  // Assembled by hand, because Spine must be scaled before ComputeRestPose() records the rig.
  test_support::RiggedHumanoid r{humanoid, humanoid.avatar->AddComponent<RestPoseSolver>()};
  r.rig->ComputeRestPose();
  TestProfile profile;
  ASSERT_TRUE(profile.Bind(test_support::LayoutDefinition(r), r.rig));
  const IPoseHierarchy& rest = *profile.RestPose();
  for (int32_t i = 0; i < rest.BoneCount(); ++i) {
    // Scale leaves the matrices, but its effect on positions stays: Spine stands at 1.1 and
    // Spine1's offset of 0.1 doubles to 0.2, hence the height of 1.3 below.
    EXPECT_TRUE(Near(rest.GlobalMatrices()[static_cast<size_t>(i)].lossyScale(), engine::Vector3::one, 1e-5f));
  }
  // Spine1 sits 0.1 m above Spine in the rig's frame, so 0.2 m up in the world.
  EXPECT_TRUE(Near(rest.GlobalMatrices()[2].GetPosition(), {0.0f, 1.3f, 0.0f}));
}

// ---- solved pose and rest capture ----

class SolvedPoseTest : public RigProfileBaseTest {
 protected:
  void SetUp() override {
    r_ = test_support::BuildRiggedHumanoid({.variant = test_support::HumanoidVariant::Extended70});
    // A failed ASSERT in SetUp() keeps the test body from running on an unbound profile.
    ASSERT_EQ(r_.rig->BoneCount(), 70);
    ASSERT_TRUE(static_cast<RigProfileBase&>(profile_).Bind(test_support::LayoutDefinition(r_), r_.rig));
  }
  void ExpectAtRest() const {
    // Walks the rig's bones and not the profile's, so unbound bones are compared as well.
    for (int32_t i = 0; i < r_.rig->BoneCount(); ++i) {
      const auto& bone = r_.rig->Bones()[static_cast<size_t>(i)];
      EXPECT_TRUE(Near(bone->localPosition(), r_.rig->LocalPositions()[static_cast<size_t>(i)])) << i;
      EXPECT_TRUE(SameRotation(bone->localRotation(), r_.rig->LocalRotations()[static_cast<size_t>(i)])) << i;
    }
  }
  test_support::RiggedHumanoid r_;
  RigProfilePlain profile_;
};

TEST_F(SolvedPoseTest, TheRestPoseMovesNoTransformAndResetsUnboundBones) {
  ExpectAtRest();
  profile_.ApplySolvedPose(*profile_.RestPose());
  ExpectAtRest();
  // Disturb bound and unbound bones (the armature, twists, finger tips): all come back.
  for (const auto& bone : r_.rig->Bones()) {
    bone->SetLocalRotation(engine::Quaternion::Euler(10.0f, 20.0f, 30.0f));
    bone->SetLocalPosition(bone->localPosition() + engine::Vector3(0.01f, 0.02f, 0.03f));
  }
  // The profile's pose has no entry for unbound bones, so ApplySolvedPose() has to bring those
  // back from the captured local values.
  profile_.ApplySolvedPose(*profile_.RestPose());
  ExpectAtRest();
  // One matrix per rig bone, not per profile position.
  EXPECT_EQ(profile_.SolvedWorldMatrices().size(), 70u);
}

TEST_F(SolvedPoseTest, ASolvedRotationTurnsItsBoneAndCarriesUnboundChildren) {
  // A second hierarchy made from the rest pose's lists, so the edit below leaves the bound rest
  // pose alone.
  auto working = PoseKinematicsSeam::Get().CreatePoseHierarchy(
      PoseHierarchyParts{profile_.RestPose()->ParentIndices(), profile_.RestPose()->ChildIndices(),
                         profile_.RestPose()->LocalMatrices()});
  // Profile position 14 is the left arm (side A): turn it down by 90 degrees about z.
  ASSERT_EQ(profile_.Bones()[14], r_.humanoid.Bone(S::LeftArm));
  const engine::Quaternion down = engine::Quaternion::Euler(0.0f, 0.0f, 90.0f);
  engine::Matrix4x4 local = working->GetLocalMatrix(14);
  working->SetLocalMatrix(14, engine::Matrix4x4::TRS(local.GetPosition(), down, engine::Vector3::one));
  // Brings the globals in line with the changed local matrix before the pose is applied.
  working->UpdateGlobalsFrom(0);
  profile_.ApplySolvedPose(*working);

  const auto& arm = r_.humanoid.Bone(S::LeftArm);
  // The bones above the arm are unrotated, so its world rotation equals the local one. Turning
  // (-0.54, 0, 0) by 90 degrees about z gives (0, -0.54, 0), the hand's expected offset.
  EXPECT_TRUE(SameRotation(arm->rotation(), down));
  // The left hand hangs 0.54 m below the shoulder joint now (T-pose: 0.54 m along -x).
  EXPECT_TRUE(Near(r_.humanoid.Bone(S::LeftHand)->position(), arm->position() + engine::Vector3(0.0f, -0.54f, 0.0f)));
  EXPECT_TRUE(Near(r_.humanoid.Bone(S::RightHand)->position(), test_support::TPosePosition(S::RightHand)));
}

TEST_F(SolvedPoseTest, CaptureRestPoseMeasuresTheLiveBones) {
  // Moved without a new ComputeRestPose(), so a capture taken from the recorded rig would still
  // put the hips at 1.0.
  r_.humanoid.Bone(S::Hips)->SetLocalPosition({0.0f, 1.5f, 0.0f});
  const auto captured = profile_.CaptureRestPose();
  ASSERT_EQ(captured->BoneCount(), static_cast<int32_t>(profile_.Bones().size()));
  EXPECT_TRUE(Near(captured->GlobalMatrices()[0].GetPosition(), {0.0f, 1.5f, 0.0f}));
  // Position 1 is Spine, 0.1 above the hips, and follows them from 1.1 to 1.6.
  EXPECT_TRUE(Near(captured->GlobalMatrices()[1].GetPosition(), {0.0f, 1.6f, 0.0f}));
  // Counted per profile bone, unlike SolvedWorldMatrices().
  EXPECT_EQ(profile_.RestWorldMatrices().size(), profile_.Bones().size());
  // The bound rest pose itself is unchanged.
  EXPECT_TRUE(Near(profile_.RestPose()->GlobalMatrices()[0].GetPosition(), {0.0f, 1.0f, 0.0f}));
}

}  // namespace
}  // namespace appweave
