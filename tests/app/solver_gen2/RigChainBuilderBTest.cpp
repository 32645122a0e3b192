/*
 * Checks how a matched bone list becomes per-joint-type entries of a skeleton definition. An entry
 * here holds a rig bone id, a keypoint, a weight and a kind. The fixture tests build a synthetic
 * rig, match its bones by name, run the builder and compare whole slots, then pass the successful
 * results to the profile's joint-map validation. The plain tests below them exercise the
 * arithmetic underneath: lengths are normalised and summed, and chain points are paired with a
 * reference segment and a fraction along it.
 */
#include "app/solver_gen2/RigChainBuilderB.h"

#include <gtest/gtest.h>

#include "app/avatar/RigMappingAsset.h"
#include "app/solver_gen2/RigProfileBaseB.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/solver_gen2/Gen2TestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Vector3;
using S = SkeletonDefinition;
using Pair = RigChainBuilderB::ArcPair;

// Build overwrites built_ and hands issues_ to the builder, so both describe the latest call, and
// a test that builds repeatedly has to clear issues_ itself.
class RigChainBuilderBTest : public test_support::SceneTest {
 protected:
  // Builds the definition of r from a match by name; the result and issues are kept.
  std::shared_ptr<SkeletonDefinitionB> Build(test_support::Gen2Rig& r, const BoneHierarchyList& nodes) {
    // The definition is created from the rig first and then filled in by the builder, so it is
    // returned even when the build fails and a test can inspect what was left in it.
    auto definition = std::make_shared<SkeletonDefinitionB>(*r.rig);
    built_ = RigChainBuilderB::BuildDefinition(RigMappingAsset::Instance(), *r.rig, nodes, *definition, issues_);
    return definition;
  }
  std::shared_ptr<SkeletonDefinitionB> Build(test_support::Gen2Rig& r) { return Build(r, test_support::MatchByName(*r.rig)); }

  static std::vector<JointMapEntry> EntriesOf(const SkeletonDefinitionB& d, JointType type) {
    // The entries are copied into a vector so that they can be compared with a literal list and
    // outlive the definition they came from.
    const auto e = d.GetJointSlot(type)->Entries();
    return {e.begin(), e.end()};
  }

  bool built_ = false;
  std::vector<RigValidationIssueB> issues_;
};

TEST_F(RigChainBuilderBTest, AModelShapedLikeTheReferenceMapsEachBoneToItsOwnJoint) {
  auto r = test_support::BuildGen2Rig();
  const auto def = Build(r);
  ASSERT_TRUE(built_);
  EXPECT_TRUE(issues_.empty());

  const auto trunk = EntriesOf(*def, JointType::Trunk);
  ASSERT_EQ(trunk.size(), 5u);
  // Fields are bone id, keypoint, weight and kind: the hips sit exactly on keypoint 24 (weight 0)
  // and carry kind 1.
  EXPECT_EQ(trunk[0], (JointMapEntry{r.Id(S::Hips), 24, 0.0f, 1}));
  EXPECT_EQ(trunk[4].nodeIndex, r.Id(S::Spine3));

  // Three bones span two segments, so the last one has no segment of its own. It is written as the
  // far end of the previous one: Neck1 is keypoint 18 at weight 0 and Head is keypoint 18 at
  // weight 1. The hand and the toe end their chains in the same way.
  const auto head = EntriesOf(*def, JointType::Head);
  EXPECT_EQ(head, (std::vector<JointMapEntry>{{r.Id(S::Neck), 17, 0.0f, 0},
                                              {r.Id(S::Neck1), 18, 0.0f, 0},
                                              {r.Id(S::Head), 18, 1.0f, 0}}));
  // The arm's shared upper-arm bone keeps the second part's entry (weight 0) and kind 2.
  EXPECT_EQ(EntriesOf(*def, JointType::ArmA), (std::vector<JointMapEntry>{{r.Id(S::LeftShoulder), 22, 0.0f, 5},
                                                                          {r.Id(S::LeftArm), 1, 0.0f, 2},
                                                                          {r.Id(S::LeftForeArm), 3, 0.0f, 0},
                                                                          {r.Id(S::LeftHand), 3, 1.0f, 3}}));
  EXPECT_EQ(EntriesOf(*def, JointType::LegB), (std::vector<JointMapEntry>{{r.Id(S::RightUpLeg), 8, 0.0f, 2},
                                                                          {r.Id(S::RightLeg), 10, 0.0f, 0},
                                                                          {r.Id(S::RightFoot), 12, 0.0f, 3},
                                                                          {r.Id(S::RightToeBase), 12, 1.0f, 4}}));
  EXPECT_EQ(EntriesOf(*def, JointType::FingerB1), (std::vector<JointMapEntry>{{r.Id(S::RightHandThumb1), 40, 0.0f, 6},
                                                                              {r.Id(S::RightHandThumb2), 41, 0.0f, 0},
                                                                              {r.Id(S::RightHandThumb3), 42, 0.0f, 0}}));
  // The first entry of FingerB1 has kind 6, but that of FingerA2 is a plain 0, so the special kind
  // is not given to the start of every finger.
  EXPECT_EQ(EntriesOf(*def, JointType::FingerA2)[0].kind, 0);

  // The result binds.
  std::vector<std::string> messages;
  EXPECT_TRUE(RigProfileBaseB::ValidateJointMap(*def, *r.rig, &messages)) << (messages.empty() ? "" : messages[0]);
}

