/*
 * Drives the root aligner with tiny hand-made rigs whose expected positions can be worked out by
 * hand. The views supply rest poses without limbs; Setup compares a source and a target view,
 * AlignRoot then carries the root of an input pose over to a working pose, and ApplyRootLift adds
 * a smoothed height whose state lives in the aligner until Reset. Poses are edited through local
 * matrices, so each edit is followed by UpdateGlobalsFrom before the aligner reads them. The final
 * test covers the scalar smoother alone.
 */
#include "app/solver_gen1/RootAlignerA.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// A rig of the given rest bones without limbs, root bone root.
class RestOnlyView : public IChainProfileView {
 public:
  // The child lists are derived from the same parent list that the pose receives, so the two
  // cannot disagree.
  RestOnlyView(std::vector<int> parents, std::vector<Matrix4x4> locals, int32_t root)
      : pose_(parents, PoseHierarchy::ChildListsFromParents(parents), std::move(locals)), root_(root) {}
  const PoseHierarchy& RestPose() const override { return pose_; }
  int32_t RootBone() const override { return root_; }
  // Gives -1 for a bone without a parent; the bone itself must be a valid index.
  int32_t ParentOf(int32_t bone) const override { return pose_.ParentIndices()[static_cast<size_t>(bone)]; }
  // Empty slots and chain ends of -1 say that there are no legs to measure, which leaves the root
  // heights as the proportion under test.
  std::span<const int32_t> SlotBones(int32_t) const override { return {}; }
  int32_t SlotChainStart(int32_t) const override { return -1; }
  int32_t SlotChainEnd(int32_t) const override { return -1; }

 private:
  PoseHierarchy pose_;
  int32_t root_;
};

// A one-bone rig: its root at the given height.
class RootOnlyView : public RestOnlyView {
 public:
  // With no parent the local matrix is also the global one, so the height is simply its y.
  explicit RootOnlyView(float height)
      : RestOnlyView({-1}, {Matrix4x4::TRS({0.0f, height, 0.0f}, Quaternion::identity, Vector3::one)}, 0) {}
};

TEST(RootAlignerATest, RootHeightsScaleTheRootsMotion) {
  // The height ratio is 0.5 / 1.0 = 0.5, so an input root at (0.4, 1, 0) must land at (0.2, 0.5,
  // 0). The 30 degree turn is carried over unscaled.
  RootOnlyView source(1.0f), target(0.5f);
  RootAlignerA aligner;
  std::vector<RigValidationIssue> issues;
  ASSERT_TRUE(aligner.Setup(source, target, issues));
  EXPECT_TRUE(issues.empty());
  PoseHierarchy input = source.RestPose();
  input.SetLocalMatrix(0, Matrix4x4::TRS({0.4f, 1.0f, 0.0f}, Quaternion::Euler(0, 30, 0), Vector3::one));
  input.UpdateGlobalsFrom(0);
  PoseHierarchy work = target.RestPose();
  aligner.AlignRoot(input, work, false, 1.0f / 60.0f);
  EXPECT_TRUE(test_support::Near(work.GlobalRef(0).GetPosition(), {0.2f, 0.5f, 0.0f}));
  EXPECT_TRUE(test_support::SameRotation(work.GlobalRef(0).rotation(), Quaternion::Euler(0, 30, 0)));
}

TEST(RootAlignerATest, LiftFollowsItsTargetSmoothlyAndAZeroStepStaysFinite) {
  RootOnlyView source(1.0f), target(1.0f);
  RootAlignerA aligner;
  std::vector<RigValidationIssue> issues;
  ASSERT_TRUE(aligner.Setup(source, target, issues));
  PoseHierarchy work = target.RestPose();
  // No time has passed, so the lift must stay exactly 0 however far away its target of 0.1 is.
  aligner.ApplyRootLift(work, work, 0.0f, 0.1f);
  EXPECT_EQ(aligner.Lift(), 0.0f);
  // Two seconds of frames let the lift settle. Each frame begins with a fresh rest pose, as the
  // lift is added to the pose it is given and would pile up on a reused one.
  for (int i = 0; i < 120; ++i) {
    PoseHierarchy frame = target.RestPose();
    aligner.ApplyRootLift(frame, frame, 1.0f / 60.0f, 0.1f);
    work = frame;
  }
  EXPECT_NEAR(aligner.Lift(), 0.1f, 1e-3f);
  EXPECT_NEAR(work.GlobalRef(0).GetPosition().y, 1.1f, 1e-3f);
  for (int e = 0; e < 16; ++e) EXPECT_TRUE(std::isfinite(work.GlobalRef(0)[e]));
  aligner.Reset();
  EXPECT_EQ(aligner.Lift(), 0.0f);
}

