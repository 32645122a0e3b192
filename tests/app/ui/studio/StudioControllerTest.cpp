// The studio controller's hover, pick and activation operations, driven as the studio's
// callbacks and per-frame loop drive them, against recording stand-ins of its widgets.
#include "app/ui/studio/StudioController.h"

#include <gtest/gtest.h>

#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/StudioTexts.h"
#include "app/ui/studio/seams/FakeStudioWidgets.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

// Exercises the controller's state for hover, pick, selection and step changes, and checks what it
// pushes to the widgets and to telemetry. FakeStudioWidgets connects its fakes to the controller,
// and the fixture's references give the tests short names for them. Tests set up records by
// writing objects and chains straight into the fake catalogs, call a controller operation, then
// read back what the fakes recorded. In these fakes -1 stands for no object, no record or no
// selection.
class StudioControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TelemetrySeam::Install(telemetry);
    widgets.Connect(controller);
    // The routine is only counted and never advanced here, so a test sees that one was started but
    // none of its later steps.
    controller.startRoutine = [this](engine::IEnumerator) { ++routinesStarted; };
    // The flags are read at the time of the call, so a test can change leftEntries between two
    // picks.
    controller.hasSideEntries = [this](bool side) { return side ? leftEntries : rightEntries; };
    controller.configEditor = &editor;
    controller.stepNames = {"Body", "Limbs", "Shape", "Hands", "Check"};
    controller.stepReportNames = {"body", "limbs", "shape", "hands", "check"};
    controller.runValue = "run-1";
  }
  // The seam is installed on the type, not on the controller, so it has to be emptied or the
  // recorder would stay in place after this test.
  void TearDown() override { TelemetrySeam::Install(nullptr); }

  // Adds up the call counters of the widgets that take hover. The camera is counted by HoverObject
  // alone, so its other calls do not disturb a comparison of the sum before and after an
  // operation.
  int Pushes() const {
    return objectList.calls + view.Calls("HoverObject") + first.hoverCalls + second.hoverCalls + detail1.calls +
           detail2.calls + detail3.calls + body.calls + leftHand.calls + rightHand.calls;
  }

  std::shared_ptr<test_support::RecordingTelemetry> telemetry =
      std::make_shared<test_support::RecordingTelemetry>();
  // Has to stay above the references below: members are initialized in declaration order, and
  // those references bind to parts of this object.
  FakeStudioWidgets widgets{6, 4};
  FakeStudioObjectList& objectList = widgets.objectList;
  FakeViewportCamera& view = widgets.mainView;
  ConfigEditorModel editor{ProfileCurveSet(), ProfileCurveSet(), ConfigOptionValues()};
  FakeRecordCatalog& first = widgets.first;
  FakeRecordCatalog& second = widgets.second;
  FakeRecordDetailPanel &detail1 = widgets.detail1, &detail2 = widgets.detail2, &detail3 = widgets.detail3;
  FakeDiagram &body = widgets.body, &leftHand = widgets.leftHand, &rightHand = widgets.rightHand;
  StudioController controller;
  int routinesStarted = 0;
  bool leftEntries = true;
  bool rightEntries = true;
};

TEST_F(StudioControllerTest, HoverReachesEveryWidgetOnceAndTheSameTripleAgainPushesNothing) {
  // Record 2 of the first list holds object 7. Hovering the object must therefore reach the lists
  // as record index 2, and the views and diagrams as object 7. No second-list record holds it, so
  // that list gets -1.
  first.objects[2] = 7;
  controller.HoverObject(7, false);
  EXPECT_EQ(objectList.hovered, 7);
  EXPECT_EQ(view.hovered, 7);
  EXPECT_EQ(first.hovered, 2);
  EXPECT_EQ(detail1.hovered, 2);
  EXPECT_EQ(second.hovered, -1);
  EXPECT_EQ(body.hovered, 7);
  EXPECT_EQ(rightHand.hovered, 7);
  const int pushes = Pushes();
  // The triple is object, first-list record and second-list record, and 7, 2, -1 is what the hover
  // above already set. The next call changes only its flag, and that does not count as a new hover
  // either.
  controller.SyncHover(7, 2, -1);
  controller.HoverObject(7, true);
  EXPECT_EQ(Pushes(), pushes);

  // Hovering a record row hovers its object, and only that list's record.
  second.objects[1] = 9;
  // Record 1 leads to object 9. The first list drops its hover because none of its records holds
  // 9.
  controller.HoverSecondRecord(1);
  EXPECT_EQ(controller.HoveredObject(), 9);
  EXPECT_EQ(first.hovered, -1);
  EXPECT_EQ(second.hovered, 1);
  EXPECT_EQ(detail3.hovered, 1);
}

