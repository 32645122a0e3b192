// The live view reactions of the main controller: the camera-image window test, the frame lines,
// the lost-tracking display and its blinking, the calibration markers and camera, the hint
// marker and the render pass of the tracking hint.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/MainController.h"
#include "app/core/TakeDetails.h"
#include "app/core/TrackingLostBlinkRoutine.h"
#include "app/core/ViewSceneParts.h"
#include "app/core/Workspace.h"
#include "app/foundation/NamedColorTable.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/core/GameObject.h"
#include "tests/app/core/RecordingViewSceneObjects.h"
#include "tests/app/core/SceneReactionSupport.h"

namespace appweave {
namespace {

using test_support::AsRecording;
using test_support::MakeFrame;
using test_support::ObjectSpec;
using test_support::Spec;
using test_support::Tracked;

const engine::Color& C(int index) { return NamedColorTable::Colors()[index]; }

class LiveViewTest : public test_support::SceneReactionTest {
 protected:
  // The default box is the one the window table lists as inside at fraction 0.9. Tests that need a
  // subject out of frame pass their own.
  void Track(std::vector<float> box = {500, 300, 900, 700}) {
    ObjectSpec spec;
    spec.Box = std::move(box);
    File(MakeFrame({spec}));
  }
  // A missing subject counts as lost in mode 1 when a profile is selected, so the lost-tracking
  // test calls this first.
  void SelectProfile() {
    auto profile = std::make_shared<TakeDetails>();
    profile->Selected = true;
    AppState::CurrentWorkspace->TakeDetailsList.push_back(profile);
  }
};

struct WindowCase {
  const char* name;
  float fraction;
  std::vector<float> box;  // b0, b1, b2, b3 in camera-image pixels
  bool outOfFrame;
};

// The window is centred in a 1440 x 1080 image: 1440 x 0.9 = 1296 leaves 72 on either side, and
// 1080 x 0.9 = 972 leaves 54. Horizontal values are mirrored before the comparison: 60 becomes
// 1380, beyond 1368, while 72 becomes 1368, and the edge still counts as inside. Vertical values
// are compared as they are. A fraction below 0 acts as 0 and shrinks the window to the point (720,
// 540), so 721, mirrored to 719, is outside.
TEST_F(LiveViewTest, OutOfFrameComparesTheMirroredBoxWithTheImageWindow) {
  const std::vector<WindowCase> cases = {
      // Fraction 0.9: horizontal window [72, 1368], vertical [54, 1026].
      {"inside", 0.9f, {500, 300, 900, 700}, false},
      {"b0 = 60 mirrors to 1380", 0.9f, {60, 300, 900, 700}, true},
      {"b0 = 72 mirrors to the window's edge", 0.9f, {72, 300, 900, 700}, false},
      {"b2 mirrors below the window", 0.9f, {500, 300, 1400, 700}, true},
      {"b1 above the window", 0.9f, {500, 50, 900, 700}, true},
      {"b3 below the window", 0.9f, {500, 300, 900, 1030}, true},
      {"above 1 behaves as 1", 1.5f, {0, 0, 1440, 1080}, false},
      {"below 0 leaves the centre alone", -1.0f, {720, 540, 720, 540}, false},
      {"below 0, one pixel off", -1.0f, {721, 540, 720, 540}, true},
      {"a box without four values counts as inside", 0.9f, {60, 300, 900}, false},
      {"no box at all counts as inside", 0.9f, {}, false},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    AppState::ImageWindowFraction = c.fraction;
    Track(c.box);
    EXPECT_EQ(controller->IsSubjectOutOfFrame(), c.outOfFrame);
  }
  // Only a tracked subject can leave the frame.
  File(MakeFrame({Spec(2, true, {60, 300, 900, 700})}));
  // The last case left the fraction at 0.9, where this same box was outside for a tracked subject,
  // so the state given to Spec alone makes the difference.
  EXPECT_FALSE(controller->IsSubjectOutOfFrame());
}

TEST_F(LiveViewTest, FrameLinesFollowModeHintAndFrameTest) {
  controller->SetUpLiveStateWatchers();
  const auto lines = engine::DynamicRefCast<LineGroupStandIn>(controller->Renderer->FrameLines);
  ASSERT_TRUE(lines);
  controller->Mode = 1;
  Track();
  Step(2);
  EXPECT_FALSE(lines->gameObject()->activeSelf()) << "the tracking hint shows instead";
  // The colour is already set while the lines are hidden, so they appear in the right one.
  EXPECT_EQ(lines->Start, C(11));

  AppState::Settings->ShowTrackingHint = false;
  Step(2);
  EXPECT_TRUE(lines->gameObject()->activeSelf());
  AppState::Settings->ShowFrameLines = false;
  Step(2);
  EXPECT_FALSE(lines->gameObject()->activeSelf());

  Track({60, 300, 900, 700});  // out of frame: shown whatever the settings say, in colour 22
  Step(2);
  EXPECT_TRUE(lines->gameObject()->activeSelf());
  EXPECT_EQ(lines->Start, C(22));
  EXPECT_EQ(lines->End, C(22));

  // The box filed above is still out of frame, so this shows that mode 3 wins over the frame test.
  controller->Mode = 3;  // count-down: hidden whatever the frame test says
  Step(2);
  EXPECT_FALSE(lines->gameObject()->activeSelf());
  controller->Mode = 4;
  // Mode 4 with the alternate input also hides the lines, again with the subject still out of
  // frame.
  AppState::AlternateInputMode = true;
  Step(2);
  EXPECT_FALSE(lines->gameObject()->activeSelf());
  controller->Mode = 1;  // not recording when the scene ends
}

TEST_F(LiveViewTest, HintStateSwitchesTheRenderPassAndToggledComponents) {
  const auto toggled = engine::GameObject::Create("Toggled");
  controller->ToggledComponents = {toggled->transform()};
  // Starting inactive makes the first check meaningful: the watcher has to switch the object on.
  toggled->SetActive(false);
  controller->Mode = 1;
  Track();
  controller->SetUpLiveStateWatchers();
  Step();
  EXPECT_TRUE(toggled->activeSelf()) << "without the render feature everything shows";

  // The feature is installed after the watchers were set up, and they must still pick it up. From
  // then on the pass and the toggled components are opposites: while the hint shows, the pass runs
  // and the components are hidden.
  ViewportRenderFeature::Instance() = std::make_shared<ViewportRenderFeature>();
  Step(2);
  EXPECT_TRUE(ViewportRenderFeature::Instance()->PassEnabled);
  EXPECT_FALSE(toggled->activeSelf());
  AppState::Settings->ShowTrackingHint = false;
  Step(2);
  EXPECT_FALSE(ViewportRenderFeature::Instance()->PassEnabled);
  EXPECT_TRUE(toggled->activeSelf());
}

TEST_F(LiveViewTest, TrackingDisplayAndMarkersFollowModeAndState) {
  controller->SetUpTrackingLostWatchers();
  // Both helpers are lambdas, so every call reads the state at that moment. The ring's return type
  // is spelled out as a reference, since a deduced one would return a copy of the component.
  const auto& groups = [&] { return AsRecording<test_support::RecordingAreaBoxView>(controller->SkeletonLines).GroupsVisible(); };
  const auto& ring = [&]() -> test_support::RecordingGroundRing& {
    return AsRecording<test_support::RecordingGroundRing>(controller->MarkerToggle);
  };
  const auto shown = [](const auto& component) { return component->gameObject()->activeSelf(); };

  controller->Mode = 1;
  Track();
  Step(2);
  EXPECT_FALSE(shown(controller->AuxObject));
  EXPECT_FALSE(shown(controller->Markers));
  EXPECT_FALSE(shown(controller->MarkerToggle));
  EXPECT_EQ(groups(), (std::array<bool, 3>{true, false, false}));

  controller->Mode = 2;
  // In mode 2 the ring's colour follows the subject's state: 24 for state 2, 11 for state 4 and 20
  // once it is tracked.
  File(MakeFrame({Spec(2, false)}));
  Step(2);
  EXPECT_TRUE(shown(controller->AuxObject));
  EXPECT_TRUE(shown(controller->Markers));
  EXPECT_EQ(AsRecording<test_support::RecordingMarkerSpawner>(controller->Markers).Look, MainController::kCalibrationMarkerLook);
  EXPECT_EQ(groups(), (std::array<bool, 3>{true, true, true}));
  EXPECT_TRUE(shown(controller->MarkerToggle));
  EXPECT_EQ(ring().Colour, C(24));
  File(MakeFrame({Spec(4, false)}));
  Step(2);
  EXPECT_EQ(ring().Colour, C(11));
  Track();
  Step(2);
  EXPECT_EQ(ring().Colour, C(20));

  // The subject is still tracked here, so the change of mode alone hides everything.
  controller->Mode = 5;
  Step(2);
  EXPECT_FALSE(shown(controller->AuxObject));
  EXPECT_FALSE(shown(controller->MarkerToggle));
  EXPECT_EQ(groups(), (std::array<bool, 3>{false, false, false}));
}

TEST_F(LiveViewTest, LostTrackingShowsThePointCloudAndBlinksAtOneHertz) {
  controller->SetUpTrackingLostWatchers();
  SelectProfile();
  controller->Mode = 1;
  Track();
  Step(2);
  EXPECT_EQ(AsRecording<test_support::RecordingAreaBoxView>(controller->SkeletonLines).StartColour(), C(TrackingLostBlinkRoutine::kNormalColourIndex));

  ClearSlots();  // nothing tracked with a selected profile in mode 1: lost
  int warning = 0;
  int normal = 0;
  for (int frame = 0; frame < 120; ++frame) {
    Step();
    const float t = engine::Time::time();
    // The fraction of the current second picks the colour: t = 3.7 gives 0.7 and the warning
    // colour, t = 3.2 gives 0.2 and the normal one. Exactly 0.5 still counts as normal, so the
    // comparison must stay strict.
    const bool secondHalf = t - std::floor(t) > 0.5f;
    const engine::Color colour = AsRecording<test_support::RecordingAreaBoxView>(controller->SkeletonLines).StartColour();
    if (colour == C(24)) ++warning;
    if (colour == C(11)) ++normal;
    // The routine resumes after Update in the same frame, so it sees this frame's time.
    if (frame > 0) {
      // The frame in which the loss is first seen is counted but not compared. The exact match
      // afterwards relies on the routine and the test reading the same clock value.
      EXPECT_EQ(colour, secondHalf ? C(24) : C(11)) << "t = " << t;
    }
  }
  // The two halves of the blink last equally long, so 120 frames split into about 60 each; the
  // margin of 2 covers the first frame and the switching points.
  EXPECT_NEAR(warning, 60, 2);
  EXPECT_NEAR(normal, 60, 2);
  EXPECT_TRUE(controller->AuxObject->gameObject()->activeSelf());
  EXPECT_EQ(AsRecording<test_support::RecordingAreaBoxView>(controller->SkeletonLines).GroupsVisible(),
            (std::array<bool, 3>{true, true, true}));

  // The blink may stop in its warning half, so the checks below make sure that the normal colour
  // is restored and the lost display is hidden again.
  Track();
  Step(2);
  EXPECT_EQ(AsRecording<test_support::RecordingAreaBoxView>(controller->SkeletonLines).StartColour(), C(11));
  EXPECT_FALSE(controller->AuxObject->gameObject()->activeSelf());
}

TEST_F(LiveViewTest, CalibrationCameraAndHintMarker) {
  Host().Area().Values = {0.4f, 1.25f};
  controller->SetUpCameraWatcher();
  controller->SetUpHintPositionWatcher();
  Step();
  EXPECT_FALSE(controller->CameraController->IsOrthographic());
  EXPECT_FALSE(controller->OverlayRoot->activeSelf()) << "mode 0";
  // The second area value becomes the marker's z, while the first, 0.4, leaves x at 0. The
  // position is set even though the marker is hidden in this mode.
  EXPECT_EQ(controller->OverlayRoot->transform()->position(), engine::Vector3(0.0f, 0.0f, 1.25f));

  controller->Mode = 2;
  Step(2);
  EXPECT_TRUE(controller->CameraController->IsOrthographic());

  controller->Mode = 1;
  // In mode 1 the marker is the counterpart of the tracking hint: it shows while the setting is
  // off and hides when it is turned on again.
  AppState::Settings->ShowTrackingHint = false;
  Track();
  Step(2);
  EXPECT_TRUE(controller->OverlayRoot->activeSelf());
  AppState::Settings->ShowTrackingHint = true;
  Step(2);
  EXPECT_FALSE(controller->OverlayRoot->activeSelf());
}

}  // namespace
}  // namespace appweave