TEST(RootAlignerATest, AZeroSourceRootHeightGivesRatioOneAndAnIssue) {
  RootOnlyView source(0.0f), target(1.0f);
  RootAlignerA aligner;
  std::vector<RigValidationIssue> issues;
  // Dividing by a source height of 0 gives no usable ratio. Setup still succeeds, falls back to 1
  // and reports the case, so a true result alone does not mean that there were no issues.
  ASSERT_TRUE(aligner.Setup(source, target, issues));
  EXPECT_EQ(issues.size(), 1u);
  EXPECT_EQ(aligner.HeightRatio(), 1.0f);
}

// ---- a target root below a parent bone ----

// Bone 0 at (0, 0.2, 0) carries the root, bone 1, at (0, 1, 0).
class RootBelowParentView : public RestOnlyView {
 public:
  // The locals add up to 0.2 + 0.8 = 1 for the root's global height. The last argument makes bone
  // 1 the root, so local and global root poses differ here, unlike in the one-bone rig.
  RootBelowParentView()
      : RestOnlyView({-1, 0},
                     {Matrix4x4::TRS({0.0f, 0.2f, 0.0f}, Quaternion::identity, Vector3::one),
                      Matrix4x4::TRS({0.0f, 0.8f, 0.0f}, Quaternion::identity, Vector3::one)},
                     1) {}
};

TEST(RootAlignerATest, TheAlignedRootIsExpressedAgainstItsParentsBoundPose) {
  constexpr float kTol = 1e-5f;  // metres
  RootBelowParentView source, target;
  RootAlignerA aligner;
  std::vector<RigValidationIssue> issues;
  ASSERT_TRUE(aligner.Setup(source, target, issues));
  // The incoming root at (0.4, 1, 0), turned 30 degrees about y.
  PoseHierarchy input = source.RestPose();
  // This local matrix sits under the parent at 0.2, which gives the global height 0.2 + 0.8 = 1.
  // Source and target are alike, so no scaling blurs the result.
  input.SetLocalMatrix(1, Matrix4x4::TRS({0.4f, 0.8f, 0.0f}, Quaternion::Euler(0, 30, 0), Vector3::one));
  input.UpdateGlobalsFrom(0);
  // The working pose's parent has moved 0.5 forward from its bound place.
  PoseHierarchy work = target.RestPose();
  // Measured against this moved parent, the local root would be (0.4, 0.8, -0.5) and its global z
  // would stay 0; the bound parent gives z 0 and 0.5 instead.
  work.SetLocalMatrix(0, Matrix4x4::TRS({0.0f, 0.2f, 0.5f}, Quaternion::identity, Vector3::one));
  work.UpdateGlobalsFrom(0);
  aligner.AlignRoot(input, work, false, 1.0f / 60.0f);
  // The aligned global (0.4, 1, 0) seen from the bound parent at (0, 0.2, 0) ...
  EXPECT_TRUE(test_support::Near(work.LocalRef(1).GetPosition(), {0.4f, 0.8f, 0.0f}, kTol));
  EXPECT_TRUE(test_support::SameRotation(work.LocalRef(1).rotation(), Quaternion::Euler(0, 30, 0)));
  // ... so the root follows its parent's move.
  EXPECT_TRUE(test_support::Near(work.GlobalRef(1).GetPosition(), {0.4f, 1.0f, 0.5f}, kTol));
}

TEST(OneEuroSmootherATest, FiltersAndIgnoresZeroSteps) {
  OneEuroSmootherA filter(2.0f, 0.35f, 1.0f);
  // A zero step before any sample passes the value through and does not count as the first sample.
  EXPECT_EQ(filter.Filter(3.0f, 0.0f), 3.0f);
  EXPECT_FALSE(filter.Initialised());
  // The first sample with a real step is taken unfiltered, so the output does not creep up from 0.
  EXPECT_EQ(filter.Filter(1.0f, 0.1f), 1.0f);
  const float next = filter.Filter(2.0f, 0.1f);
  EXPECT_GT(next, 1.0f);
  EXPECT_LT(next, 2.0f);
  // Once there is an output, a zero step repeats it and ignores the new value of 5.
  EXPECT_EQ(filter.Filter(5.0f, 0.0f), next);
}

}  // namespace
}  // namespace appweave
