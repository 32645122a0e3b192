#include "app/solver_gen1/RootAlignerA.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// A one-bone rig: its root at the given height, no limbs.
class RootOnlyView : public IChainProfileView {
 public:
  explicit RootOnlyView(float height)
      : pose_({-1}, PoseHierarchy::ChildListsFromParents(std::vector<int>{-1}),
              {Matrix4x4::TRS({0.0f, height, 0.0f}, Quaternion::identity, Vector3::one)}) {}
  const PoseHierarchy& RestPose() const override { return pose_; }
  int32_t RootBone() const override { return 0; }
  int32_t ParentOf(int32_t) const override { return -1; }
  std::span<const int32_t> SlotBones(int32_t) const override { return {}; }
  int32_t SlotChainStart(int32_t) const override { return -1; }
  int32_t SlotChainEnd(int32_t) const override { return -1; }

 private:
  PoseHierarchy pose_;
};

TEST(RootAlignerATest, RootHeightsScaleTheRootsMotion) {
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
  aligner.ApplyRootLift(work, work, 0.0f, 0.1f);
  EXPECT_EQ(aligner.Lift(), 0.0f);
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
  ASSERT_TRUE(aligner.Setup(source, target, issues));
  EXPECT_EQ(issues.size(), 1u);
  EXPECT_EQ(aligner.HeightRatio(), 1.0f);
}

TEST(OneEuroSmootherATest, FiltersAndIgnoresZeroSteps) {
  OneEuroSmootherA filter(2.0f, 0.35f, 1.0f);
  EXPECT_EQ(filter.Filter(3.0f, 0.0f), 3.0f);
  EXPECT_FALSE(filter.Initialised());
  EXPECT_EQ(filter.Filter(1.0f, 0.1f), 1.0f);
  const float next = filter.Filter(2.0f, 0.1f);
  EXPECT_GT(next, 1.0f);
  EXPECT_LT(next, 2.0f);
  EXPECT_EQ(filter.Filter(5.0f, 0.0f), next);
}

}  // namespace
}  // namespace appweave
