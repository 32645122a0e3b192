// Presses on the studio page's background and the steps' report values.
#include <gtest/gtest.h>

#include <memory>

#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/seams/FakeRecordCatalog.h"
#include "app/ui/studio/seams/FakeStudioPanels.h"
#include "app/ui/studio/seams/FakeViewportCamera.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {
namespace {

// Checks which presses on the page background clear the selection and which values each step
// reports, with a StudioController wired to fake lists and a fake camera. The constructor builds a
// small tree in which page holds keeper and open, and keeper holds inside, so a press can land on
// a keeper, below one or beside it. Steps 0 and 3 read the two catalogs, while step 2 reads the
// toggles of the panel it is given. FillStepValues then gathers the steps into one payload. The
// controller gets plain pointers to these members, so they must live as long as it is used.
class StudioControllerPointerTest : public ::testing::Test {
 protected:
  StudioControllerPointerTest() {
    controller.objectList = &objectList;
    controller.mainView = &mainView;
    controller.firstList = &first;
    controller.secondList = &second;
    page->Add(keeper);
    page->Add(open);
    keeper->Add(inside);
    // The null entry is deliberate input: a press on open must get past it, and a press with no
    // element must not count as matching it.
    controller.selectionKeepers = {keeper.get(), nullptr};
  }
  FakeStudioObjectList objectList;
  FakeViewportCamera mainView;
  FakeRecordCatalog first{"body", 2};
  FakeRecordCatalog second{"hand", 1};
  StudioController controller;
  std::shared_ptr<engine::VisualElement> page = std::make_shared<engine::VisualElement>();
  std::shared_ptr<engine::VisualElement> keeper = std::make_shared<engine::VisualElement>();
  std::shared_ptr<engine::VisualElement> inside = std::make_shared<engine::VisualElement>();
  std::shared_ptr<engine::VisualElement> open = std::make_shared<engine::VisualElement>();
};

TEST_F(StudioControllerPointerTest, PressesInsideAKeeperKeepTheSelectionOthersClearIt) {
  objectList.selected = 4;
  controller.OnPageContentPointerDown(inside.get());
  controller.OnPageContentPointerDown(keeper.get());
  EXPECT_EQ(objectList.selected, 4);
  // The count of zero shows that a kept selection is left alone, not selected a second time.
  EXPECT_EQ(mainView.Calls("SelectObject"), 0);
  controller.OnPageContentPointerDown(open.get());
  EXPECT_EQ(objectList.selected, -1);
  EXPECT_EQ(mainView.selected, -1);
  // The previous press left the selection at -1, so it is set again to make the next clear
  // visible.
  objectList.selected = 2;
  controller.OnPageContentPointerDown(nullptr);  // no element under the press
  EXPECT_EQ(objectList.selected, -1);
}

TEST_F(StudioControllerPointerTest, StepValuesAreTheListsObjectsOrThePanelsNamedToggles) {
  first.objects = {7, -1};
  second.objects = {3};
  // Steps 0 and 3 take their values from the catalogs, so they need no panel. Each key is the
  // record's name, and a record holding nothing is still reported, as -1.
  const auto step0 = controller.CollectStepValues(0, nullptr);
  ASSERT_EQ(step0.size(), 2u);
  EXPECT_EQ(std::get<std::int32_t>(step0.at("body0")), 7);
  EXPECT_EQ(std::get<std::int32_t>(step0.at("body1")), -1);
  EXPECT_EQ(std::get<std::int32_t>(controller.CollectStepValues(3, nullptr).at("hand0")), 3);

  auto named = std::make_shared<engine::Toggle>();
  named->SetName("use-spring");
  named->SetValueWithoutNotify(true);
  page->Add(named);
  page->Add(std::make_shared<engine::Toggle>());  // unnamed: not reported
  const auto step2 = controller.CollectStepValues(2, page.get());
  ASSERT_EQ(step2.size(), 1u);
  EXPECT_TRUE(std::get<bool>(step2.at("use-spring")));
}

TEST_F(StudioControllerPointerTest, TheStepReportKeepsEachStepsValuesByItsRuleUnderItsReportName) {
  first.objects = {7, -1};
  second.objects = {3};
  auto named = std::make_shared<engine::Toggle>();
  named->SetName("use-spring");
  named->SetValueWithoutNotify(true);
  page->Add(named);
  auto empty = std::make_shared<engine::VisualElement>();
  // Steps 0 (body list, only body1 kept), 1 (a panel without toggles), 2 (the page's toggle),
  // 3 (hand list, nothing kept).
  controller.stepViews.panels = {nullptr, empty.get(), page.get(), nullptr};
  controller.stepReportNames = {"bodies", "look", "shape", "hands"};
  // A null rule keeps every value, as step 2's toggle shows. The rule for step 0 gets the record
  // name and lets only body1 through, although its value is -1.
  controller.stepValueRules = {[](const std::string& name) { return name == "body1"; }, nullptr, nullptr,
                               [](const std::string&) { return false; }};
  std::map<std::string, StudioController::StepValues> payload{{"run", {}}};
  controller.FillStepValues(payload);
  // The three entries are run, which was there before and must survive, plus bodies and shape. A
  // step left with no values adds no entry at all, whether its panel was empty or its rule dropped
  // everything.
  ASSERT_EQ(payload.size(), 3u);
  EXPECT_TRUE(payload.contains("run"));
  ASSERT_EQ(payload.at("bodies").size(), 1u);
  EXPECT_EQ(std::get<std::int32_t>(payload.at("bodies").at("body1")), -1);
  EXPECT_TRUE(std::get<bool>(payload.at("shape").at("use-spring")));
  EXPECT_FALSE(payload.contains("look"));
  EXPECT_FALSE(payload.contains("hands"));
}

}  // namespace
}  // namespace appweave
