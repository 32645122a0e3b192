#include "platform/scenegizmo/SceneGizmo.h"

#include <gtest/gtest.h>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace scenegizmo {
namespace {

using engine::Quaternion;

// Disc centres lie 0.32 from the middle along the axis as the camera sees it.
constexpr float kArm = 0.32f;

class SceneGizmoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    cameraObject_ = engine::GameObject::Create("camera");
    camera_ = cameraObject_->AddComponent<engine::Camera>();
    camera_->SetBackgroundColor(engine::Color(0, 0, 0.25f, 1));
    camera_->SetCullingMask(0x5);
    gizmoObject_ = engine::GameObject::Create("gizmo");
    gizmo_ = gizmoObject_->AddComponent<SceneGizmo>();
    gizmo_->SetReferenceCamera(cameraObject_->transform());
  }
  void TearDown() override {
    engine::Object::DestroyImmediate(gizmoObject_);
    engine::Object::DestroyImmediate(cameraObject_);
    engine::PlayerLoop::Reset();
  }
  engine::Color32 Pixel(float u, float v) {
    const auto& rt = gizmo_->renderTexture();
    const int x = static_cast<int>(u * rt->width()), y = static_cast<int>(v * rt->height());
    return rt->colorBuffer()[y * rt->width() + x];
  }

  engine::Ref<engine::GameObject> cameraObject_, gizmoObject_;
  engine::Ref<engine::Camera> camera_;
  engine::Ref<SceneGizmo> gizmo_;
};

TEST_F(SceneGizmoTest, PartsUnderPointsFollowTheCamera) {
  struct Case {
    float u, v;
    int part;
  };
  // Looking along +Z: +X right, +Y up; the centre wins over the arms seen end-on.
  const Case straight[] = {{0.5f + kArm, 0.5f, 1}, {0.5f - kArm, 0.5f, 2}, {0.5f, 0.5f - kArm, 3},
                           {0.5f, 0.5f + kArm, 4}, {0.5f, 0.5f, 0},        {0.95f, 0.95f, -1},
                           {-10.0f, -10.0f, -1}};
  for (const Case& c : straight) EXPECT_EQ(gizmo_->PartAt(c.u, c.v), c.part) << c.u << "," << c.v;
  // Looking down (forward -Y): +Z is up on the screen, -Z down, +Y at the viewer.
  cameraObject_->transform()->SetRotation(Quaternion::Euler(90, 0, 0));
  EXPECT_EQ(gizmo_->PartAt(0.5f, 0.5f + kArm), 5);
  EXPECT_EQ(gizmo_->PartAt(0.5f, 0.5f - kArm), 6);
  EXPECT_EQ(gizmo_->PartAt(0.5f + kArm, 0.5f), 1);
  // Looking along +X: -Z is to the right and -X points at the viewer.
  cameraObject_->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(gizmo_->PartAt(0.5f + kArm, 0.5f), 6);  // -Z to the right
  const auto placements = gizmo_->Placements();
  EXPECT_GT(placements[2].nearness, placements[1].nearness);  // -X faces the viewer
}

TEST_F(SceneGizmoTest, TextureShowsTheArmsOverTheCamerasBackgroundAndTheHighlight) {
  EXPECT_EQ(gizmo_->cullingMask(), 0x5);
  EXPECT_EQ(gizmo_->clearColor(), engine::Color(0, 0, 0.25f, 1));
  engine::PlayerLoop::RunFrame(0.02);  // drawn in the frame's late update
  EXPECT_EQ(Pixel(0.02f, 0.02f), engine::Color32(0, 0, 64, 255));
  const engine::Color32 xDisc = Pixel(0.5f + kArm, 0.5f);
  EXPECT_GT(xDisc.r, 200);
  EXPECT_LT(xDisc.g, 100);
  const engine::Color32 yDisc = Pixel(0.5f, 0.5f + kArm);
  EXPECT_GT(yDisc.g, 180);
  EXPECT_LT(yDisc.r, 100);
  // Lit: the +X disc brightens; a point far outside lights nothing.
  gizmo_->Highlight(0.5f + kArm, 0.5f);
  EXPECT_EQ(gizmo_->highlighted(), 1);
  engine::PlayerLoop::RunFrame(0.02);
  EXPECT_GT(Pixel(0.5f + kArm, 0.5f).g, xDisc.g + 50);
  gizmo_->Highlight(-10, -10);
  EXPECT_EQ(gizmo_->highlighted(), -1);
  engine::PlayerLoop::RunFrame(0.02);
  EXPECT_EQ(Pixel(0.5f + kArm, 0.5f), xDisc);
}

TEST_F(SceneGizmoTest, WithoutAReferenceTheMainCameraIsMirrored) {
  cameraObject_->SetTag("MainCamera");
  cameraObject_->transform()->SetRotation(Quaternion::Euler(90, 0, 0));
  engine::Ref<engine::GameObject> other = engine::GameObject::Create("other");
  engine::Ref<SceneGizmo> fallback = other->AddComponent<SceneGizmo>();
  fallback->SetReferenceCamera(engine::Ref<engine::Transform>());
  EXPECT_EQ(fallback->clearColor(), engine::Color(0, 0, 0.25f, 1));
  EXPECT_EQ(fallback->PartAt(0.5f, 0.5f + kArm), 5);
  engine::Object::DestroyImmediate(other);
}

}  // namespace
}  // namespace scenegizmo
