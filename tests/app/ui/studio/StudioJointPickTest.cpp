// The studio controller with the real joint lists and pictures: a row's pick, then a chosen bone
// assigns it, in the body and in the finger list, and the pictures follow the lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/seams/TelemetrySeam.h"
#include "app/pose/SolverDataC.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/StudioJointPanels.h"
#include "app/ui/studio/data/StudioEditorNames.h"
#include "app/ui/studio/seams/FakeStudioWidgets.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/UiEvents.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"
#include "tests/app/ui/studio/StudioJointPanelsTestSupport.h"

namespace appweave {
namespace {

// Drives one studio controller wired to real body and finger joint panels, with fake studio
// widgets standing in for the views. A pick starts either in a controller call or in a click on a
// row's button, and a bone chosen while it is active lands in the picked row. The tests then read
// the result back from the rows, the picture markers and the controller's collected picks.
class PickHost : public ui::UiPanelBase {};

class StudioJointPickTest : public ui::test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    TelemetrySeam::Install(telemetry);
    host = MakePanelFromFile<PickHost>(StudioEditorNames::kDocument);
    // Objects in these tests are indices into this bone list, so 3 is hand_l and 4 is thumb_l.
    // Each parent entry is the index of the bone before it, with -1 for the root. The set-up keeps
    // plain pointers to the root, the host and the solver data, so all three must outlive the
    // panels.
    panels = std::make_unique<StudioJointPanels>(test_support::JointPanelsSetup(
        Root(), *host, *solverData, {"hips", "spine", "arm_l", "hand_l", "thumb_l"}, {-1, 0, 1, 2, 3}));
    widgets.Connect(controller);
    panels->Connect(controller);
    // Routines are dropped unrun, so a test can only see that one was created.
    controller.startRoutine = [](engine::IEnumerator) {};
    controller.hasSideEntries = [](bool) { return true; };
  }
  void TearDown() override {
    // The panels go first, while the document and host they point to still exist.
    panels.reset();
    TelemetrySeam::Install(nullptr);
    FrameworkTest::TearDown();
  }

  std::shared_ptr<test_support::RecordingTelemetry> telemetry = std::make_shared<test_support::RecordingTelemetry>();
  std::shared_ptr<SolverDataC> solverData = SolverDataC::CreateDefault();
  engine::Ref<PickHost> host;
  std::unique_ptr<StudioJointPanels> panels;
  FakeStudioWidgets widgets{1, 1};
  StudioController controller;
};

TEST_F(StudioJointPickTest, APickedRowTakesTheChosenBoneInBothLists) {
  controller.PickRecord(*panels->bodyRows, 4);  // the left hand row
  EXPECT_TRUE(panels->bodyMap->Marker(4)->ClassListContains("map-marker-selected"));
  EXPECT_EQ(controller.PickCaption(), std::string("Choose the node for left hand in the list or the view"));
  // With body row 4 picked, choosing bone 3 assigns it there, and the marker's tooltip becomes
  // that bone's name, hand_l.
  controller.SelectObjectWithReport(3, "view");
  EXPECT_EQ(panels->bodyRows->ObjectOfRecord(4), 3);
  EXPECT_EQ(panels->bodyMap->Marker(4)->tooltip, "hand_l");

  controller.PickRecord(*panels->fingerRows, 0);  // the left thumb row
  EXPECT_TRUE(panels->handMapA->Marker(0)->ClassListContains("map-marker-selected"));
  // Only one pick is active across both lists, so picking a finger row clears the body marker's
  // highlight.
  EXPECT_FALSE(panels->bodyMap->Marker(4)->ClassListContains("map-marker-selected"));
  controller.SelectObjectWithReport(4, "list");
  EXPECT_EQ(panels->fingerRows->ObjectOfRecord(0), 4);
  EXPECT_EQ(panels->handMapA->Marker(0)->tooltip, "thumb_l");
  // The keys are ids, not row positions: body row 4 reports under 5 and finger row 0 under 25.
  EXPECT_EQ(controller.CollectPickedIds(), (std::map<std::int32_t, std::int32_t>{{5, 3}, {25, 4}}));
}

TEST_F(StudioJointPickTest, RowButtonsAndMarkersReachTheController) {
  engine::ClickEvent click;
  Root().Q(StudioEditorNames::kFingerRows)->Q("left-index")->Q<engine::Button>("joint-row-select")->clickable().Invoke(click);
  ASSERT_TRUE(controller.ActivePick().has_value());
  EXPECT_EQ(controller.ActivePick()->list, panels->fingerRows.get());
  EXPECT_EQ(controller.ActivePick()->index, 1);
  EXPECT_TRUE(panels->handMapA->Marker(1)->ClassListContains("map-marker-selected"));

  // Entering the body picture's head marker hovers the head row.
  engine::PointerEnterEvent enter;
  panels->bodyMap->Marker(1)->SendEvent(enter);
  EXPECT_EQ(panels->bodyRows->HoveredRow(), 1);
  EXPECT_TRUE(panels->bodyMap->Marker(1)->ClassListContains("map-marker-hovered"));

  // A marker of an assigned row focuses its bone instead of picking.
  panels->bodyRows->Assign(1, 2);
  engine::ClickEvent markerClick;
  panels->bodyMap->Marker(1)->SendEvent(markerClick);
  EXPECT_EQ(widgets.mainView.Calls("CreateFocusRoutine"), 1);

  panels->Dispose();
  engine::PointerEnterEvent after;
  panels->bodyMap->Marker(4)->SendEvent(after);
  // The earlier hover on row 1 is gone and the new event did not set 4, so disposing both clears
  // the hover and stops the markers from reaching the rows.
  EXPECT_EQ(panels->bodyRows->HoveredRow(), -1);
}

}  // namespace
}  // namespace appweave
