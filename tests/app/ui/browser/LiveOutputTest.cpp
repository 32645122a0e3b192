/*
 * Drives the live output controls with simulated keys, mouse and settings changes, then checks the
 * stored settings, the bridge's command count and the telemetry that follows. The fixture hands
 * the page a bridge and a flow probe in BeforeBuild; a test then sets the pose mode and runs
 * frames so that the page can react. Most checks read the events filtered by category and kind,
 * and the closing test reads the raw event list, so the order of steps within a test is part of
 * what is tested.
 */
#include <memory>
#include <string>

#include "app/bridges/RokokoBridge.h"
#include "app/core/PageTracker.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/seams/StudioSeams.h"
#include "platform/engine/ui/NumberFields.h"
#include "tests/app/core/ViewTestSupport.h"
#include "tests/app/ui/browser/BrowserTestSupport.h"

namespace appweave::browser {
namespace {

namespace Texts = BrowserTexts;
// Far finer than the one-decimal reports: a setting stored as 1.2 instead of 1.17 would be off by
// 0.03 and fail.
constexpr float kTol = 1e-5f;

class LiveOutputTest : public BrowserPageTest {
 protected:
  void BeforeBuild() override {
    // The closing state is reached through static calls, so it outlives a fixture. Resetting it
    // here and in TearDown keeps a Raise in one test from affecting the next.
    TelemetryClosing::Reset();
    bridges_ = controllerObject_->AddComponent<PlatformVariantSet>();
    bridge_ = std::make_shared<RokokoBridge>();
    // The component and the fixture share one bridge object, so a command run through the
    // controller's bridges shows in the count read from bridge_.
    bridges_->SourceKind3 = bridge_;
    controller_->DeviceBridges = bridges_;
    // The lambda reads the flag at each call, so a test starts or stops the flow by assigning
    // flowing_, without installing a new probe.
    page_->OutputFlowProbe = [this] { return flowing_; };
  }
  void TearDown() override {
    TelemetryClosing::Reset();
    BrowserPageTest::TearDown();
  }
  // Control goes down before F1 so that it is already held when the key arrives. The release is
  // unconditional, and the last frame runs with Control up, so a following press starts from a
  // clean key state.
  void PressF1(bool withControl) {
    if (withControl) engine::Input::Source().PressKey(engine::KeyCode::LeftControl);
    engine::UiScriptDriver::Key(engine::KeyCode::F1);
    Frames(1);
    engine::Input::Source().ReleaseKey(engine::KeyCode::LeftControl);
    Frames(1);
  }
  // The name must belong to a FloatField in the built page, because the query result is
  // dereferenced directly.
  engine::FloatField& Field(std::string_view name) { return *Root().Q<engine::FloatField>(name); }
  // A press on the field, its value changed while mouse button 0 is held, then the release.
  void DragField(std::string_view name, float from, float to) {
    engine::FloatField& field = Field(name);
    // Set without notification so that the starting value does not count as an edit; it becomes
    // the "previous" value of the event that the drag reports.
    field.SetValueWithoutNotify(from);
    const engine::Vector2 at = engine::UiScriptDriver::ScreenCentre(*field.panel(), field);
    // The pointer has to be over the field before the button goes down, or the press would land
    // elsewhere.
    engine::Input::Source().SetMousePosition(engine::Vector3(at.x, at.y, 0));
    engine::Input::Source().SetMouseButton(0, true);
    Frames(1);
    field.SetValue(to);
    Frames(2);
    engine::Input::Source().SetMouseButton(0, false);
    Frames(2);
  }
  // Steps of 0.05 s: Seconds(2.9) is 58 steps and Seconds(0.3) is 6, so times hold only to within
  // one step.
  void Seconds(double seconds) { test_support::RunVirtualSeconds(seconds, 0.05); }

  engine::Ref<PlatformVariantSet> bridges_;
  std::shared_ptr<RokokoBridge> bridge_;
  bool flowing_ = false;
};

TEST_F(LiveOutputTest, LeftControlWithF1RunsTheLiveStudioCommandOncePerPressOnlyForTarget3) {
  AppState::Settings->PoseMode = 3;
  Frames(1);
  PressF1(true);
  EXPECT_EQ(bridge_->PluginCommandCount(), 1);
  // F1 without Control leaves the count at 1.
  PressF1(false);
  EXPECT_EQ(bridge_->PluginCommandCount(), 1);
  PressF1(true);
  EXPECT_EQ(bridge_->PluginCommandCount(), 2);
  AppState::Settings->PoseMode = 4;
  PressF1(true);
  EXPECT_EQ(bridge_->PluginCommandCount(), 2);
  // Four presses give two events: plain F1 and the press under mode 4 neither run the command nor
  // report.
  const auto events = telemetry->Of(UsageEvents::kLiveOutput, UsageEvents::kTargetCommand);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"setting", std::string("target_command")},
                                                        {"trigger", std::string("shortcut")}}));
}

