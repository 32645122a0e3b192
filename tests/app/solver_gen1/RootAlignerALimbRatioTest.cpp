// The root aligner's horizontal placement follows the legs' proportions: the source root's
// horizontal move is scaled by the leg-length ratio (each leg relative to its rig's root height)
// times the horizontal scale.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "app/solver_gen1/RootAlignerA.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/LegRatioCases.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Vector3;

constexpr float kPositionTolM = 1e-5f;

// Hips 1 m up and one leg: hip joint (0.09, 0.95, 0), knee (0.09, 0.52, 0), ankle (0.09, 0.08, 0),
// toe (0.09, 0, 0.13). Slot 1 is the leg, its chain from the hip joint to chainEnd (2 the ankle,
// 3 the toe): the rigs of the shared leg-ratio cases.
class OneLegView : public IChainProfileView {
 public:
  explicit OneLegView(int32_t chainEnd)
      : chainEnd_(chainEnd),
        pose_({-1, 0, 1, 2, 3}, PoseHierarchy::ChildListsFromParents(std::vector<int>{-1, 0, 1, 2, 3}),
              {Matrix4x4::Translate({0, 1, 0}), Matrix4x4::Translate({0.09f, -0.05f, 0}),
               Matrix4x4::Translate({0, -0.43f, 0}), Matrix4x4::Translate({0, -0.44f, 0}),
               Matrix4x4::Translate({0, -0.08f, 0.13f})}) {}
  const PoseHierarchy& RestPose() const override { return pose_; }
  int32_t RootBone() const override { return 0; }
  int32_t ParentOf(int32_t bone) const override { return bone - 1; }
  std::span<const int32_t> SlotBones(int32_t type) const override {
    return type == 1 ? std::span<const int32_t>(leg_) : std::span<const int32_t>();
  }
  int32_t SlotChainStart(int32_t type) const override { return type == 1 ? 0 : -1; }
  int32_t SlotChainEnd(int32_t type) const override { return type == 1 ? chainEnd_ : -1; }

 private:
  int32_t chainEnd_;
  PoseHierarchy pose_;
  std::vector<int32_t> leg_{1, 2, 3, 4};
};

TEST(RootAlignerALimbRatio, TheHorizontalMoveIsScaledByTheLegRatioTimesTheHorizontalScale) {
  const OneLegView source(3);  // hip to toe
  const OneLegView target(2);  // hip to ankle
  RootAlignerA aligner;
  std::vector<RigValidationIssue> issues;
  ASSERT_TRUE(aligner.Setup(source, target, issues));
  EXPECT_NEAR(aligner.LimbRatio(), test_support::kLegRatio, 1e-6f);
  for (const auto& c : test_support::kLegRatioCases) {
    SCOPED_TRACE(c.horizontalScale);
    aligner.ApplySettings(RootAlignSettingsA{1.0f, 1.0f, true, Vector3::zero, Vector3::zero, 1.0f, c.horizontalScale,
                                             Vector3::zero});
    PoseHierarchy input = source.RestPose();
    input.SetLocalMatrix(0, Matrix4x4::Translate(test_support::kMovedSourceRoot));
    input.UpdateGlobalsFrom(0);
    PoseHierarchy work = target.RestPose();
    aligner.AlignRoot(input, work, false, 1.0f / 60.0f);
    EXPECT_TRUE(test_support::Near(work.GlobalRef(0).GetPosition(), c.expectedRoot, kPositionTolM));
  }
}

}  // namespace
}  // namespace appweave
