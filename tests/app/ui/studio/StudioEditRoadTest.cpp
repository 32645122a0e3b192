// The road of one edit in the studio: a scripted drag of a profile slider row writes the editor's
// copy, each step reaches the preview view's solver with the new profile and refreshes the
// overlays, and the drag's end sends one usage event.
#include <gtest/gtest.h>

#include "app/core/seams/TelemetrySeam.h"
#include "app/ik/ProfilePresets.h"
#include "app/pose/SolverDataC.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/seams/FakeViewportCamera.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

// Follows an edit from the editor model to the views. A change in ConfigEditorModel raises
// SettingsChanged, which the fixture connects to ApplySettingsToViews. The controller then puts
// the edited profile into the shared definition, hands that to the preview view and passes fresh
// overlay flags to showOverlays. Without a definition it sets previewDirty instead. The tolerance
// absorbs the rounding of converting between slider position and profile value.
constexpr float kTol = 1e-5f;

class StudioEditRoadTest : public ::testing::Test {
 protected:
  // The definition comes first because the editor is built from its profile and options.
  // SettingsChanged is connected last, so nothing the setters above may raise reaches the
  // controller, and the exact counts in the tests start from zero.
  void SetUp() override {
    TelemetrySeam::Install(telemetry);
    definition = SolverDataC::CreateDefault();
    editor = std::make_unique<ConfigEditorModel>(*definition->Profile, *ProfilePresets::CreateAlternate(),
                                                 ConfigOptionValues::From(*definition));
    editor->SetSubjects(&subject, nullptr, false, false);
    editor->SetActiveFlag(true);
    editor->profileEdited = [this] { ++graphRedraws; };
    controller.configEditor = editor.get();
    controller.mainView = &mainView;
    controller.previewView = &previewView;
    controller.definitionData = definition;
    // Mode 2 is the shape step, where the user's own chain and bend overlays may show.
    controller.mode = 2;
    controller.showOverlays = [this](const OverlayVisibility& v) { shown.push_back(v); };
    editor->SettingsChanged.Add([this] { controller.ApplySettingsToViews(); });
  }
  void TearDown() override { TelemetrySeam::Install(nullptr); }

  std::shared_ptr<test_support::RecordingTelemetry> telemetry =
      std::make_shared<test_support::RecordingTelemetry>();
  std::shared_ptr<SolverDataC> definition;
  ScaledValueRef subject;
  std::unique_ptr<ConfigEditorModel> editor;
  FakeViewportCamera mainView;
  FakeViewportCamera previewView;
  StudioController controller;
  std::vector<OverlayVisibility> shown;
  int graphRedraws = 0;
};

TEST_F(StudioEditRoadTest, ASliderDragReachesThePreviewSolverAndReportsOnce) {
  const ConfigProfileRow& row = *ConfigProfileRows::Find("cfg-key-width-Level2");
  // Holding this pointer keeps the old profile alive, so the later comparison cannot be misled by
  // a new profile placed at the same address.
  const auto oldProfile = definition->Profile;
  const float start = row.ToPosition(editor->CurrentProfile().Row2.HalfWidth);
  float position = start;
  for (int step = 1; step <= 5; ++step) {
    // Each position is computed from the start, not added to the last one, so rounding does not
    // build up. The drag ends at start + 0.1.
    position = start + 0.02f * static_cast<float>(step);
    EXPECT_FALSE(editor->SetProfileRow(row, position).has_value());
  }
  // The five edits send no event by themselves; this one call at the end of the drag accounts for
  // the single event counted below.
  ConfigEditorModel::ReportSliderDrag(row.name, start, position);

  const float expected = row.FromPosition(position);
  EXPECT_NEAR(editor->PrimaryProfile().Row2.HalfWidth, expected, kTol);
  ASSERT_EQ(previewView.solverData, definition);
  EXPECT_EQ(previewView.Calls("ApplySolverData"), 5);
  // The definition receives a new profile object and the old one is not written in place. It is
  // also not the editor's own object, so a later edit cannot change the solver's data without
  // being applied.
  EXPECT_NE(definition->Profile, oldProfile);
  EXPECT_NE(definition->Profile.get(), &editor->PrimaryProfile());
  EXPECT_NEAR(definition->Profile->Row2.HalfWidth, expected, kTol);
  EXPECT_EQ(graphRedraws, 5);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_TRUE(shown.back().userChainA);
  EXPECT_TRUE(shown.back().userBendsA);
  EXPECT_EQ(previewView.Calls("Redraw"), 5);
  EXPECT_EQ(mainView.Calls("Redraw"), 5);
  EXPECT_EQ(telemetry->events.size(), 1u);
  EXPECT_EQ(telemetry->Of(16, 1).size(), 1u);
}

TEST_F(StudioEditRoadTest, WithoutADefinitionCopyThePreviewIsMarkedForARebuild) {
  controller.definitionData = nullptr;
  // An option edit takes the same route as a profile edit. The preview cannot be updated without a
  // definition, but the overlays are still refreshed once.
  editor->SetOptionAValue(0.5f);
  EXPECT_TRUE(controller.previewDirty);
  EXPECT_EQ(previewView.Calls("ApplySolverData"), 0);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(StudioEditRoadTest, AListPanelChangeReachesThePreviewSolverOrMarksARebuild) {
  std::vector<SolverDataC*> written;
  controller.listPanelApplyTo = [&written](SolverDataC& data) { written.push_back(&data); };
  // The list panel writes into the shared definition itself, and the preview then receives that
  // same object, so no rebuild is needed.
  controller.ApplyListPanelSettings();
  EXPECT_EQ(written, std::vector<SolverDataC*>{definition.get()});
  EXPECT_EQ(previewView.solverData, definition);
  EXPECT_EQ(previewView.Calls("ApplySolverData"), 1);
  EXPECT_FALSE(controller.previewDirty);

  controller.definitionData = nullptr;
  controller.ApplyListPanelSettings();
  EXPECT_TRUE(controller.previewDirty);
  // The second call found no definition, so the panel's writer was not run again and the preview
  // got no further data.
  EXPECT_EQ(written.size(), 1u);
  EXPECT_EQ(previewView.Calls("ApplySolverData"), 1);
}

TEST_F(StudioEditRoadTest, OverlaysOutsideTheShapeStepAndInTheComparisonAreLimited) {
  controller.mode = 1;
  controller.RefreshOverlays();
  // Outside the shape step the flags equal a default-constructed value, whatever the editor holds.
  EXPECT_EQ(shown.back(), OverlayVisibility{});

  // The shape step with the selector off: only the comparison overlays may show.
  controller.mode = 2;
  // Switched on to show that the selector has the last word: the expected value below has no user
  // chain.
  controller.userChainSubjectA = true;
  editor->SetSelector(false);
  editor->SetLocalFlag(true);
  controller.RefreshOverlays();
  OverlayVisibility expected;
  expected.comparisonA = expected.comparisonB = true;
  expected.comparisonBendsA = expected.comparisonBendsB = true;
  expected.referenceChainA = expected.referenceChainB = true;
  EXPECT_EQ(shown.back(), expected);
}

}  // namespace
}  // namespace appweave
