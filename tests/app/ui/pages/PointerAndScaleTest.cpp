// The wheel adjuster and the UI scale: values nudged on the 0.1 grid, scales quantized, and bursts
// of scale changes reported once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/PanelScaleSetting.h"
#include "app/ui/pages/UiPointerTracker.h"
#include "app/ui/pages/WheelValueAdjuster.h"
#include "app/viewport/seams/PointerOverPanel.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Cursor.h"
#include "platform/engine/ui/NumberFields.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

constexpr float kTol = 1e-5f;

// Sets the adjuster on a document with a field on its own, a field sharing a slider-row with a
// slider, whose range then limits it, and a scroll view that competes for the wheel.
class WheelTest : public test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    adjuster = MakePanel<WheelValueAdjuster>(R"(<Document>
      <FloatField name="plain"/>
      <VisualElement class="slider-row">
        <Slider name="slider" low-value="0" high-value="1"/>
        <FloatField name="in-row"/>
      </VisualElement>
      <ScrollView name="page"/>
    </Document>)");
    Frames(2);
  }
  // Queues the turn on the input source and runs one frame, in which the adjuster reads it; a
  // positive count raises the value.
  void Wheel(float notches) {
    engine::Input::Source().AddScroll(engine::Vector2(0, notches));
    Frame();
  }
  engine::Ref<WheelValueAdjuster> adjuster;
};

TEST_F(WheelTest, NudgesTheFocusedFieldOnTheTenthsGrid) {
  struct Case {
    float value, delta, expected;
  };
  // A notch is worth 0.1 and the result snaps to the grid: 0.123 + 0.1 = 0.223 becomes 0.2, so a
  // value off the grid is brought onto it by its first nudge.
  for (const Case c : {Case{1.0f, 1.0f, 1.1f}, Case{1.0f, -3.0f, 0.7f}, Case{0.123f, 1.0f, 0.2f}}) {
    EXPECT_NEAR(WheelValueAdjuster::Nudge(c.value, c.delta), c.expected, kTol) << c.value << " " << c.delta;
  }
  auto& plain = Find<engine::FloatField>("plain");
  plain.SetValueWithoutNotify(1.0f);
  plain.Focus();
  Frame();
  EXPECT_EQ(adjuster->FocusedCount(), 1u);
  Wheel(1.0f);
  EXPECT_NEAR(plain.value(), 1.1f, kTol);
  Wheel(-3.0f);
  // Three notches down from 1.1 take off 0.3.
  EXPECT_NEAR(plain.value(), 0.8f, kTol);

  auto& inRow = Find<engine::FloatField>("in-row");
  inRow.SetValueWithoutNotify(0.95f);
  inRow.Focus();
  Frame();
  EXPECT_EQ(adjuster->FocusedCount(), 1u);  // the plain field lost the focus
  // Three notches would carry 0.95 past 1.2; the limit comes from the slider in the same row, as
  // the field has none in the markup.
  Wheel(3.0f);
  EXPECT_NEAR(inRow.value(), 1.0f, kTol);  // the slider's high value
  EXPECT_NEAR(plain.value(), 0.8f, kTol);
}

// A focused field taken off its panel loses the focus without a focus-out: the adjuster lets it
// go all the same, so a later turn of the wheel neither writes it nor keeps the page from
// scrolling, and a field destroyed meanwhile is never reached.
TEST_F(WheelTest, AFocusedFieldTakenOffThePanelIsNudgedNoMore) {
  auto& plain = Find<engine::FloatField>("plain");
  plain.SetValueWithoutNotify(1.0f);
  plain.Focus();
  Frame();
  ASSERT_EQ(adjuster->FocusedCount(), 1u);
  // Holds a share of the field, so that it outlives its removal from the tree and its value can
  // still be read.
  auto held = std::static_pointer_cast<engine::FloatField>(plain.shared_from_this());
  held->RemoveFromHierarchy();
  Frame();
  EXPECT_EQ(adjuster->FocusedCount(), 0u);
  Wheel(1.0f);
  EXPECT_NEAR(held->value(), 1.0f, kTol);
  // From here on the reference plain may point to a destroyed element, so nothing below uses it.
  held.reset();
  Wheel(1.0f);
  EXPECT_EQ(adjuster->FocusedCount(), 0u);
}

// While a number field has focus the wheel is the field's: the turn stops on its way down to the
// page's scroll view, which hears it again once the field has let the focus go.
TEST_F(WheelTest, WhileAFieldHasFocusTheWheelNeverReachesThePagesScrollView) {
  int heard = 0;
  Find("page").RegisterCallback<engine::WheelEvent>([&heard](engine::WheelEvent&) { ++heard; });
  // Sends the event straight to the scroll view instead of through the input source, so the count
  // depends only on whether the event gets through to its target.
  const auto turn = [this] {
    engine::WheelEvent wheel;
    wheel.delta = engine::Vector3(0, 1, 0);
    Find("page").SendEvent(wheel);
  };
  // A turn with nothing focused shows that the listener does hear the wheel, without which the
  // unchanged count below would prove nothing.
  turn();
  EXPECT_EQ(heard, 1);
  Find("plain").Focus();
  Frame();
  turn();
  EXPECT_EQ(heard, 1) << "the page scrolled under a focused field";
  Find("plain").Blur();
  Frame();
  turn();
  EXPECT_EQ(heard, 2);
}