TEST_F(LiveOutputTest, AParameterEditReportsOnceAtOneDecimalAndIsStoredOnlyForTheGloves) {
  AppState::Settings->PoseModeEnabled = true;
  AppState::Settings->PoseMode = 2;
  Frames(2);
  // 1.01 and 1.04 both round to 1.0, so the value changes but nothing is reported.
  DragField(Texts::kParameterFieldA, 1.01f, 1.04f);
  EXPECT_TRUE(telemetry->Of(UsageEvents::kLiveOutput, UsageEvents::kChanged).empty());
  // At one decimal this goes from 1.0 to 1.2 and is reported, while the setting keeps the
  // unrounded 1.17.
  DragField(Texts::kParameterFieldA, 1.04f, 1.17f);
  EXPECT_NEAR(AppState::Settings->LeftGloveYaw, 1.17f, kTol);
  auto events = telemetry->Of(UsageEvents::kLiveOutput, UsageEvents::kChanged);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"setting", std::string("target_parameter_a")},
                                                        {"previous", Telemetry::Round(1.04f, 1)},
                                                        {"value", Telemetry::Round(1.17f, 1)}}));
  // Pins the rounding itself, since the expected event above is built with the same Round call.
  EXPECT_NEAR(Telemetry::Round(1.17f, 1), 1.2f, kTol);
  // Another target: the field's change is not stored.
  AppState::Settings->PoseMode = 4;
  Frames(1);
  Field(Texts::kParameterFieldB).SetValue(7.5f);
  EXPECT_NEAR(AppState::Settings->RightGloveYaw, 0.0f, kTol);
}

// A press's edit is committed at the release; a typed edit that follows in the same focus is
// reported from there, not from the value before the press.
TEST_F(LiveOutputTest, AnEditAfterADragInTheSameFocusIsReportedFromTheDraggedValue) {
  AppState::Settings->PoseModeEnabled = true;
  AppState::Settings->PoseMode = 2;
  Frames(2);
  DragField(Texts::kParameterFieldA, 1.0f, 2.0f);
  engine::FloatField& field = Field(Texts::kParameterFieldA);
  field.SetValue(3.0f);
  // Leaving the field ends the typed edit, which gives the second event, from 2 to 3.
  field.Blur();
  Frames(1);
  const auto events = telemetry->Of(UsageEvents::kLiveOutput, UsageEvents::kChanged);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"setting", std::string("target_parameter_a")},
                                                        {"previous", 1.0f},
                                                        {"value", 2.0f}}));
  EXPECT_EQ(events[1]->properties, (TelemetryProperties{{"setting", std::string("target_parameter_a")},
                                                        {"previous", 2.0f},
                                                        {"value", 3.0f}}));
}

TEST_F(LiveOutputTest, SwitchingOutputReportsAndSwapsWhichControlsAreEnabled) {
  AppState::Settings->PoseMode = 4;
  Frames(1);
  engine::Toggle& toggle = *Root().Q<engine::Toggle>(Texts::kLiveOutputToggle);
  toggle.SetValue(true);
  Frames(1);
  EXPECT_TRUE(AppState::Settings->PoseModeEnabled);
  // The two controls are opposites: the target container is enabled while output is on, the option
  // choice while it is off.
  EXPECT_TRUE(Root().Q(Texts::kTargetContainer)->enabledSelf());
  EXPECT_FALSE(Root().Q(Texts::kOutputOptionChoice)->enabledSelf());
  toggle.SetValue(false);
  Frames(1);
  EXPECT_FALSE(Root().Q(Texts::kTargetContainer)->enabledSelf());
  EXPECT_TRUE(Root().Q(Texts::kOutputOptionChoice)->enabledSelf());
  const auto on = telemetry->Of(UsageEvents::kLiveOutput, UsageEvents::kOutputOn);
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(on[0]->properties, (TelemetryProperties{{"target", SettingsEnums::PoseModeName(4)}}));
  const auto off = telemetry->Of(UsageEvents::kLiveOutput, UsageEvents::kOutputOff);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_TRUE(off[0]->properties.empty());
}

TEST_F(LiveOutputTest, ARunIsReportedWithItsLengthAboutThreeSecondsAfterTheFlowStops) {
  AppState::Settings->PoseModeEnabled = true;
  AppState::Settings->PoseMode = 2;
  flowing_ = true;
  Frames(1);  // the run starts
  Seconds(10.0);
  flowing_ = false;
  const auto started = telemetry->Of(UsageEvents::kLiveOutput, UsageEvents::kRunStarted);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]->properties, (TelemetryProperties{{"target", SettingsEnums::PoseModeName(2)}}));
  // 2.9 s without flow is still short of the three-second wait; the 0.3 s below brings the gap to
  // 3.2 s and the run is closed.
  Seconds(2.9);
  EXPECT_TRUE(telemetry->Of(UsageEvents::kLiveOutput, UsageEvents::kRunEnded).empty());
  Seconds(0.3);
  const auto ended = telemetry->Of(UsageEvents::kLiveOutput, UsageEvents::kRunEnded);
  ASSERT_EQ(ended.size(), 1u);
  ASSERT_EQ(ended[0]->properties.size(), 2u);
  EXPECT_EQ(ended[0]->properties[0], (std::pair<std::string, TelemetryValue>{"target", SettingsEnums::PoseModeName(2)}));
  // Frames of 50 ms: the last flowing frame lies within one frame of 10 s.
  constexpr float kTolS = 0.051f;
  // The length counts up to the last flow, not to the report: including the wait would give about
  // 13 s.
  EXPECT_NEAR(std::get<float>(ended[0]->properties[1].second), 10.0f, kTolS);
}

