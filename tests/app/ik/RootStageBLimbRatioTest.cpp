// The root stage's horizontal placement follows the legs' proportions: the source root's horizontal
// move is scaled by the leg-length ratio (each leg relative to its rig's root height) times the
// horizontal scale.
#include <gtest/gtest.h>

#include <vector>

#include "app/ik/RootStageB.h"
#include "tests/app/ik/Gen2HelperTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::HumanoidProfileB;
using test_support::Near;

constexpr int32_t kHips = 1;
constexpr float kPositionTolM = 1e-5f;

TEST(RootStageBLimbRatio, TheHorizontalMoveIsScaledByTheLegRatioTimesTheHorizontalScale) {
  // Both rigs stand with the hips 1 m up; the source's leg slot ends at the toe, so its leg
  // measures hip (0.09, 0.95, 0) to toe (0.09, 0, 0.13) = sqrt(0.95^2 + 0.13^2) = 0.958853, the
  // target's hip to ankle 0.87: limb ratio (0.87 / 1) / (0.958853 / 1) = 0.907334.
  auto source = HumanoidProfileB();
  source->SetSlot(1, {51, 52, 53, 54}, 0, 3);
  auto target = HumanoidProfileB();
  std::vector<RigValidationIssueB> issues;
  RootStageB stage;
  ASSERT_TRUE(stage.Setup(*source, *target, issues));
  EXPECT_NEAR(stage.LimbRatio(), 0.907334f, 1e-6f);

  // The source hips move 0.4 along x and -0.2 along z from rest: the target's by those times
  // 0.907334 (scale 1) or 1.814667 (scale 2); the height stays the source's.
  const struct {
    float horizontalScale;
    Vector3 expected;
  } cases[] = {{1.0f, {0.362933f, 1.0f, -0.181467f}}, {2.0f, {0.725867f, 1.0f, -0.362933f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.horizontalScale);
    SolverDataC2Transform data;
    data.FactorD = c.horizontalScale;
    stage.CopySettings(data);
    PoseHierarchy input = source->RestCopy();
    input.SetLocalMatrix(kHips, Matrix4x4::TRS({0.4f, 1.0f, -0.2f}, Quaternion::identity, Vector3::one));
    input.UpdateGlobalsFrom(kHips);
    PoseHierarchy work = target->RestCopy();
    stage.PlaceRoot(input, work);
    EXPECT_TRUE(Near(work.GlobalRef(kHips).GetPosition(), c.expected, kPositionTolM));
  }
}

}  // namespace
}  // namespace appweave
