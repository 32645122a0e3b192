/*
 * Checks the two seams through which the solvers get their helpers. The first part installs the
 * helper factory and tries each product, then holds the test fake to the same basic behaviour. The
 * second installs the stage kinematics and compares its results with direct calls to the classes
 * behind it, so that the seam only translates records and adds no arithmetic of its own. Each test
 * empties or replaces the seam before it uses it.
 */
#include <gtest/gtest.h>

#include "app/foundation/Errors.h"
#include "app/ik/ChainPassSet.h"
#include "app/ik/HandPlacement.h"
#include "app/ik/IkHelpersFactoryB.h"
#include "app/ik/IkStageKinematics.h"
#include "app/ik/ProfilePresets.h"
#include "app/ik/RootStageB.h"
#include "app/ik/SoftTwoBoneIk.h"
#include "tests/app/ik/FakeIkHelpersB.h"
#include "tests/app/ik/Gen2HelperTestSupport.h"
#include "tests/app/ik/PlacementTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using test_support::Near;
using test_support::ScopedSeam;

TEST(IkHelpersSeam, InstallsTheSecondGenerationHelpers) {
  // The seam starts out empty, so what Get returns below comes from the install call and not from
  // an earlier test.
  ScopedSeam<IIkHelpersFactoryB> restore(nullptr);
  InstallIkHelpersB();
  IIkHelpersFactoryB& factory = IkHelpersSeam::Get();
  const auto profile = test_support::HumanoidProfileB();

  auto stage = factory.CreateRootStage();
  // The seam hands out an interface; the cast shows which concrete stage is behind it.
  ASSERT_NE(dynamic_cast<RootStageB*>(stage.get()), nullptr);
  std::vector<RigValidationIssueB> issues;
  ASSERT_TRUE(stage->Setup(*profile, *profile, issues));
  PoseHierarchy input = profile->RestCopy();
  input.SetLocalMatrix(1, engine::Matrix4x4::TRS({0.1f, 1.0f, 0.0f}, Quaternion::identity, Vector3::one));
  input.UpdateGlobalsFrom(1);
  PoseHierarchy work = profile->RestCopy();
  EXPECT_TRUE(stage->AlignRoot(input, work, true, 0.5f).ok) << "the body solver's name of PlaceRoot";
  // Equal rigs have ratios of 1, so the source's move of 0.1 arrives unscaled.
  EXPECT_TRUE(Near(work.GlobalRef(1).GetPosition(), {0.1f, 1.0f, 0.0f}));
  SolverDataC2Transform data;
  data.FactorA = 0.25f;
  stage->ApplySettings(data);
  // FactorA is read back as PositionWeight, which pins how the record's field maps to the setting.
  EXPECT_EQ(stage->Settings().PositionWeight, 0.25f);

  auto pass = factory.CreateLimbPairAlignPass();
  EXPECT_FALSE(pass->Enabled());
  auto trunk = factory.CreateSplineChainSolver();
  // The solver is not ready until Setup has given it a profile.
  EXPECT_FALSE(trunk->IsReady());
  EXPECT_TRUE(trunk->Setup(*profile));
  EXPECT_TRUE(trunk->IsMultiBone());
  EXPECT_EQ(trunk->EndBone(), 5);
  auto smoother = factory.CreateOneEuroSmoother(2.0f, 0.35f, 1.0f);
  // The first sample has no history to be smoothed against and passes through unchanged.
  EXPECT_EQ(smoother->Filter(4.0f, 1.0f / 60.0f), 4.0f);
}

// Tests that use the fake rely on it to behave like the real stage, so the shared rules are
// checked here: a rootless target is reported, and position, rotation and lift reach the root.
TEST(IkHelpersSeam, TheFakeDoesWhatTheSeamSays) {
  ScopedSeam<IIkHelpersFactoryB> fake(std::make_shared<test_support::FakeIkHelpersFactoryB>());
  const auto profile = test_support::HumanoidProfileB();
  auto stage = IkHelpersSeam::Get().CreateRootStage();
  std::vector<RigValidationIssueB> issues;
  auto rootless = test_support::HumanoidProfileB();
  rootless->SetPelvis(-1);
  EXPECT_FALSE(stage->Setup(*profile, *rootless, issues));
  EXPECT_EQ(issues.size(), 1u);
  // The same stage can be set up again after a failed attempt.
  ASSERT_TRUE(stage->Setup(*profile, *profile, issues));
  PoseHierarchy input = profile->RestCopy();
  test_support::TurnBone(input, 1, Quaternion::Euler(0.0f, 40.0f, 0.0f));
  PoseHierarchy work = profile->RestCopy();
  stage->PlaceRoot(input, work);
  stage->ApplyLift(input, work, 1.0f / 60.0f, 0.05f);
  // The fake applies the whole lift in one frame, 1.0 + 0.05, while the real stage approaches it
  // over many.
  EXPECT_TRUE(Near(work.GlobalRef(1).GetPosition(), {0.0f, 1.05f, 0.0f}));
  EXPECT_TRUE(test_support::SameRotation(work.GlobalRef(1).rotation(), Quaternion::Euler(0.0f, 40.0f, 0.0f)));
}

// Gives each test freshly installed stage kinematics, reached through the seam as the solvers
// would reach it.
class StageKinematics : public ::testing::Test {
 protected:
  void SetUp() override { InstallStageKinematics(); }
  // Members are constructed before SetUp runs, so the seam is emptied first and then filled by the
  // install.
  ScopedSeam<IStageKinematics> restore_{nullptr};
  const IStageKinematics& kinematics() { return StageKinematicsSeam::Get(); }

