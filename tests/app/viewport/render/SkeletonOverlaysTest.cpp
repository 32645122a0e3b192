// The avatar's own skeleton overlay: the silhouette drawer (sizes, readiness, dimming behind the
// body) and the bone overlay that feeds it from the controllers' six targets.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/viewport/render/BoneOverlay.h"
#include "app/viewport/render/SilhouetteSkeletonDrawer.h"
#include "app/viewport/render/ViewRenderTemplates.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/PrimitiveMeshes.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/viewport/render/ViewRenderTestSupport.h"

namespace appweave {
namespace {

using engine::Ref;
using engine::Transform;
using engine::Vector3;
constexpr float kTolScale = 1e-5f;

Ref<Transform> Node(const char* name, Vector3 position, const Ref<Transform>& parent = {}) {
  const Ref<Transform> t = engine::GameObject::Create(name)->transform();
  if (parent) t->SetParent(parent, false);
  t->SetPosition(position);
  return t;
}

template <class T>
std::shared_ptr<const std::vector<T>> List(std::vector<T> values) {
  return std::make_shared<const std::vector<T>>(std::move(values));
}

// The x, y, z scale of a logged mesh matrix (its column lengths).
Vector3 ScaleOf(const engine::Matrix4x4& m) {
  return Vector3(Vector3(m(0, 0), m(1, 0), m(2, 0)).magnitude(), Vector3(m(0, 1), m(1, 1), m(2, 1)).magnitude(),
                 Vector3(m(0, 2), m(1, 2), m(2, 2)).magnitude());
}

class SkeletonOverlaysTest : public test_support::ViewRenderFixture {
 protected:
  void SetUp() override {
    ViewRenderFixture::SetUp();
    overlay_ = ViewRenderTemplates::CreateSkeletonOverlays("Overlay");
    drawer_ = overlay_->Drawer;
    engine::PlayerLoop::RunFrame(1.0 / 60.0);
  }

  std::vector<engine::Matrix4x4> DrawnMeshes() {
    engine::GL::SetCallLog(true, false);
    engine::GL::ClearCallLog();
    drawer_->Draw();
    std::vector<engine::Matrix4x4> matrices;
    for (const engine::GLCall& call : engine::GL::callLog()) {
      if (call.kind == engine::GLCall::Kind::DrawMeshNow) matrices.push_back(call.matrix);
    }
    engine::GL::SetCallLog(false);
    return matrices;
  }

