/*
 * Moves the adjustment sliders of a selected description on a built page and checks where each
 * value ends up. Sliders 0 to 3 write the entry's Values, and the fifth, index 4, writes
 * RigOptions->first. Every test starts with OpenBlockWith, then looks at the entry in memory, the
 * telemetry, a live performer's rig or the workspace read back from its folder. Slider steps alone
 * are not written out: the save comes when the selection moves on, the page changes or goes, or
 * the reset button is pressed.
 */
#include <string>
#include <vector>

#include "app/core/PageTracker.h"
#include "app/ik/IkRig.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/Foldout.h"
#include "platform/engine/ui/Slider.h"
#include "tests/app/ui/browser/BrowserTestSupport.h"

namespace appweave::browser {
namespace {

namespace Texts = BrowserTexts;
// Absorbs float rounding while staying far below 0.001, the finest step a stored value keeps.
constexpr float kTol = 1e-6f;

// Adds access to the sliders and to the saved copy of the entries, so that tests can tell a value
// held in memory from one already written to the folder.
class DescriptionAdjustmentsTest : public BrowserPageTest {
 protected:
  // Both lookups are dereferenced unchecked, so the page must be built and i must be an adjustment
  // row, 0 to 4.
  engine::Slider& SliderOf(int i) {
    return *Root().Q(Texts::kAdjustmentRows[i])->Q<engine::Slider>(ui::UiTexts::kSliderRowSlider);
  }
  // The stored workspace's values of description i (none while it has not been saved with it).
  std::vector<float> SavedValues(std::size_t i) {
    // Loads a fresh copy instead of reading workspace_, so an unsaved edit cannot pass for a saved
    // one.
    const std::shared_ptr<Workspace> saved = Workspace::Load(folder_);
    if (!saved || saved->TakeDetailsList.size() <= i) return {};
    return saved->TakeDetailsList[i]->Values;
  }
  // Sets the entry's flag directly and leaves the other entries' flags alone, then gives the page
  // two frames to take up the selection and the open block.
  void OpenBlockWith(int entry) {
    workspace_->TakeDetailsList[entry]->Selected = true;
    Root().Q<engine::Foldout>(Texts::kDescriptionBlock)->SetValue(true);
    Frames(2);
  }
};

// The cases bracket the snap to zero: 0.015 becomes 0 while -0.025 stays, and on the fifth slider
// 0.05 still becomes 0 while 0.07 stays, so its zone is wider. The -1.5 case ends at the lower
// limit, -1.
TEST_F(DescriptionAdjustmentsTest, ValuesSnapToZeroAndKeepThreeDecimals) {
  OpenBlockWith(0);
  TakeDetails& anna = *workspace_->TakeDetailsList[0];
  ASSERT_EQ(anna.Values.size(), 4u);  // repaired from the empty list
  // The loop dereferences RigOptions for the fifth slider, so a missing one has to stop the test
  // here.
  ASSERT_TRUE(anna.RigOptions);
  struct Case {
    int slider;
    float set;
    float stored;
  } cases[] = {{0, 0.015f, 0.0f}, {1, 0.12345f, 0.123f}, {2, -0.025f, -0.025f}, {3, -1.5f, -1.0f},
               {4, 0.05f, 0.0f},  {4, 0.07f, 0.07f}};
  for (const Case& c : cases) {
    SliderOf(c.slider).SetValue(c.set);
    const float stored = c.slider < 4 ? anna.Values[c.slider] : anna.RigOptions->first;
    EXPECT_NEAR(stored, c.stored, kTol) << c.slider << " " << c.set;
  }
}

// An edit through the number field is reported when the field loses focus, both ends at 3
// decimals; an edit that leaves the value is not reported.
TEST_F(DescriptionAdjustmentsTest, AnEditIsReportedWithItsEndsAtThreeDecimals) {
  OpenBlockWith(0);
  engine::FloatField& field = *Root().Q(Texts::kAdjustmentRows[1])->Q<engine::FloatField>(ui::UiTexts::kSliderRowField);
  // The value is set through the slider while the number field has the focus, so that the Blur
  // ends one edit and brings its report.
  const auto edit = [&](float value) {
    field.Focus();
    Frames(1);
    SliderOf(1).SetValue(value);
    field.Blur();
    Frames(2);
  };
  edit(0.12345f);
  edit(0.45678f);
  edit(0.4571f);  // 0.457 again: no change
  const auto events = telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kChanged);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"setting", std::string(Texts::kAdjustmentRows[1])},
                                                        {"previous", 0.0f},
                                                        {"value", 0.123f}}));
  // The previous end is the stored 0.123, not the 0.12345 that was set, so this report starts
  // where the first one ended.
  EXPECT_EQ(events[1]->properties, (TelemetryProperties{{"setting", std::string(Texts::kAdjustmentRows[1])},
                                                        {"previous", 0.123f},
                                                        {"value", 0.457f}}));
}

