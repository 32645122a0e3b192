#include <optional>
#include <string>
#include <vector>

#include "app/tracking/ServiceHostComponent.h"
#include "app/ui/framework/seams/PageServiceFakes.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/StyleProperty.h"
#include "tests/app/ui/browser/BrowserTestSupport.h"

namespace appweave::browser {
namespace {

class RecordingControlsTest : public BrowserPageTest {
 protected:
  void SetUp() override {
    BrowserPageTest::SetUp();
    controller_->Mode = 1;
    Frames(2);
  }
  engine::TextField& NameField() { return *Root().Q<engine::TextField>(BrowserTexts::kTakeNameField); }
  engine::VisualElement& Named(std::string_view name) { return *Root().Q(name); }
  void TypeName(const std::string& name) {
    ClickOn(NameField());
    NameField().value();
    NameField().SetValueWithoutNotify("");
    engine::UiScriptDriver::Type(name);
    Frames(2);
  }
  void ClickRecord() {
    ASSERT_TRUE(engine::UiScriptDriver::Click(BrowserTexts::kRecordButton));
    Frames(2);
  }
  // The mode button's inline opacity; none when the style sheet decides.
  std::optional<float> InlineOpacity() {
    const engine::StyleData& d = Named(BrowserTexts::kPlaybackOffButton).style().Get(engine::StyleProperty::Opacity);
    if (d.kind != engine::StyleData::Kind::Number) return std::nullopt;
    return d.number;
  }
};

TEST_F(RecordingControlsTest, ANameOver40CharactersDisablesRecordAndAValidNameRequestsTheTake) {
  TypeName(std::string(41, 'a'));
  EXPECT_FALSE(Named(BrowserTexts::kRecordButton).enabledSelf());
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Named(BrowserTexts::kTakeNameError)));
  EXPECT_TRUE(NameField().ClassListContains(BrowserTexts::kNameErrorClass));

  workspace_->TakeDetailsList[0]->Selected = true;
  TypeName("  walk 2 ");
  EXPECT_TRUE(Named(BrowserTexts::kRecordButton).enabledSelf());
  ClickRecord();
  EXPECT_EQ(controller_->TakeName, "walk 2");
  EXPECT_TRUE(controller_->RequestRecord);
  EXPECT_EQ(NameField().value(), "walk 2");
  const auto attempts = telemetry->Of(18, 5);
  ASSERT_EQ(attempts.size(), 1u);
  EXPECT_EQ(attempts[0]->properties, (TelemetryProperties{{"result", true}, {"reason", std::monostate{}},
                                                          {"avatar", false}, {"output", std::monostate{}}}));
  // The request locks the section: no second start while it is pending.
  EXPECT_FALSE(Named(BrowserTexts::kRecordButton).enabledSelf());
  EXPECT_TRUE(NameField().isReadOnly);
}

TEST_F(RecordingControlsTest, WithoutASelectedDescriptionTheAttemptIsRefused) {
  TypeName("walk");
  ClickRecord();
  EXPECT_FALSE(controller_->RequestRecord);
  const auto attempts = telemetry->Of(18, 5);
  ASSERT_EQ(attempts.size(), 1u);
  EXPECT_EQ(attempts[0]->properties[0].second, TelemetryValue(false));
  EXPECT_EQ(attempts[0]->properties[1].second, TelemetryValue(std::string(BrowserTexts::kReasonNoDescription)));
  // The start's busy state came back: the button is offered again.
  EXPECT_TRUE(Named(BrowserTexts::kRecordButton).enabledSelf());
}

// Without a selected description the record button's popup asks to select one; with no
// description at all its button asks for the capture of one.
TEST_F(RecordingControlsTest, WithoutADescriptionThePopupAsksToSelectOrToCaptureOne) {
  const auto popups = std::make_shared<ui::FakePopupService>();
  page_->Popups = popups;
  TypeName("walk");
  ClickRecord();
  ASSERT_EQ(popups->Popups.size(), 1u);
  EXPECT_EQ(popups->Popups[0].Anchor, &Named(BrowserTexts::kRecordButton));
  EXPECT_EQ(popups->Popups[0].Title, BrowserTexts::kSelectDescriptionTitle);
  EXPECT_EQ(popups->Popups[0].Kind, 10);
  EXPECT_TRUE(popups->Popups[0].ButtonText.empty());

  workspace_->TakeDetailsList.clear();
  Frames(2);
  ClickRecord();
  ASSERT_EQ(popups->Popups.size(), 2u);
  const ui::FakePopupService::Shown& capture = popups->Popups[1];
  EXPECT_EQ(capture.Title, BrowserTexts::kNoDescriptionTitle);
  EXPECT_EQ(capture.Kind, 10);
  EXPECT_EQ(capture.ButtonText, BrowserTexts::kCaptureDescriptionButton);
  EXPECT_FALSE(controller_->RequestCalibration);
  EXPECT_TRUE(telemetry->Of(13, 5).empty());
  ASSERT_TRUE(capture.Action);
  capture.Action();
  EXPECT_TRUE(controller_->RequestCalibration);
  EXPECT_FALSE(controller_->RequestRecord);
  const auto requested = telemetry->Of(13, 5);
  ASSERT_EQ(requested.size(), 1u);
  EXPECT_EQ(requested[0]->properties,
            (TelemetryProperties{{"trigger", std::string(BrowserTexts::kTriggerRecording)}}));
}

