// The studio controller's clip preview and per-frame work: seeks from the bar and to the guided
// steps' frames (a clip of length 0 divides by nothing), the bounded trails and what is drawn of
// them, and the reference trunk's chain pass following the reference bones without allocating.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/ik/ChainPassSet.h"
#include "app/ui/framework/PlaybackBar.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/StudioController.h"
#include "app/pose/SolverDataC.h"
#include "app/ik/ProfilePresets.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/VisualTreeAsset.h"
#include "tests/support/AllocationCounter.h"

namespace appweave {
namespace {

constexpr float kTol = 1e-5f;

class StudioClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    tree = engine::VisualTreeAsset::Load("UI/Framework/PlaybackBar.xml")->Instantiate();
    bar.Bind(*tree);
    controller.playbackBar = &bar;
    controller.clipDuration = [this] { return duration; };
    controller.clearPreviewStages = [this] { ++stageResets; };
  }
  std::shared_ptr<engine::VisualElement> tree;
  ui::PlaybackBar bar;
  StudioController controller;
  float duration = 100.0f;
  int stageResets = 0;
};

TEST_F(StudioClipTest, TheGuidedStepsFramesAndTheirOneChoice) {
  const std::int32_t frames[] = {3054, 2532, 3647, 2115, 2508, 4050, 2532, 2532, 106, 1277};
  for (std::int32_t kind = 0; kind < StudioController::kStepFrameKinds; ++kind) {
    EXPECT_EQ(StudioController::StepFrame(kind, false), frames[kind]) << kind;
  }
  EXPECT_EQ(StudioController::StepFrame(7, true), 1277);  // with the spring stage on
  EXPECT_EQ(StudioController::StepFrame(6, true), 2532);
  for (const std::int32_t bad : {-1, 10}) {
    controller.clipTime = 1.5f;
    EXPECT_THROW(controller.SeekToStepFrame(bad), std::invalid_argument) << bad;
    EXPECT_EQ(controller.clipTime, 1.5f);
    EXPECT_EQ(stageResets, 0);
  }
}

TEST_F(StudioClipTest, SeekingToAFramePausesTheBarThereAndResetsTheSolverHistory) {
  bar.SetPlaying(true);
  controller.mainTrails = {{{1, 0, 0}, {2, 0, 0}}};
  controller.SeekToStepFrame(0);  // frame 3054: 50.9 s of 100
  EXPECT_NEAR(controller.clipTime, 50.9f, kTol);
  EXPECT_TRUE(bar.IsPaused());
  EXPECT_NEAR(bar.Position(), 0.509f, kTol);
  EXPECT_EQ(stageResets, 1);
  EXPECT_TRUE(controller.mainTrails[0].empty());

  // Frame 238 of a clip of length 0: the bar shows its end, no NaN reaches it.
  duration = 0.0f;
  controller.SeekToStartFrame();
  EXPECT_NEAR(controller.clipTime, 238.0f / 60.0f, kTol);
  EXPECT_EQ(bar.Position(), 1.0f);
  EXPECT_FALSE(std::isnan(bar.Position()));
}

TEST_F(StudioClipTest, SeekValueSevenFollowsTheSpringSwitchOfTheOpenConfiguration) {
  ConfigOptionValues options;
  ConfigEditorModel editor(ProfilePresets::DefaultProfile(), *ProfilePresets::CreateAlternate(), options);
  controller.configEditor = &editor;
  for (const auto& [spring, frame] : {std::pair{false, 2532}, std::pair{true, 1277}}) {
    editor.SetOptionCFlag(spring);
    bar.SetPlaying(true);
    controller.SeekToStepFrame(7);
    EXPECT_NEAR(controller.clipTime, static_cast<float>(frame) / 60.0f, kTol) << spring;
    EXPECT_NEAR(bar.Position(), static_cast<float>(frame) / 6000.0f, kTol) << spring;
    EXPECT_TRUE(bar.IsPaused()) << spring;
  }
  controller.configEditor = nullptr;
}

TEST_F(StudioClipTest, ABarMoveGoesToThatFractionUnlessTheClipHasNoLength) {
  duration = 10.0f;
  controller.SeekToFraction(0.25f);
  EXPECT_NEAR(controller.clipTime, 2.5f, kTol);
  duration = 0.0f;
  controller.SeekToFraction(0.75f);
  EXPECT_NEAR(controller.clipTime, 2.5f, kTol);  // unchanged
  EXPECT_EQ(stageResets, 2);                      // the history resets either way
}

