/*
 * Exercises a debug overlay that collects spheres, lines and poses through static calls and draws
 * them later in the gizmo pass. A submission creates the shared instance if needed and files the
 * shape under the current category. The pass then looks up each category's switch, adding one that
 * is on where none exists, and skips the shapes whose switch is off. Shapes outlive frames without
 * submissions and give way to the first submission of a new frame. List, current category and
 * switches belong to the instance and go with it.
 */
#include "app/viewport/overlays/DebugDraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Gizmos.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

using engine::Color;
using engine::GizmoCommand;
using engine::Vector3;

constexpr float kTolM = 1e-6f;
const Color kRed(1.0f, 0.0f, 0.0f, 1.0f);
const Color kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

class DebugDrawTest : public ::testing::Test {
 protected:
  // What the gizmo pass records for one camera.
  static std::vector<GizmoCommand> GizmoPass() {
    // Drops earlier commands, so that the result holds this pass alone; it is returned as a copy
    // and survives the next Clear.
    engine::Gizmos::Clear();
    DebugDraw::Instance()->SendDrawGizmos();
    return engine::Gizmos::Commands();
  }
  // Advances the frame, which makes the next submission count as the first of a new one.
  static void NextFrame() { engine::PlayerLoop::RunFrame(1.0 / 60.0); }

  engine::test_support::RenderScope scope_;
};

TEST_F(DebugDrawTest, StaticCallsCreateTheInstanceAndRecordTheShapes) {
  // Must come before any use of DebugDraw, since the first static call creates the object.
  EXPECT_FALSE(engine::GameObject::Find("DebugDraw"));
  DebugDraw::DrawSphere(Vector3(1, 2, 3), kRed, 2.5f, "knee");
  DebugDraw::DrawLine(Vector3(0, 0, 0), Vector3(0, 1, 0), kGreen, "shin", kRed);
  DebugDraw::DrawPose(engine::Matrix4x4::Translate(Vector3(4, 5, 6)), "hip");

  const engine::Ref<engine::GameObject> owner = engine::GameObject::Find("DebugDraw");
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->GetComponent<DebugDraw>(), DebugDraw::Instance());
  const std::vector<DebugShape>& shapes = DebugDraw::Instance()->shapes();
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[0].kind, DebugShapeKind::Sphere);
  EXPECT_EQ(shapes[0].size, 2.5f);
  EXPECT_EQ(shapes[0].labelColour, kWhite);  // no label colour given
  EXPECT_EQ(shapes[1].kind, DebugShapeKind::Line);
  // DrawLine takes no size, so the shape carries 1.
  EXPECT_EQ(shapes[1].size, 1.0f);
  EXPECT_EQ(shapes[1].labelColour, kRed);
  EXPECT_EQ(shapes[1].to, Vector3(0, 1, 0));
  EXPECT_EQ(shapes[2].kind, DebugShapeKind::Pose);
  // A pose is given no colour and records transparent black.
  EXPECT_EQ(shapes[2].colour, Color(0, 0, 0, 0));
  EXPECT_EQ(shapes[2].label, "hip");
}

TEST_F(DebugDrawTest, SpheresAndLinesDrawInTheirColourAndTheGizmoColourIsRestored) {
  DebugDraw::DrawSphere(Vector3(1, 2, 3), kRed, 1.0f, "a");
  DebugDraw::DrawSphere(Vector3(0, 0, 0), kGreen, 2.5f, "b");
  DebugDraw::DrawLine(Vector3(0, 0, 0), Vector3(0, 1, 0), kGreen, "c");
  DebugDraw::DrawPose(engine::Matrix4x4::identity, "d");

  engine::Gizmos::Clear();
  // A grey that none of the shapes uses, so a colour left over from drawing would be noticed at
  // the end.
  engine::Gizmos::SetColor(Color(0.5f, 0.5f, 0.5f, 1.0f));
  DebugDraw::Instance()->SendDrawGizmos();
  const std::vector<GizmoCommand>& commands = engine::Gizmos::Commands();
  ASSERT_EQ(commands.size(), 3u);  // the pose draws nothing
  EXPECT_EQ(commands[0].kind, GizmoCommand::Kind::Sphere);
  // The radius is 0.04 m per unit of size: 1 gives 0.04 and 2.5 gives 0.1. Commands come in the
  // order of submission.
  EXPECT_NEAR(commands[0].radius, 0.04f, kTolM);
  EXPECT_EQ(commands[0].a, Vector3(1, 2, 3));
  EXPECT_EQ(commands[0].color, kRed);
  EXPECT_NEAR(commands[1].radius, 0.1f, kTolM);
  EXPECT_EQ(commands[2].kind, GizmoCommand::Kind::Line);
  EXPECT_EQ(commands[2].b, Vector3(0, 1, 0));
  EXPECT_EQ(commands[2].color, kGreen);
  EXPECT_EQ(engine::Gizmos::color(), Color(0.5f, 0.5f, 0.5f, 1.0f));
}

