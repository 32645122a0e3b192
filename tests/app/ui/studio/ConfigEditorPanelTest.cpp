// The configuration editor on its document: rows bound to the model's copies and values, the
// graph mode's section alone shown, corrections shown in the slider, tooltips and classes, the
// watched number fields, the toggles' events and reports, the resets and the edit road from a
// real slider drag to the preview view.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ik/ProfilePresets.h"
#include "app/pose/SolverDataC.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/studio/ConfigEditorPanel.h"
#include "app/core/TakeDetails.h"
#include "app/ui/studio/ConfigEditorTexts.h"
#include "app/ui/studio/SceneCharacterObject.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/StudioTexts.h"
#include "app/ui/studio/seams/FakeViewportCamera.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "tests/app/ik/IkTestSupport.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave {
namespace {

namespace T = ConfigEditorTexts;
using ui::RangeGraphAction;
using ui::UiPanelBase;

// Runs the editor panel on its real document and checks that controls and model stay in step.
// Tests set sliders and toggles, send pointer events or move the mouse, then read the model, the
// shown elements and the recorded telemetry. The fixture loads the document first, builds the
// editor on its root, and listens to the model's events. The last two tests join the editor to a
// studio controller with fake views, following values from the model to the measure label and to
// the preview solver. The editor must be destroyed before the framework is torn down.
constexpr float kTol = 1e-5f;
constexpr const char* kDocument = "UI/Studio/ConfigEditor.xml";

// Adds nothing to the base; it gives the fixture a concrete panel type to create from the document
// and to pass to the editor as owner.
class EditorOwner : public UiPanelBase {};

class ConfigEditorPanelTest : public ui::test_support::FrameworkTest {
 protected:
  // The order matters: the editor binds to elements under Root(), so the panel has to exist and
  // have run its first frames before the editor is built.
  void SetUp() override {
    FrameworkTest::SetUp();
    owner = MakePanelFromFile<EditorOwner>(kDocument);
    Frames(2);
    definition = SolverDataC::CreateDefault();
    // Nothing here keeps the alternate preset after this statement, so the editor has to work on
    // its own copies. Edits therefore do not reach the definition until they are applied to it.
    editor = std::make_unique<ConfigEditorPanel>(Root(), *definition->Profile, *ProfilePresets::CreateAlternate(),
                                                 ConfigOptionValues::From(*definition), *owner);
    editor->Model().SettingsChanged.Add([this] { events.push_back("settings"); });
    editor->Model().OptionFlagsChanged.Add([this] { events.push_back("flags"); });
    editor->Model().SelectorChanged.Add([this] { events.push_back("selector"); });
    editor->Model().FocusRequested.Add([this](ConfigFocusTarget t) { focus.push_back(t); });
  }
  void TearDown() override {
    // The editor detaches from the owner and the document when destroyed, so it goes while the
    // framework still holds both.
    editor.reset();
    FrameworkTest::TearDown();
  }
  engine::Slider& SliderOf(const char* row) {
    // The row must exist and contain a slider, since both results are dereferenced unchecked.
    // Values set through it are positions on the 0..1 span, not the stored quantity.
    return *editor->Row(row)->Q<engine::Slider>(ui::UiTexts::kSliderRowSlider);
  }
  engine::FloatField& FieldOf(const char* row) {
    return *editor->Row(row)->Q<engine::FloatField>(ui::UiTexts::kSliderRowField);
  }
  bool Shown(const char* name) { return UiPanelBase::IsShown(Find(name)); }
  // The primary subject present and the editor active: the shape rows show.
  void ShowPrimary() {
    editor->SetSubjects(&subject, nullptr, false, false);
    editor->SetActive(true);
  }

