// The playback bar and the skeleton options view on their own documents, and the studio's seam
// recording what they report.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/ui/framework/PlaybackBar.h"
#include "app/ui/framework/SkeletonOptionsView.h"
#include "app/ui/framework/StudioControlTexts.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/framework/seams/RecordingStudioControlsHost.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

using engine::VisualElement;
using test_support::AppStateScope;
using test_support::FrameworkTest;
namespace Texts = StudioControlTexts;

// A bare panel without behaviour of its own, so what the tests observe comes from the controls
// placed in it.
class ControlsPanel : public UiPanelBase {};

// The slider's range of 0 to 1 matches the normalised positions the bar takes, which is why the
// tests below clamp to these ends.
constexpr std::string_view kBarDocument = R"(<Document>
  <VisualElement name="playback-bar" style="flex-direction: row; width: 400px; height: 24px">
    <Button name="playback-play" style="width: 40px; height: 20px"/>
    <Button name="playback-pause" style="width: 40px; height: 20px"/>
    <Slider name="playback-position" low-value="0" high-value="1" style="width: 300px; height: 20px"/>
  </VisualElement>
</Document>)";

// Binds one bar to its document and connects it to a recording host, whose calls list shows what
// the bar reports outwards.
class PlaybackBarTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    MakePanel<ControlsPanel>(kBarDocument);
    Frames(2);
    bar.Bind(Root());
    // Only the bar is connected; the null arguments stand for controls this fixture does not have.
    // The returned function undoes the connection.
    disconnect = ConnectStudioControls(host, &bar, nullptr, nullptr);
  }
  void TearDown() override {
    // Cut the connection while the panel still exists, before the base class takes it down.
    disconnect();
    FrameworkTest::TearDown();
  }
  bool PauseShown() { return UiPanelBase::IsShown(bar.PauseButton()); }
  bool PlayShown() { return UiPanelBase::IsShown(bar.PlayButton()); }

  PlaybackBar bar;
  RecordingStudioControlsHost host;
  std::function<void()> disconnect;
};

TEST_F(PlaybackBarTest, StartsPausedAndTheButtonsSwitchThePlayingState) {
  EXPECT_TRUE(bar.IsPaused());
  // The visible button offers the next action: play while paused, pause while playing.
  EXPECT_TRUE(PlayShown());
  EXPECT_FALSE(PauseShown());
  Click(bar.PlayButton());
  EXPECT_TRUE(bar.Playing());
  EXPECT_TRUE(PauseShown());
  EXPECT_FALSE(PlayShown());
  Click(bar.PauseButton());
  EXPECT_TRUE(bar.IsPaused());
  EXPECT_TRUE(PlayShown());
  bar.SetPlaying(true);
  EXPECT_FALSE(bar.IsPaused());
  bar.Stop();
  EXPECT_TRUE(bar.IsPaused());
  EXPECT_TRUE(host.calls.empty());  // no seek from buttons or programmatic changes
}

TEST_F(PlaybackBarTest, ProgrammaticPositionsAreClampedAndSilent) {
  // Values outside 0 to 1 are clamped to the nearer end: -0.5 becomes 0 and 1.7 becomes 1, while
  // 0.25 passes unchanged.
  const std::vector<std::pair<float, float>> cases{{-0.5f, 0.0f}, {1.7f, 1.0f}, {0.25f, 0.25f}};
  for (const auto& [given, shown] : cases) {
    bar.SetPosition(given);
    EXPECT_EQ(bar.Position(), shown) << given;
  }
  EXPECT_TRUE(host.calls.empty());
  // SetPosition leaves the bar paused, in contrast to a user's move of the slider, which starts
  // playing.
  EXPECT_TRUE(bar.IsPaused());
}

