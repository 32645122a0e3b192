// The guide preview of a small hand-built figure: world matrices, the trunk chain passes, the root
// limbs' segments, midpoints and length sum, the upper limbs' bend indicators; invalid limbs and
// broken hierarchies leave their parts empty; the controller hands the trunk to the editor.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ik/ProfilePresets.h"
#include "app/pose/SolverDataC.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/GuideOverlayLines.h"
#include "app/ui/studio/GuidePreview.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/seams/FakeViewportCamera.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "tests/app/ui/studio/GuideTestFigure.h"
#include "tests/support/AllocationCounter.h"

namespace appweave {
namespace {

constexpr float kTolM = 1e-5f;

using engine::Vector3;

using guide_test::GuideFigure;

TEST(GuidePreviewTest, AFullSetUpGivesTrunkLimbsAndIndicators) {
  const GuideFigure f;
  const GuidePreview g = GuidePreview::Build(f.parents, f.Locals(), f.chains);
  ASSERT_TRUE(g.worldValid);
  EXPECT_NEAR(g.world[4].GetPosition().y, 1.7f, kTolM);
  EXPECT_NEAR(g.world[12].GetPosition().x, 0.8f, kTolM);
  ASSERT_NE(g.userChainA, nullptr);
  ASSERT_NE(g.userChainB, nullptr);
  EXPECT_NE(g.userChainA, g.userChainB);
  // The pass runs hips to head, parameter 1 at the chest (the trunk's last node).
  EXPECT_NEAR(g.userChainA->Chain().Evaluate(0.0f).GetPosition().y, 1.0f, kTolM);
  EXPECT_NEAR(g.userChainA->Chain().Evaluate(1.0f).GetPosition().y, 1.4f, kTolM);

  // Root limbs: (foot, foot) without an end entry, (foot, toe) with one; knees halfway.
  using Segment = std::pair<std::int32_t, std::int32_t>;
  EXPECT_EQ(g.pairSegments, (std::vector<Segment>{{15, 15}, {18, 19}}));
  EXPECT_EQ(g.pairMidpoints, (std::vector<std::int32_t>{14, 17}));
  EXPECT_NEAR(g.pairLengthSum, 1.6f, kTolM);
  ASSERT_EQ(g.limbTuples.size(), 2u);
  EXPECT_EQ(g.limbTuples[0].a, 8);
  EXPECT_EQ(g.limbTuples[1].a, 12);
  EXPECT_NEAR(g.limbTuples[0].length, 0.5f, kTolM);
}

TEST(GuidePreviewTest, InvalidLimbsAndBrokenHierarchiesLeaveTheirPartsEmpty) {
  {
    // The left arm's middle entry comes before its start: no trunk and no indicators.
    GuideFigure f;
    f.chains[4] = {{8, 0, 0, 3}, {6, 0, 0, 2}};
    const GuidePreview g = GuidePreview::Build(f.parents, f.Locals(), f.chains);
    EXPECT_EQ(g.userChainA, nullptr);
    EXPECT_TRUE(g.limbTuples.empty());
    EXPECT_EQ(g.pairSegments.size(), 2u);  // the legs stand on their own
  }
  {
    // A leg without a start entry: no segments, midpoints or sum.
    GuideFigure f;
    f.chains[1] = {{14, 0, 0, 1}, {15, 0, 0, 3}};
    const GuidePreview g = GuidePreview::Build(f.parents, f.Locals(), f.chains);
    EXPECT_TRUE(g.pairSegments.empty());
    EXPECT_EQ(g.pairLengthSum, 0.0f);
    EXPECT_NE(g.userChainA, nullptr);
  }
  {
    // The trunk's last node (the right leg's knee) is not on the path from the hips to the head:
    // no trunk, no index error.
    GuideFigure f;
    f.chains[3] = {{0, 0, 0, 1}, {17, 0, 0, 1}};
    const GuidePreview g = GuidePreview::Build(f.parents, f.Locals(), f.chains);
    EXPECT_EQ(g.userChainA, nullptr);
  }
  {
    // An end node that is not below the trunk's first node (a leg under a spine node).
    GuideFigure f;
    f.chains[3] = {{1, 0, 0, 1}, {2, 0, 0, 1}};
    f.chains[6] = {{16, 0, 0, 1}};
    EXPECT_EQ(GuidePreview::Build(f.parents, f.Locals(), f.chains).userChainA, nullptr);
  }
  {
    // A parent loop: nothing is derived.
    GuideFigure f;
    f.parents[0] = 4;
    const GuidePreview g = GuidePreview::Build(f.parents, f.Locals(), f.chains);
    EXPECT_FALSE(g.worldValid);
    EXPECT_EQ(g.userChainA, nullptr);
    EXPECT_TRUE(g.pairSegments.empty());
  }
}

void ExpectPoint(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolM);
  EXPECT_NEAR(actual.y, expected.y, kTolM);
  EXPECT_NEAR(actual.z, expected.z, kTolM);
}

TEST(GuidePreviewTest, TheLimbOverlaysDrawSegmentsDotsAndRaysInTheRootsSpace) {
  const GuideFigure f;
  const GuidePreview g = GuidePreview::Build(f.parents, f.Locals(), f.chains);
  // The view's character: one bone per node where the set-up put it, under a root at (0, 0, 1).
  auto root = engine::GameObject::Create("root");
  root->transform()->SetPositionAndRotation({0, 0, 1}, engine::Quaternion::identity);
  std::vector<engine::Ref<engine::Transform>> bones;
  for (const engine::Matrix4x4& m : g.world) {
    auto bone = engine::GameObject::Create("bone");
    bone->transform()->SetPositionAndRotation(m.GetPosition() + Vector3(0, 0, 1), engine::Quaternion::identity);
    bones.push_back(bone->transform());
  }
  GuideOverlayLines::Lines lines;
  EXPECT_NEAR(GuideOverlayLines::PairSegments(g, bones, *root->transform(), 0.11f, lines), 1.6f * 0.11f, kTolM);
  ASSERT_EQ(lines.size(), 2u);
  ExpectPoint(lines[0][0], {-0.1f, 0.15f, 0});  // a point at the foot without an end entry
  ExpectPoint(lines[0][1], {-0.1f, 0.15f, 0});
  ExpectPoint(lines[1][1], {0.1f, 0.1f, 0.1f});  // the toe
  EXPECT_NEAR(GuideOverlayLines::PairMidpoints(g, bones, *root->transform(), 0.074f, lines), 2 * 0.074f * 1.6f, kTolM);
  ASSERT_EQ(lines.size(), 2u);
  ExpectPoint(lines[0][0], {-0.1f, 0.55f, 0});  // the knee
  EXPECT_NEAR(lines[0][1].y - lines[0][0].y, GuideOverlayLines::kDotLength, 1e-7f);
  // Without a hand chain the ray runs along the arm's own direction (forearm to hand): the hand
  // at x -0.8 reaches 0.5 x 0.37 further out.
  EXPECT_EQ(GuideOverlayLines::LimbRays(g, bones, *root->transform(), 0.37f, lines), 1.0f);
  ASSERT_EQ(lines.size(), 2u);
  ExpectPoint(lines[0][0], {-0.8f, 1.4f, 0});
  ExpectPoint(lines[0][1], {-0.985f, 1.4f, 0});
  ExpectPoint(lines[1][1], {0.985f, 1.4f, 0});
  // The bend dots sit 0.3 limb lengths x scale out from the hand: 0.5 x 0.3 x 2 = 0.3.
  EXPECT_NEAR(GuideOverlayLines::BendDots(g, bones, *root->transform(), 2.0f, 0.25f, lines), 0.5f, kTolM);
  ASSERT_EQ(lines.size(), 2u);
  ExpectPoint(lines[0][0], {-1.1f, 1.4f, 0});
  EXPECT_NEAR(lines[0][1].y - lines[0][0].y, GuideOverlayLines::kDotLength, 1e-7f);

  // Warm, nothing is allocated; bones the view's character lacks are skipped.
  test_support::AllocationScope scope;
  GuideOverlayLines::PairSegments(g, bones, *root->transform(), 0.11f, lines);
  GuideOverlayLines::LimbRays(g, bones, *root->transform(), 0.37f, lines);
  EXPECT_EQ(scope.Count(), 0);
  bones.resize(16);
  GuideOverlayLines::PairSegments(g, bones, *root->transform(), 0.11f, lines);
  EXPECT_EQ(lines.size(), 1u);
}

TEST(GuidePreviewTest, TheControllerHandsTheTrunkToTheEditorAndTakesItBackWhenBroken) {
  const auto data = SolverDataC::CreateDefault();
  ConfigEditorModel editor(*data->Profile, *ProfilePresets::CreateAlternate(), ConfigOptionValues::From(*data));
  editor.SetActiveFlag(true);
  FakeViewportCamera mainView, previewView;
  StudioController controller;
  controller.mainView = &mainView;
  controller.previewView = &previewView;
  controller.configEditor = &editor;
  std::vector<OverlayVisibility> shown;
  controller.showOverlays = [&shown](const OverlayVisibility& v) { shown.push_back(v); };
  controller.mode = 2;
  GuideFigure f;
  controller.BuildGuidePreview(f.parents, f.Locals(), f.chains);
  EXPECT_TRUE(controller.userChainSubjectA);
  EXPECT_TRUE(editor.HasPrimarySubject());
  EXPECT_EQ(editor.PrimarySubject().shape, controller.guide.userChainA);
  EXPECT_EQ(shown.size(), 1u);

  f.chains.erase(6);
  controller.BuildGuidePreview(f.parents, f.Locals(), f.chains);
  EXPECT_FALSE(controller.userChainSubjectA);
  EXPECT_FALSE(editor.HasPrimarySubject());
  EXPECT_FALSE(editor.SubjectRowsVisible());
}

}  // namespace
}  // namespace appweave
