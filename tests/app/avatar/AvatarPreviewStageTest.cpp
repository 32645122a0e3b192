/*
 * Runs the avatar preview stage frame by frame against fakes and checks what it leaves in the
 * scene. SetUp wires one stage to four humanoid models, a fake page mode and fake take details. A
 * test then changes the mode, the weights or the blend value, and Frame lets the stage notice the
 * change. The results are read back from bone rotations, ring radii, active flags and the weights
 * the fake rig last received. Nothing calls the stage's update directly, so each expectation on a
 * changed input needs at least one Frame before it.
 */
#include "app/avatar/AvatarPreviewStage.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/avatar/AvatarLiterals.h"
#include "app/avatar/SkeletonDefinition.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/FakeAppCore.h"
#include "tests/fixtures/FakeIkRig.h"
#include "tests/fixtures/HumanoidFixture.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using S = SkeletonDefinition;

class FakePages : public IBrowserPages {
 public:
  int32_t PreviewMode() const override { return mode; }
  int32_t mode = PreviewMode::None;
};

// Keeps the rigs it makes so tests can see their calls.
class RecordingIkRigFactory : public IIkRigFactory {
 public:
  // The same pointer goes into the list and back to the caller, so a test sees the calls made on
  // the rig the stage really uses.
  std::shared_ptr<IIkRig> CreateIkRig(const Ref<GameObject>&) override {
    rigs.push_back(std::make_shared<test_support::FakeIkRig>());
    return rigs.back();
  }
  std::vector<std::shared_ptr<test_support::FakeIkRig>> rigs;
};

// A preview model: the test humanoid with its root bone named as the preview expects, a pose
// component on it and a display rig (on a second humanoid) that shows its pose.
struct PreviewModel {
  test_support::HumanoidFixture humanoid = test_support::BuildHumanoid();
  test_support::HumanoidFixture display = test_support::BuildHumanoid();
  Ref<SkeletonPose> pose;
  Ref<SkeletonRig> rig;

  // The root is renamed before Setup and before any stage sees the model. The pose sits on one
  // humanoid and the rig on the other, so a test that reads humanoid bones sees the written pose,
  // not the displayed copy.
  PreviewModel() {
    humanoid.armature->gameObject()->SetName(std::string(AvatarLiterals::kPreviewBoneNames[0]));
    pose = humanoid.armature->gameObject()->AddComponent<SkeletonPose>();
    pose->Setup(humanoid.Bone(S::Hips));
    rig = display.armature->gameObject()->AddComponent<SkeletonRig>();
    rig->Init(std::nullopt);
  }
};

class AvatarPreviewStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    workspace_->details = {details_};
    core_->workspace = workspace_;
    details_->selected = true;
    details_->values = {0.2f, 0.5f, 0.0f, 0.0f};
    details_->preview = IkRigOptions{0.0f, 0.0f};

    // The stage's fields are filled after AddComponent, so this setup relies on the stage not
    // needing them until the first Frame.
    stage_ = GameObject::Create("Stage")->AddComponent<AvatarPreviewStage>();
    stage_->modeSource = pages_;
    stage_->previewCamera = GameObject::Create("Camera")->AddComponent<engine::Camera>();
    stage_->offsetTarget = GameObject::Create("Offset")->transform();
    stage_->ikViewGroup = GameObject::Create("IkGroup");
    stage_->blendViewGroup = GameObject::Create("BlendGroup");
    stage_->ikSkeletonA = ikA_.pose;
    stage_->ikRigA = ikA_.rig;
    stage_->ikSkeletonB = ikB_.pose;
    stage_->ikRigB = ikB_.rig;
    stage_->referenceSkeleton = reference_.pose;
    stage_->referenceRig = reference_.rig;
    stage_->adjustedSkeleton = adjusted_.pose;
    stage_->adjustedRig = adjusted_.rig;
    // A rotation other than identity, so that a bone which took the base rotation differs from one
    // left untouched.
    stage_->baseRotations.assign(S::Count, Quaternion::Euler(0.0f, 5.0f, 0.0f));
    stage_->ringMinRadiusX = 0.2f;
    stage_->ringMaxRadiusX = 0.6f;
    stage_->ringMinRadiusZ = 0.1f;
    stage_->ringMaxRadiusZ = 0.3f;
    stage_->referenceRing = GameObject::Create("RefRing")->AddComponent<DashedEllipse>();
    stage_->adjustedRing = GameObject::Create("AdjRing")->AddComponent<DashedEllipse>();
  }
  // The player loop is static and shared by the tests of the program, so what one test put into it
  // has to be dropped here.
  void TearDown() override { engine::PlayerLoop::Reset(); }

  void Frame(double seconds = 0.025) { engine::PlayerLoop::RunFrame(seconds); }
  Quaternion AdjustedLocal(int32_t bone) const { return adjusted_.humanoid.Bone(bone)->localRotation(); }

  std::shared_ptr<test_support::FakeAppCore> core_ = std::make_shared<test_support::FakeAppCore>();
  std::shared_ptr<test_support::FakeWorkspace> workspace_ = std::make_shared<test_support::FakeWorkspace>();
  std::shared_ptr<test_support::FakeTakeDetails> details_ = std::make_shared<test_support::FakeTakeDetails>();
  std::shared_ptr<FakePages> pages_ = std::make_shared<FakePages>();
  std::shared_ptr<RecordingIkRigFactory> ik_ = std::make_shared<RecordingIkRigFactory>();
  // The seams must stay below the fakes they install: members are initialised in order of
  // declaration, and destroyed in reverse, so each fake exists before its seam and outlives it.
  test_support::ScopedSeam<IAppCore> coreSeam_{core_};
  test_support::ScopedSeam<IIkRigFactory> ikSeam_{ik_};
  PreviewModel ikA_, ikB_, reference_, adjusted_;
  Ref<AvatarPreviewStage> stage_;
};