// Three ways to reach one switch: setting no category, setting an empty one, and naming "Default"
// outright.
TEST_F(DebugDrawTest, NoCategoryAndAnEmptyCategoryShareTheDefaultSwitch) {
  DebugDraw::DrawSphere(Vector3::zero, kRed, 1.0f, "never set");
  DebugDraw::SetCategory("");
  DebugDraw::DrawSphere(Vector3::zero, kRed, 1.0f, "empty");
  DebugDraw::SetCategory("Default");
  DebugDraw::DrawPose(engine::Matrix4x4::identity, "named like the default");

  const engine::Ref<DebugDraw> draw = DebugDraw::Instance();
  EXPECT_EQ(draw->GetCategories(), (std::vector<std::string>{"Default"}));
  // Creates the missing switches for the submitted categories without drawing, so the toggle list
  // can be read before a gizmo pass.
  draw->SyncCategories();
  ASSERT_EQ(draw->Toggles().size(), 1u);
  EXPECT_EQ(draw->Toggles()[0].name, "Default");
  EXPECT_TRUE(draw->Toggles()[0].enabled);

  // The empty name reaches the switch listed as "Default", so both spheres disappear.
  draw->SetEnabled("", false);
  EXPECT_TRUE(GizmoPass().empty());
  EXPECT_FALSE(draw->IsEnabled("Default"));
}

TEST_F(DebugDrawTest, ACategorySwitchedOffBeforeItsShapesKeepsThemFromDrawing) {
  const engine::Ref<DebugDraw> draw = DebugDraw::Instance();
  // Setting a switch that does not exist yet adds it, so a category can be silenced before its
  // first shape.
  draw->SetEnabled("Feet", false);
  ASSERT_EQ(draw->Toggles().size(), 1u);
  EXPECT_EQ(draw->Toggles()[0].name, "Feet");
  EXPECT_FALSE(draw->Toggles()[0].enabled);

  DebugDraw::SetCategory("Feet");
  DebugDraw::DrawSphere(Vector3::zero, kRed, 1.0f, "heel");
  DebugDraw::SetCategory("Hands");
  DebugDraw::DrawSphere(Vector3::one, kGreen, 1.0f, "wrist");
  DebugDraw::SetCategory("feet");  // another category: names are case-sensitive
  DebugDraw::DrawLine(Vector3::zero, Vector3::one, kRed, "toe");

  const std::vector<GizmoCommand> commands = GizmoPass();
  // Of three shapes the heel is held back; the wrist and the toe line remain.
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].color, kGreen);
  EXPECT_EQ(commands[1].kind, GizmoCommand::Kind::Line);
  // The pass gave the new categories their switches, on.
  ASSERT_EQ(draw->Toggles().size(), 3u);
  // New switches are appended in the order in which their categories were submitted, after the
  // existing "Feet".
  EXPECT_EQ(draw->Toggles()[1].name, "Hands");
  EXPECT_EQ(draw->Toggles()[2].name, "feet");
  EXPECT_TRUE(draw->Toggles()[2].enabled);
}

TEST_F(DebugDrawTest, OfTwoTogglesWithOneNameTheFirstDecidesAndIsTheOneChanged) {
  const engine::Ref<DebugDraw> draw = DebugDraw::Instance();
  // Toggles() hands out the list itself, so entries can be added behind the lookup's back,
  // duplicates and empty names included.
  draw->Toggles().push_back({"Spine", false});
  draw->Toggles().push_back({"Spine", true});
  draw->Toggles().push_back({"", true});  // a stored empty name compares as the default category

  EXPECT_FALSE(draw->IsEnabled("Spine"));
  draw->SetEnabled("Spine", true);
  // Finds the entry with the empty name and changes only its flag: the name stays empty and no
  // fourth entry is added.
  draw->SetEnabled("Default", false);
  EXPECT_TRUE(draw->Toggles()[0].enabled);
  EXPECT_TRUE(draw->Toggles()[1].enabled);
  EXPECT_FALSE(draw->Toggles()[2].enabled);
  EXPECT_EQ(draw->Toggles()[2].name, "");
  EXPECT_EQ(draw->Toggles().size(), 3u);
}

// The return value does not say whether toggles were erased: it is true only for a category that
// the instance has looked up before.
TEST_F(DebugDrawTest, RemovingACategoryDropsItsTogglesAndTellsWhetherItWasLookedUp) {
  const engine::Ref<DebugDraw> draw = DebugDraw::Instance();
  draw->Toggles().push_back({"Arms", false});
  draw->Toggles().push_back({"Legs", false});
  draw->Toggles().push_back({"Arms", true});
  EXPECT_FALSE(draw->RemoveCategory("Arms"));  // only in the list, never looked up
  // Both "Arms" entries are gone although the call returned false.
  ASSERT_EQ(draw->Toggles().size(), 1u);
  EXPECT_EQ(draw->Toggles()[0].name, "Legs");

  // This query is the lookup that makes the next removal return true.
  EXPECT_FALSE(draw->IsEnabled("Legs"));
  EXPECT_TRUE(draw->RemoveCategory("Legs"));
  EXPECT_TRUE(draw->Toggles().empty());
  EXPECT_TRUE(draw->IsEnabled("Legs")) << "met again after removal: a new switch, on";

  // Empties the lookup along with the list: "Legs" was looked up just above, yet removing it now
  // returns false.
  draw->ClearCategories();
  EXPECT_TRUE(draw->Toggles().empty());
  EXPECT_FALSE(draw->RemoveCategory("Legs"));
}