TEST_F(StudioControllerTest, PollHoverPrefersTheListRowAndClearsOnlyALatchedHover) {
  // Both sources offer an object, row 4 and pick 5, so the result shows which one wins.
  objectList.pointerRow = 4;
  view.pickResult = 5;
  controller.PollHover();
  EXPECT_EQ(controller.HoveredObject(), 4);
  EXPECT_TRUE(controller.ViewMarkerOn());

  // Nothing under the pointer and the list hidden: the latched hover is cleared next frame.
  objectList.shown = false;
  view.pickResult = -1;
  // pointerRow still holds 4, so it is the hidden list that keeps the row from being used. With
  // the pick at -1 neither source yields an object.
  controller.PollHover();
  EXPECT_EQ(controller.HoveredObject(), -1);
  EXPECT_FALSE(controller.ViewMarkerOn());

  // An unlatched hover (from a record row) stays.
  first.objects[0] = 3;
  controller.HoverFirstRecord(0);
  // The list is still hidden and the pick still empty, the same input that cleared the hover
  // before. Object 3 survives because it came from a record row and not from polling.
  controller.PollHover();
  EXPECT_EQ(controller.HoveredObject(), 3);
}

TEST_F(StudioControllerTest, PickingHighlightsTheChainAndPickingAgainClears) {
  // The chain has four objects. The first, 10, becomes the head and 11 and 12 the rest, while the
  // last, 13, is neither highlighted in the view nor marked in the list.
  first.chains[1] = {10, 11, 12, 13};
  controller.PickRecord(first, 1);
  ASSERT_TRUE(controller.ActivePick().has_value());
  EXPECT_EQ(first.selected, 1);
  EXPECT_EQ(detail1.selected, 1);
  EXPECT_EQ(view.chainHead, 10);
  EXPECT_EQ(view.chainRest, (std::vector<std::int32_t>{11, 12}));
  EXPECT_EQ(objectList.marks, (std::vector<std::int32_t>{10, 11, 12}));
  ASSERT_TRUE(controller.PickCaption().has_value());
  EXPECT_NE(controller.PickCaption()->find("Record body1"), std::string::npos);

  // Picking the record that is already picked works as a toggle: it drops the pick, the caption,
  // the chain and the marks, and sets both lists and their detail panels back to -1.
  controller.PickRecord(first, 1);
  EXPECT_FALSE(controller.ActivePick().has_value());
  EXPECT_FALSE(controller.PickCaption().has_value());
  EXPECT_EQ(first.selected, -1);
  EXPECT_EQ(second.selected, -1);
  EXPECT_EQ(detail2.selected, -1);
  EXPECT_EQ(view.chainHead, -1);
  EXPECT_TRUE(view.chainRest.empty());
  EXPECT_TRUE(objectList.marks.empty());

  // A second-list record of a side without entries only clears the pick.
  controller.PickRecord(first, 2);
  leftEntries = false;
  // Record 0 of the second list belongs to the left side, whose flag is now off. The earlier pick
  // of first-list record 2 is dropped and nothing takes its place.
  controller.PickRecord(second, 0);
  EXPECT_FALSE(controller.ActivePick().has_value());
  leftEntries = true;
  controller.PickRecord(second, 0);
  ASSERT_TRUE(controller.ActivePick().has_value());
  // A pick in the second list is shown in two detail panels, where a first-list pick went to
  // detail1.
  EXPECT_EQ(detail2.selected, 0);
  EXPECT_EQ(detail3.selected, 0);
}

TEST_F(StudioControllerTest, SelectingWithAPickAssignsAndReports) {
  first.objects[3] = 6;  // object 6 already held by record 3
  controller.PickRecord(first, 1);
  // With record 1 picked, the object is assigned instead of selected. Record 3 loses it, so one
  // object is not left in two records, and the view's selection stays at -1.
  controller.SelectObjectWithReport(6, "view");
  EXPECT_EQ(first.objects[1], 6);
  EXPECT_EQ(first.objects[3], -1);
  EXPECT_EQ(view.selected, -1);
  const auto events = telemetry->Of(16, 1);
  ASSERT_EQ(events.size(), 1u);
  const TelemetryProperties& p = events[0]->properties;
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(p, StudioTexts::kKeyRecordKind)), StudioTexts::kRecordKindFirst);
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(p, StudioTexts::kKeyRecordName)), "body1");
  EXPECT_TRUE(std::get<bool>(*Telemetry::Find(p, StudioTexts::kKeyAssigned)));
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(p, StudioTexts::kKeyCaller)), "view");

  // Without a pick it only selects.
  controller.ClearPick();
  controller.SelectObjectWithReport(4, "view");
  EXPECT_EQ(view.selected, 4);
  EXPECT_EQ(objectList.selected, 4);
  EXPECT_TRUE(objectList.revealed);
  // Still the single event from the assignment: selecting without a pick reports nothing.
  EXPECT_EQ(telemetry->Of(16, 1).size(), 1u);
}

