#include <optional>
#include <string>

#include "app/core/FrameSlot.h"
#include "platform/engine/base/Time.h"
#include "tests/app/core/ViewTestSupport.h"
#include "tests/app/ui/browser/BrowserTestSupport.h"

namespace appweave::browser {
namespace {

namespace Texts = BrowserTexts;

class GuidanceHintTest : public BrowserPageTest {
 protected:
  void BeforeBuild() override {
    page_->FirstMarkerProbe = [this] { return marker_; };
  }
  bool HintShown() { return ui::UiPanelBase::IsShown(*Root().Q(Texts::kHintPage)); }
  // The current take's status: the state of the newest frame's first object (0: no frame).
  void SetTakeStatus(std::int32_t status) {
    controller_->Slots.clear();
    if (status == 0) return;
    auto frame = std::make_shared<link::ObjsFrame>();
    frame->add_objs()->set_state(static_cast<link::ObjState>(status));
    controller_->Slots[status] = FrameSlot{frame, nullptr, 1.0f};
  }
  std::string HintText() { return Root().Q<engine::TextElement>("guidance-hint-text")->text(); }
  std::optional<engine::Vector3> marker_;
};

TEST_F(GuidanceHintTest, TheWayToTheGuidePointPicksOneOfFourTextsOrInPlace) {
  constexpr float kTolerance = 0.3f;
  const engine::Vector3 guide(0, 0, 2);
  struct Case {
    engine::Vector3 d;  // guide - marker
    int text;
  } cases[] = {{{-1, 0, 1}, 4}, {{1, 0, 1}, 3}, {{1, 0, -1}, 2}, {{-1, 0, -1}, 4}, {{-1, 0, 0}, 4},
               {{0, 0, -1}, 1}, {{-0.3f, 0, 0}, 0}, {{0.1f, 0, 0.1f}, 0}, {{-0.2f, 0, -1}, 1}, {{-1, 0, -0.2f}, 4}};
  for (const Case& c : cases) {
    const engine::Vector3 marker = guide - c.d + engine::Vector3(0, 1.7f, 0);  // height does not count
    EXPECT_EQ(BrowserPages::ChooseGuideText(marker, guide, kTolerance), c.text) << c.d.x << " " << c.d.z;
  }
}

// Each quarter is centred on an axis, so the text names that axis (forward +z, right +x); the
// borders are the diagonals.
TEST_F(GuidanceHintTest, TheDirectionTextsNameTheAxisTheirQuarterIsCentredOn) {
  const engine::Vector3 guide(0, 0, 2);
  const struct {
    engine::Vector3 d;  // guide - marker
    std::string_view text;
  } cases[] = {
      {{0, 0, 1}, "Move forward"},      {{0.9f, 0, 1}, "Move forward"}, {{-0.9f, 0, 1}, "Move forward"},
      {{0, 0, -1}, "Move back"},        {{0.9f, 0, -1}, "Move back"},   {{1, 0, 0}, "Move to the right"},
      {{1, 0, -0.9f}, "Move to the right"}, {{-1, 0, 0}, "Move to the left"}, {{-1, 0, 0.9f}, "Move to the left"},
  };
  for (const auto& c : cases) {
    const int choice = BrowserPages::ChooseGuideText(guide - c.d, guide, 0.3f);
    ASSERT_GE(choice, 1) << c.d.x << " " << c.d.z;
    EXPECT_EQ(Texts::kHintDirections[choice - 1], c.text) << c.d.x << " " << c.d.z;
  }
  // A way and its opposite never share a text.
  for (const auto& c : cases) {
    const int there = BrowserPages::ChooseGuideText(guide - c.d, guide, 0.3f);
    const int back = BrowserPages::ChooseGuideText(guide + c.d, guide, 0.3f);
    EXPECT_NE(there, back) << c.d.x << " " << c.d.z;
  }
}

TEST_F(GuidanceHintTest, InCalibrationTheHintGuidesTheSubjectToTheControllersGuidePoint) {
  controller_->GuideSettings.GuideDistances = {5.0f, 3.0f};  // the second is the guide point's z
  controller_->GuideSettings.GuideTolerance = 0.5f;
  controller_->Mode = 1;
  Frames(2);
  EXPECT_FALSE(HintShown());
  controller_->Mode = 2;
  Frames(2);
  EXPECT_TRUE(HintShown());
  // No take yet (status 0), whether or not a description is selected.
  workspace_->TakeDetailsList[0]->Selected = true;
  marker_ = engine::Vector3(0, 0, 3);
  Frames(1);
  EXPECT_EQ(HintText(), Texts::kHintNoTake);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(*Root().Q(Texts::kHintStepArea)));
  // A subject being taken in (statuses 1 to 4): the way from the marker to (0, 0, 3).
  SetTakeStatus(2);
  marker_.reset();
  Frames(1);
  EXPECT_EQ(HintText(), Texts::kHintMain);  // no marker yet
  const struct {
    std::int32_t status;
    engine::Vector3 marker;
    std::string_view text;
  } cases[] = {
      {1, {1, 0, 4}, Texts::kHintDirections[3]},    // D = (-1, 0, -1): 180 degrees
      {2, {-1, 0, 2}, Texts::kHintDirections[2]},   // D = (1, 0, 1): 0 degrees
      {3, {0.5f, 0, 3}, Texts::kHintInPlace},       // exactly at the 0.5 m tolerance
      {4, {0.6f, 1.7f, 3}, Texts::kHintDirections[3]},  // 0.6 m off: D = (-0.6, 0, 0), 135 degrees
      {3, {0, 0, 2.0f}, Texts::kHintDirections[2]},     // D = (0, 0, 1): 45 degrees
      {5, {0, 0, 3}, Texts::kHintMain},             // no status of a take being started
  };
  for (const auto& c : cases) {
    SetTakeStatus(c.status);
    marker_ = c.marker;
    Frames(1);
    EXPECT_EQ(HintText(), c.text) << c.status << " " << c.marker.x << " " << c.marker.z;
  }
  ASSERT_TRUE(engine::UiScriptDriver::Click(Texts::kHintContinueButton));
  Frames(1);
  EXPECT_TRUE(controller_->PositionOverride);
}

TEST_F(GuidanceHintTest, TheClosingTextStaysOneSecondOfUnscaledTimeUnlessTheModeLeaves) {
  controller_->Mode = 3;
  Frames(2);
  EXPECT_TRUE(HintShown());
  EXPECT_EQ(HintText(), page_->GetCountdownText());
  EXPECT_FALSE(ui::UiPanelBase::IsShown(*Root().Q(Texts::kHintStepArea)));
  controller_->Mode = 4;
  Frames(1);
  EXPECT_EQ(HintText(), Texts::kHintClosing);
  engine::Time::SetTimeScale(0.0f);  // the closing time is unscaled
  test_support::RunVirtualSeconds(0.9, 0.05);
  EXPECT_TRUE(HintShown());
  test_support::RunVirtualSeconds(0.2, 0.05);
  EXPECT_FALSE(HintShown());
  engine::Time::SetTimeScale(1.0f);

  controller_->Mode = 3;
  Frames(2);
  controller_->Mode = 4;
  Frames(2);
  controller_->Mode = 1;
  Frames(1);
  EXPECT_FALSE(HintShown());
}

}  // namespace
}  // namespace appweave::browser