TEST_F(RecordingControlsTest, InPlaybackModeTheModeButtonBlinksFiveTicksOf350Ms) {
  workspace_->TakeDetailsList[0]->Selected = true;
  AppState::Settings->PlaybackActive = true;
  TypeName("walk");
  ASSERT_TRUE(engine::UiScriptDriver::Click(BrowserTexts::kRecordButton));
  std::vector<std::optional<float>> seen;
  std::vector<double> changedAt;
  double t = 0.0;
  for (int frame = 0; frame < 60; ++frame) {
    Frames(1);
    t += kFrame;
    const std::optional<float> now = InlineOpacity();
    if (seen.empty() || seen.back() != now) {
      seen.push_back(now);
      changedAt.push_back(t);
    }
  }
  EXPECT_FALSE(controller_->RequestRecord);
  EXPECT_EQ(seen, (std::vector<std::optional<float>>{0.25f, 1.0f, 0.25f, 1.0f, 0.25f, std::nullopt}));
  // Each tick 350 ms after the last (frames of 50 ms: within one frame).
  constexpr double kTolS = kFrame + 1e-9;
  for (std::size_t i = 1; i < changedAt.size(); ++i) {
    EXPECT_NEAR(changedAt[i] - changedAt[i - 1], 0.35, kTolS) << i;
  }
  const auto attempts = telemetry->Of(18, 5);
  ASSERT_EQ(attempts.size(), 1u);
  EXPECT_EQ(attempts[0]->properties[1].second, TelemetryValue(std::string(BrowserTexts::kReasonPlayback)));
  ASSERT_FALSE(messages->posted.empty());
  EXPECT_EQ(messages->posted.back().first, BrowserTexts::kPlaybackRefusal);
}

TEST_F(RecordingControlsTest, TheTimerShowsMinutesSecondsAndHundredths) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{65.25, "1:05.25"}, {0.0, "0:00.00"}, {59.999, "0:59.99"}, {600.5, "10:00.50"}, {-3.0, "0:00.00"}};
  for (const Case& c : cases) EXPECT_EQ(BrowserPages::FormatRecordingTime(c.seconds), c.text) << c.seconds;
}

TEST_F(RecordingControlsTest, TheSectionFollowsTheModeAndHidesWithTheOverlays) {
  struct Case {
    std::int32_t mode;
    bool hidden;
    bool shown;
  } cases[] = {{1, false, true}, {3, false, true}, {4, false, true}, {2, false, false}, {5, false, true}, {5, true, false}, {1, true, false}};
  for (const Case& c : cases) {
    controller_->Mode = c.mode;
    AppState::OverlaysHidden = c.hidden;
    Frames(2);
    EXPECT_EQ(ui::UiPanelBase::IsShown(Named(BrowserTexts::kRecordingSection)), c.shown) << c.mode << " " << c.hidden;
  }
  AppState::OverlaysHidden = false;
  // Recording: stop instead of record; the discard asks the controller to drop the take (not the
  // count-down's cancel, which a running take never reads) and reports.
  controller_->Mode = 4;
  Frames(2);
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Named(BrowserTexts::kRecordButton)));
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Named(BrowserTexts::kStopButton)));
  ASSERT_TRUE(engine::UiScriptDriver::Click(BrowserTexts::kDiscardButton));
  Frames(1);
  EXPECT_TRUE(controller_->RequestDiscardRecording);
  EXPECT_FALSE(controller_->RequestCancelCountdown);
  const auto ended = telemetry->Of(18, 6);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0]->properties, (TelemetryProperties{{"avatar", false}, {"action", std::string("discard")},
                                                       {"duration", std::monostate{}}}));
}

