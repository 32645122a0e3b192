// The preview view's focus rule (a second focus on an unchanged target keeps the user's zoom, a
// moved target is framed again), the hand and limb focus boxes, the main view's angle, which
// objects the preview shows, clearing the selection, and the preview character's pose copied onto
// the main avatar.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ik/ProfilePresets.h"
#include "app/pose/SolverDataC.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/seams/FakeStudioPanels.h"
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

// A character of 40 bones, all at the origin but those placed.
struct Bones {
  std::vector<engine::Ref<engine::GameObject>> objects;
  std::vector<engine::Ref<engine::Transform>> transforms;
  Bones() {
    for (int i = 0; i < 55; ++i) {
      objects.push_back(engine::GameObject::Create("bone"));
      transforms.push_back(objects.back()->transform());
    }
  }
  void Place(int bone, Vector3 at) { transforms[static_cast<std::size_t>(bone)]->SetPositionAndRotation(at, Quaternion::identity); }
  std::span<const engine::Ref<engine::Transform>> Span() const { return transforms; }
};

// The hand buttons frame the preview figure's hand that the body rows hold: the hand and the bone
// above it, grown over every bone below the hand and over no other.
TEST(StudioPreviewFocusTest, TheHandFocusFramesTheRowsHandItsParentAndEveryBoneBelowIt) {
  FakeViewportCamera preview;
  StudioController controller;
  controller.previewView = &preview;
  Bones bones;
  controller.previewCharacter.bones = [&bones] { return bones.Span(); };
  // Left: forearm 4 -> hand 5 -> fingers 6, 7 and 6's child 8; right: forearm 10 -> hand 11 ->
  // finger 12. Bone 9 hangs off the forearm, beside the hand.
  controller.hierarchy.assign(55, -1);
  const std::int32_t links[][2] = {{5, 4}, {6, 5}, {7, 5}, {8, 6}, {9, 4}, {11, 10}, {12, 11}};
  for (const auto& [bone, parent] : links) controller.hierarchy[static_cast<std::size_t>(bone)] = parent;
  std::vector<bool> asked;
  std::int32_t rightHand = 11;
  controller.handRowBone = [&asked, &rightHand](bool left) {
    asked.push_back(left);
    return left ? 5 : rightHand;
  };
  // Hand 5 and forearm 4 0.2 apart give a box of 0.2 around the hand, which the fingers stretch to
  // x 0.85 and y 0.9: (0.4, 0.9, -0.1) to (0.85, 1.1, 0.1). Bone 9 far off stays out.
  bones.Place(5, {0.5f, 1, 0});
  bones.Place(4, {0.5f, 1.2f, 0});
  bones.Place(6, {0.7f, 1, 0});
  bones.Place(7, {0.8f, 0.95f, 0});
  bones.Place(8, {0.85f, 0.9f, 0.05f});
  bones.Place(9, {3, 3, 3});
  controller.FocusPreviewOnLeftHand();
  EXPECT_EQ(asked, std::vector<bool>{true});
  EXPECT_EQ(preview.Calls("FrameBounds"), 1);
  ExpectVector(preview.boundsCentre, {0.625f, 1.0f, 0});
  ExpectVector(preview.boundsSize, {0.45f, 0.2f, 0.2f});

  // Right: hand 11, forearm 10, finger 12 at (-0.8, 0.9, 0): the box (-0.8, 0.9, -0.1) to
  // (-0.4, 1.1, 0.1). The view still looks at the last focus, so only the target moves.
  bones.Place(11, {-0.5f, 1, 0});
  bones.Place(10, {-0.5f, 1.2f, 0});
  bones.Place(12, {-0.8f, 0.9f, 0});
  controller.FocusPreviewOnRightHand();
  EXPECT_EQ(preview.Calls("FrameBounds"), 1);
  EXPECT_EQ(preview.Calls("SetTarget"), 1);
  ExpectVector(preview.target, {-0.6f, 1.0f, 0});

  // A hand row without a bone, or a hand without a parent: nothing moves.
  rightHand = -1;
  controller.FocusPreviewOnRightHand();
  controller.hierarchy[5] = -1;
  controller.FocusPreviewOnLeftHand();
  EXPECT_EQ(preview.Calls("SetTarget") + preview.Calls("FrameBounds"), 2);
}