TEST_F(RigChainBuilderBTest, ExtraBonesJoinTheirChainOrAreDropped) {
  auto r = test_support::BuildGen2Rig();
  test_support::InsertBone(r, S::LeftArm, S::LeftForeArm, "LeftArmRoll", 0.5f);  // inside the arm
  test_support::InsertBone(r, S::Spine3, S::RightShoulder, "RightCollarHelper", 0.5f);  // chest to clavicle
  const auto def = Build(r);
  ASSERT_TRUE(built_);
  const auto arm = EntriesOf(*def, JointType::ArmA);
  ASSERT_EQ(arm.size(), 5u);
  EXPECT_EQ(arm[1], (JointMapEntry{r.Id(S::LeftArm), 1, 0.0f, 2}));
  // The roll bone sits between the upper arm (keypoint 1) and the forearm (keypoint 3). It
  // therefore shares keypoint 1 with the upper arm, and only its weight, strictly between 0 and 1,
  // tells how far along it lies.
  EXPECT_EQ(arm[2].nodeIndex, r.rig->IndexOfName("LeftArmRoll"));
  EXPECT_EQ(arm[2].keypoint, 1);
  EXPECT_GT(arm[2].weight, 0.0f);
  EXPECT_LT(arm[2].weight, 1.0f);
  // The hand moves from position 3 to position 4 but keeps its kind 3, so code that needs the hand
  // must look for the kind and not for a fixed position.
  EXPECT_EQ(arm[4].kind, 3);
  const auto otherArm = EntriesOf(*def, JointType::ArmB);
  // The collar helper hangs between the chest and the right clavicle, outside the arm chain. The
  // slot keeps its four entries and still starts at the clavicle.
  ASSERT_EQ(otherArm.size(), 4u);
  EXPECT_EQ(otherArm[0], (JointMapEntry{r.Id(S::RightShoulder), 23, 0.0f, 5}));
  std::vector<std::string> messages;
  EXPECT_TRUE(RigProfileBaseB::ValidateJointMap(*def, *r.rig, &messages));
}