  // Builds the humanoid's trunk and head as a chain in rest pose, with one identity rotation per
  // joint.
  std::shared_ptr<IChainPassData> Shape() {
    const auto joints = test_support::HumanoidTrunkJoints();
    return kinematics().BuildChainPass(joints, std::vector<Quaternion>(joints.size(), Quaternion::identity),
                                       test_support::kTrunkSplit, 0, test_support::kBodySide);
  }
};

TEST_F(StageKinematics, ChainShapesCarryTheirMeasures) {
  const auto shape = Shape();
  EXPECT_NEAR(shape->Pair().x, 0.4f, 1e-6f);
  EXPECT_NEAR(shape->Pair().y, 0.22f, 1e-6f);
  auto joints = test_support::HumanoidTrunkJoints();
  // Index 7 is the last joint, the head, since the list starts at bone 1. Moving it shows that
  // ApplyRotations updates the existing shape in place.
  joints[7].z = 0.1f;
  kinematics().ApplyRotations(*shape, joints, std::vector<Quaternion>(joints.size(), Quaternion::identity));
  EXPECT_TRUE(Near(dynamic_cast<ChainPassShape&>(*shape).Chain().Positions()[7], joints[7]));

  // Implements the interface but is not the shape that the kinematics builds. ApplyRotations needs
  // the concrete chain and has to refuse this one instead of treating it as its own.
  class Foreign final : public IChainPassData {
   public:
    Vector2 Pair() const override { return {}; }
  } foreign;
  EXPECT_THROW(kinematics().ApplyRotations(foreign, joints, {}), InvalidOperationError);
}

TEST_F(StageKinematics, TheChainPassAndItsBlendAreTheHandPlacement) {
  StageLimbRecord record;
  // Both sides get equal shapes and default curves, and the input below equal arms, so the two
  // paths are compared on a plain case.
  record.source = ScaledValueRef{Shape(), ProfileCurveSet{}};
  record.target = ScaledValueRef{Shape(), ProfileCurveSet{}};
  record.blend = 0.35f;
  ChainSolveInputA input;
  input.sourceUpper = input.targetUpper = {0.18f, 1.45f, 0.0f};
  input.sourceLength = input.targetLength = 0.54f;
  input.springUpperLength = 0.28f;
  input.springLowerLength = 0.26f;
  const Vector3 wrist{0.05f, 1.32f, 0.2f};
  const ChainPassResultA r = kinematics().SolveChains(record, wrist, input);

  const auto& source = dynamic_cast<const ChainPassShape&>(*record.source.shape).Chain();
  const auto& target = dynamic_cast<const ChainPassShape&>(*record.target.shape).Chain();
  // The same volumes are built by hand from the record's chains and curves, to call the placement
  // without the seam.
  const StageLimbVolumes volumes(TorsoHeadVolume(source, record.source.curves),
                                 TorsoHeadVolume(target, record.target.curves));
  const HandPlacementResult direct =
      HandPlacement::SolveChains(volumes, wrist, IkStageKinematics::ToPlacementInput(input));
  // The tolerance is 0 because both paths must run the same calculation on the same numbers.
  EXPECT_TRUE(Near(r.firstPoint, direct.BlendedPoint, 0.0f));
  EXPECT_TRUE(Near(r.resultPoint, direct.ReachPoint, 0.0f));
  EXPECT_EQ(r.pair, Vector2(direct.NormalizedDistance, direct.FarWeight));
  EXPECT_EQ(r.scalar, direct.ShapeBlend);
  // The stage's blend of the pass with its own weights is the blended point.
  EXPECT_TRUE(Near(kinematics().LerpPoint(r, r.resultPoint, kinematics().WeightedPow(r, r.scalar)), r.firstPoint, 1e-6f));
  // A default-built result carries nothing from a solve, so there are no weights to derive and the
  // call throws.
  EXPECT_THROW(kinematics().WeightedPow(ChainPassResultA{}, 0.5f), InvalidOperationError);
}

TEST_F(StageKinematics, SoftStepAndPresets) {
  const Vector3 out = kinematics().SolveSoftTwoBone({0, 1, 0}, {0.3f, 1, 0}, {0.6f, 1, 0}, 0.5f, 0.3f, 0.3f);
  EXPECT_EQ(out, SoftTwoBoneIk::Solve({0, 1, 0}, {0.3f, 1, 0}, {0.6f, 1, 0}, 0.5f, 0.3f, 0.3f));
  // Differs returning false means that the seam's preset equals the one from ProfilePresets.
  EXPECT_FALSE(kinematics().CreateAlternatePreset().Differs(ProfilePresets::CreateAlternate().get()));
  const ProfileCurveSet alternate = kinematics().CreateAlternatePreset();
  // Rescales the curves from the preset's own measures to a body measuring 0.5 and 0.2.
  const ProfileCurveSet keys = kinematics().CopyKeys(alternate, IStageKinematics::kPresetPair, {0.5f, 0.2f});
  EXPECT_FALSE(keys.Differs(ProfilePresets::ScaledCopy(alternate, ProfilePresets::ReferenceMeasures, {0.5f, 0.2f}).get()));
  // The interface keeps its own copy of the reference measures; if the two drifted apart, the
  // curves would be scaled from the wrong base.
  EXPECT_EQ(IStageKinematics::kPresetPair, ProfilePresets::ReferenceMeasures);
}

}  // namespace
}  // namespace appweave
