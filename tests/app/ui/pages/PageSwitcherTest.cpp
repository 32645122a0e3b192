/*
 * Builds a small document with three pages of three, one and no steps, wraps its root in a
 * PageSwitcher and checks which elements are shown as pages are selected and stepped through.
 * Moves and collapsing also go to a recording telemetry, whose events are read by position, so the
 * order of calls within a test matters. The last test uses the same document to check labelled
 * buttons created from markup.
 */
#include "app/ui/pages/PageSwitcher.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/pages/LabeledButton.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/ui/ScrollView.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

using engine::VisualElement;

// An empty behaviour that gives MakePanel something to put the document on; the switcher itself is
// a plain object and not a component.
class SwitcherHost : public engine::MonoBehaviour {};

class PageSwitcherTest : public test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // The markup below uses the LabeledButton tag, so the page elements are registered before it
    // is parsed.
    RegisterPageElements();
    MakePanel<SwitcherHost>(R"(<Document>
      <VisualElement name="switcher">
        <ScrollView name="switcher-steps">
          <VisualElement name="Tracking" class="switcher-page">
            <VisualElement name="t1" class="switcher-step"/>
            <VisualElement name="t2" class="switcher-step"/>
            <VisualElement name="t3" class="switcher-step"/>
          </VisualElement>
          <VisualElement name="GettingStarted" class="switcher-page">
            <VisualElement name="g1" class="switcher-step"/>
          </VisualElement>
          <VisualElement name="Empty" class="switcher-page"/>
        </ScrollView>
        <Button name="switcher-previous"/>
        <Button name="switcher-next"/>
        <Button name="switcher-expand"/>
        <Button name="switcher-collapse"/>
        <LabeledButton name="pair" label-text="Exposure"/>
        <LabeledButton name="bare"/>
      </VisualElement>
    </Document>)");
    Frames(2);
    // The switcher works on elements that already exist, so it is made after the panel and handed
    // the element that encloses the pages and buttons.
    switcher = std::make_unique<PageSwitcher>(Find("switcher"));
  }
  bool Shown(std::string_view name) { return UiPanelBase::IsShown(Find(name)); }
  const std::vector<test_support::RecordingTelemetry::Event>& Events() { return state.Telemetry->Events; }

  // Declared before the switcher and so destroyed after it: the recording telemetry is still there
  // while the switcher goes.
  test_support::AppStateScope state;
  std::unique_ptr<PageSwitcher> switcher;
};

TEST_F(PageSwitcherTest, StepsThroughTheSelectedPageAndReportsEachMove) {
  switcher->Select("Tracking");
  EXPECT_TRUE(Shown("t1"));
  EXPECT_FALSE(Shown("t2"));
  EXPECT_FALSE(Shown("GettingStarted"));
  // On the first of three steps there is nothing to go back to, so only the next button shows.
  EXPECT_FALSE(Shown("switcher-previous"));
  EXPECT_TRUE(Shown("switcher-next"));
  switcher->Step(1);
  switcher->Step(1);
  EXPECT_TRUE(Shown("t3"));
  EXPECT_TRUE(Shown("switcher-previous"));
  EXPECT_FALSE(Shown("switcher-next"));
  // Two steps give two events; Select sent none of its own.
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[1].Kind, 15);
  EXPECT_EQ(std::get<std::int32_t>(Events()[1].Properties[1].second), 2);
  EXPECT_EQ(std::get<std::int32_t>(Events()[1].Properties[2].second), 3);
  // Past the last step: nothing changes and nothing is sent, but the view scrolls to the top.
  Find<engine::ScrollView>("switcher-steps").SetScrollOffset(engine::Vector2(0, 30));
  switcher->Step(1);
  EXPECT_EQ(Events().size(), 2u);
  EXPECT_EQ(Find<engine::ScrollView>("switcher-steps").scrollOffset(), engine::Vector2(0, 0));

  Click(Find("switcher-collapse"));
  EXPECT_TRUE(Find("switcher").ClassListContains(PageTexts::kSwitcherCollapsedClass));
  // Collapsing hides this button although the last step, still selected, had it shown.
  EXPECT_FALSE(Shown("switcher-previous"));
  EXPECT_TRUE(Shown("switcher-expand"));
  ASSERT_EQ(Events().size(), 3u);
  EXPECT_EQ(std::get<std::string>(Events()[2].Properties[0].second), "Tracking");
  EXPECT_EQ(std::get<std::string>(Events()[2].Properties[1].second), "collapse");
}

TEST_F(PageSwitcherTest, TheSpecialPageAndAPageWithoutSteps) {
  switcher->Select("GettingStarted");
  // The special page's markup name is turned into lower case with an underscore, while Tracking
  // was reported above just as the markup spells it.
  EXPECT_EQ(switcher->GetPageName(), "getting_started");
  EXPECT_TRUE(Find("switcher").ClassListContains(PageTexts::kSwitcherSpecialClass));
  EXPECT_FALSE(Shown("switcher-previous"));  // a single step
  EXPECT_FALSE(Shown("switcher-next"));
  switcher->Select("Empty");
  // Selecting another page has to take the special class off again, since it sits on the shared
  // switcher element and not on the page.
  EXPECT_FALSE(Find("switcher").ClassListContains(PageTexts::kSwitcherSpecialClass));
  // -1 stands for no step at all; 0 would mean the first step.
  EXPECT_EQ(switcher->StepIndex(), -1);
  EXPECT_FALSE(Shown("switcher-next"));
}

TEST_F(PageSwitcherTest, LabeledButtonsFromMarkup) {
  auto& pair = Find<LabeledButton>("pair");
  EXPECT_EQ(pair.Text(), "Exposure");
  EXPECT_EQ(pair.Label().name(), PageTexts::kLabeledButtonLabel);
  EXPECT_TRUE(pair.Button().ClassListContains(PageTexts::kLabeledButtonButtonClass2));
  // Without a label-text attribute the text is empty, and the button is still built.
  EXPECT_EQ(Find<LabeledButton>("bare").Text(), "");
}

}  // namespace
}  // namespace appweave::ui