TEST_F(PlaybackBarTest, AUserMoveOfTheSliderSeeksOnceAndResumesPlaying) {
  bar.PositionSlider().SetValue(0.4f);  // what a drag of the slider does
  // std::to_string writes six decimals, so the recorded call reads "seek 0.400000". The list holds
  // exactly one entry: switching to playing adds no second seek.
  EXPECT_EQ(host.calls, std::vector<std::string>{"seek " + std::to_string(0.4f)});
  EXPECT_FALSE(bar.IsPaused());
  EXPECT_TRUE(PauseShown());

  // Unbinding hides the bar, returns it to position 0 and pauses it. The jump from 0.4 back to 0
  // is silent, as the call count below confirms.
  bar.Unbind();
  EXPECT_FALSE(UiPanelBase::IsShown(bar.Root()));
  EXPECT_EQ(bar.Position(), 0.0f);
  EXPECT_TRUE(bar.IsPaused());
  bar.PositionSlider().SetValue(0.8f);
  EXPECT_EQ(host.calls.size(), 1u);  // unbound: no more seeks
}

TEST_F(PlaybackBarTest, VisibilityChangesOnlyWhenTheFlagDoesAndContainsSeesInsideOnly) {
  bar.Root().style().SetDisplay(engine::DisplayStyle::None);  // shown or not, the bar assumes shown
  // The bar compares with its own flag, not with the element's style. The flag is already true, so
  // this call changes nothing and the display stays None.
  bar.SetVisible(true);
  EXPECT_EQ(bar.Root().style().Get(engine::StyleProperty::Display).enumValue,
            static_cast<int>(engine::DisplayStyle::None));
  // Going through false makes the next call a real change, and that one writes Flex.
  bar.SetVisible(false);
  EXPECT_FALSE(bar.Visible());
  bar.SetVisible(true);
  EXPECT_EQ(bar.Root().style().Get(engine::StyleProperty::Display).enumValue,
            static_cast<int>(engine::DisplayStyle::Flex));

  EXPECT_TRUE(bar.Contains(&bar.PlayButton()));
  // The root itself does not count as inside, just its descendants do; null and the enclosing
  // panel root give false too.
  EXPECT_FALSE(bar.Contains(&bar.Root()));
  EXPECT_FALSE(bar.Contains(nullptr));
  EXPECT_FALSE(bar.Contains(&Root()));
}

TEST_F(PlaybackBarTest, AGoneBarLeavesItsButtonsHarmless) {
  // A second bar over the same buttons takes their click actions, then goes: a click then does
  // nothing (and reaches no destroyed bar).
  { PlaybackBar other(Root()); }
  Click(bar.PlayButton());
  EXPECT_FALSE(bar.Playing());
  EXPECT_TRUE(UiPanelBase::IsShown(bar.PlayButton()));
  // The slider still answers to the first bar, because the second one took over just the buttons'
  // click actions: one seek is recorded.
  bar.PositionSlider().SetValue(0.5f);
  EXPECT_EQ(host.calls.size(), 1u);
}

// ---- skeleton options ----

class OptionsTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    panel = MakePanelFromFile<ControlsPanel>("UI/Framework/SkeletonOptions.xml");
    Frames(2);
    // Values that differ from the defaults and from one another make a field copied to the wrong
    // place visible.
    SkeletonOptions source;
    source.legAngleUp = 10.0f;
    source.armAngleRight = -20.0f;
    source.handAngleRight = 30.0f;
    source.alignEachFingerJoint = true;
    source.thumbAlignWeight = 0.5f;
    view.Build(Root(), source, *panel);
    // Connected after Build, so host.calls starts empty and holds what the test itself triggers.
    disconnect = ConnectStudioControls(host, nullptr, &view, nullptr);
  }
  void TearDown() override {
    disconnect();
    FrameworkTest::TearDown();
  }
  // The groups reuse names, such as that of the main slider, so a row has to be looked up inside
  // its group and not from the root.
  VisualElement& Row(std::string_view group, std::string_view name) { return *Find(group).Q(name); }
  engine::Slider& SliderOf(std::string_view group, std::string_view name) {
    return *Row(group, name).Q<engine::Slider>(UiTexts::kSliderRowSlider);
  }

  AppStateScope state;
  engine::Ref<ControlsPanel> panel;
  SkeletonOptionsView view;
  RecordingStudioControlsHost host;
  std::function<void()> disconnect;
};

