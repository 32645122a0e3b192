/*
 * Drives the tabs of a page frame and checks what a click sets off: telemetry events, posted
 * messages, page changes, the sub-page number and the blink. A test selects a tab, runs a frame so
 * that the clickable looks are laid out, and then clicks through the panel or sends a click event
 * straight to a tab. The recorders and pages_ gather the results, while PageTracker, AppState and
 * the input source are static state that outlives a test, so tests set or restore what they depend
 * on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/PageTracker.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/UiTexts.h"
#include "tests/app/ui/framework/ListsTestSupport.h"
#include "tests/app/ui/framework/PageFrameTestSupport.h"

namespace appweave {
namespace {

using engine::PlayerLoop;
using test_support::PropertyText;

// Seconds per frame: 7 frames make one 350 ms blink step, and 6 frames stop 50 ms short of it.
constexpr double kFrame = 0.05;

class TabsTest : public test_support::PageFrameTest {
 protected:
  void SetUp() override {
    PageFrameTest::SetUp();
    frame_->SetIndicatorFlags(PaneFlags{true, true, true, true, false});
    PlayerLoop::RunFrame(kFrame);
    // Subscribed after the first frame, so pages_ holds just the changes that the test body
    // causes.
    pageHandler_ = PageTracker::AddPageChanged([this](const std::string& page) { pages_.push_back(page); });
  }
  void TearDown() override {
    // The handler captures this, so it has to go before the fixture does; a later page change
    // would otherwise call into a destroyed object.
    PageTracker::RemovePageChanged(pageHandler_);
    engine::Input::Source().Reset();
    PageFrameTest::TearDown();
  }
  // The enum value is the index into Tabs(), so the two orders must agree.
  const FrameTabParts& Tab(FrameTab t) const { return frame_->Tabs()[static_cast<std::size_t>(t)]; }
  // Reads the display value set on the element itself; a part inside a hidden parent still counts
  // as shown.
  static bool Shown(engine::VisualElement* e) {
    return e->style().Get(engine::StyleProperty::Display).enumValue == static_cast<int>(engine::DisplayStyle::Flex);
  }
  // Aims at the centre of the clickable look, which must be displayed and laid out by then: run a
  // frame between SelectTab and this call. The frame run here lets the click take effect before
  // the caller checks.
  void ClickTab(FrameTab t, int button = 0) {
    test_support::PointerScript(*panel_).Click(test_support::PointerScript::Centre(*Tab(t).unselectedPart), button);
    PlayerLoop::RunFrame(kFrame);
  }
  bool Blinking() const { return Tab(FrameTab::Connect).selectedPart->ClassListContains(UiTexts::kTabBlinkClass); }

  test_support::ScopedRecorders recorders_;
  int pageHandler_ = 0;
  std::vector<std::string> pages_;
};

TEST_F(TabsTest, SelectingATabShowsItsSelectedLookTheOthersClickableAndHidesTabsTwoAndFour) {
  frame_->SelectTab(FrameTab::Studio, true, true);
  EXPECT_TRUE(Shown(Tab(FrameTab::Studio).selectedPart));
  EXPECT_FALSE(Shown(Tab(FrameTab::Studio).unselectedPart));
  for (FrameTab t : {FrameTab::Connect, FrameTab::Library}) {
    EXPECT_FALSE(Shown(Tab(t).selectedPart));
    EXPECT_TRUE(Shown(Tab(t).unselectedPart));
  }
  for (FrameTab t : {FrameTab::Review, FrameTab::Extras}) {
    EXPECT_FALSE(Shown(Tab(t).selectedPart));
    EXPECT_FALSE(Shown(Tab(t).unselectedPart));
  }
  // The pointer is kept across the second SelectTab, so the selection must change the classes of
  // this same element.
  engine::VisualElement* first = Tab(FrameTab::Connect).marker;
  EXPECT_TRUE(first->ClassListContains(UiTexts::kTabMarkerFirstClass));
  EXPECT_FALSE(first->ClassListContains(UiTexts::kTabMarkerSecondClass));
  EXPECT_FALSE(Tab(FrameTab::Studio).marker->ClassListContains(UiTexts::kTabUnavailableClass));

  frame_->SelectTab(FrameTab::Connect, false, false);
  EXPECT_FALSE(first->ClassListContains(UiTexts::kTabMarkerFirstClass));
  EXPECT_TRUE(first->ClassListContains(UiTexts::kTabMarkerSecondClass));
  EXPECT_TRUE(Tab(FrameTab::Studio).marker->ClassListContains(UiTexts::kTabUnavailableClass));
}

TEST_F(TabsTest, OneClickAfterTwoSelectionsSendsOneEventAndReadsTheLatestAvailability) {
  // Two selections in a row would show up as two events if each one added its own click handler,
  // and as "unavailable" if the first call's value stuck.
  frame_->SelectTab(FrameTab::Connect, true, false);
  frame_->SelectTab(FrameTab::Connect, true, true);  // now available
  PlayerLoop::RunFrame(kFrame);
  ClickTab(FrameTab::Studio);
  ASSERT_EQ(recorders_.telemetry->events.size(), 1u);
  const auto& event = recorders_.telemetry->events[0];
  EXPECT_EQ(event.category, 2);
  EXPECT_EQ(event.kind, 1);
  ASSERT_EQ(event.properties.size(), 4u);
  EXPECT_EQ(PropertyText(event.properties, UiTexts::kTabEventTriggerKey), UiTexts::kTabEventTriggerText);
  EXPECT_EQ(PropertyText(event.properties, UiTexts::kTabEventCurrentKey), "Connect");
  EXPECT_EQ(PropertyText(event.properties, UiTexts::kTabEventTargetKey), "Studio");
  // std::get throws for any other alternative, so this also pins the value's type as bool.
  EXPECT_EQ(std::get<bool>(*Telemetry::Find(event.properties, UiTexts::kTabUnavailableClass)), false);
  EXPECT_TRUE(recorders_.messages->posted.empty());
  EXPECT_EQ(pages_.size(), 1u);  // the main page
  EXPECT_EQ(PageTracker::SubPage, 0);
}

TEST_F(TabsTest, UnavailableStudioTabPostsAWarningAndBlinksTheFirstTabFiveTimes) {
  frame_->SelectTab(FrameTab::Connect, false, false);
  PlayerLoop::RunFrame(kFrame);
  ClickTab(FrameTab::Studio);
  ASSERT_EQ(recorders_.messages->posted.size(), 1u);
  EXPECT_EQ(recorders_.messages->posted[0].second, MessageKind::Warning);
  EXPECT_EQ(recorders_.messages->posted[0].first, UiTexts::kTabUnavailableWarning);
  ASSERT_EQ(recorders_.telemetry->events.size(), 1u);
  // The event goes out even though the tab is unavailable; what is held back is the page change.
  EXPECT_EQ(std::get<bool>(*Telemetry::Find(recorders_.telemetry->events[0].properties, UiTexts::kTabUnavailableClass)), true);
  EXPECT_TRUE(pages_.empty());
  // Lit at the click, then dark, lit, dark, lit, dark every 350 ms; then it stops.
  std::vector<bool> looks;
  // Look i is taken i x 350 ms after the click: lit at 0, 700 and 1400 ms, dark at 350, 1050 and
  // 1750 ms. The last pass runs on to 2100 ms before TabBlinking is read.
  for (int i = 0; i < 6; ++i) {
    looks.push_back(Blinking());
    PlayerLoop::RunFrames(7, kFrame);  // 350 ms
  }
  EXPECT_EQ(looks, (std::vector<bool>{true, false, true, false, true, false}));
  EXPECT_FALSE(frame_->TabBlinking());
  // This reaches step 8 after the click, an even step, where a blink that never stopped would be
  // lit again.
  PlayerLoop::RunFrames(14, kFrame);
  EXPECT_FALSE(Blinking());

  // A second click during a blink starts it over; a tab-0 click ends it.
  ClickTab(FrameTab::Studio);
  // These frames take the first blink to its dark step, so a lit tab after the next click can only
  // come from a restart.
  PlayerLoop::RunFrames(7, kFrame);
  ClickTab(FrameTab::Studio);
  EXPECT_TRUE(Blinking());
  PlayerLoop::RunFrames(6, kFrame);
  EXPECT_TRUE(Blinking());  // 300 ms into the new blink: still lit
  // Tab 0 is the selected one here, its clickable look hidden: its click comes as an event.
  auto click = engine::ClickEvent::GetPooled();
  click->button = 0;
  Tab(FrameTab::Connect).unselectedPart->SendEvent(*click);
  EXPECT_FALSE(Blinking());
  EXPECT_FALSE(frame_->TabBlinking());
  EXPECT_EQ(PageTracker::SubPage, 3);
}

// The warning names the first set-up step still to do: with Connect and Stream done, it is the
// capture area, never the connection.
TEST_F(TabsTest, UnavailableStudioTabNamesTheFirstSetupStepNotDone) {
  struct Case {
    NavigationFlagSet done;
    std::string_view text;
  };
  const Case cases[] = {
      {{false, false, false}, UiTexts::kTabUnavailableWarning},
      {{true, false, false}, UiTexts::kTabUnavailableStreamWarning},
      {{true, true, false}, UiTexts::kTabUnavailableAreaWarning},
  };
  frame_->SelectTab(FrameTab::Connect, false, false);
  PlayerLoop::RunFrame(kFrame);
  for (const Case& c : cases) {
    // Changed without a new SelectTab, so the click has to read the flags at the time it happens.
    AppState::NavigationFlags = c.done;
    recorders_.messages->posted.clear();
    ClickTab(FrameTab::Studio);
    ASSERT_EQ(recorders_.messages->posted.size(), 1u);
    EXPECT_EQ(recorders_.messages->posted[0].first, c.text) << c.done.A << c.done.B;
  }
  // The table compares against the constants; this pins the actual wording of one of them.
  EXPECT_EQ(UiTexts::kTabUnavailableAreaWarning, "Apply the capture area to open the studio.");
  // Static state that neither TearDown restores, so it is put back for the tests that follow.
  AppState::NavigationFlags = NavigationFlagSet{};
}

TEST_F(TabsTest, LibraryClickReportsItsOwnNameAndNothingIsSentWithoutASelectedTab) {
  frame_->SelectTab(FrameTab::Connect, true, true);
  PlayerLoop::RunFrame(kFrame);
  ClickTab(FrameTab::Library);
  ASSERT_EQ(recorders_.telemetry->events.size(), 1u);
  const auto& properties = recorders_.telemetry->events[0].properties;
  EXPECT_EQ(PropertyText(properties, UiTexts::kTabEventCurrentKey), "Connect");
  EXPECT_EQ(PropertyText(properties, UiTexts::kTabEventTargetKey), UiTexts::kTab3DisplayName);
  EXPECT_EQ(pages_.size(), 1u);

  // Hiding every selected look leaves the frame with no current tab, while the Library and Studio
  // looks stay clickable. The counts below therefore remain at 1 from the first click.
  for (const FrameTabParts& parts : frame_->Tabs()) parts.selectedPart->style().SetDisplay(engine::DisplayStyle::None);
  PlayerLoop::RunFrame(kFrame);
  ClickTab(FrameTab::Library);
  ClickTab(FrameTab::Studio);
  EXPECT_EQ(recorders_.telemetry->events.size(), 1u);
  EXPECT_EQ(pages_.size(), 1u);
}

TEST_F(TabsTest, OnlyThePrimaryButtonClicksATab) {
  // Each clickable tab, with the selection that shows its clickable look.
  struct Case {
    FrameTab selected;
    FrameTab clicked;
    std::string target;
    std::int32_t subPage;
  };
  // Connect comes last because its click leaves SubPage at 3, and the checks before each primary
  // click expect 0.
  const Case cases[] = {
      {FrameTab::Connect, FrameTab::Library, std::string(UiTexts::kTab3DisplayName), 0},
      {FrameTab::Connect, FrameTab::Studio, "Studio", 0},
      {FrameTab::Studio, FrameTab::Connect, "Connect", 3},
  };
  PageTracker::SubPage = 0;
  // Events and pages pile up over the cases, so the expected count runs 0, 1, 2 before the primary
  // clicks and 1, 2, 3 after them.
  std::size_t reported = 0;
  for (const Case& c : cases) {
    frame_->SelectTab(c.selected, true, true);
    PlayerLoop::RunFrame(kFrame);
    for (int button : {1, 2}) {
      ClickTab(c.clicked, button);
      // A click event of another button, whoever sends it, is no tab click either.
      auto click = engine::ClickEvent::GetPooled();
      click->button = button;
      // Sent directly to the element, this reaches the tab without the pointer script, so the
      // tab's own handling must look at the button.
      Tab(c.clicked).unselectedPart->SendEvent(*click);
      EXPECT_EQ(recorders_.telemetry->events.size(), reported) << c.target << ", button " << button;
      EXPECT_EQ(pages_.size(), reported) << c.target << ", button " << button;
      EXPECT_EQ(PageTracker::SubPage, 0) << c.target << ", button " << button;
    }
    ClickTab(c.clicked);
    ++reported;
    ASSERT_EQ(recorders_.telemetry->events.size(), reported) << c.target;
    EXPECT_EQ(PropertyText(recorders_.telemetry->events.back().properties, UiTexts::kTabEventTargetKey), c.target);
    EXPECT_EQ(pages_.size(), reported) << c.target;
    EXPECT_EQ(PageTracker::SubPage, c.subPage) << c.target;
  }
  EXPECT_TRUE(recorders_.messages->posted.empty());
}

}  // namespace
}  // namespace appweave
