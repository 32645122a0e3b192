// The guided set-up's step bar and the stream check page, each on its own document; the stream
// check page's controller (the point-cloud view) keeps its own routines off and is marked running.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/PageTracker.h"
#include "app/ui/browser/SetupStepTabs.h"
#include "app/ui/browser/StreamCheckPanel.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/Toggle.h"
#include "tests/app/ui/browser/SetupPagesTestSupport.h"

namespace appweave::browser {
namespace {

namespace T = SetupTexts;

class StreamCheckTest : public test_support::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    AppState::CameraOnlyMode = false;
    AppState::NavigationFlags = NavigationFlagSet{};
    RegisterFrameworkElements();
    // The object is inactive, so the controller's own per-frame work stays off and the frame times
    // and object frame remain as a test sets them.
    controller = NewSceneObject<PointCloudViewController>("PointCloudView", false);
    controller->Running = true;
    object = engine::GameObject::Create("stream-page");
    document = AddPageDocument(object, T::kStreamCheckDocument);
    page = object->AddComponent<StreamCheckPanel>();
    // The controller is assigned, already marked running, before the first frame runs; the
    // assertion below needs the page to have set itself up from it.
    page->Controller = controller;
    // 40 frames of 0.05 s give the page 2 s of running time.
    Frames(40);
    ASSERT_TRUE(page->setUp());
    // Registered after the page has set itself up, so page changes during the set-up are not
    // recorded.
    handler_ = PageTracker::AddPageChanged([this](const std::string& name) { pagesShown.push_back(name); });
  }
  void TearDown() override {
    // The callback captures this fixture, so it is removed before the fixture goes away.
    PageTracker::RemovePageChanged(handler_);
    engine::Object::DestroyImmediate(object);
    engine::Input::Source().Reset();
    engine::PlayerLoop::Reset();
    // The mode is static state that some tests switch on; without the reset it would carry over
    // into later tests.
    AppState::CameraOnlyMode = false;
    CoreTest::TearDown();
  }
  static void Frames(int count, double dt = 0.05) { engine::PlayerLoop::RunFrames(count, dt); }
  engine::VisualElement& Root() { return *document->rootVisualElement(); }
  void SetRate(int n) {
    // The page's rate follows the number of entries, not their values: 15 zeros read as 15 frames
    // per second.
    controller->RecentPointFrameTimes.assign(static_cast<std::size_t>(n), 0.0f);
    Frames(3);
  }
  static void ClickOn(engine::VisualElement& element) {
    const engine::Rect b = element.worldBound();
    // The element's bounds are in panel coordinates while the input source takes screen points,
    // hence the conversion.
    const engine::Vector2 at = element.panel()->PanelToScreen(engine::Vector2(b.x + b.width / 2, b.y + b.height / 2));
    engine::Input::Source().SetMousePosition(engine::Vector3(at.x, at.y, 0));
    // Press and release are both set before another frame runs; the two frames after them let the
    // page act on the click.
    engine::Input::Source().SetMouseButton(0, true);
    engine::Input::Source().SetMouseButton(0, false);
    Frames(2);
  }

  engine::Ref<PointCloudViewController> controller;
  engine::Ref<engine::GameObject> object;
  engine::Ref<engine::UIDocument> document;
  engine::Ref<StreamCheckPanel> page;
  // Names of the pages switched to, in order, since SetUp or the last clear.
  std::vector<std::string> pagesShown;

 private:
  // The id TearDown needs to remove the callback. It stays 0 if the assertion in SetUp ends the
  // set-up early.
  int handler_ = 0;
};

// Pins the limit from both sides: 15 entries set the low class, and one more takes it off the same
// element.
TEST_F(StreamCheckTest, FifteenFramesASecondShowAsLowSixteenDoNot) {
  engine::VisualElement& box = *Root().Q(T::kStreamRate);
  SetRate(15);
  EXPECT_TRUE(box.ClassListContains(T::kStreamRateLowClass));
  EXPECT_EQ(Root().Q<engine::Label>(T::kStreamRateLabel)->text(), "15 frames per second");
  SetRate(16);
  EXPECT_FALSE(box.ClassListContains(T::kStreamRateLowClass));
}

TEST_F(StreamCheckTest, DetectionTimeGrowsOnlyWithObjectsOutsideCameraOnlyMode) {
  auto frame = std::make_shared<link::ObjsFrame>();
  frame->add_objs()->set_obj_id(1);
  // Nothing replaces this frame while the controller is inactive, so its one object counts as
  // detected in each frame that follows.
  controller->LastObjectFrame = frame;
  const float before = page->DetectionTime;
  // 10 frames of 0.125 s add 1.25 s.
  Frames(10, 0.125);
  EXPECT_NEAR(page->DetectionTime - before, 1.25f, 1e-4f);
  engine::VisualElement& slot = *Root().Q({}, T::kDetectionSlotClass);
  EXPECT_TRUE(StreamCheckPanel::IsShown(slot));
  EXPECT_EQ(slot.Q<engine::Label>()->text(), T::kObjectsDetected);
  StreamCheckPanel::SetCameraOnly(true);
  // These four frames would add another 0.5 s; in camera-only mode the total stays at 1.25.
  Frames(4, 0.125);
  EXPECT_NEAR(page->DetectionTime - before, 1.25f, 1e-4f);
  EXPECT_FALSE(StreamCheckPanel::IsShown(slot));
  EXPECT_TRUE(StreamCheckPanel::IsShown(*Root().Q(T::kCameraOnlyNotice)));
}