TEST_F(StudioControllerTest, ActivatingAnObjectNoRecordHoldsStillReportsWithoutAName) {
  controller.ActivateObject(8, "diagram", "click");
  const auto events = telemetry->Of(16, 8);
  ASSERT_EQ(events.size(), 1u);
  const TelemetryProperties& p = events[0]->properties;
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(p, StudioTexts::kKeyRecordKind)), "diagram");
  // The name property is still sent, but with an empty value, so the event keeps its four
  // properties whether or not a record holds the object.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(*Telemetry::Find(p, StudioTexts::kKeyName)));
  EXPECT_EQ(view.focused, (std::vector<std::int32_t>{8}));
  EXPECT_EQ(routinesStarted, 1);

  // Now a record holds object 8, so the second event carries that record's name.
  second.objects[2] = 8;
  controller.ActivateObject(8, "diagram", "click");
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(telemetry->Of(16, 8)[1]->properties, StudioTexts::kKeyName)),
            "hand_left_2");

  controller.ActivateObject(-1, "diagram", "click");  // only deselects
  EXPECT_EQ(telemetry->Of(16, 8).size(), 2u);
  EXPECT_EQ(view.selected, -1);
}

TEST_F(StudioControllerTest, CollectedIdsTakeTheSecondListsValueOnEqualKeys) {
  // The keys are record indexes. Index 0 keeps 3 because the second list's -1 does not overwrite
  // it, index 1 is -1 in both lists and is left out, and index 2 goes from 5 to 9.
  first.objects = {3, -1, 5};
  second.objects = {-1, -1, 9, -1};
  const auto ids = controller.CollectPickedIds();
  EXPECT_EQ(ids, (std::map<std::int32_t, std::int32_t>{{0, 3}, {2, 9}}));
}

TEST_F(StudioControllerTest, GoingBackKeepsThePassedStepsDone) {
  // Progress remembers the furthest step, 3, after going back to 1. Steps below it count as done
  // except the selected one, which gives done for 0 and 2 only. A done tab shows its bare name,
  // the others get their number in front, counted from 1.
  controller.SetMode(3);
  controller.SetMode(1);
  EXPECT_EQ(controller.Progress(), 3);
  const auto& tabs = controller.Tabs();
  ASSERT_EQ(tabs.size(), 5u);
  const bool done[] = {true, false, true, false, false};
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tabs[i].done, done[i]);
    EXPECT_EQ(tabs[i].selected, i == 1);
  }
  EXPECT_EQ(tabs[0].caption, "Body");
  EXPECT_EQ(tabs[1].caption, "2. Limbs");
  EXPECT_EQ(tabs[4].caption, "5. Check");

  // With free navigation no step counts as passed, even though progress had reached 3, so tabs 0
  // and 2 lose their done state and Shape gets its number back.
  controller.freeNavigation = true;
  controller.UpdateModeTabs(1);
  EXPECT_FALSE(controller.Tabs()[0].done);
  EXPECT_EQ(controller.Tabs()[2].caption, "3. Shape");
}

TEST_F(StudioControllerTest, StepChangesReportOnlyRealChangesAndStayInRange) {
  first.chains[0] = {1};
  controller.PickRecord(first, 0);
  controller.SetModeWithReport(0, "tab");  // the current step: no report, and the pick stays
  EXPECT_TRUE(telemetry->events.empty());
  EXPECT_TRUE(controller.ActivePick().has_value());

  // Moves from step 0 to step 1. The event names steps by their report names: kKeyAssigned carries
  // the step left and kKeyFlag the step entered.
  controller.NextMode();
  ASSERT_EQ(telemetry->Of(16, 1).size(), 1u);
  const TelemetryProperties& p = telemetry->Of(16, 1)[0]->properties;
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(p, StudioTexts::kKeyAssigned)), "body");
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(p, StudioTexts::kKeyFlag)), "limbs");
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(p, StudioTexts::kKeyRun)), "run-1");

  controller.PreviousMode();
  // The first call goes from 1 to 0 and is reported, the second finds no earlier step. Together
  // with NextMode that makes two events.
  controller.PreviousMode();  // step 0 stays
  EXPECT_EQ(controller.mode, 0);
  EXPECT_EQ(telemetry->Of(16, 1).size(), 2u);
  // SetMode itself sends no event, so the count below stays at two after the jump to the last
  // step.
  controller.SetMode(4);
  controller.NextMode();  // the last step stays
  EXPECT_EQ(controller.mode, 4);
  EXPECT_EQ(telemetry->Of(16, 1).size(), 2u);
}

}  // namespace
}  // namespace appweave
