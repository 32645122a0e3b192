// The main studio panel as the studio document's component: its document set-up starts the footer
// spinners each time the document is prepared, and the studio's controls are built over their
// hosts in the document and bound to it.
#include <gtest/gtest.h>

#include <memory>

#include "app/pose/SolverDataC.h"
#include "app/solver_gen1/SkeletonOptions.h"
#include "app/ui/framework/PlaybackBar.h"
#include "app/ui/framework/SkeletonOptionsView.h"
#include "app/ui/studio/ConfigEditorPanel.h"
#include "app/ui/studio/DiagramTexts.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/PropertyRowsPanel.h"
#include "app/ui/studio/StudioTexts.h"
#include "app/ui/studio/seams/FakeStudioRoutines.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave {
namespace {

// Loads the studio panel from its document with fake routines behind it and checks the live
// element tree after a few frames. One test follows the footer spinners and the count of document
// preparations, including a second preparation after a reinitialise. The other creates the editor,
// diagrams, playback bar and options view through the panel, then looks for their elements under
// the hosts named in StudioTexts.
constexpr float kTolDeg = 0.01f;

class MainStudioControlsTest : public ui::test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // The base set-up has to run before the panel is made, and the document counts as prepared
    // once these two frames have passed.
    panel = MakePanelFromFile<MainStudioPanel>(StudioTexts::kStudioDocument, std::make_shared<FakeStudioRoutines>());
    Frames(2);
  }
  // Takes the resolved style, so it sees the rotation actually in effect on the element.
  float Rotation(engine::VisualElement& e) { return e.resolvedStyle().Number(engine::StyleProperty::Rotate); }

  // Declared before the panel, so it is destroyed after it.
  ui::test_support::AppStateScope scope;
  engine::Ref<MainStudioPanel> panel;
};

TEST_F(MainStudioControlsTest, PreparingTheDocumentStartsBothSpinners) {
  EXPECT_EQ(panel->DocumentPreparations(), 1);
  engine::VisualElement& partB = MainStudioPanel::GetFooterPartB(*panel);
  EXPECT_EQ(partB.name(), StudioTexts::kFooterPartB);
  engine::VisualElement& spinnerB = *partB.Q(StudioTexts::kSpinner);
  engine::VisualElement& spinnerA = *MainStudioPanel::GetFooterPartA(*panel).Q(StudioTexts::kSpinner);
  Frame(0.25);
  Frame(0.25);
  EXPECT_NEAR(Rotation(spinnerA), MainStudioPanel::SpinnerDegrees(), kTolDeg);
  EXPECT_NEAR(Rotation(spinnerB), MainStudioPanel::SpinnerDegrees(), kTolDeg);
  // Without this check two spinners stuck at 0 degrees would pass, because they would match a
  // shared angle of 0.
  EXPECT_GT(MainStudioPanel::SpinnerDegrees(), 0.0f);
  panel->Reinitialize();
  Frames(2);
  EXPECT_EQ(panel->DocumentPreparations(), 2);
}

TEST_F(MainStudioControlsTest, TheControlsAreBuiltOverTheirHosts) {
  const auto data = SolverDataC::CreateDefault();
  // Set before the editor is created, so finding 0.75 in its model shows the value came from the
  // data passed in.
  data->Profile->Row2.HalfWidth = 0.75f;
  auto editor = panel->CreateConfigEditor(*data, nullptr);
  EXPECT_EQ(editor->Model().PrimaryProfile().Row2.HalfWidth, 0.75f);
  EXPECT_NE(panel->Host(StudioTexts::kConfigHost).Q(editor->Row("cfg-tail")->name()), nullptr);

  auto body = panel->CreateDiagram(0, {"hips"});
  auto hand = panel->CreateDiagram(2, {"hips"});
  // Compares addresses: the diagram's line element must itself be the first child of the host with
  // the same index, 0 or 2.
  EXPECT_EQ(&body->Lines(), panel->Host(StudioTexts::kDiagramHosts[0]).ElementAt(0));
  EXPECT_EQ(&hand->Lines(), panel->Host(StudioTexts::kDiagramHosts[2]).ElementAt(0));

  auto bar = panel->CreatePlaybackBar();
  EXPECT_TRUE(bar->IsPaused());
  EXPECT_EQ(bar->Root().parent()->name(), StudioTexts::kPlaybackHost);

  SkeletonOptions source;
  auto options = panel->CreateOptionsView(source);
  EXPECT_NE(options->SectionA().group, nullptr);
  editor->Unbind();
  body->Unbind();
  hand->Unbind();
  // Unbinding the body diagram took its line element out of the host, so the lookup by name finds
  // nothing.
  EXPECT_EQ(panel->Host(StudioTexts::kDiagramHosts[0]).Q(DiagramTexts::kLinesName), nullptr);
}

}  // namespace
}  // namespace appweave
