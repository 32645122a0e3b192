/*
 * Checks how a panel ties controls to values: a slider paired with a number field, drag tracking,
 * the fill mark, and toggles and choice groups that follow a model. Bind wires the shared row and
 * records reported values in changes, so a test acts on one control and then compares the other
 * control and the record. A value typed into the field passes through as it is until focus leaves,
 * whereas a slider change is quantised at once. Model values are polled, so a change to them shows
 * after the next frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/ui/framework/UiPanelBase.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/RadioButtonGroup.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

using engine::VisualElement;
using test_support::FrameworkTest;

class BindingPanel : public UiPanelBase {};

// BindSliderField finds the two controls inside the row by these names. The element called
// elsewhere serves twice: as a place to click so that the field loses focus, and as a row that has
// no controls.
constexpr std::string_view kRows = R"(<Document>
  <VisualElement name="row" style="flex-direction: row; height: 20px">
    <Slider name="slider-row-slider" style="width: 200px; height: 20px"/>
    <FloatField name="slider-row-field" style="width: 80px; height: 20px"/>
  </VisualElement>
  <VisualElement name="elsewhere" style="height: 20px"/>
  <Toggle name="toggle" style="height: 20px"/>
  <RadioButtonGroup name="choice"/>
</Document>)";

class SliderRowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    panel = MakePanel<BindingPanel>(kRows);
    Frames(2);
  }
  // Binds the row to [low, high] at precision 100 with the changes recorded.
  void Bind(float value, float low, float high, const UiPanelBase::SliderSnapOptions* snap = nullptr) {
    UiPanelBase::SliderFieldBinding binding;
    binding.LabelText = "Gain";
    // Binding reports the initial value as well, so a test that binds twice has two entries before
    // any input. That is why most checks look at changes.back().
    binding.OnChange = [this](float v) { changes.push_back(v); };
    binding.Snap = snap;
    binding.Value = value;
    binding.Low = low;
    binding.High = high;
    // Values are rounded to steps of 1 / 100.
    binding.Precision = 100.0f;
    panel->BindSliderField(Find("row"), binding);
  }
  void TypeIntoField(std::string_view text) {
    // The click only puts the caret into the field, so the typed text joins what is already there:
    // "5" typed after "0" reads "05", which is still 5.
    Click(Field());
    engine::UiScriptDriver::Type(text);
    Frame();
  }
  engine::FloatField& Field() { return Find<engine::FloatField>("slider-row-field"); }
  engine::Slider& Bar() { return Find<engine::Slider>("slider-row-slider"); }
  // The screen point at fraction t of the slider's track.
  engine::Vector2 TrackPoint(float t) {
    // Bounds are read straight after this, so layout is brought up to date first. Otherwise the
    // point could come from positions that are no longer true.
    PanelOf().UpdateStylesAndLayout();
    const engine::Rect r = Bar().dragContainer().worldBound();
    return PanelOf().PanelToScreen(engine::Vector2(r.x + r.width * t, r.y + r.height * 0.5f));
  }

  engine::Ref<BindingPanel> panel;
  std::vector<float> changes;
};

TEST_F(SliderRowTest, TypedValuesPassUntilFocusLeavesThenTheyAreQuantised) {
  Bind(0.0f, 0.0f, 1.0f);
  EXPECT_EQ(changes, std::vector<float>{0.0f});  // the initial value, once
  EXPECT_EQ(Field().label(), "Gain");
  TypeIntoField("1.234");  // the field showed "0": "01.234"
  engine::UiScriptDriver::Key(engine::KeyCode::Return);
  Frame();
  EXPECT_EQ(changes.back(), 1.234f);  // no clamping while the user types
  Click(Find("elsewhere"));
  // Losing focus is what clamps: 1.234 becomes the upper bound 1, and the callback, the field and
  // the slider agree on it.
  EXPECT_EQ(changes.back(), 1.0f);
  EXPECT_EQ(Field().value(), 1.0f);
  EXPECT_EQ(Bar().value(), 1.0f);

  // Leaving the field also commits a value typed without Return.
  Click(Field());
  // Selecting the old "1" makes the new text replace it instead of being added to it.
  Field().SelectAll();
  engine::UiScriptDriver::Type("0.125");
  Frame();
  Click(Find("elsewhere"));
  EXPECT_EQ(Field().value(), 0.12f);  // 12.5 rounds to the even 12
}

TEST_F(SliderRowTest, SliderChangesAreRoundedHalfToEven) {
  Bind(0.5f, 0.0f, 1.0f);
  // 0.125 and 0.375 are exact in binary, so times 100 they are true ties: 12.5 goes down to 12 and
  // 37.5 up to 38. Rounding halves up would give 0.13 for the first.
  Bar().SetValue(0.125f);
  EXPECT_EQ(changes.back(), 0.12f);
  EXPECT_EQ(Field().value(), 0.12f);
  Bar().SetValue(0.375f);
  EXPECT_EQ(changes.back(), 0.38f);
  EXPECT_EQ(Bar().value(), 0.38f);
}

TEST_F(SliderRowTest, ReboundToAWiderRangeATypedValueSurvivesLeavingTheField) {
  Bind(0.0f, 0.0f, 1.0f);
  // If the first binding's handlers were still attached, leaving the field would clamp the typed 5
  // to their upper bound of 1.
  Bind(0.0f, 0.0f, 10.0f);
  TypeIntoField("5");
  Click(Find("elsewhere"));
  EXPECT_EQ(Field().value(), 5.0f);  // the first binding's focus handlers are gone
  EXPECT_EQ(changes.back(), 5.0f);
}

TEST_F(SliderRowTest, QuantisingClampsSnapsAndRounds) {
  // With a reach of 0.06 around 0.5, 0.45 is 0.05 away and snaps, while 0.43 is 0.07 away and
  // stays. In the tie case 0.5 is 0.25 from both points and the later one, 0.75, wins. In the
  // last, 1.5 counts as 1, which is 0.1 from 0.9 and so within 0.2.
  UiPanelBase::SliderSnapOptions half{0.06f, {0.5f}};
  UiPanelBase::SliderSnapOptions tie{0.3f, {0.25f, 0.75f}};
  UiPanelBase::SliderSnapOptions outside{0.2f, {1.5f}};  // clamped to 1 before it is compared
  const struct {
    float value;
    const UiPanelBase::SliderSnapOptions* snap;
    float expected;
  } cases[] = {
      {0.45f, &half, 0.5f}, {0.43f, &half, 0.43f}, {0.5f, &tie, 0.75f},  {0.9f, &outside, 1.0f},
      {-3.0f, nullptr, 0.0f}, {7.0f, nullptr, 1.0f}, {0.125f, nullptr, 0.12f}, {0.375f, nullptr, 0.38f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UiPanelBase::QuantizeSliderValue(c.value, 0.0f, 1.0f, 100.0f, c.snap), c.expected) << c.value;
  }
  // NaN passes through instead of turning into a bound. It is tested with isnan because NaN
  // compares unequal even to itself.
  EXPECT_TRUE(std::isnan(UiPanelBase::QuantizeSliderValue(NAN, 0.0f, 1.0f, 100.0f, nullptr)));
}

TEST_F(SliderRowTest, ADragReportsOnceAfterReleaseAndAStillGestureNothing) {
  Bind(0.2f, 0.0f, 1.0f);
  std::vector<std::pair<float, float>> commits;
  // The callback receives the value at the start of the gesture and the one at its end. The
  // returned function ends the tracking.
  const auto stop = UiPanelBase::TrackSliderDrag(Find("row"), [&](float a, float b) { commits.emplace_back(a, b); });
  // The press lands where the handle already stands, so the start value is the bound 0.2 and not
  // one caused by the press.
  MoveMouse(TrackPoint(0.2f));
  engine::Input::Source().SetMouseButton(0, true);
  Frame();
  MoveMouse(TrackPoint(0.7f));
  Frame();
  EXPECT_TRUE(commits.empty());  // still held
  engine::Input::Source().SetMouseButton(0, false);
  Frames(2);
  ASSERT_EQ(commits.size(), 1u);
  // Exact equality holds because the binding rounds the pointer's position to hundredths.
  EXPECT_EQ(commits[0], std::make_pair(0.2f, 0.7f));

  ClickAt(TrackPoint(0.7f));  // ends where it began
  Frame();
  EXPECT_EQ(commits.size(), 1u);

  stop();
  // This click moves the value from 0.7 to 0.3, which would be reported if tracking were still on.
  ClickAt(TrackPoint(0.3f));
  Frame();
  EXPECT_EQ(commits.size(), 1u);
}

TEST_F(SliderRowTest, FillMarkSitsAtTheValuesPlaceAndIsReused) {
  Bind(0.0f, 0.0f, 4.0f);
  UiPanelBase::SetSliderFill(Find("row"), 1.0f);
  UiPanelBase::SetSliderFill(Find("row"), 3.0f);
  const auto fills = Root().Query("slider-row-fill");
  ASSERT_EQ(fills.size(), 1u);
  // The value 3 in a range of 0 to 4 sits at 75 percent. The second call moved the existing mark,
  // so the one found is the only one.
  EXPECT_EQ(fills[0]->style().Get(engine::StyleProperty::Left).length, engine::Length::Percent(75.0f));
  // With both bounds at 2 the range has no width. The mark then goes to 0 percent instead of
  // dividing by zero.
  Bar().SetLowValue(2.0f);
  Bar().SetHighValue(2.0f);
  UiPanelBase::SetSliderFill(Find("row"), 3.0f);
  EXPECT_EQ(fills[0]->style().Get(engine::StyleProperty::Left).length, engine::Length::Percent(0.0f));
}

TEST_F(SliderRowTest, FillMarkMeasuresFromTheLowBoundOfARangeAroundZero) {
  Bind(0.0f, -90.0f, 90.0f);
  Bar().SetLowValue(-90.0f);
  Bar().SetHighValue(90.0f);
  struct Case {
    float value;
    float percent;
  } cases[] = {{0.0f, 50.0f}, {-45.0f, 25.0f}, {60.0f, 83.33333f}, {-90.0f, 0.0f}, {135.0f, 100.0f}, {-200.0f, 0.0f}};
  constexpr float kTolPercent = 1e-4f;
  for (const Case& c : cases) {
    UiPanelBase::SetSliderFill(Find("row"), c.value);
    const engine::Length left = Root().Q("slider-row-fill")->style().Get(engine::StyleProperty::Left).length;
    EXPECT_EQ(left.unit, engine::LengthUnit::Percent) << c.value;
    EXPECT_NEAR(left.value, c.percent, kTolPercent) << c.value;
  }
}

TEST_F(SliderRowTest, ARowWithoutItsControlsIsAnErrorNamingTheMissingOne) {
  try {
    Bind(0.0f, 0.0f, 1.0f);
    // The element has neither control, and the error names the field.
    panel->BindSliderField(Find("elsewhere"), UiPanelBase::SliderFieldBinding{});
    FAIL() << "no error";
  } catch (const InvalidDataError& e) {
    EXPECT_NE(std::string(e.what()).find("slider-row-field"), std::string::npos);
  }
}

TEST_F(SliderRowTest, TogglesAndFieldsFollowTheModelWithoutCallingTheSetterBack) {
  bool model = false;
  std::vector<bool> toggleSets;
  panel->BindToggle(Find<engine::Toggle>("toggle"), [&model] { return model; }, [&](bool v) { toggleSets.push_back(v); });
  model = true;
  Frame();
  EXPECT_TRUE(Find<engine::Toggle>("toggle").value());
  // Unlike the choice group below, the toggle hands the polled change on to its setter, once and
  // with the new value.
  EXPECT_EQ(toggleSets, std::vector<bool>{true});

  int index = 1;
  std::vector<int> indexSets;
  auto& choice = Find<engine::RadioButtonGroup>("choice");
  // The setter comes before the getter here, the reverse of BindToggle.
  panel->BindIntField(choice, {"a", "b", "c"}, [&](int v) { indexSets.push_back(v); }, [&index] { return index; });
  EXPECT_EQ(choice.value(), 1);
  index = 2;
  Frame();
  EXPECT_EQ(choice.value(), 2);
  EXPECT_TRUE(indexSets.empty());  // model changes never come back as user changes
  // Setting the control's own value counts as a user change and reaches the setter at once, with
  // no frame in between.
  choice.SetValue(0);
  EXPECT_EQ(indexSets, std::vector<int>{0});
}

TEST_F(SliderRowTest, FloatChangedCallbacksAreReplacedNotAdded) {
  std::vector<int> calls;
  panel->SetFloatChangedCallback(Field(), [&](float) { calls.push_back(1); });
  panel->SetFloatChangedCallback(Field(), [&](float) { calls.push_back(2); });
  // One change runs only the second callback. Had they been added up, the record would be 1, 2.
  Field().SetValue(3.0f);
  EXPECT_EQ(calls, std::vector<int>{2});
}

}  // namespace
}  // namespace appweave::ui