TEST_F(OptionsTest, BuildCopiesTheSourceAndShowsPlaceholdersUntilAJointMapArrives) {
  const SkeletonOptions& o = view.Options();
  // The source left these three flags alone, so true is their default carried over by the copy.
  EXPECT_TRUE(o.alignLegs && o.alignArms && o.alignHands);
  EXPECT_EQ(o.legAngleUp, 10.0f);
  EXPECT_EQ(o.armAngleRight, -20.0f);
  EXPECT_EQ(o.handAngleRight, 30.0f);
  EXPECT_TRUE(o.alignEachFingerJoint);
  EXPECT_EQ(o.thumbAlignWeight, 0.5f);
  EXPECT_EQ(SliderOf(Texts::kOptionsGroupC, Texts::kOptionsMainSlider).value(), 30.0f);
  for (const auto* section : {&view.SectionA(), &view.SectionB(), &view.SectionC()}) {
    EXPECT_TRUE(UiPanelBase::IsShown(*section->placeholder));
    EXPECT_FALSE(UiPanelBase::IsShown(*section->body));
  }
  // Filling the controls from the source is not a user change and must not be reported.
  EXPECT_TRUE(state.Telemetry->Events.empty());

  // Legs: type 1 present but empty and no type 2 leave the placeholder; one finger shows hands.
  SkeletonOptionsView::JointMap map;
  // An empty list counts like a missing key, so section A has nothing to show.
  map[1] = {};
  // One entry is enough to swap a section's placeholder for its body: key 4 opens section B and
  // key 16 section C.
  map[4] = {JointMapEntry{}};
  map[16] = {JointMapEntry{}};
  view.UpdateSections(&map);
  EXPECT_TRUE(UiPanelBase::IsShown(*view.SectionA().placeholder));
  EXPECT_TRUE(UiPanelBase::IsShown(*view.SectionB().body));
  EXPECT_FALSE(UiPanelBase::IsShown(*view.SectionB().placeholder));
  EXPECT_TRUE(UiPanelBase::IsShown(*view.SectionC().body));
  EXPECT_EQ(SkeletonOptionsView::kJointSetC.size(), 10u);
}

TEST_F(OptionsTest, EveryChangeWritesTheRecordAndOnlyToggleChangesReportThemselves) {
  // Setting the slider updates the record and tells the host at once, but telemetry waits for the
  // end of a gesture.
  SliderOf(Texts::kOptionsGroupB, Texts::kOptionsMainSlider).SetValue(45.0f);
  EXPECT_EQ(view.Options().armAngleRight, 45.0f);
  EXPECT_EQ(host.calls, std::vector<std::string>{"options"});
  EXPECT_TRUE(state.Telemetry->Events.empty());  // no gesture ended

  // A toggle has no gesture to wait for, so its change is reported immediately.
  Find<engine::Toggle>(Texts::kOptionsFingerJoints).SetValue(false);
  EXPECT_FALSE(view.Options().alignEachFingerJoint);
  EXPECT_EQ(host.calls.size(), 2u);
  ASSERT_EQ(state.Telemetry->Events.size(), 1u);
  const auto& event = state.Telemetry->Events[0];
  EXPECT_EQ(event.Category, 16);
  EXPECT_EQ(event.Kind, 1);
  // The four properties are the part, the path "group/control", the old value and the new value.
  // The old value is true because the source set it.
  ASSERT_EQ(event.Properties.size(), 4u);
  EXPECT_EQ(std::get<std::string>(event.Properties[0].second), Texts::kOptionsEventPartHands);
  EXPECT_EQ(std::get<std::string>(event.Properties[1].second), "options_hands/options_finger_joints");
  EXPECT_EQ(std::get<bool>(event.Properties[2].second), true);
  EXPECT_EQ(std::get<bool>(event.Properties[3].second), false);
}