TEST_F(StreamCheckTest, CameraOnlyChangesAreReportedOnceAndResetTheLaterSteps) {
  // All three flags start on, so the ones the change clears can be told from the one it keeps.
  AppState::NavigationFlags = NavigationFlagSet{true, true, true};
  // The mode is already off, so this call changes nothing: no event is sent and the flags stay as
  // they are.
  StreamCheckPanel::SetCameraOnly(false);
  EXPECT_TRUE(telemetry->Of(11, 1).empty());
  EXPECT_TRUE(AppState::NavigationFlags.C);
  StreamCheckPanel::SetCameraOnly(true);
  ASSERT_EQ(telemetry->Of(11, 1).size(), 1u);
  EXPECT_EQ(telemetry->Of(11, 1)[0]->properties,
            (TelemetryProperties{{"setting", std::string("camera_only")}, {"previous", false}, {"value", true}}));
  // Switching the mode on keeps the first step's flag and clears the two after it.
  EXPECT_TRUE(AppState::NavigationFlags.A);
  EXPECT_FALSE(AppState::NavigationFlags.B);
  EXPECT_FALSE(AppState::NavigationFlags.C);
  EXPECT_TRUE(AppState::NavigationState.First);
  EXPECT_FALSE(AppState::NavigationState.Second);
}

TEST_F(StreamCheckTest, ContinueReportsTheRateAndDetectionTimeAtOneDecimal) {
  controller->RecentPointFrameTimes.assign(24, 0.0f);
  // No object frame is set, so the frames run by the click do not add to this time. Were 0.1 s
  // added, 12.44 would be reported as 12.4 and not 12.3.
  page->DetectionTime = 12.34f;
  ClickOn(*Root().Q(T::kContinueButton));
  ASSERT_EQ(telemetry->Of(11, 7).size(), 1u);
  // The rate is spelled as a 32-bit integer because the properties are compared by type as well as
  // by value.
  EXPECT_EQ(telemetry->Of(11, 7)[0]->properties,
            (TelemetryProperties{{"camera_only", false}, {"stream_rate", std::int32_t{24}}, {"detection_seconds", 12.3f}}));
  EXPECT_TRUE(AppState::NavigationFlags.B);
  EXPECT_EQ(PageTracker::SubPage, 3);
}

// The step bar of the stream check page (its scene taken as the second step's).
TEST_F(StreamCheckTest, StepsOpenInOrderAndTheCurrentStepIsNeverLocked) {
  engine::VisualElement& bar = *Root().Q(T::kStepBar);
  const std::string scene(T::kStepScenes[1]);
  engine::Button& first = *bar.Q<engine::Button>(T::kStepButtons[0]);
  engine::Button& second = *bar.Q<engine::Button>(T::kStepButtons[1]);
  engine::Button& third = *bar.Q<engine::Button>(T::kStepButtons[2]);
  // No frame runs between this call and the checks, so they see what the call itself wrote for
  // steps one and three done and the second current.
  SetupStepTabs::UpdateSteps(*page, bar, scene, {true, false, true});
  EXPECT_TRUE(first.enabledSelf());
  EXPECT_TRUE(first.Q(T::kStepState)->ClassListContains(T::kStepDoneClass));
  // The current step: disabled, never locked, no tooltip.
  EXPECT_FALSE(second.enabledSelf());
  EXPECT_TRUE(second.ClassListContains(T::kStepCurrentClass));
  EXPECT_FALSE(second.ClassListContains(T::kStepLockedClass));
  EXPECT_EQ(second.tooltip, "");
  // Step 3 needs steps 1 and 2: locked though done.
  EXPECT_FALSE(third.enabledSelf());
  EXPECT_TRUE(third.ClassListContains(T::kStepLockedClass));
  EXPECT_TRUE(third.Q(T::kStepState)->ClassListContains(T::kStepDoneClass));
  EXPECT_EQ(third.tooltip, T::kLockedTextFirst);
  // Now the first step is current and none is done. The second step is locked behind it, with a
  // different text from the one the third step showed.
  SetupStepTabs::UpdateSteps(*page, bar, std::string(T::kStepScenes[0]), {false, false, false});
  EXPECT_FALSE(second.enabledSelf());
  EXPECT_EQ(second.tooltip, T::kLockedTextSecond);
  EXPECT_TRUE(second.Q(T::kStepState)->ClassListContains(T::kStepNotDoneClass));
}

TEST_F(StreamCheckTest, AfterManyFlagChangesOneClickSwitchesThePageOnce) {
  for (int i = 0; i < 5; ++i) {
    // The flag goes on, off, on, off, on, with frames between, so the page meets it changing again
    // and again. If each update added another click handler, the single click below would switch
    // the page several times.
    AppState::NavigationFlags.C = (i % 2) == 0;
    Frames(2);
  }
  // Dropped here so that the count below covers the click alone.
  pagesShown.clear();
  ClickOn(*Root().Q(T::kStepButtons[0]));
  EXPECT_EQ(pagesShown.size(), 1u);
  EXPECT_EQ(PageTracker::SubPage, 1);
}

}  // namespace
}  // namespace appweave::browser
