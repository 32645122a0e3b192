// The studio controller's reference character: the trunk pass of a character in its root's space,
// the preview character built once in the shape step with the reference subjects going to the
// editor, the refit by the editor's scale pair, the reference IK's offset, and the reference
// comparison's lines, drawn without allocating once warm.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/core/TakeDetails.h"
#include "app/ik/ChainPassSet.h"
#include "app/ik/ProfilePresets.h"
#include "app/ik/TorsoHeadVolume.h"
#include "app/pose/SolverDataC.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/SceneCharacterObject.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/seams/FakeStudioPanels.h"
#include "app/ui/studio/seams/FakeViewportCamera.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "tests/app/ik/IkTestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace appweave {
namespace {

constexpr float kTolM = 1e-4f;

using engine::Quaternion;
using engine::Vector3;
using V = OverlayVisibility;
using Line = std::vector<Vector3>;

void ExpectPoint(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolM);
  EXPECT_NEAR(actual.y, expected.y, kTolM);
  EXPECT_NEAR(actual.z, expected.z, kTolM);
}

TEST(StudioReferenceCharacterTest, TheTrunkPassRunsInTheRootsSpaceAcrossFromTheLeftHand) {
  // A root turned a quarter about y at (0, 0, 2); trunk bones 1-8 straight up at y 1.1 ... 1.8,
  // the left hand (31) at x -0.5 and the right (12) at x 0.5, all in the root's space.
  auto root = engine::GameObject::Create("root");
  root->transform()->SetPositionAndRotation({0, 0, 2}, Quaternion::AngleAxis(90.0f, Vector3(0, 1, 0)));
  std::vector<engine::Ref<engine::GameObject>> objects;
  std::vector<engine::Ref<engine::Transform>> bones;
  for (int i = 0; i < 32; ++i) {
    objects.push_back(engine::GameObject::Create("bone"));
    objects.back()->transform()->SetParent(root->transform(), false);
    bones.push_back(objects.back()->transform());
  }
  for (int k = 1; k <= 8; ++k) bones[k]->SetLocalPositionAndRotation({0, 1 + 0.1f * k, 0}, Quaternion::identity);
  bones[31]->SetLocalPositionAndRotation({-0.5f, 1.4f, 0}, Quaternion::identity);
  bones[12]->SetLocalPositionAndRotation({0.5f, 1.4f, 0}, Quaternion::identity);

  const auto pass = StudioController::MakeTrunkChainPass(bones, *root->transform());
  ASSERT_NE(pass, nullptr);
  // Split at bone 5: 0.4 up to it, 0.3 beyond.
  EXPECT_NEAR(pass->Pair().x, 0.4f, kTolM);
  EXPECT_NEAR(pass->Pair().y, 0.3f, kTolM);
  ExpectPoint(pass->Chain().Evaluate(0.0f).GetPosition(), {0, 1.1f, 0});
  ExpectPoint(pass->Chain().Evaluate(1.0f).GetPosition(), {0, 1.5f, 0});
  // Across the body is +x in the root's space (world -z), so the chain faces +z there.
  ExpectPoint(pass->Chain().Evaluate(0.5f).MultiplyVector(Vector3(0, 0, 1)), {0, 0, 1});

  // A missing hand bone gives no pass.
  bones.resize(31);
  EXPECT_EQ(StudioController::MakeTrunkChainPass(bones, *root->transform()), nullptr);
}

class StudioReferenceCharacterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture = test_support::BuildIkRigFixture(1.0f);
    data = SolverDataC::CreateDefault();
    editor = std::make_unique<ConfigEditorModel>(*data->Profile, *ProfilePresets::CreateAlternate(),
                                                 ConfigOptionValues::From(*data));
    controller.objectList = &list;
    controller.mainView = &mainView;
    controller.previewView = &previewView;
    controller.configEditor = editor.get();
    controller.stepNames = {"a", "b", "c"};
    controller.stepClips = {0, 0, 1};
    controller.isClipAvailable = [](std::int32_t clip) { return clip == 1; };
    controller.referenceRigPoints = details.GetPointList();
    controller.buildPreviewParts = [this] {
      ++builds;
      objectA = std::make_unique<SceneCharacterObject>(fixture.humanoid.avatar, details, mainView);
      objectB = std::make_unique<SceneCharacterObject>(fixture.humanoid.avatar, details, previewView);
      controller.referenceObjectA = objectA.get();
      controller.referenceObjectB = objectB.get();
      return true;
    };
    controller.drawOverlay = [this](StudioController::OverlayRole role, std::span<const Line> lines,
                                    StudioController::OverlayWidth width) {
      drawn.push_back({role, std::vector<Line>(lines.begin(), lines.end()), width});
    };
  }
  void TearDown() override {
    if (objectA) objectA->Destroy();
    if (objectB) objectB->Destroy();
    engine::Object::DestroyImmediate(fixture.humanoid.avatar);
  }

  struct Drawn {
    StudioController::OverlayRole role;
    std::vector<Line> lines;
    StudioController::OverlayWidth width;
  };
  // The shape step with the reference built and fitted to scale X 1.1, in the comparison with the
  // local flag on.
  void EnterComparison() {
    controller.mode = 2;
    controller.BuildPreviewCharacter();
    editor->SetScale(1.1f, 1.0f);
    controller.FitReferenceCharacters();
    editor->SetSelector(false);
    editor->SetLocalFlag(true);
  }
  const Drawn* Find(StudioController::OverlayRole role) const {
    for (const Drawn& d : drawn) {
      if (d.role == role) return &d;
    }
    return nullptr;
  }

  test_support::IkRigFixture fixture;
  TakeDetails details;
  std::shared_ptr<SolverDataC> data;
  std::unique_ptr<ConfigEditorModel> editor;
  FakeStudioObjectList list;
  FakeViewportCamera mainView, previewView;
  StudioController controller;
  std::unique_ptr<SceneCharacterObject> objectA, objectB;
  int builds = 0;
  std::vector<Drawn> drawn;
};

TEST_F(StudioReferenceCharacterFixture, TheShapeStepBuildsThePreviewCharacterOnceAndHandsItsTrunkToTheEditor) {
  controller.SetMode(0);
  EXPECT_EQ(builds, 0);
  EXPECT_FALSE(controller.PreviewCharacterBuilt());
  controller.SetMode(2);
  EXPECT_EQ(builds, 1);
  ASSERT_TRUE(controller.PreviewCharacterBuilt());
  EXPECT_EQ(controller.referenceSubject, &controller.referenceSubjectValue);
  EXPECT_TRUE(editor->HasSecondarySubject());
  EXPECT_EQ(editor->SecondarySubject().shape, controller.referenceSubjectValue.shape);
  ASSERT_NE(controller.referencePassA, nullptr);
  ASSERT_NE(controller.referencePassB, nullptr);
  EXPECT_NE(controller.referencePassA, controller.referencePassB);
  EXPECT_NE(controller.referenceTrailSubjectValue.shape, controller.referenceSubjectValue.shape);
  // Each subject is paired with the editor's secondary copy (the alternate preset's margin).
  EXPECT_EQ(controller.referenceChainSubjectA.curves.Margin, editor->SecondaryProfile().Margin);

  controller.SetMode(0);
  controller.SetMode(2);
  EXPECT_EQ(builds, 1);

  // Clip 1 unavailable: nothing is built.
  StudioController other;
  other.objectList = &list;
  other.mainView = &mainView;
  other.previewView = &previewView;
  other.configEditor = editor.get();
  other.stepClips = {0, 0, 1};
  other.isClipAvailable = [](std::int32_t) { return false; };
  other.buildPreviewParts = controller.buildPreviewParts;
  other.SetMode(2);
  EXPECT_EQ(builds, 1);
}

TEST_F(StudioReferenceCharacterFixture, TheScalePairStretchesTheSpineAndTheHeadOfBothReferenceObjects) {
  controller.BuildPreviewCharacter();
  ASSERT_NE(controller.referencePassA, nullptr);
  const engine::Vector2 rest = controller.referencePassA->Pair();
  const float restLength = controller.referenceSubjectValue.shape->Pair().x;
  EXPECT_NEAR(rest.x, restLength, kTolM);
  ASSERT_GT(rest.x, 0.1f);  // the humanoid's spine and neck have length
  ASSERT_GT(rest.y, 0.1f);

  // The spine (bones 2-5) makes the length up to bone 5, the neck and head (6-8) the rest.
  editor->SetScale(1.1f, 0.9f);
  controller.FitReferenceCharacters();
  EXPECT_NEAR(controller.referencePassA->Pair().x, 1.1f * rest.x, kTolM);
  EXPECT_NEAR(controller.referencePassA->Pair().y, 0.9f * rest.y, kTolM);
  EXPECT_NEAR(controller.referencePassB->Pair().x, 1.1f * rest.x, kTolM);
  // The subjects follow the new passes; the editor's secondary subject keeps its measure.
  EXPECT_EQ(controller.referenceChainSubjectA.shape, controller.referencePassA);
  EXPECT_NEAR(controller.referenceSubjectValue.shape->Pair().x, restLength, kTolM);

  // Without clip 1's point list the objects keep their offsets: the passes stay as they were.
  controller.referenceRigPoints.clear();
  editor->SetScale(1.0f, 1.0f);
  controller.FitReferenceCharacters();
  EXPECT_NEAR(controller.referencePassA->Pair().x, 1.1f * rest.x, kTolM);

  // The offset goes to the reference IK.
  std::vector<float> offsets;
  controller.rebuildReferenceIk = [&offsets](float offset) { offsets.push_back(offset); };
  editor->SetOffset(0.3f);
  controller.RebuildReferenceIk();
  EXPECT_EQ(offsets, std::vector<float>{0.3f});
}