TEST_F(OptionsTest, AGestureReportsOnlyWhenTheRoundedValuesDiffer) {
  // Called directly, without a gesture. Values are compared at one decimal, which keeps 1.5 and
  // 2.5 apart.
  SkeletonOptionsView::ReportChange(*view.SectionA().group, Texts::kOptionsMainSlider, 1.5f, 2.5f);
  ASSERT_EQ(state.Telemetry->Events.size(), 1u);
  EXPECT_EQ(std::get<std::string>(state.Telemetry->Events[0].Properties[0].second), Texts::kOptionsEventPartBody);
  EXPECT_EQ(std::get<std::string>(state.Telemetry->Events[0].Properties[1].second), "options_legs/options_angle");

  // A typed value ends a gesture (the legs group shown first).
  SkeletonOptionsView::JointMap map;
  // The legs section needs an entry before its body is shown; the field can be clicked only once
  // it is visible and laid out.
  map[2] = {JointMapEntry{}};
  view.UpdateSections(&map);
  Frames(2);
  auto& field = *Row(Texts::kOptionsGroupA, Texts::kOptionsMainSlider).Q<engine::FloatField>(UiTexts::kSliderRowField);
  // Selecting everything makes the typed text replace the old number. The click on section B's
  // placeholder, still shown because the map holds no arm joints, takes the focus away and so ends
  // the gesture.
  const auto typeAndLeave = [&](std::string_view text) {
    Click(field);
    field.SelectAll();
    engine::UiScriptDriver::Type(text);
    Frame();
    Click(*view.SectionB().placeholder);
    Frame();
  };
  typeAndLeave("45");
  EXPECT_EQ(view.Options().legAngleUp, 45.0f);
  ASSERT_EQ(state.Telemetry->Events.size(), 2u);
  // The old value is the 10 degrees from the source, the value before the gesture began.
  EXPECT_FLOAT_EQ(std::get<float>(state.Telemetry->Events[1].Properties[2].second), 10.0f);
  EXPECT_FLOAT_EQ(std::get<float>(state.Telemetry->Events[1].Properties[3].second), 45.0f);
  typeAndLeave("45.04");  // the same value at one decimal: the record follows, no report
  // The exact comparison holds because 45.04 is rounded to 45.0 before it reaches the record.
  EXPECT_EQ(view.Options().legAngleUp, 45.0f);
  EXPECT_EQ(state.Telemetry->Events.size(), 2u);
}

TEST_F(OptionsTest, ResetRestoresOneSideQuietlyAndUnbindStopsTheReports) {
  SliderOf(Texts::kOptionsGroupC, Texts::kOptionsThumbWeight).SetValue(0.25f);
  // Drops the call caused by the slider move above, so the reset is counted alone.
  host.calls.clear();
  // True resets group C, false resets groups A and B.
  view.ResetToDefaults(true);
  EXPECT_EQ(view.Options().thumbAlignWeight, 1.0f);
  EXPECT_EQ(view.Options().handAngleRight, 0.0f);
  EXPECT_FALSE(view.Options().alignEachFingerJoint);
  EXPECT_EQ(view.Options().legAngleUp, 10.0f);  // groups A and B untouched
  EXPECT_EQ(SliderOf(Texts::kOptionsGroupC, Texts::kOptionsThumbWeight).value(), 1.0f);
  EXPECT_FALSE(Find<engine::Toggle>(Texts::kOptionsFingerJoints).value());
  // The reset changes several controls but tells the host once.
  EXPECT_EQ(host.calls, std::vector<std::string>{"options"});
  view.ResetToDefaults(false);
  EXPECT_EQ(view.Options().legAngleUp, 0.0f);
  EXPECT_EQ(view.Options().armAngleRight, 0.0f);
  // The finger joint toggle went from true to false during the reset, yet no event was recorded,
  // unlike after a user's change.
  EXPECT_TRUE(state.Telemetry->Events.empty());

  view.Unbind();
  view.NotifyAll();  // a second tear-down finds nothing to undo
  // The reset left the toggle off, so this is a real change of the control; after Unbind it
  // reaches neither the record nor telemetry.
  Find<engine::Toggle>(Texts::kOptionsFingerJoints).SetValue(true);
  EXPECT_TRUE(state.Telemetry->Events.empty());
  EXPECT_FALSE(view.Options().alignEachFingerJoint);
}

}  // namespace
}  // namespace appweave::ui
