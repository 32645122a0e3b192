// The studio page's secondary area flows on a page with a stand-in frame: the count page, and the
// issue page's messages, texts and the two choices (only the second runs the continuation).
#include "app/ui/studio/StudioPageFlows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/framework/seams/PageServiceFakes.h"
#include "app/foundation/TextUtil.h"
#include "app/ui/studio/StudioPanelTexts.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiEvents.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave {
namespace {

namespace T = StudioPanelTexts;

// The flows look these elements up by name, so the names have to match the StudioPanelTexts
// constants that the tests pass to Find. The area starts with display none, so a later IsShown
// check proves that a routine showed it. The 40px inline height on secondary-sized gives the issue
// page a value to clear.
constexpr std::string_view kArea = R"(<Document>
  <VisualElement name="secondary-area" style="display: none; height: 300px">
    <Label name="secondary-count" text=""/>
    <VisualElement name="secondary-marked"/>
    <Label name="secondary-heading" text=""/>
    <Label name="secondary-body" text=""/>
    <VisualElement name="secondary-sized" style="height: 40px"/>
    <Button name="secondary-first" text="Back" style="height: 30px; width: 80px"/>
    <Button name="secondary-second" text="Continue" style="height: 30px; width: 80px"/>
  </VisualElement>
</Document>)";

// With all four insets at 0, FrameBody fills its parent. It is added to the root after the page,
// so it lies over the page's buttons.
constexpr std::string_view kFrameParts = R"(<Document>
  <VisualElement name="FrameBody" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0">
    <VisualElement name="BodyGroup" style="height: 400px"/>
    <VisualElement name="BodyGroupSlot" style="height: 100px"/>
  </VisualElement>
</Document>)";

class FlowPage : public ui::UiPagePanel {};

class StudioPageFlowsTest : public ui::test_support::FrameworkTest {
 protected:
  // The recorders are installed before the page exists, so nothing it reports is missed. The area
  // can only be looked up once MakePanel has built the markup, and shared_from_this turns the
  // found reference into the owning pointer that the routines take.
  void SetUp() override {
    FrameworkTest::SetUp();
    TelemetrySeam::Install(telemetry);
    MessageQueueSeam::Install(messages);
    page = MakePanel<FlowPage>(kArea);
    Root().Add(ui::test_support::StandInPageFrame::Make(kFrameParts));
    page->messagePresenter = std::make_shared<ui::FakeMessagePresenter>(std::make_shared<engine::VisualElement>());
    area = Find("secondary-area").shared_from_this();
    Frames(2);
  }
  // Clears both seams so that this test's recorders do not stay installed for the next one, then
  // tears down the base last, the reverse of SetUp.
  void TearDown() override {
    TelemetrySeam::Install(nullptr);
    MessageQueueSeam::Install(nullptr);
    FrameworkTest::TearDown();
  }
  // The frame stand-in covers the page: the click is sent to the button itself.
  void Press(const char* name) {
    engine::ClickEvent click;
    click.button = 0;
    Find(name).SendEvent(click);
  }
  std::string Text(const char* name) { return Find<engine::TextElement>(name).text(); }
  // Returns while the routine is still waiting for a button. The lambda keeps the raw pointer, so
  // the caller's counter must outlive the routine. The two entries cover an item with several
  // reasons and one with none; with the total of 5 they give the heading "2 of 5".
  void RunIssuePage(int* continued) {
    page->StartCoroutine(StudioPageFlows::IssuePageRoutine(
        page, area, {{"Robot.fbx", std::vector<std::string>{"no skeleton", "no mesh"}}, {"Box.fbx", std::nullopt}}, 5,
        [continued] { ++*continued; }));
    Frames(3);
  }

  std::shared_ptr<test_support::RecordingTelemetry> telemetry = std::make_shared<test_support::RecordingTelemetry>();
  std::shared_ptr<test_support::RecordingMessages> messages = std::make_shared<test_support::RecordingMessages>();
  engine::Ref<FlowPage> page;
  std::shared_ptr<engine::VisualElement> area;
};

TEST_F(StudioPageFlowsTest, TheCountPageShowsTheCountAndTheArea) {
  page->StartCoroutine(StudioPageFlows::ShowCountRoutine(page, area, 3));
  Frames(3);
  EXPECT_EQ(Text(T::kAreaCount), "3 items to set up");
  EXPECT_TRUE(Find(T::kAreaMarked).ClassListContains(T::kAreaCountedClass));
  EXPECT_TRUE(ui::UiPanelBase::IsShown(*area));
}

TEST_F(StudioPageFlowsTest, TheIssuePageWaitsForAChoiceAndOnlyContinueGoesOn) {
  // Set beforehand as the count page would leave it, so the check below shows that the issue page
  // removes it.
  Find(T::kAreaMarked).AddToClassList(T::kAreaCountedClass);
  int continued = 0;
  RunIssuePage(&continued);
  EXPECT_EQ(Text(T::kAreaHeading), "2 of 5 items could not be opened");
  EXPECT_EQ(Text(T::kAreaBody), "Robot.fbx\nBox.fbx\nContinue with the others, or go back.");
  EXPECT_FALSE(Find(T::kAreaMarked).ClassListContains(T::kAreaCountedClass));
  EXPECT_FALSE(Find(T::kAreaSized).style().Get(engine::StyleProperty::Height).HasValue());
  ASSERT_EQ(messages->posted.size(), 2u);
  // Reasons are joined with "; " after "Details:". An item without reasons keeps only the space
  // after its wrapped name.
  EXPECT_EQ(messages->posted[0].first, TextUtil::Wrap("Robot.fbx") + " Details: no skeleton; no mesh");
  EXPECT_EQ(messages->posted[1].first, TextUtil::Wrap("Box.fbx") + " ");
  EXPECT_EQ(messages->posted[1].second, MessageKind::Error);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(*area));

  Press(T::kAreaSecondButton);
  Frames(2);
  EXPECT_EQ(continued, 1);
  EXPECT_FALSE(ui::UiPanelBase::IsShown(*area));
  EXPECT_EQ(telemetry->Of(16, 0).size(), 1u);

  // The second run shares the counter, so a value still at 1 after the first button means the
  // continuation did not run again.
  RunIssuePage(&continued);
  Press(T::kAreaFirstButton);
  Frames(2);
  EXPECT_EQ(continued, 1);
  EXPECT_FALSE(ui::UiPanelBase::IsShown(*area));
  // Asserted rather than expected, because the next line indexes the first event.
  ASSERT_EQ(telemetry->Of(16, 3).size(), 1u);
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(telemetry->Of(16, 3)[0]->properties, T::kKeyTab)), T::kIssueBackValue);
}

}  // namespace
}  // namespace appweave