TEST_F(StudioReferenceCharacterFixture, TheComparisonDrawsTheFittedReferenceOutlinesAndHandDots) {
  EnterComparison();
  drawn.clear();
  controller.RefreshOverlays();
  const std::vector<StudioController::OverlayRole> order{&V::comparisonA,     &V::comparisonB,
                                                         &V::referenceChainA, &V::referenceChainB,
                                                         &V::comparisonBendsA, &V::comparisonBendsB};
  ASSERT_EQ(drawn.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_TRUE(drawn[i].role == order[i]) << i;

  // The comparison profile is the secondary copy fitted from the reference subject's length to
  // pass A's (1.1 times as long): its margin x pass A's length is the secondary margin x the
  // reference length, twice that is the dots' width.
  const float restLength = controller.referenceSubjectValue.shape->Pair().x;
  ASSERT_GT(restLength, 0.1f);
  const Drawn& dots = *Find(&V::comparisonBendsA);
  EXPECT_TRUE(dots.width.byObjectScale);
  EXPECT_NEAR(dots.width.factor, 2 * editor->SecondaryProfile().Margin * restLength, kTolM);
  // One dot per hand, 0.3 x 0.37 hand-chain lengths out from the hand bone.
  ASSERT_EQ(dots.lines.size(), 2u);
  const auto bones = objectA->BoneTransforms();
  const engine::Transform& root = *objectA->RootParent();
  const auto at = [&](int b) { return root.InverseTransformPoint(bones[static_cast<std::size_t>(b)]->position()); };
  const float handLength = (at(31) - at(39)).magnitude() + (at(39) - at(40)).magnitude();
  EXPECT_NEAR((dots.lines[0][0] - at(31)).magnitude(), 0.3f * 0.37f * handLength, kTolM);
  EXPECT_NEAR((dots.lines[1][0] - at(12)).magnitude(), 0.3f * 0.37f * ((at(12) - at(20)).magnitude() + (at(20) - at(21)).magnitude()), kTolM);

  // The reference chains are drawn with the secondary copy itself.
  std::vector<Line> expected;
  ChainPassSet::BuildSegments(TorsoHeadVolume(controller.referencePassA->Chain(), editor->SecondaryProfile()), expected);
  const Drawn& chainA = *Find(&V::referenceChainA);
  ASSERT_EQ(chainA.lines.size(), expected.size());
  ExpectPoint(chainA.lines[10][3], expected[10][3]);
  EXPECT_EQ(controller.comparisonSubjectA.shape, controller.referencePassA);
  EXPECT_NEAR(controller.comparisonSubjectA.curves.Margin * 1.1f, editor->SecondaryProfile().Margin, 1e-6f);
}

TEST_F(StudioReferenceCharacterFixture, AWarmComparisonRefreshAllocatesNothingAndDrawsTheSameLines) {
  EnterComparison();
  // The draw only counts and keeps the first outline's point 3 of line 10 and the first dot.
  int calls = 0;
  Vector3 outlinePoint, dotPoint;
  controller.drawOverlay = [&](StudioController::OverlayRole role, std::span<const Line> lines,
                               StudioController::OverlayWidth) {
    ++calls;
    if (role == &V::referenceChainA) outlinePoint = lines[10][3];
    if (role == &V::comparisonBendsA) dotPoint = lines[0][0];
  };
  controller.RefreshOverlays();
  const Vector3 firstOutline = outlinePoint;
  const Vector3 firstDot = dotPoint;
  calls = 0;
  ::test_support::AllocationScope scope;
  controller.RefreshOverlays();
  EXPECT_EQ(scope.Count(), 0);
  // Four trunk outlines and two hand-dot sets, the same as the first time.
  EXPECT_EQ(calls, 6);
  ExpectPoint(outlinePoint, firstOutline);
  ExpectPoint(dotPoint, firstDot);
  std::vector<Line> expected;
  ChainPassSet::BuildSegments(TorsoHeadVolume(controller.referencePassA->Chain(), editor->SecondaryProfile()), expected);
  ExpectPoint(outlinePoint, expected[10][3]);
}

}  // namespace
}  // namespace appweave