TEST_F(RigChainBuilderBTest, MissingPartsAreSkippedAndANoTorsoModelFails) {
  {
    // A finger joint without a match: its slot gets fewer entries.
    auto r = test_support::BuildGen2Rig();
    BoneHierarchyList nodes = test_support::MatchByName(*r.rig);
    for (auto& node : nodes.Nodes) {
      // A null transform marks the node as unmatched while leaving it in the list. The ring finger
      // then has two entries instead of three, and the build still succeeds.
      if (node.Name == S::BoneNames[S::LeftHandRing2]) node.BoneTransform = nullptr;
    }
    const auto def = Build(r, nodes);
    EXPECT_TRUE(built_);
    EXPECT_EQ(EntriesOf(*def, JointType::FingerA4).size(), 2u);
  }
  struct Case {
    const char* name;
    test_support::HumanoidVariant variant;
    bool dropLegs;
  };
  const Case cases[] = {{"no legs found", test_support::HumanoidVariant::Standard, true},
                        {"arms branch off the legs' bone", test_support::HumanoidVariant::ArmsFromHips, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = test_support::BuildGen2Rig({.variant = c.variant});
    BoneHierarchyList nodes = test_support::MatchByName(*r.rig);
    if (c.dropLegs) {
      // Unlike the ring finger above, the nodes are removed from the list altogether, which leaves
      // the builder with no leg.
      std::erase_if(nodes.Nodes, [](const BoneHierarchyNode& node) {
        return node.Index >= S::RightUpLeg;  // both legs are the last eight reference bones
      });
    }
    // Clearing here keeps an issue from an earlier case out of the count of exactly one below.
    issues_.clear();
    const auto def = Build(r, nodes);
    EXPECT_FALSE(built_);
    ASSERT_EQ(issues_.size(), 1u);
    EXPECT_EQ(issues_[0].Code(), 0);
    EXPECT_EQ(issues_[0].Subject(), nullptr);
    // A failed build must not leave a half-filled definition, so the sixteen slots, types 1 to 16,
    // are checked to be empty.
    for (int32_t type = 1; type <= 16; ++type) EXPECT_TRUE(def->GetJointSlot(type)->Entries().empty()) << type;
  }
}

TEST(RigChainBuilderBArcTest, PairsByArcLengthOrByPosition) {
  // The segments are 1 and 2 long, so the joints lie at 0, 1/3 and 1 of the total length. The
  // expected pairs below are worked out from these positions.
  const std::vector<Vector3> reference{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
  struct Case {
    const char* name;
    std::vector<Vector3> chain;
    bool shortcut;
    std::vector<Pair> pairs;
  };
  // By length, the middle point of {0, 1.5, 3} lies at 0.5, which is (0.5 - 1/3) / (2/3) = 0.25
  // into segment 1. With the shortcut and equal counts, lengths are ignored: the middle point at 5
  // of 9 would otherwise get fraction 1/3, but is put on joint 1 with fraction 0. With five points
  // the counts differ, so lengths are used despite the flag: the point at 0.25 is 0.75 into
  // segment 0.
  const Case cases[] = {
      {"equal counts, shortcut", {{0, 0, 0}, {5, 0, 0}, {9, 0, 0}}, true, {{0, 0.0f}, {1, 0.0f}, {1, 1.0f}}},
      {"equal counts by length", {{0, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}}, false, {{0, 0.0f}, {1, 0.25f}, {1, 1.0f}}},
      {"more chain points", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, true,
       {{0, 0.0f}, {0, 0.75f}, {1, 0.25f}, {1, 0.625f}, {1, 1.0f}}},
      {"one chain point", {{2, 2, 2}}, true, {{0, 0.0f}}},
      {"chain of zero length", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, true,
       {{0, 0.0f}, {0, 0.0f}, {0, 0.0f}, {0, 0.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pairs = RigChainBuilderB::PairByArcLength(c.chain, reference, c.shortcut);
    // The sizes must agree before the loop, because it indexes the expected list with the same i.
    ASSERT_EQ(pairs.size(), c.pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(pairs[i].segment, c.pairs[i].segment) << i;
      EXPECT_NEAR(pairs[i].fraction, c.pairs[i].fraction, 1e-6f) << i;
    }
  }
  // Coincident reference joints: every point on the first joint, never NaN.
  const std::vector<Vector3> flat{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  // The earlier reference serves as the chain here. The flat reference has no length to divide by,
  // which is why the zero case needs its own rule.
  for (const Pair& pair : RigChainBuilderB::PairByArcLength(reference, flat, false)) {
    EXPECT_EQ(pair, (Pair{0, 0.0f}));
  }
  // One zero-length segment inside the reference: its bones take fraction 0, not NaN.
  const std::vector<Vector3> stutter{{0, 0, 0}, {2, 0, 0}, {2, 0, 0}};
  // The chain points lie at 0, 0.5 and 1 and the reference joints at 0, 1 and 1. The last point
  // therefore lands on the empty segment 1, where the fraction would be 0 / 0.
  const auto pairs = RigChainBuilderB::PairByArcLength(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, stutter, false);
  EXPECT_EQ(pairs[1], (Pair{0, 0.5f}));
  EXPECT_EQ(pairs[2], (Pair{1, 0.0f}));
}

TEST(RigChainBuilderBArcTest, NormalisedAndCumulativeLengths) {
  std::vector<float> lengths{1, 3};
  RigChainBuilderB::NormalizeLengths(lengths);
  EXPECT_EQ(lengths, (std::vector<float>{0.25f, 0.75f}));
  // A total of zero leaves the list as it was, since dividing by it would give NaN.
  std::vector<float> zeros{0, 0};
  RigChainBuilderB::NormalizeLengths(zeros);
  EXPECT_EQ(zeros, (std::vector<float>{0, 0}));
  // The result has one element more than its input because it starts with 0, so an empty input
  // still yields {0}. The lengths used here are the ones normalised above: 0, 0.25, then 0.25 +
  // 0.75 = 1.
  EXPECT_EQ(RigChainBuilderB::CumulativeLengths(lengths), (std::vector<float>{0, 0.25f, 1.0f}));
  EXPECT_EQ(RigChainBuilderB::CumulativeLengths({}), (std::vector<float>{0}));
}

}  // namespace
}  // namespace appweave
