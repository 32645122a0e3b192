// The preview view's focus rule (a second focus on an unchanged target keeps the user's zoom, a
// moved target is framed again) and the preview character's pose copied onto the main avatar.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/seams/FakeViewportCamera.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
constexpr float kTol = 1e-6f;

void ExpectVector(Vector3 got, Vector3 want) {
  EXPECT_NEAR(got.x, want.x, kTol);
  EXPECT_NEAR(got.y, want.y, kTol);
  EXPECT_NEAR(got.z, want.z, kTol);
}

TEST(StudioPreviewFocusTest, AnUnchangedTargetOnlyMovesAMovedOneIsFramedAgain) {
  FakeViewportCamera preview;
  StudioController controller;
  controller.previewView = &preview;

  // First focus: nothing remembered, the box is framed.
  controller.FocusPreview({1, 2, 3}, {0.5f, 0.5f, 0.5f});
  EXPECT_EQ(preview.Calls("FrameBounds"), 1);
  EXPECT_EQ(preview.Calls("SetTarget"), 0);
  ExpectVector(preview.boundsSize, {0.5f, 0.5f, 0.5f});
  ASSERT_TRUE(controller.RememberedFocus().has_value());
  ExpectVector(*controller.RememberedFocus(), {1, 2, 3});

  // The view still turns around the focus point: only the target moves, the zoom stays.
  controller.FocusPreview({4, 5, 6}, {2, 2, 2});
  EXPECT_EQ(preview.Calls("FrameBounds"), 1);
  EXPECT_EQ(preview.Calls("SetTarget"), 1);
  ExpectVector(preview.target, {4, 5, 6});
  ExpectVector(preview.boundsSize, {0.5f, 0.5f, 0.5f});

  // A target within the sameness distance (squared 1e-10) counts as unmoved.
  preview.target = Vector3(4, 5, 6.000005f);
  controller.FocusPreview({7, 8, 9}, {1, 1, 1});
  EXPECT_EQ(preview.Calls("FrameBounds"), 1);
  EXPECT_EQ(preview.Calls("SetTarget"), 2);

  // The user panned away (the target moved by 1e-4): the new box is framed.
  preview.target = Vector3(7, 8, 9.0001f);
  controller.FocusPreview({0, 1, 0}, {3, 3, 3});
  EXPECT_EQ(preview.Calls("FrameBounds"), 2);
  ExpectVector(preview.boundsCentre, {0, 1, 0});
  ExpectVector(preview.boundsSize, {3, 3, 3});
  ExpectVector(*controller.RememberedFocus(), {0, 1, 0});
}

TEST(StudioPreviewFocusTest, TheMainAvatarTakesThePreviewPoseOfTheBonesBothHave) {
  FakeViewportCamera preview;
  StudioController controller;
  controller.previewView = &preview;
  const Quaternion turn = Quaternion::AngleAxis(90.0f, Vector3(0, 1, 0));
  preview.posePositions = {{0, 1, 0}, {0, 0.5f, 0.1f}, {0.2f, 0, 0}};
  preview.poseRotations = {turn, Quaternion::identity, turn};

  std::vector<engine::Ref<engine::GameObject>> objects;
  std::vector<engine::Ref<engine::Transform>> bones;
  for (int i = 0; i < 2; ++i) {  // the main avatar has fewer bones than the preview character
    objects.push_back(engine::GameObject::Create("bone"));
    bones.push_back(objects.back()->transform());
  }
  controller.CopyReferencePose(bones);
  ExpectVector(bones[0]->localPosition(), {0, 1, 0});
  ExpectVector(bones[1]->localPosition(), {0, 0.5f, 0.1f});
  EXPECT_NEAR(Quaternion::Dot(bones[0]->localRotation(), turn), 1.0f, kTol);

  // More main bones than preview bones: the extra bone keeps its pose.
  objects.push_back(engine::GameObject::Create("bone"));
  bones.push_back(objects.back()->transform());
  objects.push_back(engine::GameObject::Create("bone"));
  bones.push_back(objects.back()->transform());
  bones[3]->SetLocalPositionAndRotation({9, 9, 9}, Quaternion::identity);
  controller.CopyReferencePose(bones);
  ExpectVector(bones[2]->localPosition(), {0.2f, 0, 0});
  ExpectVector(bones[3]->localPosition(), {9, 9, 9});
}

}  // namespace
}  // namespace appweave