TEST_F(AvatarPreviewStageTest, StartUpSolvesBothModelsAndFollowsTheWeights) {
  Frame();
  ASSERT_EQ(ik_->rigs.size(), 1u);
  EXPECT_EQ(stage_->restSolverA()->BoneCount(), S::Count);
  ASSERT_EQ(stage_->bonesA().size(), 25u);
  EXPECT_EQ(stage_->bonesA()[13]->name(), "LeftShoulder");
  EXPECT_EQ(stage_->bonesB()[13], ikB_.humanoid.Bone(S::LeftShoulder));
  EXPECT_FALSE(stage_->previewCamera->gameObject()->activeSelf());
  EXPECT_EQ(stage_->previewCamera->eventMask(), 0);
  // The watcher solved the second model with 1 - w at once.
  const auto& rig = *ik_->rigs[0];
  EXPECT_EQ(rig.lastWeights, (std::array<float, 4>{0.8f, 0.5f, 1.0f, 1.0f}));
  // Both offsets expected in this test are a tenth of the second solved weight: 0.5 gives 0.05
  // here, and 2.0 gives 0.2 further down.
  EXPECT_NEAR(stage_->offsetTarget->localPosition().z, 0.05f, 1e-6f);
  // The blend-view skeletons took the base rotations.
  EXPECT_TRUE(test_support::SameRotation(reference_.humanoid.Bone(S::Spine)->localRotation(), Quaternion::Euler(0, 5, 0)));

  // The weight -1 becomes 1 - (-1) = 2, which shows that the inverted weights are not clamped to
  // the range 0 to 1.
  details_->values = {0.0f, -1.0f, 0.5f, 0.5f};
  Frame();
  EXPECT_EQ(rig.lastWeights, (std::array<float, 4>{1.0f, 2.0f, 0.5f, 0.5f}));
  EXPECT_NEAR(stage_->offsetTarget->localPosition().z, 0.2f, 1e-6f);
  // Three values: four NaN, no callback, nothing changes.
  details_->values = {0.1f, 0.1f, 0.1f};
  const auto [w0, w1, w2, w3] = AvatarPreviewStage::ReadSelectedWeights();
  EXPECT_TRUE(std::isnan(w0) && std::isnan(w3));
  Frame();
  EXPECT_EQ(rig.lastWeights, (std::array<float, 4>{1.0f, 2.0f, 0.5f, 0.5f}));
}

TEST_F(AvatarPreviewStageTest, ModesShowTheirGroupAndCamera) {
  Frame();
  pages_->mode = PreviewMode::IkView;
  Frame();
  EXPECT_TRUE(stage_->previewCamera->gameObject()->activeSelf());
  EXPECT_TRUE(stage_->ikViewGroup->activeSelf());
  EXPECT_FALSE(stage_->blendViewGroup->activeSelf());
  pages_->mode = PreviewMode::BlendView;
  Frame();
  EXPECT_FALSE(stage_->ikViewGroup->activeSelf());
  EXPECT_TRUE(stage_->blendViewGroup->activeSelf());
  // A mode that is neither view hides the camera and both groups.
  pages_->mode = 7;
  Frame();
  EXPECT_FALSE(stage_->previewCamera->gameObject()->activeSelf());
  EXPECT_FALSE(stage_->blendViewGroup->activeSelf());
  EXPECT_FALSE(stage_->ikViewGroup->activeSelf());
  // Without a selection only the camera goes.
  details_->selected = false;
  // The group was hidden by the previous mode, so it is switched on by hand. If it is still on
  // after the frame, the stage left the groups alone.
  stage_->ikViewGroup->SetActive(true);
  pages_->mode = PreviewMode::IkView;
  Frame();
  EXPECT_FALSE(stage_->previewCamera->gameObject()->activeSelf());
  EXPECT_TRUE(stage_->ikViewGroup->activeSelf());
}

