/*
 * Checks that the header's record control and the frame's three edges follow the controller's mode
 * and the overlay flag, and that an off click sends its request to a fake service. SetUp leaves
 * the controller running in mode 1; each test then changes controller state or clicks, and runs
 * frames. PendingWaits ties the two halves together: the header holds back a mode change while it
 * is above zero, so a request has to give its count back even when it fails.
 */
#include <stdexcept>
#include <string>

#include "app/ui/framework/CustomFieldElement.h"
#include "tests/app/core/ViewTestSupport.h"
#include "tests/app/ui/browser/BrowserTestSupport.h"

namespace appweave::browser {
namespace {

namespace Texts = BrowserTexts;

class HeaderRecordControlTest : public BrowserPageTest {
 protected:
  // The base SetUp has to come first, since it provides controller_. The edges are later compared
  // exactly, so their animation must have ended before a test begins.
  void SetUp() override {
    BrowserPageTest::SetUp();
    controller_->Running = true;
    controller_->Mode = 1;
    Settle();
  }
  // Long enough for the edges' animation (0.2 s a step).
  static void Settle() { Frames(40); }
  engine::VisualElement& Control() { return *Root().Q(Texts::kHeaderRecordControl); }
  CustomFieldElement& Frame() { return *Root().Q<CustomFieldElement>(); }
  // (left, right, bottom) edges open.
  std::tuple<float, float, float> Edges() { return {Frame().leftOpen(), Frame().rightOpen(), Frame().bottomOpen()}; }
  void ClickOff() { ASSERT_TRUE(engine::UiScriptDriver::Click(ui::UiTexts::kBarExtraButton)); }
  test_support::ScopedFakeService service_;
};

TEST_F(HeaderRecordControlTest, TheControlAndTheEdgesFollowTheModeAndTheOverlays) {
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Control()));
  EXPECT_EQ(Edges(), std::make_tuple(1.0f, 1.0f, 1.0f));
  controller_->Mode = 2;
  Settle();
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Control()));
  EXPECT_EQ(Edges(), std::make_tuple(0.0f, 0.0f, 0.0f));
  // Mode 4 shows the control again while the hidden overlays keep the edges at 0, so the two do
  // not simply move together.
  controller_->Mode = 4;
  AppState::OverlaysHidden = true;
  Settle();
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Control()));
  EXPECT_EQ(Edges(), std::make_tuple(0.0f, 0.0f, 0.0f));
  AppState::OverlaysHidden = false;
  Settle();
  EXPECT_EQ(Edges(), std::make_tuple(1.0f, 1.0f, 1.0f));
}

TEST_F(HeaderRecordControlTest, AChangeWaitsUntilTheControllerHasNoPendingWork) {
  controller_->PendingWaits = 1;
  controller_->Mode = 2;
  Settle();
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Control()));
  controller_->PendingWaits = 0;
  Settle();
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Control()));
}

// No frames are run between the clicks, so the second must neither be merged with the first nor
// dropped.
TEST_F(HeaderRecordControlTest, TwoQuickOffClicksSendTwoEventsAndTwoRequestsAndTheCountComesBack) {
  ClickOff();
  ClickOff();
  Frames(3);
  const auto events = telemetry->Of(UsageEvents::kHeader, UsageEvents::kHeaderOff);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"setting", std::string("stop_button")}}));
  EXPECT_EQ(service_->Count("/refresh"), 2u);
  EXPECT_EQ(controller_->PendingWaits, 0);
}

TEST_F(HeaderRecordControlTest, TheCountComesBackWhenTheRequestThrowsAndTheHeaderGoesOn) {
  service_->Respond = [](const ServiceRequestSpec&) -> int { throw std::runtime_error("service gone"); };
  ClickOff();
  Frames(3);
  EXPECT_EQ(service_->Count("/refresh"), 1u);
  EXPECT_EQ(controller_->PendingWaits, 0);
  // A count left at 1 by the failed request would hold this mode change back and keep the control
  // shown.
  controller_->Mode = 2;
  Settle();
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Control()));
}

}  // namespace
}  // namespace appweave::browser
