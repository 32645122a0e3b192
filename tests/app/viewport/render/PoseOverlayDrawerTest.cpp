#include "app/viewport/render/PoseOverlayDrawer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/core/AppState.h"
#include "app/viewport/render/ViewRenderTemplates.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/viewport/render/ViewRenderTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
constexpr float kTolMetres = 1e-5f;
constexpr std::size_t kN = PoseOverlayDrawer::kBoneCount;

// A rig of the 55 skeleton bones under a "Character" object, parented as `parents` says.
struct Rig {
  engine::Ref<engine::GameObject> character;
  std::vector<engine::Ref<engine::Transform>> bones;
  std::vector<std::int32_t> parents;
  SkeletonBinding Binding() const { return {bones, parents}; }
};

Rig MakeRig(std::vector<std::int32_t> parents) {
  Rig rig;
  rig.character = engine::GameObject::Create("Character");
  rig.parents = std::move(parents);
  for (size_t i = 0; i < rig.parents.size(); ++i) {
    rig.bones.push_back(engine::GameObject::Create("Bone" + std::to_string(i))->transform());
  }
  for (size_t i = 0; i < rig.parents.size(); ++i) {
    const std::int32_t p = rig.parents[i];
    rig.bones[i]->SetParent(p < 0 ? rig.character->transform() : rig.bones[static_cast<size_t>(p)], false);
  }
  return rig;
}

// A frame of identity rotations with the given (service-frame) positions for the overlay bones.
std::vector<float> Frame(const std::vector<Vector3>& positions) {
  std::vector<float> values(9 * kN + 10, 0.0f);  // floats past 9N are ignored
  for (size_t i = 0; i < kN; ++i) {
    const Vector3 p = i < positions.size() ? positions[i] : Vector3::zero;
    values[3 * i] = p.x, values[3 * i + 1] = p.y, values[3 * i + 2] = p.z;
    const size_t k = 3 * kN + 6 * i;
    values[k] = 1.0f;      // c0.x
    values[k + 3] = 1.0f;  // c1.y
  }
  return values;
}

class PoseOverlayDrawerTest : public test_support::ViewRenderFixture {
 protected:
  void SetUp() override {
    ViewRenderFixture::SetUp();
    overlays_ = ViewRenderTemplates::CreateSkeletonOverlays("Overlay");
    drawer_ = overlays_->gameObject()->GetComponent<PoseOverlayDrawer>();
    engine::PlayerLoop::RunFrame(1.0 / 60.0);
  }

  engine::Ref<BoneOverlay> overlays_;
  engine::Ref<PoseOverlayDrawer> drawer_;
};

TEST_F(PoseOverlayDrawerTest, FramesDecodeIntoTheEnginesHandedness) {
  const Rig rig = MakeRig(std::vector<std::int32_t>(SkeletonDefinition::StandardParents.begin(),
                                                    SkeletonDefinition::StandardParents.end()));
  std::vector<float> frame = Frame({{1, 2, 3}});
  // Bone 1: columns c0 = (0, 0, -1), c1 = (0, 1, 0): a quarter turn about y in the service's frame.
  const size_t k = 3 * kN + 6;
  for (size_t j = 0; j < 6; ++j) frame[k + j] = 0.0f;
  frame[k + 4] = -1.0f, frame[k + 3] = 1.0f;
  drawer_->LoadFrame(frame, rig.Binding());
  EXPECT_EQ(drawer_->LocalPositions[0], Vector3(-1, 2, 3));
  EXPECT_TRUE(drawer_->LocalRotations[0] == Quaternion::identity) << "columns (1, 0, 0) and (0, 1, 0)";
  // Mirrored: the quarter turn about y goes the other way round.
  const Vector3 forward = drawer_->LocalRotations[1] * Vector3::forward;
  EXPECT_NEAR(forward.x, -1.0f, kTolMetres);
  EXPECT_NEAR(forward.z, 0.0f, kTolMetres);
  EXPECT_EQ(drawer_->Root, rig.character->transform());
  // On the standard skeleton the overlay parents are the skeleton's (positions in the bone list).
  EXPECT_EQ(drawer_->Parents[0], -1);
  EXPECT_EQ(drawer_->Parents[1], 0);
  EXPECT_EQ(drawer_->Parents[8], 7) << "head to neck";
}

TEST_F(PoseOverlayDrawerTest, ABoneHangsOnItsNearestOverlayAncestor) {
  std::vector<std::int32_t> parents(SkeletonDefinition::StandardParents.begin(), SkeletonDefinition::StandardParents.end());
  // Right shoulder (9) under a finger bone (20, not drawn) under another (13) under Spine3 (5).
  parents[9] = 20;
  parents[20] = 13;
  parents[13] = 5;
  const Rig rig = MakeRig(parents);
  drawer_->LoadFrame(Frame({}), rig.Binding());
  EXPECT_EQ(drawer_->Parents[9], 5);
}

TEST_F(PoseOverlayDrawerTest, AShortFrameThrowsBeforeAnythingChanges) {
  const Rig rig = MakeRig(std::vector<std::int32_t>(SkeletonDefinition::StandardParents.begin(),
                                                    SkeletonDefinition::StandardParents.end()));
  drawer_->LoadFrame(Frame({{1, 2, 3}}), rig.Binding());
  std::vector<float> shortFrame = Frame({{7, 7, 7}});
  shortFrame.resize(9 * kN - 1);
  const Rig other = MakeRig(std::vector<std::int32_t>(55, -1));
  EXPECT_THROW(drawer_->LoadFrame(shortFrame, other.Binding()), std::out_of_range);
  EXPECT_EQ(drawer_->LocalPositions[0], Vector3(-1, 2, 3));
  EXPECT_EQ(drawer_->Root, rig.character->transform());
  EXPECT_EQ(drawer_->Parents[1], 0);
}