TEST_F(RecordingControlsTest, StopEndsATakeOnlyOnceItHoldsMoreThanHalfASecond) {
  // The recorded time is the object-frame store's record count at 60 a second: 29 and 30 records
  // (0.483 s, exactly 0.5 s) are too short to keep, 31 (0.517 s) ends the take.
  const engine::Ref<ServiceHostComponent> service =
      engine::GameObject::Create("service")->AddComponent<ServiceHostComponent>(
          ServiceHostOptions{Folder() + "/stores", {}, -1});
  Frames(1);  // the host's start makes its subscribers
  ASSERT_NE(service->Host().ObjectFrames(), nullptr);
  PacketStoreWriter& store = service->Host().ObjectFrames()->Recorder();
  store.Open();
  controller_->Service = service;
  controller_->Mode = 4;
  Frames(2);
  const std::uint8_t record[1] = {7};
  struct Case {
    std::int32_t records;
    bool stops;
  } cases[] = {{29, false}, {30, false}, {31, true}};
  for (const Case& c : cases) {
    while (store.RecordCount() < c.records) store.WriteRecord(record);
    ClickOn(Named(BrowserTexts::kStopButton));
    Frames(1);
    EXPECT_EQ(controller_->RequestStopRecording, c.stops) << c.records;
    EXPECT_EQ(telemetry->Of(18, 6).size(), c.stops ? 1u : 0u) << c.records;
  }
  const auto ended = telemetry->Of(18, 6);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0]->properties, (TelemetryProperties{{"avatar", false}, {"action", std::string("stop")},
                                                       {"duration", TelemetryValue(0.5f)}}));
  store.Close();
  controller_->Service = nullptr;
  engine::Object::DestroyImmediate(service->gameObject());
}

// A take long enough to stop is still not stopped while the recording routine locks the stop or
// the capture set-up holds the take: the button is dimmed and a click on it changes nothing. Once
// both are clear the same click ends the take.
TEST_F(RecordingControlsTest, StopWaitsWhileTheTakeIsLockedOrHeld) {
  const engine::Ref<ServiceHostComponent> service =
      engine::GameObject::Create("service")->AddComponent<ServiceHostComponent>(
          ServiceHostOptions{Folder() + "/stores", {}, -1});
  Frames(1);
  ASSERT_NE(service->Host().ObjectFrames(), nullptr);
  PacketStoreWriter& store = service->Host().ObjectFrames()->Recorder();
  store.Open();
  const std::uint8_t record[1] = {7};
  while (store.RecordCount() < 120) store.WriteRecord(record);  // 2 s
  controller_->Service = service;
  controller_->Mode = 4;
  struct Case {
    bool locked;
    bool held;
  } cases[] = {{true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    controller_->StopLocked = false;
    controller_->CaptureHold = false;
    Frames(2);
    ASSERT_TRUE(Named(BrowserTexts::kStopButton).enabledSelf());
    // The lock comes between two frames: the button still shows enabled, the click is refused.
    controller_->StopLocked = c.locked;
    controller_->CaptureHold = c.held;
    ClickOn(Named(BrowserTexts::kStopButton));
    EXPECT_FALSE(controller_->RequestStopRecording) << c.locked << " " << c.held;
    Frames(2);
    EXPECT_FALSE(Named(BrowserTexts::kStopButton).enabledSelf()) << c.locked << " " << c.held;
    EXPECT_FALSE(controller_->RequestStopRecording) << c.locked << " " << c.held;
  }
  EXPECT_TRUE(telemetry->Of(18, 6).empty());
  controller_->StopLocked = false;
  controller_->CaptureHold = false;
  Frames(2);
  EXPECT_TRUE(Named(BrowserTexts::kStopButton).enabledSelf());
  ClickOn(Named(BrowserTexts::kStopButton));
  Frames(1);
  EXPECT_TRUE(controller_->RequestStopRecording);
  EXPECT_EQ(telemetry->Of(18, 6).size(), 1u);
  store.Close();
  controller_->Service = nullptr;
  engine::Object::DestroyImmediate(service->gameObject());
}

// Waiting for a description (mode 5, as the controller is whenever none is selected) the record
// button is there to press, and its press brings up the popup that says what to do.
TEST_F(RecordingControlsTest, WaitingForADescriptionTheRecordButtonShowsThePopup) {
  const auto popups = std::make_shared<ui::FakePopupService>();
  page_->Popups = popups;
  controller_->Mode = 5;
  Frames(2);
  ASSERT_TRUE(ui::UiPanelBase::IsShown(Named(BrowserTexts::kRecordingSection)));
  ASSERT_TRUE(ui::UiPanelBase::IsShown(Named(BrowserTexts::kRecordButton)));
  TypeName("walk");
  ClickOn(Named(BrowserTexts::kRecordButton));
  Frames(2);
  ASSERT_EQ(popups->Popups.size(), 1u);
  EXPECT_EQ(popups->Popups[0].Title, BrowserTexts::kSelectDescriptionTitle);
  EXPECT_FALSE(controller_->RequestRecord);
}

}  // namespace
}  // namespace appweave::browser