TEST_F(LiveOutputTest, ATargetChangeEndsARunAtOnceAndTheServiceTargetNeverStartsOne) {
  AppState::Settings->PoseModeEnabled = true;
  AppState::Settings->PoseMode = 1;
  flowing_ = true;
  Seconds(1.0);
  // A full second of flow under mode 1 starts no run.
  EXPECT_TRUE(telemetry->Of(UsageEvents::kLiveOutput, UsageEvents::kRunStarted).empty());
  AppState::Settings->PoseMode = 2;
  Seconds(1.0);
  // The flow stays on, so only the target change can end this run, and one frame is enough. The
  // end event still names the old target, 2.
  AppState::Settings->PoseMode = 4;
  Frames(1);
  const auto ended = telemetry->Of(UsageEvents::kLiveOutput, UsageEvents::kRunEnded);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0]->properties[0].second, TelemetryValue(SettingsEnums::PoseModeName(2)));
  Frames(1);
  const auto started = telemetry->Of(UsageEvents::kLiveOutput, UsageEvents::kRunStarted);
  // One start for mode 2 and one for mode 4: the continuing flow opens a new run under the new
  // target.
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1]->properties[0].second, TelemetryValue(SettingsEnums::PoseModeName(4)));
}

TEST_F(LiveOutputTest, TheClosingNotificationDuringARunEndsItThenSwitchesOffOnce) {
  AppState::Settings->PoseModeEnabled = true;
  AppState::Settings->PoseMode = 2;
  flowing_ = true;
  Seconds(1.0);
  // Events already recorded, such as the run's start, are skipped by comparing against this count.
  const std::size_t before = telemetry->events.size();
  TelemetryClosing::Raise();
  // No frame runs after Raise, so both events must be sent within the call itself, the run's end
  // first.
  ASSERT_EQ(telemetry->events.size(), before + 2);
  EXPECT_EQ(telemetry->events[before].category, UsageEvents::kLiveOutput);
  EXPECT_EQ(telemetry->events[before].kind, UsageEvents::kRunEnded);
  EXPECT_EQ(telemetry->events[before + 1].kind, UsageEvents::kOutputOff);
  // Reporting has ended: a page change and more flow report nothing.
  PageTracker::SetPage("take editor");
  // Longer than the three-second wait, with the flow still on, so a late run end or a new run
  // would show up here.
  Seconds(5.0);
  EXPECT_EQ(telemetry->events.size(), before + 2);
  EXPECT_TRUE(AppState::Settings->PoseModeEnabled);  // the setting itself stays
}

TEST_F(LiveOutputTest, TheTargetListOffersThisPlatformsTargetsAndReportsOnlyAChange) {
  AppState::Settings->PoseModeEnabled = true;
  AppState::Settings->PoseMode = 2;  // not offered here: nothing is shown as chosen
  Frames(1);
  auto& button = *Root().Q<engine::Button>(Texts::kOutputTargetChoice);
  EXPECT_EQ(button.text(), "");
  ASSERT_TRUE(engine::UiScriptDriver::Click(Texts::kOutputTargetChoice));
  Frames(1);
  menukit::MenuView* menu = menukit::MenuView::Current();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->entries().size(), 2u);
  EXPECT_EQ(menu->entries()[0].item.name, Texts::kOutputTargetLabels[0]);
  // Menu positions are not mode numbers: entry 1 carries label 3, and choosing it stores PoseMode
  // 4.
  EXPECT_EQ(menu->entries()[1].item.name, Texts::kOutputTargetLabels[3]);
  ASSERT_TRUE(menu->Choose(1));
  Frames(1);
  EXPECT_EQ(AppState::Settings->PoseMode, 4);
  EXPECT_EQ(button.text(), Texts::kOutputTargetLabels[3]);
  auto events = telemetry->Of(UsageEvents::kLiveOutput, UsageEvents::kChanged);
  ASSERT_EQ(events.size(), 1u);
  // The previous target is reported as mode 2 although the button showed no text for it.
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"setting", std::string("target")},
                                                        {"previous", SettingsEnums::PoseModeName(2)},
                                                        {"value", SettingsEnums::PoseModeName(4)}}));
  ASSERT_TRUE(engine::UiScriptDriver::Click(Texts::kOutputTargetChoice));
  Frames(1);
  // Choosing the target that is already set adds no second event.
  ASSERT_TRUE(menukit::MenuView::Current()->Choose(1));
  EXPECT_EQ(telemetry->Of(UsageEvents::kLiveOutput, UsageEvents::kChanged).size(), 1u);
}

}  // namespace
}  // namespace appweave::browser