  // Declared first and so destroyed last: the application state and its telemetry record outlast
  // the owner and the editor.
  ui::test_support::AppStateScope scope;
  engine::Ref<EditorOwner> owner;
  std::shared_ptr<SolverDataC> definition;
  std::unique_ptr<ConfigEditorPanel> editor;
  // Tests hand the editor this member's address. It is destroyed before the editor pointer, being
  // declared later, which is one more reason TearDown resets the editor explicitly.
  ScaledValueRef subject;
  std::vector<std::string> events;
  std::vector<ConfigFocusTarget> focus;
};

TEST_F(ConfigEditorPanelTest, StartsOnTheGraphModesSectionWithNoSubjectAndNothingRaised) {
  EXPECT_TRUE(events.empty());  // binding the rows stores nothing and raises nothing
  for (int i = 0; i < ui::kRangeGraphActionCount; ++i) {
    const auto action = static_cast<RangeGraphAction>(i);
    // Exactly one section is shown, the one for Level2, where the graph starts.
    EXPECT_EQ(UiPanelBase::IsShown(*editor->Section(action)), action == RangeGraphAction::Level2) << i;
  }
  EXPECT_TRUE(Shown(T::kEmptyNotice));
  EXPECT_FALSE(Shown(T::kSelector));
  // The toggle is on even while hidden: on stands for the primary copy, off for the secondary.
  EXPECT_TRUE(Find<engine::Toggle>(T::kSelector).value());
  EXPECT_FALSE(Shown(T::kPrimaryGroup));
  EXPECT_FALSE(Shown(T::kSelectorOptionsGroup));
  // The sliders show the stored values on their 0..1 span: Level2's width 0.504 in (0.05, 2).
  EXPECT_NEAR(SliderOf("cfg-key-width-Level2").value(), (0.504f - 0.05f) / 1.95f, kTol);
  // The scale rows start at 1.0 with their default marks at 1.0 (the middle).
  EXPECT_NEAR(SliderOf(T::kScaleX).value(), 0.5f, kTol);
  engine::VisualElement* fill = editor->Row(T::kScaleY)->Q(ui::UiTexts::kSliderFill);
  ASSERT_NE(fill, nullptr);
  EXPECT_NEAR(fill->style().Get(engine::StyleProperty::Left).length.value, 50.0f, 1e-3f);  // percent

  ShowPrimary();
  EXPECT_FALSE(Shown(T::kEmptyNotice));
  EXPECT_TRUE(Shown(T::kPrimaryGroup));
  EXPECT_TRUE(Shown(T::kTailGroup));
  EXPECT_FALSE(Shown(T::kOffsetGroup));
}

TEST_F(ConfigEditorPanelTest, AHeightDraggedPastTheLevelAboveShowsWhatWasStored) {
  ShowPrimary();
  // Level3 sits at 1.4952: asking Level2 for 1.6 (position 0.8 of (0, 2)) stores 1.4852.
  SliderOf("cfg-key-height-Level2").SetValue(0.8f);
  // The stored height stops 0.01 below Level3: 1.4952 - 0.01 = 1.4852.
  EXPECT_NEAR(editor->Model().PrimaryProfile().Row2.Key, 1.4852f, kTol);
  // The slider is moved back from 0.8 to 0.7426, so it shows the stored height and not the one
  // asked for.
  EXPECT_NEAR(SliderOf("cfg-key-height-Level2").value(), 1.4852f / 2.0f, kTol);
  // Moving the slider back must not count as another edit, so there is one event.
  EXPECT_EQ(events, std::vector<std::string>{"settings"});
}

TEST_F(ConfigEditorPanelTest, TheRoundnessRowRunsFromSixDownToTwo) {
  ShowPrimary();
  SliderOf("cfg-exponent").SetValue(0.25f);
  // The row is inverted: 6 - 0.25 * 4 = 5.
  EXPECT_NEAR(editor->Model().PrimaryProfile().CrossSectionExponent, 5.0f, kTol);
  // A stored value outside 2..6 shows at the end of the span.
  editor->Model().PrimaryProfile().CrossSectionExponent = 1.0f;
  // The value was written straight into the profile, past the row, so the slider shows it only
  // after this refresh. The 1.0 lies below 2, and since the row runs downward it is clamped to
  // position 1.
  editor->RefreshProfileRows();
  EXPECT_NEAR(SliderOf("cfg-exponent").value(), 1.0f, kTol);
}

TEST_F(ConfigEditorPanelTest, TooltipsSitOnTheLabelOrOnAToggleWithoutOne) {
  // "cfg-local-flag" has no label text: the toggle carries the tooltip and the row class.
  auto& local = Find<engine::Toggle>(T::kLocalFlag);
  EXPECT_EQ(local.tooltip, T::TextsOf(T::kLocalFlag).tooltip);
  EXPECT_TRUE(local.ClassListContains(T::kRowClass));
  auto& optionA = Find<engine::Toggle>(T::kOptionAFlag);
  // This toggle has label text, so the tooltip sits on the label alone and the toggle's own stays
  // empty.
  EXPECT_TRUE(optionA.tooltip.empty());
  EXPECT_EQ(optionA.labelElement().tooltip, T::TextsOf(T::kOptionAFlag).tooltip);
  EXPECT_TRUE(Find<engine::Toggle>(T::kOptionBFlag).labelElement().ClassListContains(T::kEmphasisClass));
  // Key rows share one tooltip per column; the label goes to the row's own label, apart from the
  // number.
  EXPECT_EQ(SliderOf("cfg-key-back-Level1").labelElement().tooltip, T::TextsOf("cfg-key-back-Level3").tooltip);
  EXPECT_EQ(UiPanelBase::SliderRowLabel(*editor->Row("cfg-key-back-Level1")).text(), T::kBackLabel);
  EXPECT_EQ(FieldOf("cfg-key-back-Level1").label(), "");
}

TEST_F(ConfigEditorPanelTest, OnlyAPrimaryPressInAWatchedNumberFieldAsksForFocus) {
  const struct {
    const char* row;
    int button;
    std::vector<ConfigFocusTarget> expected;
  } cases[] = {
      {"cfg-tail", 0, {ConfigFocusTarget::TailValue}},
      {T::kOptionCValue1, 0, {ConfigFocusTarget::OptionCValue1}},
      {T::kOptionBValue, 0, {ConfigFocusTarget::OptionBValue}},
      {T::kOptionCValue2, 0, {ConfigFocusTarget::OptionCValue2}},
      {T::kOptionCValue2, 1, {}},
      {T::kOptionAValue, 0, {}},  // not watched
  };
  for (const auto& c : cases) {
    // Requests from the previous case are dropped, so a case expecting none really shows that
    // nothing was asked.
    focus.clear();
    auto press = engine::PointerDownEvent::GetPooled();
    // Button 0 is the primary one. The same field is pressed with 0 and with 1, which shows that
    // the button decides and not only the row.
    press->button = c.button;
    FieldOf(c.row).SendEvent(*press);
    EXPECT_EQ(focus, c.expected) << c.row << " button " << c.button;
  }
}

TEST_F(ConfigEditorPanelTest, OptionTogglesRaiseInOrderAndReportTheirChange) {
  // Setting the opposite of the definition's flag makes this a real change whatever the default
  // is.
  Find<engine::Toggle>(T::kOptionAFlag).SetValue(!definition->ChainStage->Flag);
  EXPECT_EQ(events, (std::vector<std::string>{"flags", "settings"}));
  events.clear();
  Find<engine::Toggle>(T::kOptionBFlag).SetValue(true);
  EXPECT_EQ(events, std::vector<std::string>{"settings"});
  EXPECT_TRUE(editor->Model().Options().optionBFlag);
  // One report for each of the two toggles so far. The assertion also guards the call to back()
  // below, which needs a non-empty list.
  ASSERT_EQ(scope.Telemetry->Events.size(), 2u);
  const auto& sent = scope.Telemetry->Events.back();
  EXPECT_EQ(sent.Category, 16);
  EXPECT_EQ(sent.Kind, 1);
  ASSERT_EQ(sent.Properties.size(), 4u);
  EXPECT_EQ(sent.Properties[1].second, TelemetryValue{std::string("cfg_option_b_flag")});
  // The view-local toggles raise SettingsChanged too, and report nothing.
  events.clear();
  Find<engine::Toggle>(T::kSelectorOption1).SetValue(false);
  EXPECT_EQ(events, std::vector<std::string>{"settings"});
  EXPECT_FALSE(editor->Model().SelectorOption1());
  // The count is still 2, so the view-local toggle added no report.
  EXPECT_EQ(scope.Telemetry->Events.size(), 2u);
}

TEST_F(ConfigEditorPanelTest, TheSelectorSwitchesCopiesAndShowsTheReferenceRows) {
  ScaledValueRef secondary;
  editor->SetSubjects(&subject, &secondary, false, false);
  EXPECT_TRUE(Find<engine::Toggle>(T::kSelector).enabledSelf());
  // Turning the selector off picks the secondary copy. It raises only "selector", because no
  // stored setting changes.
  Find<engine::Toggle>(T::kSelector).SetValue(false);
  EXPECT_EQ(events, std::vector<std::string>{"selector"});
  EXPECT_TRUE(editor->Model().IsSecondaryProfileSelected());
  EXPECT_TRUE(Shown(T::kOffsetGroup));
  EXPECT_TRUE(Shown(T::kScaleGroup));
  // The rows now show the alternate preset's values.
  const float width = ProfilePresets::CreateAlternate()->Row2.HalfWidth;
  EXPECT_NEAR(SliderOf("cfg-key-width-Level2").value(), (width - 0.05f) / 1.95f, kTol);
  // Each argument holds the width and height of one subject, while the text groups by measure: the
  // widths 0.50 / 0.25 come first, then the heights 1.75 / 1.50.
  editor->SetMeasureText({0.5f, 1.75f}, {0.25f, 1.5f});
  EXPECT_EQ(Find<engine::Label>(T::kMeasureLabel).text(), "Width 0.50 / 0.25   Height 1.75 / 1.50");
}

TEST_F(ConfigEditorPanelTest, ResettingTheOptionsPutsTogglesAndRowsBack) {
  Find<engine::Toggle>(T::kOptionCFlag).SetValue(true);
  // The far end of the row's 0.05..0.3 range, so 0.3 is stored.
  SliderOf(T::kOptionBValue).SetValue(1.0f);
  EXPECT_NEAR(editor->Model().Options().optionBValue, 0.3f, kTol);
  SliderOf("cfg-key-width-Level2").SetValue(1.0f);
  // The edits above raised events of their own; clearing them leaves only those of the reset.
  events.clear();
  editor->ResetOptionsToDefaults();
  EXPECT_EQ(events, (std::vector<std::string>{"flags", "settings"}));
  EXPECT_FALSE(Find<engine::Toggle>(T::kOptionCFlag).value());
  // The default 0.11 sits at 0.06 / 0.25 = 0.24 on the slider. The width row goes back too,
  // because the options reset also restores the selected profile.
  EXPECT_NEAR(SliderOf(T::kOptionBValue).value(), (0.11f - 0.05f) / 0.25f, kTol);
  EXPECT_NEAR(SliderOf("cfg-key-width-Level2").value(), (0.504f - 0.05f) / 1.95f, kTol);
}

TEST_F(ConfigEditorPanelTest, TheScaleButtonsSetBothRowsAndRaiseOnce) {
  int scaleEvents = 0;
  editor->Model().ScaleChanged.Add([&scaleEvents] { ++scaleEvents; });
  editor->SetScale(0.9f, 1.2f);
  // Both rows are moved to the new values, but that does not feed back as further changes, so
  // listeners hear of the pair once.
  EXPECT_EQ(scaleEvents, 1);
  // The scale rows span 0.8 to 1.2, so 0.9 is a quarter of the way and 1.2 is the end.
  EXPECT_NEAR(SliderOf(T::kScaleX).value(), 0.25f, kTol);
  EXPECT_NEAR(SliderOf(T::kScaleY).value(), 1.0f, kTol);
}

TEST_F(ConfigEditorPanelTest, AfterUnbindTheTogglesAndButtonsReachNothing) {
  editor->Unbind();
  EXPECT_TRUE(editor->Graph().Closed());
  // The controls stay in the document and still take values after Unbind; only their road to the
  // model is cut.
  Find<engine::Toggle>(T::kOptionAFlag).SetValue(!definition->ChainStage->Flag);
  SliderOf("cfg-key-width-Level2").SetValue(0.9f);
  SliderOf(T::kOffset).SetValue(0.9f);
  EXPECT_TRUE(events.empty());
  // Position 0.9 would have stored 0.05 + 1.95 * 0.9 = 1.805 had the row still been bound.
  EXPECT_NEAR(editor->Model().PrimaryProfile().Row2.HalfWidth, 0.504f, kTol);
  editor.reset();  // a second detach on destruction does nothing
  // The owner's binding outlives the editor and reaches nothing.
  Find("cfg-key-width-Level2").Q<engine::Slider>(ui::UiTexts::kSliderRowSlider)->SetValue(0.2f);
}

// The controller on the real editor: its selector rows follow the shape step and the user's trunk,
// and the reference fit shows the reference subject's measures beside reference object A's.
TEST_F(ConfigEditorPanelTest, TheControllerSetsTheSelectorRowsAndTheReferenceMeasures) {
  // The controller gets plain pointers to these views, so they are declared before it and
  // destroyed after it.
  FakeViewportCamera mainView;
  FakeViewportCamera previewView;
  StudioController controller;
  controller.configEditor = &editor->Model();
  controller.configPanel = editor.get();
  controller.mainView = &mainView;
  controller.previewView = &previewView;
  controller.mode = 2;
  // With the mode at 2 the options group shows either way; this flag decides only whether option 1
  // is among the rows. Mode 0 hides the whole group.
  controller.userChainSubjectA = true;
  controller.RefreshOverlays();
  EXPECT_TRUE(Shown(T::kSelectorOptionsGroup));
  EXPECT_TRUE(Shown(T::kSelectorOption1));
  controller.userChainSubjectA = false;
  controller.RefreshOverlays();
  EXPECT_TRUE(Shown(T::kSelectorOptionsGroup));
  EXPECT_FALSE(Shown(T::kSelectorOption1));
  controller.mode = 0;
  controller.RefreshOverlays();
  EXPECT_FALSE(Shown(T::kSelectorOptionsGroup));

  test_support::IkRigFixture fixture = test_support::BuildIkRigFixture(1.0f);
  TakeDetails details;
  std::unique_ptr<SceneCharacterObject> a, b;
  controller.referenceRigPoints = details.GetPointList();
  // The callback builds both characters and hands the controller plain pointers, while ownership
  // stays with a and b in the test. It captures by reference, so it must run while these locals
  // exist, as it does in the next step.
  controller.buildPreviewParts = [&] {
    a = std::make_unique<SceneCharacterObject>(fixture.humanoid.avatar, details, mainView);
    b = std::make_unique<SceneCharacterObject>(fixture.humanoid.avatar, details, previewView);
    controller.referenceObjectA = a.get();
    controller.referenceObjectB = b.get();
    return true;
  };
  controller.BuildPreviewCharacter();
  // The scales are set before the fit, which reads them. Unequal factors, one above and one below
  // 1, would reveal swapped axes.
  editor->Model().SetScale(1.2f, 0.8f);
  controller.FitReferenceCharacters();
  const engine::Vector2 reference = controller.referenceSubjectValue.shape->Pair();
  const engine::Vector2 fitted = controller.referencePassA->Pair();
  char expected[128];
  // The arguments follow the label's order: reference width, fitted width, reference height,
  // fitted height. The expected text comes from the scaled reference, so it also checks the
  // numbers the label was given.
  std::snprintf(expected, sizeof expected, T::kMeasureFormat, static_cast<double>(reference.x),
                static_cast<double>(1.2f * reference.x), static_cast<double>(reference.y),
                static_cast<double>(0.8f * reference.y));
  EXPECT_NEAR(fitted.x, 1.2f * reference.x, 1e-4f);
  EXPECT_EQ(Find<engine::Label>(T::kMeasureLabel).text(), expected);
  // Both characters were built from the fixture's avatar, so they are destroyed before it.
  a->Destroy();
  b->Destroy();
  engine::Object::DestroyImmediate(fixture.humanoid.avatar);
}

// The edit road with the real rows: a mouse drag on a profile slider reaches the preview view's
// solver with the edited profile at every step and sends one usage event when released.
TEST_F(ConfigEditorPanelTest, AMouseDragOnAProfileRowReachesThePreviewSolverAndReportsOnce) {
  FakeViewportCamera mainView;
  FakeViewportCamera previewView;
  StudioController controller;
  controller.configEditor = &editor->Model();
  controller.mainView = &mainView;
  controller.previewView = &previewView;
  // The controller shares the fixture's definition, so the edited profile can be read back from it
  // after the drag.
  controller.definitionData = definition;
  controller.mode = 2;
  controller.showOverlays = [](const OverlayVisibility&) {};
  // This link is the road under test: an edit of the model raises SettingsChanged, and the
  // controller then applies the settings to the preview view.
  editor->Model().SettingsChanged.Add([&controller] { controller.ApplySettingsToViews(); });
  ShowPrimary();
  // The rows have only just been shown and need frames to be laid out before the track's rectangle
  // means anything.
  Frames(2);

  engine::Slider& bar = SliderOf("cfg-key-width-Level2");
  // Turns a position on the 0..1 span into a screen point at mid-height of the track. Layout is
  // brought up to date on each call, so the rectangle is current.
  const auto trackPoint = [&](float t) {
    PanelOf().UpdateStylesAndLayout();
    const engine::Rect r = bar.dragContainer().worldBound();
    return PanelOf().PanelToScreen(engine::Vector2(r.x + r.width * t, r.y + r.height * 0.5f));
  };
  const float start = bar.value();
  // The press lands where the handle already is, about 0.233, so pressing alone changes nothing
  // and adds no solver call.
  MoveMouse(trackPoint(start));
  engine::Input::Source().SetMouseButton(0, true);
  Frame();
  // Each move gets its own frame, so the input is seen as two separate drag steps.
  MoveMouse(trackPoint(0.6f));
  Frame();
  MoveMouse(trackPoint(0.7f));
  Frame();
  engine::Input::Source().SetMouseButton(0, false);
  Frames(2);

  EXPECT_NEAR(bar.value(), 0.7f, kTol);
  // Position 0.7 on the width range of 0.05 to 2 gives 1.415.
  const float expected = 0.05f + 1.95f * 0.7f;
  EXPECT_NEAR(editor->Model().PrimaryProfile().Row2.HalfWidth, expected, kTol);
  // A count of exactly 2 also shows that neither the press nor the release applies the settings
  // again.
  EXPECT_EQ(previewView.Calls("ApplySolverData"), 2);  // one per drag step
  ASSERT_EQ(previewView.solverData, definition);
  EXPECT_NEAR(definition->Profile->Row2.HalfWidth, expected, kTol);
  // The drag passed through several values but is reported once, on release.
  ASSERT_EQ(scope.Telemetry->Events.size(), 1u);
  EXPECT_EQ(scope.Telemetry->Events[0].Properties[1].second, TelemetryValue{std::string("cfg_key_width_Level2")});
}

}  // namespace
}  // namespace appweave
