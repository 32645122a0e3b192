#include <string>

#include "app/ui/browser/SelectionLookup.h"
#include "platform/engine/ui/Foldout.h"
#include "platform/engine/ui/Slider.h"
#include "tests/app/ui/browser/BrowserTestSupport.h"

namespace appweave::browser {
namespace {

namespace Texts = BrowserTexts;

class SelectionDetailsTest : public BrowserPageTest {
 protected:
  engine::Foldout& Block(std::string_view name) { return *Root().Q<engine::Foldout>(name); }
  std::string RowText(std::string_view block, std::string_view row) {
    return Root().Q(block)->Q(row)->Q<engine::TextElement>(Texts::kRowValue)->text();
  }
  // Presses on the row's slider track at fraction from of its width, drags to fraction to and
  // releases.
  void DragSlider(std::string_view row, float from, float to) {
    engine::Slider& slider = *Root().Q(row)->Q<engine::Slider>(ui::UiTexts::kSliderRowSlider);
    const engine::Rect r = slider.dragContainer().worldBound();
    const float y = r.y + r.height / 2;
    ASSERT_TRUE(engine::UiScriptDriver::DragPoints(engine::Vector2(r.x + from * r.width, y),
                                                   engine::Vector2(r.x + to * r.width, y)));
    Frames(3);
  }
};

TEST_F(SelectionDetailsTest, TheBlocksFollowTheSelectedDescriptionAndAvatar) {
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Block(Texts::kDescriptionBlock)));
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Block(Texts::kAvatarBlock)));
  EXPECT_FALSE(Root().Q(Texts::kOpacityRow)->enabledSelf());

  workspace_->TakeDetailsList[1]->Selected = true;
  workspace_->Avatars[0]->boneNames = {"hips", "spine", "head"};
  workspace_->Avatars[0]->Selected = true;
  Frames(2);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Block(Texts::kDescriptionBlock)));
  EXPECT_EQ(Block(Texts::kDescriptionBlock).toggle().label(), "Ben");
  const TakeDetails& ben = *workspace_->TakeDetailsList[1];
  EXPECT_EQ(RowText(Texts::kDescriptionBlock, Texts::kMeasureRowA), BrowserPages::FormatMeasure(ben.MeasureHeight()));
  EXPECT_EQ(RowText(Texts::kDescriptionBlock, Texts::kMeasureRowB), BrowserPages::FormatMeasure(ben.MeasureArmSpan()));
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Block(Texts::kAvatarBlock)));
  EXPECT_EQ(Block(Texts::kAvatarBlock).toggle().label(), "robot");
  EXPECT_EQ(RowText(Texts::kAvatarBlock, Texts::kItemCountRow), "3");
  EXPECT_TRUE(Root().Q(Texts::kOpacityRow)->enabledSelf());

  // A rename shows at once; an avatar without bone names keeps the last count.
  workspace_->TakeDetailsList[1]->Name = "Benedict";
  workspace_->Avatars[0]->Selected = false;
  workspace_->Avatars[1]->Selected = true;
  Frames(2);
  EXPECT_EQ(Block(Texts::kDescriptionBlock).toggle().label(), "Benedict");
  EXPECT_EQ(Block(Texts::kAvatarBlock).toggle().label(), "knight");
  EXPECT_EQ(RowText(Texts::kAvatarBlock, Texts::kItemCountRow), "3");
}

TEST_F(SelectionDetailsTest, TheOpacityIsKeptAtOneDecimalAndADragEqualAtOneDecimalSendsNothing) {
  constexpr float kTol = 1e-6f;
  workspace_->Avatars[0]->Selected = true;
  Frames(2);
  DragSlider(Texts::kOpacityRow, 0.5f, 0.83f);
  EXPECT_NEAR(AppState::Settings->AvatarOpacity, 0.8f, kTol);
  auto events = telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kChanged);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"setting", std::string(Texts::kSettingOpacity)},
                                                        {"previous", 0.5f},
                                                        {"value", 0.8f}}));
  // 0.8 to 0.78: both 0.8 at one decimal.
  DragSlider(Texts::kOpacityRow, 0.8f, 0.78f);
  EXPECT_NEAR(AppState::Settings->AvatarOpacity, 0.8f, kTol);
  EXPECT_EQ(telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kChanged).size(), 1u);
}

TEST_F(SelectionDetailsTest, TheAvatarOptionReportsItsChange) {
  workspace_->Avatars[0]->Selected = true;
  Frames(2);
  Root().Q<engine::Toggle>(Texts::kSolverOptionToggle)->SetValue(true);
  const auto events = telemetry->Of(UsageEvents::kAvatars, UsageEvents::kChanged);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"setting", std::string(Texts::kSolverOptionToggle)},
                                                        {"previous", false},
                                                        {"value", true}}));
}

}  // namespace
}  // namespace appweave::browser