TEST(StudioPreviewFocusTest, TheLimbFocusFramesTheSlotsLastTwoBonesAndTheExtraTypes) {
  FakeViewportCamera preview;
  StudioController controller;
  controller.previewView = &preview;
  Bones bones;
  controller.previewCharacter.bones = [&bones] { return bones.Span(); };
  controller.jointChains = {{4, {{6, 0, 0, 2}, {7, 0, 0, 1}, {8, 0, 0, 3}}},
                            {5, {{10, 0, 0, 2}}},
                            {9, {{20, 0, 0, 1}, {21, 0, 0, 1}}}};
  controller.limbFocusExtrasA = {9, 16};  // a type without a slot adds nothing
  // Bones 8 and 7 0.25 apart: a box of 0.25 around 8, stretched to x -1.1 by the finger bones.
  bones.Place(8, {-0.8f, 1.4f, 0});
  bones.Place(7, {-0.55f, 1.4f, 0});
  bones.Place(20, {-1.0f, 1.4f, 0});
  bones.Place(21, {-1.1f, 1.35f, 0});
  controller.FocusPreviewOnLimbA();
  EXPECT_EQ(preview.Calls("FrameBounds"), 1);
  ExpectVector(preview.boundsCentre, {-0.8875f, 1.4f, 0});
  ExpectVector(preview.boundsSize, {0.425f, 0.25f, 0.25f});

  // A slot of one entry has no second-to-last bone: nothing moves.
  controller.FocusPreviewOnLimbB();
  EXPECT_EQ(preview.Calls("FrameBounds") + preview.Calls("SetTarget"), 1);
}

TEST(StudioPreviewFocusTest, TheMainViewTurnsToNinetyOrOneHundredEightyDegrees) {
  StudioController controller;
  std::vector<float> angles;
  controller.setMainViewAngle = [&angles](float degrees) { angles.push_back(degrees); };
  controller.SetMainViewAngle(true);
  controller.SetMainViewAngle(false);
  EXPECT_EQ(angles, (std::vector<float>{90.0f, 180.0f}));
}

TEST(StudioPreviewFocusTest, ThePreviewShowsTheClipAloneOrWithTheAvatarOrNothing) {
  using P = StudioController::PreviewObjects;
  struct Case {
    std::int32_t mode;
    std::int32_t clip;
    bool clipAvailable;  // the step's clip
    bool clip1Available;
    bool instance;
    bool toggle;
    P shown;
  };
  const Case cases[] = {
      {0, 3, true, true, true, false, P::Instance},           // not the shape step: plain
      {2, 1, true, true, true, true, P::AvatarAndInstance},   // the avatar beside the clip
      {2, 1, true, true, true, false, P::None},               // the toggle off
      {2, 3, true, false, true, true, P::Instance},           // clip 1 cannot play: plain
      {2, 0, true, true, true, true, P::None},                // no clip
      {0, 3, true, true, false, true, P::None},               // no instance
      {0, 3, false, true, true, true, P::None},               // the clip cannot play
  };
  for (const Case& c : cases) {
    StudioController controller;
    controller.mode = c.mode;
    controller.clipEntry = c.clip;
    controller.avatarToggleOn = c.toggle;
    controller.isClipAvailable = [&c](std::int32_t clip) { return clip == 1 ? c.clip1Available : c.clipAvailable; };
    std::vector<std::int32_t> ensured;
    controller.ensureClipInstance = [&c, &ensured](std::int32_t clip) {
      ensured.push_back(clip);
      return c.instance;
    };
    std::vector<P> shown;
    controller.showPreviewObjects = [&shown](P objects) { shown.push_back(objects); };
    controller.ShowPreviewObjects();
    EXPECT_EQ(shown, std::vector<P>{c.shown}) << c.mode << " " << c.clip;
    // Only a clip that can play gets an instance made.
    EXPECT_EQ(ensured.size(), c.clip != 0 && c.clipAvailable ? 1u : 0u) << c.mode << " " << c.clip;
  }
}

TEST(StudioPreviewFocusTest, ClearingTheSelectionEmptiesTheTrailsAndTurnsTheGuidesOff) {
  const auto data = SolverDataC::CreateDefault();
  ConfigEditorModel editor(*data->Profile, *ProfilePresets::CreateAlternate(), ConfigOptionValues::From(*data));
  FakeViewportCamera mainView, preview;
  FakeStudioObjectList list;
  StudioController controller;
  controller.objectList = &list;
  controller.mainView = &mainView;
  controller.previewView = &preview;
  controller.configEditor = &editor;
  controller.mode = 2;
  editor.SetSelector(false);  // the guides show
  controller.SetGuidesShown(false);
  ASSERT_TRUE(controller.GuidesShown());
  controller.mainTrails = {{{0, 1, 0}, {0, 2, 0}}};
  controller.referenceTrails = {{{1, 1, 0}}};
  mainView.selected = 4;
  list.selected = 4;

  // Another step: clearing deselects, empties both trails and follows the guides (now off).
  controller.mode = 0;
  controller.ClearSelectionAndRefresh();
  EXPECT_EQ(mainView.selected, -1);
  EXPECT_EQ(list.selected, -1);
  EXPECT_TRUE(controller.mainTrails[0].empty());
  EXPECT_TRUE(controller.referenceTrails[0].empty());
  EXPECT_FALSE(controller.GuidesShown());
  EXPECT_EQ(mainView.Calls("SetInteractive"), 2);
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