  Ref<BoneOverlay> overlay_;
  Ref<SilhouetteSkeletonDrawer> drawer_;
};

TEST_F(SkeletonOverlaysTest, SmallIndicesDrawAThirdOfTheSize) {
  // Five transforms in a row along x; each one's parent is the one before (transform 0 has one
  // too, but the first transform never gets a bone).
  std::vector<Ref<Transform>> bones;
  for (int i = 0; i < 5; ++i) bones.push_back(Node("B", Vector3(static_cast<float>(i), 0, 0)));
  drawer_->Camera = renderer_->Camera;
  drawer_->Renderers = List<Ref<engine::Renderer>>({});
  drawer_->BoneTransforms = List(bones);
  drawer_->Transforms = List(bones);
  drawer_->ParentIndices = List<std::int32_t>({4, 0, 1, 2, 3});
  drawer_->SmallIndices = List<std::int32_t>({0, 3});
  const float js = drawer_->BaseSize;        // 0.025
  const float bw = drawer_->BaseSize * 0.5f;  // 0.0125
  const std::vector<engine::Matrix4x4> meshes = DrawnMeshes();
  // Joint 0; then bone and joint for 1 to 4.
  ASSERT_EQ(meshes.size(), 9u);
  const float s = SilhouetteSkeletonDrawer::kSmallScale;
  const Vector3 want[] = {Vector3::one * js * s,            // joint 0, small
                          {bw, bw, 1.0f}, Vector3::one * js,  // 1
                          {bw, bw, 1.0f}, Vector3::one * js,  // 2
                          {bw * s, bw * s, 1.0f}, Vector3::one * js * s,  // 3, small
                          {bw, bw, 1.0f}, Vector3::one * js};             // 4
  for (size_t i = 0; i < meshes.size(); ++i) {
    const Vector3 got = ScaleOf(meshes[i]);
    EXPECT_NEAR(got.x, want[i].x, kTolScale) << i;
    EXPECT_NEAR(got.y, want[i].y, kTolScale) << i;
    EXPECT_NEAR(got.z, want[i].z, kTolScale) << i;
  }
  // Overrides take the place of the base size.
  drawer_->JointSizeOverride = 0.05f;
  drawer_->BoneWidthOverride = 0.002f;
  const std::vector<engine::Matrix4x4> overridden = DrawnMeshes();
  EXPECT_NEAR(ScaleOf(overridden[2]).x, 0.05f, kTolScale);
  EXPECT_NEAR(ScaleOf(overridden[1]).x, 0.002f, kTolScale);
  // Not drawn until every input is set.
  drawer_->SmallIndices = nullptr;
  EXPECT_TRUE(DrawnMeshes().empty());
}

TEST_F(SkeletonOverlaysTest, JointsBehindTheBodyAreDimmed) {
  engine::RenderPipeline::SetCameraRenderingEnabled(true);
  const Ref<engine::GameObject> eye = engine::GameObject::Create("Eye");
  const Ref<engine::Camera> camera = eye->AddComponent<engine::Camera>();
  camera->SetTargetTexture(engine::RenderTexture::Create(160, 120, 24));
  camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(engine::Color(0, 0, 0, 1));
  camera->SetEnabled(false);  // rendered by hand below
  // A black box 2 m in front of the camera, a joint behind it and one beside it.
  const Ref<engine::GameObject> body = engine::GameObject::Create("Body");
  body->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Get(engine::PrimitiveType::Cube));
  const Ref<engine::Renderer> bodyRenderer = body->AddComponent<engine::MeshRenderer>();
  const auto black = engine::Material::Create("Headless/UnlitColor");
  black->SetColor(engine::Color(0, 0, 0, 1));
  bodyRenderer->SetSharedMaterials({black});
  body->transform()->SetPosition(Vector3(0, 0, 2));
  body->transform()->SetLocalScale(Vector3(0.5f, 0.5f, 0.5f));
  const Ref<Transform> hidden = Node("Hidden", Vector3(0, 0, 4));
  const Ref<Transform> open = Node("Open", Vector3(1.2f, 0, 4));
  drawer_->Camera = camera;
  drawer_->Renderers = List<Ref<engine::Renderer>>({bodyRenderer});
  drawer_->BoneTransforms = List<Ref<Transform>>({hidden, open});
  drawer_->Transforms = List<Ref<Transform>>({hidden, open});
  drawer_->ParentIndices = List<std::int32_t>({-1, -1});
  drawer_->SmallIndices = List<std::int32_t>({});
  drawer_->JointColor = engine::Color(1, 1, 1, 1);
  drawer_->BaseSize = 0.2f;
  camera->Render();
  const auto pixelAt = [&](Vector3 p) {
    const Vector3 s = camera->WorldToScreenPoint(p);
    return engine::test_support::Pixels(camera->targetTexture())[static_cast<size_t>(s.y) * 160 + static_cast<size_t>(s.x)];
  };
  // 0.35 of white where the body is in front; full white beside it.
  EXPECT_TRUE(test_support::Near(pixelAt(hidden->position()), engine::Color32(89, 89, 89, 255), 1))
      << test_support::Describe(pixelAt(hidden->position()));
  EXPECT_EQ(pixelAt(open->position()), engine::Color32(255, 255, 255, 255));
}

TEST_F(SkeletonOverlaysTest, TheBoneOverlayHandsTheDrawerTheRigItsTargetsName) {
  // root -> hips -> (spine -> neck), leg: walked root, hips, spine, neck, leg.
  const Ref<engine::GameObject> character = engine::GameObject::Create("Character");
  character->AddComponent<engine::MeshRenderer>();
  const Ref<Transform> root = Node("Root", Vector3::zero, character->transform());
  const Ref<Transform> hips = Node("Hips", Vector3(0, 1, 0), root);
  const Ref<Transform> spine = Node("Spine", Vector3(0, 1.2f, 0), hips);
  const Ref<Transform> neck = Node("Neck", Vector3(0, 1.5f, 0), spine);
  const Ref<Transform> leg = Node("Leg", Vector3(0.1f, 0.5f, 0), hips);
  overlay_->Camera = renderer_->Camera;
  overlay_->Target = character;
  overlay_->FirstBone = root;
  overlay_->SecondBone = hips;
  overlay_->FirstIds = {0, 1, 4, 9};  // 9 names no bone of this rig and is left out
  overlay_->SecondIds = {3};
  engine::PlayerLoop::RunFrame(1.0 / 60.0);
  ASSERT_TRUE(drawer_->IsReady());
  EXPECT_EQ(*drawer_->BoneTransforms, (std::vector<Ref<Transform>>{root, hips, spine, neck, leg}));
  EXPECT_EQ(*drawer_->Transforms, (std::vector<Ref<Transform>>{root, hips, leg, neck}));
  EXPECT_EQ(*drawer_->ParentIndices, (std::vector<std::int32_t>{-1, 0, 1, 2}));
  EXPECT_EQ(*drawer_->SmallIndices, (std::vector<std::int32_t>{3}));
  EXPECT_EQ(drawer_->Renderers->size(), 1u);
  EXPECT_EQ(drawer_->Camera, renderer_->Camera);

  // The controllers set the same targets again every tick: the lists are kept.
  const auto lists = drawer_->Transforms;
  overlay_->Clear();
  overlay_->Camera = renderer_->Camera;
  overlay_->Target = character;
  overlay_->FirstBone = root;
  overlay_->SecondBone = hips;
  overlay_->FirstIds = {0, 1, 4, 9};
  overlay_->SecondIds = {3};
  engine::PlayerLoop::RunFrame(1.0 / 60.0);
  EXPECT_EQ(drawer_->Transforms, lists);

  // A rig not numbered as the skeleton (its second bone is not the walk's second), or a missing
  // target, draws nothing.
  overlay_->SecondBone = spine;
  engine::PlayerLoop::RunFrame(1.0 / 60.0);
  EXPECT_FALSE(drawer_->IsReady());
  overlay_->SecondBone = hips;
  overlay_->Camera = {};
  engine::PlayerLoop::RunFrame(1.0 / 60.0);
  EXPECT_FALSE(drawer_->IsReady());
}

}  // namespace
}  // namespace appweave
