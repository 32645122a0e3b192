/*
 * Tests how the plain rig profile maps a humanoid's bones to joint slots, ties reference bones
 * back to slot bones and fits bone chains to keypoint chains. The validation tests build a rigged
 * humanoid, derive name matches from it, let validation fill a fresh fake definition and compare
 * the entries with rig bone ids. The hierarchy and bind tests start from a definition filled
 * straight from the alias chains, so they don't depend on validation. The arc-length test uses
 * bare points and no scene.
 */
#include "app/avatar/RigProfilePlain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/avatar/BoneHierarchyList.h"
#include "app/avatar/RigMappingAsset.h"
#include "app/avatar/RigProfileTables.h"
#include "tests/app/avatar/RigSolverFakes.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {

// googletest finds this by argument-dependent lookup, so it stays in this namespace; inside the
// unnamed one below it would be missed and failures would show the generic output.
void PrintTo(const ArcPlacement& p, std::ostream* os) { *os << "(" << p.segment << ", " << p.fraction << ")"; }

namespace {

using S = SkeletonDefinition;
using test_support::FakeSkeletonDefinitionA;
using test_support::HumanoidVariant;

class RigProfilePlainTest : public test_support::SceneTest {
 protected:
  // The name matches of a rig whose bones carry the reference names: one node per reference
  // bone but bone 0, with the humanoid's bone (none where the variant lacks it).
  static BoneHierarchyList Matches(const test_support::RiggedHumanoid& r) {
    const auto& names = RigMappingAsset::Instance().BoneNames();
    BoneHierarchyList list;
    for (int32_t i = 1; i < static_cast<int32_t>(names.size()); ++i) {
      // A missing bone still gets its node, and its rig id is then given as -1 instead of being
      // looked up.
      const auto& bone = r.humanoid.Bone(i);
      list.AddNode(names[static_cast<size_t>(i)], i, bone, bone ? r.Id(i) : -1);
    }
    return list;
  }

  struct Validated {
    bool ok = false;
    std::vector<RigValidationIssue> issues;
    std::shared_ptr<FakeSkeletonDefinitionA> definition;
  };
  static Validated Validate(const test_support::RiggedHumanoid& r, const BoneHierarchyList& matches) {
    Validated v;
    // Each call starts from sixteen empty slots, so any entry a test finds was written by this
    // validation.
    v.definition = std::make_shared<FakeSkeletonDefinitionA>(*r.rig);
    v.ok = RigProfilePlain::ValidateRig(RigMappingAsset::Instance(), *r.rig, matches, *v.definition, v.issues);
    return v;
  }
  static std::vector<int32_t> Bones(const FakeSkeletonDefinitionA& d, JointType type) {
    std::vector<int32_t> out;
    for (const auto& e : d.GetJointSlot(ToInt(type))->Entries()) out.push_back(e.nodeIndex);
    return out;
  }
  static std::vector<int32_t> Kinds(const FakeSkeletonDefinitionA& d, JointType type) {
    std::vector<int32_t> out;
    for (const auto& e : d.GetJointSlot(ToInt(type))->Entries()) out.push_back(e.kind);
    return out;
  }

