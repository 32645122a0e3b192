// The root stage's horizontal placement follows the legs' proportions: the source root's horizontal
// move is scaled by the leg-length ratio (each leg relative to its rig's root height) times the
// horizontal scale.
#include <gtest/gtest.h>

#include <vector>

#include "app/ik/RootStageB.h"
#include "tests/app/ik/Gen2HelperTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/LegRatioCases.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using test_support::HumanoidProfileB;
using test_support::Near;

constexpr int32_t kHips = 1;
constexpr float kPositionTolM = 1e-5f;

TEST(RootStageBLimbRatio, TheHorizontalMoveIsScaledByTheLegRatioTimesTheHorizontalScale) {
  // Both humanoids stand with the hips 1 m up; the source's leg slot ends at the toe, the target's
  // at the ankle.
  auto source = HumanoidProfileB();
  source->SetSlot(1, {51, 52, 53, 54}, 0, 3);
  auto target = HumanoidProfileB();
  std::vector<RigValidationIssueB> issues;
  RootStageB stage;
  ASSERT_TRUE(stage.Setup(*source, *target, issues));
  EXPECT_NEAR(stage.LimbRatio(), test_support::kLegRatio, 1e-6f);
  for (const auto& c : test_support::kLegRatioCases) {
    SCOPED_TRACE(c.horizontalScale);
    SolverDataC2Transform data;
    data.FactorD = c.horizontalScale;
    stage.CopySettings(data);
    PoseHierarchy input = source->RestCopy();
    input.SetLocalMatrix(kHips, Matrix4x4::Translate(test_support::kMovedSourceRoot));
    input.UpdateGlobalsFrom(kHips);
    PoseHierarchy work = target->RestCopy();
    stage.PlaceRoot(input, work);
    EXPECT_TRUE(Near(work.GlobalRef(kHips).GetPosition(), c.expectedRoot, kPositionTolM));
  }
}

}  // namespace
}  // namespace appweave