TEST_F(AvatarPreviewStageTest, BlendValueMovesTheArmsAndRingRadii) {
  pages_->mode = PreviewMode::BlendView;
  Frame();
  Frame();
  // Ring radii follow a change after a delay of about 0.1 s. Eight frames of 0.025 s make 0.2 s,
  // enough for the refresh to have happened.
  for (int i = 0; i < 6; ++i) Frame();
  // a = 0: both avatars in the zero pose, rings at the midpoints, not highlighted.
  EXPECT_TRUE(test_support::SameRotation(AdjustedLocal(S::LeftArm), stage_->poseAtZero[S::LeftArm]));
  EXPECT_FALSE(stage_->adjustedRing->highlighted());
  EXPECT_FLOAT_EQ(stage_->adjustedRing->radiusX, 0.4f);
  EXPECT_FLOAT_EQ(stage_->referenceRing->radiusX, 0.4f);

  details_->preview->first = -1.0f;
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_TRUE(stage_->adjustedRing->highlighted());
  EXPECT_TRUE(test_support::SameRotation(AdjustedLocal(S::LeftArm), stage_->poseAtMinusOne[S::LeftArm]));
  // At -1 the two sides differ: the left arm reaches the full pose, while the right arm goes only
  // kSideRatio of the way from the zero pose.
  const Quaternion partWay =
      Quaternion::Slerp(stage_->poseAtZero[S::RightArm], stage_->poseAtMinusOne[S::RightArm], AvatarPreviewStage::kSideRatio);
  EXPECT_TRUE(test_support::SameRotation(AdjustedLocal(S::RightArm), partWay, 1e-5f));
  EXPECT_FLOAT_EQ(stage_->adjustedRing->radiusX, 0.2f);
  // X maps the value -1 to the minimum, 0.2. Z uses the value scaled by kSideRatio, so its
  // fraction is 0.5 - kSideRatio / 2 of the range 0.1 to 0.3.
  EXPECT_NEAR(stage_->adjustedRing->radiusZ, 0.1f + 0.2f * (0.5f - AvatarPreviewStage::kSideRatio * 0.5f), 1e-6f);

  // Inside the neutral band the pose is the zero pose, the radii still follow.
  details_->preview->first = 0.05f;
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_TRUE(test_support::SameRotation(AdjustedLocal(S::LeftArm), stage_->poseAtZero[S::LeftArm]));
  // The value 0.05 maps to the fraction (0.05 + 1) / 2 = 0.525, so the radius is 0.2 + 0.4 * 0.525
  // = 0.41.
  EXPECT_NEAR(stage_->adjustedRing->radiusX, 0.2f + 0.4f * 0.525f, 1e-6f);
}

TEST_F(AvatarPreviewStageTest, TwoChangesRefreshTheRingsOnceAfterTheFirst) {
  pages_->mode = PreviewMode::BlendView;
  for (int i = 0; i < 10; ++i) Frame();
  // A refresh still pending from the start would be counted as one caused by the changes below.
  ASSERT_FALSE(stage_->ringRefreshPending());
  std::vector<std::pair<double, float>> refreshes;  // (time since the first change, radius x)
  float radius = stage_->adjustedRing->radiusX;
  double elapsed = 0.0;
  details_->preview->first = 0.5f;
  // Twelve frames reach 0.275 s, so a second refresh, due 0.1 s after the second change at about
  // 0.15 s, would still be caught.
  for (int frame = 0; frame < 12; ++frame) {
    if (frame == 2) details_->preview->first = 1.0f;  // 0.05 s after the first change
    Frame();
    if (stage_->adjustedRing->radiusX != radius) {
      radius = stage_->adjustedRing->radiusX;
      refreshes.emplace_back(elapsed, radius);
    }
    elapsed += 0.025;
  }
  ASSERT_EQ(refreshes.size(), 1u);
  // The tolerance is just over one frame. A delay restarted by the second change would end near
  // 0.15 s and fail.
  EXPECT_NEAR(refreshes[0].first, 0.1, 0.026);
  EXPECT_FLOAT_EQ(refreshes[0].second, 0.6f);  // the latest value
}

}  // namespace
}  // namespace appweave