TEST_F(WheelTest, TheCursorShowsWhileAFieldHasFocus) {
  const int before = engine::Cursor::setCount();
  Find("plain").Focus();
  Frames(2);
  // Two frames have run but the count rose by one: the cursor is set when the focus arrives and
  // not again on each frame.
  EXPECT_EQ(engine::Cursor::setCount(), before + 1);
  Find("plain").Blur();
  Frames(2);
  // Losing the focus sets the cursor once more, back to no texture and a zero hotspot.
  EXPECT_EQ(engine::Cursor::setCount(), before + 2);
  EXPECT_FALSE(engine::Cursor::texture());
  EXPECT_EQ(engine::Cursor::hotspot(), engine::Vector2(0, 0));
}

TEST_F(WheelTest, ThePointerTrackerAnswersForTheViewport) {
  object_->AddComponent<UiPointerTracker>();
  UiPointerTracker::InstallPointerOverPanel();
  Root().pickingMode = engine::PickingMode::Ignore;  // empty space of the document is not UI
  MoveMouse(CentreOf(Find("plain")));
  Frame();
  EXPECT_TRUE(PointerOverPanel::Get());
  MoveMouse({1900, 20});
  Frame();
  EXPECT_FALSE(PointerOverPanel::Get());
  // The installed answer is global and would outlast this test's panel, so it is taken out again.
  PointerOverPanel::Install(nullptr);
}

class ScaleTest : public test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    scale = MakePanel<PanelScaleSetting>("<Document/>");
    Frame();
  }
  // Holds Control while the key goes down for one frame, then lets both go and runs another, so
  // that a second call with the same key counts as a new press. A step therefore takes two default
  // frames.
  void KeyboardStep(engine::KeyCode key) {
    engine::Input::Source().PressKey(engine::KeyCode::LeftControl);
    engine::Input::Source().PressKey(key);
    Frame();
    engine::Input::Source().ReleaseKey(key);
    engine::Input::Source().ReleaseKey(engine::KeyCode::LeftControl);
    Frame();
  }
  const std::vector<test_support::RecordingTelemetry::Event>& Events() { return state.Telemetry->Events; }
  test_support::AppStateScope state;
  engine::Ref<PanelScaleSetting> scale;
};

TEST_F(ScaleTest, QuantizesToTenthsHalvesToEvenWithinTheRange) {
  struct Case {
    float value, expected;
  };
  // Values are rounded in tenths: 1.25 is 12.5 tenths, a tie that goes to the even 12 and gives
  // 1.2, while 1.26 goes up to 1.3. The range is 0.5 to 2, so 0.3 and 2.5 end on its limits.
  for (const Case c : {Case{0.96f, 1.0f}, Case{1.25f, 1.2f}, Case{1.26f, 1.3f}, Case{0.3f, 0.5f}, Case{2.5f, 2.0f}}) {
    scale->SetAndKeep("control", c.value);
    EXPECT_NEAR(scale->Get(), c.expected, kTol) << c.value;
    // The same quantized value must reach the panel's settings and the stored preference, not just
    // the getter.
    EXPECT_NEAR(settings_->scale(), c.expected, kTol);
    EXPECT_NEAR(scale->scalePreference.Get(), c.expected, kTol);
  }
}

TEST_F(ScaleTest, ThreeKeyboardStepsWithinThreeSecondsGiveOneEvent) {
  KeyboardStep(engine::KeyCode::Equals);
  Frame(0.5);
  KeyboardStep(engine::KeyCode::KeypadPlus);
  Frame(0.5);
  KeyboardStep(engine::KeyCode::Equals);
  // Both the equals key and the keypad's plus raise the scale by a tenth, here from 1.0 through
  // 1.1 and 1.2.
  EXPECT_NEAR(scale->Get(), 1.3f, kTol);
  EXPECT_TRUE(Events().empty());
  // These two frames add 3.5 s after the last step, enough to outlast the three seconds whether
  // they are counted from the first step or the last.
  Frame(2.0);
  Frame(1.5);
  ASSERT_EQ(Events().size(), 1u);
  const auto& p = Events()[0].Properties;
  EXPECT_EQ(Events()[0].Category, 2);
  EXPECT_EQ(Events()[0].Kind, 1);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(std::get<std::string>(p[1].second), "keyboard");
  // The single event spans the whole burst: it holds the scale before the first step and the one
  // after the last, without the values between.
  EXPECT_NEAR(std::get<float>(p[2].second), 1.0f, kTol);
  EXPECT_NEAR(std::get<float>(p[3].second), 1.3f, kTol);
}

TEST_F(ScaleTest, AnotherSourceReportsThePendingChangeFirst) {
  KeyboardStep(engine::KeyCode::Equals);
  Frame(1.0);
  // The keyboard's change is only about a second old, too young to be reported by time; the new
  // source is what sends it, so that one event never mixes two sources.
  scale->SetAndKeep("slider", 1.5f);
  Frame();
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(std::get<std::string>(Events()[0].Properties[1].second), "keyboard");
  Frame(3.5);
  Frame();
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(std::get<std::string>(Events()[1].Properties[1].second), "slider");
  // The slider's event starts from 1.1, where the keyboard left the scale, and not from the 1.0 of
  // the first event.
  EXPECT_NEAR(std::get<float>(Events()[1].Properties[2].second), 1.1f, kTol);
  EXPECT_NEAR(std::get<float>(Events()[1].Properties[3].second), 1.5f, kTol);
}

}  // namespace
}  // namespace appweave::ui