TEST_F(PoseOverlayDrawerTest, WithTheFlagOffNothingIsDrawnButFramesStillLoad) {
  const Rig rig = MakeRig(std::vector<std::int32_t>(SkeletonDefinition::StandardParents.begin(),
                                                    SkeletonDefinition::StandardParents.end()));
  engine::GL::SetCallLog(true, false);
  AppState::ShowRawPose = false;
  drawer_->LoadFrame(Frame({{0, 1, 0}}), rig.Binding());
  drawer_->Draw();
  EXPECT_EQ(drawer_->LocalPositions[0], Vector3(0, 1, 0));
  for (const engine::GLCall& call : engine::GL::callLog()) EXPECT_NE(call.kind, engine::GLCall::Kind::DrawMeshNow);
  AppState::ShowRawPose = true;
  drawer_->Draw();
  int meshes = 0;
  for (const engine::GLCall& call : engine::GL::callLog()) meshes += call.kind == engine::GLCall::Kind::DrawMeshNow;
  // 25 joints and a bone from each of the 24 non-root bones, less the bones of zero length (all
  // offsets but the root's are zero here).
  EXPECT_EQ(meshes, 25);
  engine::GL::SetCallLog(false);
}

TEST_F(PoseOverlayDrawerTest, AChildsOffsetAndTurnFollowItsParentsRotation) {
  // The character at (1, 0, 0) turned a quarter about y; the root bone 1 up and turned a further
  // quarter (half a turn in all); the hips 0.5 ahead of the root and tipped a quarter about x; the
  // spine 0.25 ahead of the hips. World offsets turn with every rotation above them, the parent's
  // first: the hips land 0.5 behind the root, and the spine's offset, tipped forward to down and
  // then half turned, 0.25 below the hips. (Turning the spine's offset by the hips' tip after the
  // half turn would put it 0.25 above; leaving the parents' rotations out, 0.75 ahead.)
  const Rig rig = MakeRig(std::vector<std::int32_t>(SkeletonDefinition::StandardParents.begin(),
                                                    SkeletonDefinition::StandardParents.end()));
  drawer_->LoadFrame(Frame({}), rig.Binding());
  rig.character->transform()->SetPositionAndRotation(Vector3(1, 0, 0), Quaternion::Euler(0, 90, 0));
  drawer_->LocalPositions[0] = Vector3(0, 1, 0);
  drawer_->LocalRotations[0] = Quaternion::Euler(0, 90, 0);
  drawer_->LocalPositions[1] = Vector3(0, 0, 0.5f);
  drawer_->LocalRotations[1] = Quaternion::Euler(90, 0, 0);
  drawer_->LocalPositions[2] = Vector3(0, 0, 0.25f);
  ASSERT_EQ(drawer_->Parents[1], 0);
  ASSERT_EQ(drawer_->Parents[2], 1);
  AppState::ShowRawPose = true;
  drawer_->Draw();
  const Vector3 expected[] = {{1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, -0.5f}, {1.0f, 0.75f, -0.5f}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR((drawer_->WorldPositions[i] - expected[i]).magnitude(), 0.0f, kTolMetres)
        << i << ": " << drawer_->WorldPositions[i].x << ", " << drawer_->WorldPositions[i].y << ", "
        << drawer_->WorldPositions[i].z;
  }
}

TEST_F(PoseOverlayDrawerTest, ADecodedFramesJointsAreDrawnAtTheirProjectedPixels) {
  const Rig rig = MakeRig(std::vector<std::int32_t>(SkeletonDefinition::StandardParents.begin(),
                                                    SkeletonDefinition::StandardParents.end()));
  rig.character->transform()->SetPosition(Vector3(0.2f, 0.0f, 0.0f));
  // Service-frame offsets (x mirrored on the way in): root at (0, 1, 0) from the character, hips
  // 0.1 up, spine 0.3 up, right arm bones to the service's +x (the engine's -x).
  std::vector<Vector3> offsets(kN, Vector3::zero);
  offsets[0] = {0.0f, 1.0f, 0.0f};
  offsets[1] = {0.0f, 0.1f, 0.0f};
  offsets[2] = {0.0f, 0.3f, 0.0f};
  const std::vector<float> frame = Frame(offsets);
  drawer_->LoadFrame(frame, rig.Binding());
  drawer_->JointSize = 0.08f;
  drawer_->BoneWidth = 0.0001f;

  const engine::Ref<engine::GameObject> eye = engine::GameObject::Create("Eye");
  eye->transform()->SetPosition(Vector3(0.0f, 1.2f, -2.0f));
  const engine::Ref<engine::Camera> camera = eye->AddComponent<engine::Camera>();
  camera->SetTargetTexture(engine::RenderTexture::Create(320, 240, 24));
  camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(engine::Color(0, 0, 0, 1));
  AppState::ShowRawPose = true;
  engine::PlayerLoop::RunFrame(1.0 / 60.0);
  camera->Render();
  const Vector3 expected[] = {{0.2f, 1.0f, 0.0f}, {0.2f, 1.1f, 0.0f}, {0.2f, 1.4f, 0.0f}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR((drawer_->WorldPositions[i] - expected[i]).magnitude(), 0.0f, kTolMetres) << i;
    const Vector3 screen = camera->WorldToScreenPoint(expected[i]);
    const engine::Color32 pixel = engine::test_support::Pixels(camera->targetTexture())
        [static_cast<size_t>(screen.y) * 320 + static_cast<size_t>(screen.x)];
    EXPECT_EQ(pixel, engine::Color32(0, 255, 0, 255)) << "joint " << i << " at " << screen.x << ", " << screen.y;
  }
}

}  // namespace
}  // namespace appweave