// Poses are stored and get a switch like other shapes, so their category can be listed although
// the pass has no command for them.
TEST_F(DebugDrawTest, APoseCountsForItsCategoryButDrawsNothing) {
  DebugDraw::SetCategory("Poses");
  DebugDraw::DrawPose(engine::Matrix4x4::identity, "root");
  const engine::Ref<DebugDraw> draw = DebugDraw::Instance();
  EXPECT_EQ(draw->GetCategories(), (std::vector<std::string>{"Poses"}));
  EXPECT_TRUE(GizmoPass().empty());
  ASSERT_EQ(draw->Toggles().size(), 1u);
  EXPECT_EQ(draw->Toggles()[0].name, "Poses");
}

// The list is emptied lazily, by the first submission after the frame changed and not by the frame
// change itself. Otherwise a pause in submissions would make the overlay vanish.
TEST_F(DebugDrawTest, TheFirstSubmissionOfANewFrameStartsTheListAfresh) {
  DebugDraw::DrawSphere(Vector3::zero, kRed, 1.0f, "old");
  NextFrame();
  EXPECT_EQ(DebugDraw::Instance()->shapes().size(), 1u) << "a frame without submissions keeps the shapes";
  DebugDraw::DrawSphere(Vector3::one, kGreen, 1.0f, "new");
  // The second submission of the same frame appends instead of clearing again.
  DebugDraw::DrawSphere(Vector3::one, kGreen, 1.0f, "newer");
  ASSERT_EQ(DebugDraw::Instance()->shapes().size(), 2u);
  EXPECT_EQ(DebugDraw::Instance()->shapes()[0].label, "new");

  NextFrame();
  // Clears the old list without needing a submission.
  DebugDraw::Instance()->BeginFrame();
  EXPECT_TRUE(DebugDraw::Instance()->shapes().empty());
}

TEST_F(DebugDrawTest, ADestroyedInstanceIsReplacedWithEmptyLists) {
  DebugDraw::SetCategory("Head");
  DebugDraw::DrawSphere(Vector3::zero, kRed, 1.0f, "nose");
  DebugDraw::Instance()->SetEnabled("Head", false);
  const engine::Ref<DebugDraw> first = DebugDraw::Instance();
  // Removes the object at once, not at the end of the frame, so the next static call already has
  // to create a new instance.
  engine::Object::DestroyImmediate(first->gameObject());

  DebugDraw::DrawSphere(Vector3::zero, kRed, 1.0f, "nose");
  const engine::Ref<DebugDraw> second = DebugDraw::Instance();
  EXPECT_NE(second.get(), first.get());
  // "Head" was the old instance's category. The second sphere therefore falls under the default
  // one, and the switch that was off is forgotten.
  EXPECT_EQ(second->currentCategory(), "");
  EXPECT_EQ(second->shapes().size(), 1u);
  EXPECT_TRUE(second->Toggles().empty());
}

TEST_F(DebugDrawTest, ACameraThatShowsGizmosDrawsTheShapes) {
  const engine::Ref<engine::GameObject> eye = engine::GameObject::Create("Camera");
  eye->transform()->SetPosition(Vector3(0, 0, -1));
  const engine::Ref<engine::Camera> camera = eye->AddComponent<engine::Camera>();
  camera->SetTargetTexture(engine::RenderTexture::Create(32, 32, 24));
  camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(Color(0, 0, 0, 1));
  camera->SetDrawGizmos(true);
  // Size 5 × 0.04 m. At 1 m a 60° view shows 0.577 m above the centre over 16 px, so the ball
  // reaches between 5 and 6 px out and leaves the corners to the background.
  DebugDraw::DrawSphere(Vector3::zero, kRed, 5.0f, "ball");  // radius 0.2 m, 1 m ahead

  NextFrame();  // a new frame, no submissions: the shape stays
  const std::vector<engine::Color32> pixels = engine::test_support::Pixels(camera->targetTexture());
  // Row 16, column 16 of the 32 × 32 target. The check on red asks for a clear red and not for an
  // exact shade.
  const engine::Color32 centre = pixels[16 * 32 + 16];
  EXPECT_GT(centre.r, 100);
  EXPECT_EQ(centre.g, 0);
  EXPECT_EQ(pixels[0], engine::Color32(0, 0, 0, 255));
}

}  // namespace
}  // namespace appweave