TEST(StudioTrailsTest, TrailsKeepTheirNewest120PointsAndOnlyLinesAreDrawn) {
  StudioController controller;
  std::vector<std::size_t> drawnMain, drawnReference;
  controller.drawTrailLines = [&](std::span<const std::vector<engine::Vector3>> main,
                                  std::span<const std::vector<engine::Vector3>> reference) {
    drawnMain.clear();
    drawnReference.clear();
    for (const auto& line : main) drawnMain.push_back(line.size());
    for (const auto& line : reference) drawnReference.push_back(line.size());
  };
  for (int i = 0; i < 125; ++i) {
    const engine::Vector3 p(static_cast<float>(i), 0, 0);
    controller.RecordTrails(std::vector<engine::Vector3>{p, p}, std::vector<engine::Vector3>{p});
  }
  ASSERT_EQ(controller.mainTrails.size(), 2u);
  EXPECT_EQ(controller.mainTrails[1].size(), MainStudioPanel::kMaxTrailPoints);
  EXPECT_EQ(controller.mainTrails[1].front().x, 5.0f);  // the five oldest went
  controller.referenceTrails.push_back({{0, 0, 0}});     // a single point draws nothing
  controller.DrawTrails();
  EXPECT_EQ(drawnMain, (std::vector<std::size_t>{120, 120}));
  EXPECT_EQ(drawnReference, std::vector<std::size_t>{120});

  // A reset draws the empty trails only while the preview solves the user's set-up.
  controller.ResetTrails();
  EXPECT_EQ(drawnMain.size(), 2u);
  controller.userChainSubjectB = true;
  controller.ResetTrails();
  EXPECT_TRUE(drawnMain.empty());
  EXPECT_TRUE(controller.mainTrails[0].empty());

  // Once grown, recording and drawing allocate nothing.
  const std::vector<engine::Vector3> points{{1, 2, 3}, {4, 5, 6}};
  for (int i = 0; i < 130; ++i) controller.RecordTrails(points, points);
  controller.DrawTrails();
  test_support::AllocationScope scope;
  for (int i = 0; i < 10; ++i) {
    controller.RecordTrails(points, points);
    controller.DrawTrails();
  }
  EXPECT_EQ(scope.Count(), 0);
}

TEST(StudioTrunkTest, TheReferenceTrunksPassFollowsItsBonesInTheReferenceSpace) {
  // Bones 0..8 in a column, each 0.1 above the last, under a reference root turned 90 degrees.
  auto rootObject = engine::GameObject::Create("reference");
  rootObject->transform()->SetPositionAndRotation({1, 0, 0}, engine::Quaternion::Euler(0, 90, 0));
  std::vector<engine::Ref<engine::Transform>> bones;
  for (int i = 0; i <= 8; ++i) {
    auto bone = engine::GameObject::Create("bone");
    bone->transform()->SetPositionAndRotation({1, 0.1f * static_cast<float>(i), 0}, engine::Quaternion::Euler(0, 90, 0));
    bones.push_back(bone->transform());
  }
  const auto rest = MainStudioPanel::CapturePose(StudioController::kTrunkChain, bones, *rootObject->transform());
  ChainPassData pass = ChainPassSet::Build(rest.first, rest.second, 4, {1, 0, 0});
  ChainPassData expected = pass;

  // The trunk bends forward from bone 5 up; the pass follows as if handed the captured pose.
  for (int i = 5; i <= 8; ++i) bones[i]->SetPositionAndRotation({1.05f, 0.1f * static_cast<float>(i), 0.02f * i},
                                                                 engine::Quaternion::Euler(20, 90, 0));
  StudioController controller;
  controller.ApplyTrunkRotations(pass, bones, *rootObject->transform());
  const auto bent = MainStudioPanel::CapturePose(StudioController::kTrunkChain, bones, *rootObject->transform());
  ChainPassSet::ApplyRotations(expected, bent.first, bent.second);
  for (const float t : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f}) {
    const engine::Vector3 a = pass.Evaluate(t).GetColumn(3);
    const engine::Vector3 b = expected.Evaluate(t).GetColumn(3);
    EXPECT_NEAR(a.x, b.x, kTol) << t;
    EXPECT_NEAR(a.y, b.y, kTol) << t;
    EXPECT_NEAR(a.z, b.z, kTol) << t;
  }
  // The chain's top lies in the reference root's space: the turned root sees the bent bones'
  // forward offset (world z) on its own x.
  EXPECT_LT(pass.Evaluate(2.0f).GetColumn(3).x, -0.05f);

  // Warm, it allocates nothing; a missing trunk bone leaves the pass as it was.
  test_support::AllocationScope scope;
  controller.ApplyTrunkRotations(pass, bones, *rootObject->transform());
  EXPECT_EQ(scope.Count(), 0);
  bones[3] = {};
  EXPECT_NO_THROW(controller.ApplyTrunkRotations(pass, bones, *rootObject->transform()));
}

}  // namespace
}  // namespace appweave