  test_support::ScopedSeam<IPoseKinematicsFactory> kinematics_{
      std::make_shared<test_support::FakePoseKinematicsFactory>()};
};

TEST_F(RigProfilePlainTest, ValidateRigMapsEverySlotOfAHumanoid) {
  for (const auto variant : {HumanoidVariant::Standard, HumanoidVariant::Extended70}) {
    const auto r = test_support::BuildRiggedHumanoid({.variant = variant});
    const Validated v = Validate(r, Matches(r));
    ASSERT_TRUE(v.ok);
    EXPECT_TRUE(v.issues.empty());

    // Hips to chest, the first entry the trunk root.
    EXPECT_EQ(Bones(*v.definition, JointType::Trunk),
              (std::vector<int32_t>{r.Id(S::Hips), r.Id(S::Spine), r.Id(S::Spine1), r.Id(S::Spine2), r.Id(S::Spine3)}));
    EXPECT_EQ(Kinds(*v.definition, JointType::Trunk), (std::vector<int32_t>{1, 0, 0, 0, 0}));
    EXPECT_EQ(Bones(*v.definition, JointType::Head),
              (std::vector<int32_t>{r.Id(S::Neck), r.Id(S::Neck1), r.Id(S::Head)}));
    // Side A is the avatar's left.
    EXPECT_EQ(Bones(*v.definition, JointType::ArmA),
              (std::vector<int32_t>{r.Id(S::LeftShoulder), r.Id(S::LeftArm), r.Id(S::LeftForeArm), r.Id(S::LeftHand)}));
    // Kinds 2, 0, 3 on arm, forearm and hand recur below on thigh, shin and foot; the shoulder's 5
    // and the toe's 4 have no counterpart on the other limb.
    EXPECT_EQ(Kinds(*v.definition, JointType::ArmA), (std::vector<int32_t>{5, 2, 0, 3}));
    EXPECT_EQ(Bones(*v.definition, JointType::LegB),
              (std::vector<int32_t>{r.Id(S::RightUpLeg), r.Id(S::RightLeg), r.Id(S::RightFoot), r.Id(S::RightToeBase)}));
    EXPECT_EQ(Kinds(*v.definition, JointType::LegB), (std::vector<int32_t>{2, 0, 3, 4}));
    EXPECT_EQ(Kinds(*v.definition, JointType::FingerA1), (std::vector<int32_t>{6, 0, 0}));
    EXPECT_EQ(Kinds(*v.definition, JointType::FingerB2), (std::vector<int32_t>{0, 0, 0}));
    // Finger keypoints run in threes from 25 for A1, so the five A fingers take 25 to 39 and B1
    // starts at 25 + 5 * 3 = 40.
    EXPECT_EQ(v.definition->GetJointSlot(ToInt(JointType::FingerB1))->Entries()[0].keypoint, 40);

    // The mapped definition passes the joint-slot check and binds.
    std::vector<std::string> report;
    EXPECT_TRUE(RigProfileBase::ValidateJointSlots(*v.definition, *r.rig, &report));
    EXPECT_TRUE(report.empty());
    engine::Scene::Clear();
  }
}

TEST_F(RigProfilePlainTest, StructureChecksGiveOneIssueAndLeaveTheSlots) {
  struct Case {
    const char* name;
    HumanoidVariant variant;
    int32_t removedBone;  // whose match loses its transform (with its subtree), 0 for none
    bool ok;
  };
  const Case cases[] = {
      {"arms hung from the hips", HumanoidVariant::ArmsFromHips, 0, false},
      {"one leg suffices", HumanoidVariant::MissingLeftLeg, 0, true},
      {"an arm is required", HumanoidVariant::Standard, S::RightShoulder, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = test_support::BuildRiggedHumanoid({.variant = c.variant});
    BoneHierarchyList matches = Matches(r);
    if (c.removedBone != 0) {
      for (auto& node : matches.Nodes) {
        // Only the transform is cleared; the node and the rig id recorded in it stay. The arm is
        // thus refused for want of transforms even though its ids are still there.
        if (node.BoneTransform && node.BoneTransform->IsChildOf(r.humanoid.Bone(c.removedBone))) {
          node.BoneTransform = {};
        }
      }
    }
    const Validated v = Validate(r, matches);
    EXPECT_EQ(v.ok, c.ok);
    if (!c.ok) {
      ASSERT_EQ(v.issues.size(), 1u);
      EXPECT_EQ(v.issues[0].Code(), 0);
      EXPECT_EQ(v.issues[0].Subject(), nullptr);
      // Slot numbers are 1-based. The slots began empty, so finding all sixteen empty shows that a
      // refused rig writes nothing, not even the limbs that did match.
      for (int32_t t = 1; t <= 16; ++t) EXPECT_TRUE(v.definition->GetJointSlot(t)->Entries().empty()) << t;
    } else {
      EXPECT_TRUE(v.issues.empty());
      EXPECT_TRUE(v.definition->GetJointSlot(ToInt(JointType::LegA))->Entries().empty());
      EXPECT_EQ(v.definition->GetJointSlot(ToInt(JointType::LegB))->Entries().size(), 4u);
    }
    engine::Scene::Clear();
  }
}

TEST_F(RigProfilePlainTest, UnmatchedFingersGetEmptySlots) {
  const auto r = test_support::BuildRiggedHumanoid();
  BoneHierarchyList matches = Matches(r);
  for (auto& node : matches.Nodes) {
    // Fingers are optional: with the three left pinky matches cleared, validation still succeeds
    // and the neighbouring slot A4 keeps its three entries.
    if (node.Index >= S::LeftHandPinky1 && node.Index <= S::LeftHandPinky3) node.BoneTransform = {};
  }
  const Validated v = Validate(r, matches);
  ASSERT_TRUE(v.ok);
  EXPECT_TRUE(v.definition->GetJointSlot(ToInt(JointType::FingerA5))->Entries().empty());
  EXPECT_EQ(v.definition->GetJointSlot(ToInt(JointType::FingerA4))->Entries().size(), 3u);
}

TEST_F(RigProfilePlainTest, BuildHierarchyTiesReferenceBonesToTheSlotBones) {
  const auto r = test_support::BuildRiggedHumanoid();
  auto definition = test_support::LayoutDefinition(r);
  // Arm B shortened to two entries: its elbow and wrist keypoints reach no rig bone.
  definition->GetJointSlot(ToInt(JointType::ArmB))->SetEntries(
      {definition->GetJointSlot(ToInt(JointType::ArmB))->Entries()[0],
       definition->GetJointSlot(ToInt(JointType::ArmB))->Entries()[1]});
  const auto list = RigProfilePlain::BuildHierarchy(*definition);
  // Trunk 5, head 3, four limbs of 4 and ten fingers of 3 come to 54, so each node has one slot
  // place to take its rig bone from.
  ASSERT_EQ(list->Nodes.size(), 54u);
  EXPECT_EQ(list->SourceIndexOf(0), -1);  // no node for reference bone 0
  for (const auto& node : list->Nodes) {
    EXPECT_FALSE(node.BoneTransform);
    // Forearm and hand were the last two entries of arm B. Their nodes remain with source index
    // -1, while the other 52 keep their bones.
    const bool cut = node.Index == S::RightForeArm || node.Index == S::RightHand;
    EXPECT_EQ(node.SourceIndex, cut ? -1 : r.Id(node.Index)) << node.Name;
  }
}

TEST_F(RigProfilePlainTest, BindKeepsItsHierarchyWhenTheBaseRefuses) {
  const auto r = test_support::BuildRiggedHumanoid();
  RigProfilePlain plain;
  RigProfileTables tables;
  EXPECT_EQ(plain.Hierarchy(), nullptr);
  plain.Bind(tables, test_support::LayoutDefinition(r), r.rig);
  ASSERT_TRUE(plain.IsBound());
  const auto first = plain.Hierarchy();
  ASSERT_NE(first, nullptr);

  // Built afresh so that emptying its trunk can't touch the slots of the definition bound above.
  auto broken = test_support::LayoutDefinition(r);
  broken->GetJointSlot(ToInt(JointType::Trunk))->SetEntries({});
  plain.Bind(tables, broken, r.rig);
  EXPECT_FALSE(plain.IsBound());
  EXPECT_EQ(plain.Hierarchy(), first);
  plain.RebuildHierarchy();  // builds from the stored definition whether bound or not
  EXPECT_NE(plain.Hierarchy(), first);
}

// ---- chain fitting ----

std::vector<engine::Vector3> Line(std::initializer_list<float> xs) {
  std::vector<engine::Vector3> out;
  // Points lie on the x axis, so segment lengths are the differences of neighbours: {0, 5, 6, 9}
  // has lengths 5, 1 and 3.
  for (const float x : xs) out.push_back({x, 0.0f, 0.0f});
  return out;
}

// A placement names a reference segment and the fraction along it. A point falling on an inner
// reference point starts the next segment at fraction 0, while the last point of a longer chain
// ends the last segment at fraction 1.
TEST(ChainFittingTest, MatchByArcLengthPlacesPointsByRelativeDistance) {
  using P = std::vector<ArcPlacement>;
  const auto five = Line({0, 1, 2, 3, 4});
  const P identity{{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {2, 1.0f}};
  // With true and equal counts the points pair one to one. By length, point 1 would be at 3 of 9,
  // inside the first segment of length 5, yet it gets the start of segment 1.
  EXPECT_EQ(RigProfilePlain::MatchByArcLength(Line({0, 1, 2, 3}), Line({0, 5, 6, 9}), true), identity);
  EXPECT_EQ(RigProfilePlain::MatchByArcLength(Line({0, 1, 2, 3}), Line({0, 2, 4, 6}), false), identity);
  // The counts differ, so true falls back to distance: the middle point is at half its chain,
  // which is 2 of 4 on the reference, where segment 2 starts.
  EXPECT_EQ(RigProfilePlain::MatchByArcLength(Line({0, 1, 2}), five, true), (P{{0, 0.0f}, {2, 0.0f}, {3, 1.0f}}));
  EXPECT_EQ(RigProfilePlain::MatchByArcLength(Line({7}), five, false), (P{{0, 0.0f}}));
  EXPECT_EQ(RigProfilePlain::MatchByArcLength(Line({0, 1}), Line({0, 1, 4}), false), (P{{0, 0.0f}, {1, 1.0f}}));
  // Uneven spacing: a point at 30 % of its chain lands 20 % into the reference's second segment.
  const P uneven = RigProfilePlain::MatchByArcLength(Line({0, 3, 10}), Line({0, 2.5f, 5, 10}), false);
  ASSERT_EQ(uneven.size(), 3u);
  EXPECT_EQ(uneven[1].segment, 1);
  // 3 / 10 is 0.3, and the second reference segment spans 0.25 to 0.5, so the fraction is (0.3 -
  // 0.25) / 0.25 = 0.2, up to float rounding.
  EXPECT_NEAR(uneven[1].fraction, 0.2f, 1e-6f);
  // Degenerate chains stay finite.
  for (const auto& p : RigProfilePlain::MatchByArcLength(Line({1, 1, 1}), Line({0, 0}), false)) {
    // Both chains have length 0, so a plain division by length would give NaN.
    EXPECT_TRUE(std::isfinite(p.fraction));
  }
  EXPECT_TRUE(RigProfilePlain::MatchByArcLength({}, five, false).empty());
}

TEST_F(RigProfilePlainTest, AdjoiningFitsShareTheirJunctionBone) {
  const auto r = test_support::BuildRiggedHumanoid();
  const RigMappingAsset& asset = RigMappingAsset::Instance();
  const auto& links = asset.GetJointEntry(ToInt(JointType::ArmA)).Links();
  std::vector<JointMapEntry> entries;
  const std::vector<engine::Ref<engine::Transform>> upper{r.humanoid.Bone(S::LeftShoulder), r.humanoid.Bone(S::LeftArm)};
  const std::vector<engine::Ref<engine::Transform>> lower{r.humanoid.Bone(S::LeftArm), r.humanoid.Bone(S::LeftForeArm),
                                                          r.humanoid.Bone(S::LeftHand)};
  RigProfilePlain::FillEntriesAlongChain(asset, std::span(links).first(2), *r.rig, upper, entries, true);
  ASSERT_EQ(entries.size(), 2u);
  // An entry stores a placement as the keypoint where its segment starts and, as weight, the
  // fraction along it. LeftArm sits on links[1] but is first written as the far end of the segment
  // from links[0].
  EXPECT_EQ(entries[1].keypoint, links[0].Keypoint());  // the upper fit ends at fraction 1
  EXPECT_EQ(entries[1].weight, 1.0f);
  RigProfilePlain::FillEntriesAlongChain(asset, std::span(links).subspan(1), *r.rig, lower, entries, true);
  // Two entries plus three bones give 4, not 5, because LeftArm is in both fits and its entry is
  // rewritten in place.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1].nodeIndex, r.Id(S::LeftArm));
  EXPECT_EQ(entries[1].keypoint, links[1].Keypoint());  // replaced by the lower fit's start
  EXPECT_EQ(entries[1].weight, 0.0f);
  // Fitting sets no kinds; an arm mapped by ValidateRig carries 5, 2, 0, 3.
  for (const auto& e : entries) EXPECT_EQ(e.kind, 0);
}

TEST_F(RigProfilePlainTest, AnchoredMatchCutsTheChainWhereTheFirstKeypointSays) {
  // Binding the tables profile creates its definition through this factory, so the seam has to be
  // installed before Bind.
  test_support::ScopedSeam<IBodySolverGen1Factory> gen1(std::make_shared<test_support::FakeBodySolverGen1Factory>());
  const auto r = test_support::BuildRiggedHumanoid();
  RigProfileTables tables;
  ASSERT_TRUE(tables.Bind({}, r.rig,
                          std::make_shared<test_support::FakeBoneNameAliasTable>(test_support::HumanoidChains(r.humanoid)))
                  .ok);
  auto pose = PoseKinematicsSeam::Get().CreatePoseHierarchy(PoseHierarchyParts{
      r.rig->ParentIndices(), RigProfileBase::BuildChildLists(r.rig->ParentIndices()), r.rig->LocalMatrices()});
  auto chain = [&](std::initializer_list<int32_t> bones) {
    std::vector<engine::Ref<engine::Transform>> out;
    for (const int32_t b : bones) out.push_back(r.humanoid.Bone(b));
    return out;
  };
  using P = std::vector<ArcPlacement>;
  // Leg A's keypoints from hip to toe. Placements index into this list, so segment 1 starts at
  // keypoint 9, the knee.
  const std::vector<int32_t> leg{7, 9, 11, 20};
  const auto legChain = chain({S::LeftUpLeg, S::LeftLeg, S::LeftFoot, S::LeftToeBase});
  // End anchored at the foot: thigh to foot against hip to ankle, then the toe segment.
  EXPECT_EQ(RigProfilePlain::MatchChainAnchored(tables, *r.rig, *pose, leg, legChain, {{3, 2}}),
            (P{{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {3, 0.0f}}));
  // Without anchors the chain is fitted from the knee on.
  const auto free = RigProfilePlain::MatchChainAnchored(tables, *r.rig, *pose, leg, legChain, {});
  ASSERT_TRUE(free.has_value());
  ASSERT_EQ(free->size(), 4u);
  EXPECT_EQ(free->front(), (ArcPlacement{1, 0.0f}));
  // This and the anchored result's {3, 0.0} name the same spot, keypoint 20: one as the end of the
  // last segment, the other as the keypoint itself.
  EXPECT_EQ(free->back(), (ArcPlacement{2, 1.0f}));

  const std::vector<int32_t> thumb{25, 26, 27};
  EXPECT_EQ(RigProfilePlain::MatchChainAnchored(tables, *r.rig, *pose, thumb,
                                                chain({S::LeftHandThumb1, S::LeftHandThumb2, S::LeftHandThumb3}), {{6, 0}}),
            (P{{0, 0.0f}, {1, 0.0f}, {2, 0.0f}}));
  const std::vector<int32_t> arm{22, 1, 3, 5};
  // A single bone has no length to spread and goes to the start of the fit. As with the unanchored
  // leg, that start is the second keypoint, here 1 and not 22.
  EXPECT_EQ(RigProfilePlain::MatchChainAnchored(tables, *r.rig, *pose, arm, chain({S::LeftShoulder}), {}),
            (P{{1, 0.0f}}));
  // One keypoint spans no segment, so the answer is an empty optional rather than an empty list.
  EXPECT_FALSE(RigProfilePlain::MatchChainAnchored(tables, *r.rig, *pose, std::vector<int32_t>{3}, legChain, {}));
}

}  // namespace
}  // namespace appweave