// On a live performer each of the first four sliders drives its own weight of the performer's IK
// rig, as well as the entry's stored value.
TEST_F(DescriptionAdjustmentsTest, EachSliderDrivesItsOwnWeightOfTheLivePerformersRig) {
  const auto performer = engine::GameObject::Create("performer");
  const engine::Ref<IkRig> rig = performer->AddComponent<IkRig>();
  controller_->LiveCharacter.Object = performer;
  OpenBlockWith(0);
  // Four different values, 0.1 to 0.4, so that a slider wired to another slider's weight would
  // show.
  for (int i = 0; i < 4; ++i) SliderOf(i).SetValue(0.1f * static_cast<float>(i + 1));
  EXPECT_NEAR(rig->LegExtendWeight(), 0.1f, kTol);
  EXPECT_NEAR(rig->FootTiltWeight(), 0.2f, kTol);
  EXPECT_NEAR(rig->TorsoPitchWeight(), 0.3f, kTol);
  EXPECT_NEAR(rig->HeadPitchWeight(), 0.4f, kTol);
  EXPECT_EQ(workspace_->TakeDetailsList[0]->Values, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
  // Let go of the performer before it is destroyed, so the controller is not left pointing at it.
  controller_->LiveCharacter.Object = {};
  engine::Object::DestroyImmediate(performer);
}

TEST_F(DescriptionAdjustmentsTest, AnEditingSpellSavesOnceWhenAnotherEntryIsSelected) {
  OpenBlockWith(0);
  EXPECT_EQ(page_->PreviewMode(), 1);
  SliderOf(0).SetValue(0.5f);
  Frames(1);
  EXPECT_TRUE(SavedValues(0).empty());  // not saved on every step
  // Both flags change before the next frame, so the page sees a switch from entry 0 to entry 1,
  // not a moment with none selected.
  workspace_->TakeDetailsList[0]->Selected = false;
  workspace_->TakeDetailsList[1]->Selected = true;
  Frames(2);
  EXPECT_EQ(SavedValues(0), (std::vector<float>{0.5f, 0.0f, 0.0f, 0.0f}));
  // The sliders show the new entry's values.
  EXPECT_NEAR(SliderOf(0).value(), 0.0f, kTol);
  // Closing the block ends the editing state.
  Root().Q<engine::Foldout>(Texts::kDescriptionBlock)->SetValue(false);
  Frames(2);
  EXPECT_EQ(page_->PreviewMode(), 0);
}

// No frame runs between the page change, or the destruction, and the read that follows, so each
// save has to be finished within the call that triggers it.
TEST_F(DescriptionAdjustmentsTest, PendingAdjustmentsAreSavedOnAPageChangeAndWhenThePageGoes) {
  OpenBlockWith(2);
  SliderOf(3).SetValue(-0.25f);
  Frames(1);
  PageTracker::SetPage("take editor");
  EXPECT_EQ(SavedValues(2), (std::vector<float>{0.0f, 0.0f, 0.0f, -0.25f}));
  // The page change did not end the editing: a later step is pending again, and the second save
  // keeps the earlier -0.25.
  SliderOf(1).SetValue(0.75f);
  Frames(1);
  engine::Object::DestroyImmediate(object_);
  EXPECT_EQ(SavedValues(2), (std::vector<float>{0.0f, 0.75f, 0.0f, -0.25f}));
}

// Values holds only four of the five adjustments, so the fifth is checked separately in
// RigOptions.
TEST_F(DescriptionAdjustmentsTest, ResetZeroesAllFiveSavesAndReports) {
  OpenBlockWith(1);
  SliderOf(2).SetValue(0.4f);
  SliderOf(4).SetValue(0.3f);
  ASSERT_TRUE(engine::UiScriptDriver::Click(Texts::kResetAdjustmentsButton));
  Frames(2);
  EXPECT_EQ(SavedValues(1), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_NEAR(workspace_->TakeDetailsList[1]->RigOptions->first, 0.0f, kTol);
  EXPECT_NEAR(SliderOf(2).value(), 0.0f, kTol);
  const auto events = telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kReset);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"setting", std::string(Texts::kSettingReset)}}));
}

}  // namespace
}  // namespace appweave::browser
