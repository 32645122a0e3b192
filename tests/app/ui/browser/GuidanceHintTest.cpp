#include <optional>
#include <string>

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

TEST_F(GuidanceHintTest, InCalibrationTheHintGuidesTheSubject) {
  controller_->Mode = 1;
  Frames(2);
  EXPECT_FALSE(HintShown());
  controller_->Mode = 2;
  Frames(2);
  EXPECT_TRUE(HintShown());
  EXPECT_EQ(HintText(), Texts::kHintNoTake);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(*Root().Q(Texts::kHintStepArea)));
  workspace_->TakeDetailsList[0]->Selected = true;
  Frames(1);
  EXPECT_EQ(HintText(), Texts::kHintMain);  // no marker yet
  marker_ = engine::Vector3(1, 0, 3);       // D = (-1, 0, -1)
  Frames(1);
  EXPECT_EQ(HintText(), Texts::kHintDirections[3]);
  marker_ = engine::Vector3(0.3f, 0, 2);  // exactly at the tolerance
  Frames(1);
  EXPECT_EQ(HintText(), Texts::kHintInPlace);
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
