/*
 * Checks the hand chain model built from rest rotations, local rest positions and two finger
 * lists. Most tests build a model from the test humanoid, some after damaging one input, and then
 * read back its bone lists, segments and axes. The last test also changes hinge axes on a finished
 * model.
 */
#include <gtest/gtest.h>

#include "app/foundation/Errors.h"
#include "app/ik/HandChainModel.h"
#include "tests/app/ik/HandFitTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
using test_support::BuildHumanoidHandModel;
using test_support::HumanoidHandRest;
using test_support::kFingerTipLength;
using test_support::Near;

TEST(HandChainModel, BuildsBothHandsOfTheTestHumanoid) {
  const HandChainModel model = BuildHumanoidHandModel();
  EXPECT_EQ(model.BoneCount(), 55);
  EXPECT_EQ(model.GetFingerRoots(false), (std::vector<int32_t>{35, 38, 41, 44}));
  EXPECT_EQ(model.GetFingerRoots(true), (std::vector<int32_t>{16, 19, 22, 25}));
  EXPECT_EQ(model.GetThumbChildren(true), (std::vector<int32_t>{14, 15}));
  // The order matters as well as the content: the four finger roots, then the middle and distal
  // joint of each finger in root order, then the three thumb joints.
  EXPECT_EQ(model.GetSideBones(false),
            (std::vector<int32_t>{35, 38, 41, 44, 36, 37, 39, 40, 42, 43, 45, 46, 32, 33, 34}));

  // Thumb shapes sit under the thumbs' second joints, not their roots.
  EXPECT_GT(model.GetThumbShape(33).Length, 0.0f);
  EXPECT_GT(model.GetThumbShape(14).Length, 0.0f);
  // A length of zero marks a bone that carries no thumb shape, so the lookup on thumb root 32
  // returns an empty shape and does not throw.
  EXPECT_EQ(model.GetThumbShape(32).Length, 0.0f);

  for (const int32_t root : model.GetFingerRoots(false)) {
    const FingerChainShape& s = model.GetFingerShape(root);
    // No bone exists beyond the distal joint, so its segment has to come from the tip length
    // passed to Build, pointing along -x on the left hand.
    EXPECT_TRUE(Near(s.DistalSegment, {-kFingerTipLength, 0.0f, 0.0f}));
    EXPECT_TRUE(Near(s.ChainDirection, {-1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Near(s.RootAxis, {0.0f, 0.0f, 1.0f})) << "a straight finger along x bends about z";
  }
  const FingerChainShape& index = model.GetFingerShape(16);
  EXPECT_TRUE(Near(index.DistalSegment, {kFingerTipLength, 0.0f, 0.0f}));
  EXPECT_TRUE(Near(index.RootSegment, {0.035f, 0.0f, 0.0f}));
  // Two bone segments of 0.035 and the tip of 0.024273 give 0.094273.
  EXPECT_NEAR(index.Length, 0.035f + 0.035f + kFingerTipLength, 1e-6f);
  // Bone 18 ends the chain that starts at 16, so its direction is that of the tip segment.
  EXPECT_TRUE(Near(model.GetSegmentDirection(18), {1.0f, 0.0f, 0.0f}));
  // Bones of no chain stay zero.
  EXPECT_EQ(model.GetSegment(5), Vector3::zero);
}

TEST(HandChainModel, ShortListsBuildFewerChains) {
  // Twelve entries leave three fingers of three joints plus the thumb's three, hence 3 roots and
  // 12 side bones.
  const std::vector<int32_t> left(SkeletonDefinition::LeftFingers.begin(), SkeletonDefinition::LeftFingers.begin() + 12);
  const std::vector<int32_t> right(SkeletonDefinition::RightFingers.begin(), SkeletonDefinition::RightFingers.begin() + 2);
  const HandChainModel model = BuildHumanoidHandModel(left, right);
  EXPECT_EQ(model.GetFingerRoots(false).size(), 3u);
  EXPECT_EQ(model.GetSideBones(false).size(), 12u);
  EXPECT_TRUE(model.GetSideBones(true).empty()) << "two entries make no thumb";
}

TEST(HandChainModel, BadBoneNumbersAndShortListsAreIndexErrors) {
  const auto rest = HumanoidHandRest();
  std::vector<int32_t> left(SkeletonDefinition::LeftFingers.begin(), SkeletonDefinition::LeftFingers.end());
  // Valid bones are 0 to 54, so 55 is the first number past the end; -1 below tests the other side
  // of the range.
  left[7] = 55;
  EXPECT_THROW(HandChainModel::Build(rest.rotations, rest.positions, left, SkeletonDefinition::RightFingers, 0, 0.02f),
               IndexError);
  left[7] = -1;
  EXPECT_THROW(HandChainModel::Build(rest.rotations, rest.positions, left, SkeletonDefinition::RightFingers, 0, 0.02f),
               IndexError);
  // Forty positions cover bones 0 to 39 only, while the left finger list reaches bone 46.
  const std::vector<Vector3> shortPositions(rest.positions.begin(), rest.positions.begin() + 40);
  EXPECT_THROW(HandChainModel::Build(rest.rotations, shortPositions, SkeletonDefinition::LeftFingers,
                                     SkeletonDefinition::RightFingers, 0, 0.02f),
               IndexError);
  const HandChainModel model = BuildHumanoidHandModel();
  // The range is enforced on lookups too, not just in Build.
  EXPECT_THROW(model.GetFingerShape(55), IndexError);
}

TEST(HandChainModel, DegenerateGeometryGivesZeroDirections) {
  auto rest = HumanoidHandRest();
  // Positions are relative to the parent, so a zero offset puts bone 36 exactly on bone 35.
  rest.positions[36] = Vector3::zero;  // left index: middle joint on the root joint
  const HandChainModel model = HandChainModel::Build(rest.rotations, rest.positions, SkeletonDefinition::LeftFingers,
                                                     SkeletonDefinition::RightFingers, 0, kFingerTipLength);
  EXPECT_EQ(model.GetFingerShape(35).RootDirection, Vector3::zero);
  EXPECT_GT(model.GetFingerShape(35).ChainDirection.magnitude(), 0.99f) << "the tip still lies beyond";

  // Tip on the root: no chain direction; the bend axis falls back to forward.
  rest.positions[37] = Vector3::zero;
  // The tip length is 0 here as well; with the offsets of 36 and 37 both zero, no segment is left
  // that could give the chain a direction.
  const HandChainModel flat =
      HandChainModel::Build(rest.rotations, rest.positions, SkeletonDefinition::LeftFingers,
                            SkeletonDefinition::RightFingers, 0, 0.0f);
  EXPECT_EQ(flat.GetFingerShape(35).ChainDirection, Vector3::zero);
  EXPECT_EQ(flat.GetFingerShape(35).RootAxis, Vector3(0.0f, 0.0f, 1.0f));
}

TEST(HandChainModel, HingeAxesFollowTheRestRotation) {
  auto rest = HumanoidHandRest();
  rest.rotations[35] = Quaternion::Euler(0.0f, 90.0f, 0.0f);
  HandChainModel model = HandChainModel::Build(rest.rotations, rest.positions, SkeletonDefinition::LeftFingers,
                                               SkeletonDefinition::RightFingers, 0, kFingerTipLength);
  // The bend axis is stored relative to the joint's rest rotation, so the hinge axis is that axis
  // turned by the rest rotation, here 90 degrees about y.
  EXPECT_TRUE(Near(model.GetHingeAxis(35), rest.rotations[35] * model.GetFingerShape(35).RootAxis));
  // A set axis replaces the derived one without a rebuild, and joints other than finger roots,
  // such as 36, accept one too.
  model.SetHingeAxis(35, {0.0f, 1.0f, 0.0f});
  EXPECT_TRUE(Near(model.GetHingeAxis(35), {0.0f, 1.0f, 0.0f}));
  model.SetHingeAxis(36, {1.0f, 0.0f, 0.0f});
  EXPECT_TRUE(Near(model.GetHingeAxis(36), {1.0f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace appweave
