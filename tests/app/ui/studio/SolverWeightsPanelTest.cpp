// The hand weights section on its document: values read clamped and shown (curls negated),
// written back as two separate copies, reset to the defaults with one change, the section shown
// by mapped fingers only, drag reports at two decimals, and presses in a curl row's number field.
#include "app/ui/studio/SolverWeightsPanel.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <vector>

#include "app/core/seams/TelemetrySeam.h"
#include "app/pose/SolverDataC.h"
#include "app/pose/SolverDataHands.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/StudioPanelTexts.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/Slider.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave {
namespace {

constexpr float kTol = 1e-5f;
// Fixed pixel sizes give the sliders and fields real bounds, which the drag and click test needs
// to have something to aim at.
constexpr std::string_view kSheet = R"(
#weights-section { width: 400px; }
.slider-row { flex-direction: row; height: 20px; }
#slider-row-slider { width: 200px; height: 20px; }
#slider-row-field { width: 80px; height: 20px; }
)";

class WeightsHost : public ui::UiPanelBase {};

// The base set-up gives each test a host panel and a source holding values outside the panel's
// range. Building the panel is left to Make, called inside each test, so that it reads the source
// after those values are in place.
class SolverWeightsPanelTest : public ui::test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    TelemetrySeam::Install(telemetry);
    host = MakePanelOn<WeightsHost>(engine::VisualTreeAsset::Load("UI/Studio/WeightsSection.xml"), kSheet);
    Frames(2);
    // Both blends lie outside 0 to 1 on purpose: 1.7 has to come out as 1 and -0.2 as 0.
    source->Hands->firstFingerTwistKeepA = 1.7f;
    source->Hands->firstFingerSwingKeepA = -0.2f;
    // Two entries stand against four curl rows, so one list covers a value kept (0.25), a value
    // clamped (-3 to -1) and two missing ones that read as 0.
    source->Hands->curlA = std::make_shared<std::vector<float>>(std::vector<float>{0.25f, -3.0f});
  }
  void TearDown() override {
    // The panel was handed the root, the source and the host by reference, so it is destroyed
    // first, while all of them still exist.
    panel.reset();
    TelemetrySeam::Install(nullptr);
    FrameworkTest::TearDown();
  }
  void Make() { panel = std::make_unique<SolverWeightsPanel>(Root(), *source, *host); }
  engine::VisualElement& Row(const char* name) { return Find(name); }
  float Shown(const char* row) { return Row(row).Q<engine::Slider>("slider-row-slider")->value(); }
  // Reads the display style itself; the tests call this right after RefreshVisibility, with no
  // frame run in between.
  bool SectionShown() {
    return Find(StudioPanelTexts::kWeightsSection).style().Get(engine::StyleProperty::Display).enumValue ==
           static_cast<int>(engine::DisplayStyle::Flex);
  }
  // Gives the screen point at fraction t along a row's track, at mid height: on a track 200 wide,
  // t = 0.25 lies 50 from its left edge. Layout is brought up to date first because the bounds
  // come from it.
  engine::Vector2 TrackPoint(const char* row, float t) {
    PanelOf().UpdateStylesAndLayout();
    const engine::Rect r = Row(row).Q<engine::Slider>("slider-row-slider")->dragContainer().worldBound();
    return PanelOf().PanelToScreen(engine::Vector2(r.x + r.width * t, r.y + r.height * 0.5f));
  }

  std::shared_ptr<test_support::RecordingTelemetry> telemetry = std::make_shared<test_support::RecordingTelemetry>();
  engine::Ref<WeightsHost> host;
  std::shared_ptr<SolverDataC> source = SolverDataC::CreateDefault();
  std::unique_ptr<SolverWeightsPanel> panel;
};

TEST_F(SolverWeightsPanelTest, ValuesAreReadClampedAndCurlsShownNegated) {
  Make();
  EXPECT_NEAR(panel->BlendA(), 1.0f, kTol);
  EXPECT_NEAR(panel->BlendB(), 0.0f, kTol);
  EXPECT_NEAR(Shown(StudioPanelTexts::kBlendARow), 1.0f, kTol);
  EXPECT_NEAR(Shown(StudioPanelTexts::kBlendBRow), 0.0f, kTol);
  // Two stored curls: (0.25, -1 clamped, 0, 0).
  EXPECT_EQ(panel->Weights(), (std::array<float, 4>{0.25f, -1.0f, 0.0f, 0.0f}));
  EXPECT_NEAR(Shown(StudioPanelTexts::kWeightRowNames[0]), -0.25f, kTol);
  // The stored -3 is clamped to -1 before it is negated, so the slider stands at 1.
  EXPECT_NEAR(Shown(StudioPanelTexts::kWeightRowNames[1]), 1.0f, kTol);
  EXPECT_FALSE(SectionShown());
  // A zero weight shows as 0, not as "-0", on the slider and in the number field; a row dragged
  // back to 0 holds the weight 0.
  for (const char* row : {StudioPanelTexts::kWeightRowNames[2], StudioPanelTexts::kWeightRowNames[3]}) {
    SCOPED_TRACE(row);
    // The sign bit is tested because -0.0f equals 0.0f, so a comparison by value would pass even
    // if negating a zero weight had left "-0" behind.
    EXPECT_FALSE(std::signbit(Shown(row)));
    EXPECT_FALSE(std::signbit(Row(row).Q<engine::FloatField>("slider-row-field")->value()));
  }
  Row(StudioPanelTexts::kWeightRowNames[0]).Q<engine::Slider>("slider-row-slider")->SetValue(0.0f);
  EXPECT_FALSE(std::signbit(panel->Weights()[0]));
}

TEST_F(SolverWeightsPanelTest, ARowChangeIsStoredNegatedAndWrittenAsTwoCopies) {
  Make();
  int changes = 0;
  // Added after the panel is built, so the count covers only what the test does from here on.
  panel->changed.Add([&] { ++changes; });
  Row(StudioPanelTexts::kWeightRowNames[0]).Q<engine::Slider>("slider-row-slider")->SetValue(0.5f);
  EXPECT_EQ(changes, 1);
  EXPECT_NEAR(panel->Weights()[0], -0.5f, kTol);
  auto target = SolverDataC::CreateDefault();
  // These two differ from what the panel writes (0 and 1), so the checks below would fail if
  // ApplyTo left the fields alone.
  target->Hands->firstFingerSwingKeepB = 0.3f;
  target->Hands->spreadStrengthA = 0.4f;
  panel->ApplyTo(target.get());
  // The source list had two entries, but four are written, one for each row. The assert also
  // guards the indexing that follows.
  ASSERT_EQ(target->Hands->curlA->size(), 4u);
  EXPECT_NEAR((*target->Hands->curlA)[0], -0.5f, kTol);
  EXPECT_NEAR((*target->Hands->curlB)[0], -0.5f, kTol);
  // Equal contents are not enough: if both pointers held the same vector, an edit made through one
  // would show in the other.
  EXPECT_NE(target->Hands->curlA.get(), target->Hands->curlB.get());
  // SetUp changed only the source's A blends; their clamped values are expected in the target's B
  // fields.
  EXPECT_NEAR(target->Hands->firstFingerTwistKeepB, 1.0f, kTol);
  EXPECT_NEAR(target->Hands->firstFingerSwingKeepB, 0.0f, kTol);
  EXPECT_NEAR(target->Hands->spreadStrengthA, 1.0f, kTol);
  // Later edits leave the written copies alone.
  Row(StudioPanelTexts::kWeightRowNames[0]).Q<engine::Slider>("slider-row-slider")->SetValue(0.1f);
  EXPECT_NEAR((*target->Hands->curlA)[0], -0.5f, kTol);
  panel->ApplyTo(nullptr);  // ignored
}

TEST_F(SolverWeightsPanelTest, ResetRestoresDefaultsWithOneChange) {
  Make();
  int changes = 0;
  panel->changed.Add([&] { ++changes; });
  // The reset moves several values at once (blend B from 0 to 1, the first two curls to 0), yet
  // listeners must hear of it once, not once per row.
  panel->ResetToDefaults();
  EXPECT_EQ(changes, 1);
  EXPECT_NEAR(panel->BlendA(), 1.0f, kTol);
  EXPECT_NEAR(panel->BlendB(), 1.0f, kTol);
  EXPECT_EQ(panel->Weights(), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_NEAR(Shown(StudioPanelTexts::kBlendBRow), 1.0f, kTol);
  EXPECT_NEAR(Shown(StudioPanelTexts::kWeightRowNames[1]), 0.0f, kTol);
}

TEST_F(SolverWeightsPanelTest, MappedFingersShowTheSection) {
  Make();
  std::map<std::int32_t, std::vector<JointMapEntry>> map;
  panel->RefreshVisibility(&map);
  EXPECT_FALSE(SectionShown());
  map[3].push_back(JointMapEntry{});  // the trunk is no key joint
  map[9];                             // a finger with no entries
  panel->RefreshVisibility(&map);
  EXPECT_FALSE(SectionShown());
  map[9].push_back(JointMapEntry{});
  panel->RefreshVisibility(&map);
  EXPECT_TRUE(SectionShown());
  // The section is visible at this point, so this shows that a null map hides it again, not just
  // that it leaves it hidden.
  panel->RefreshVisibility(nullptr);
  EXPECT_FALSE(SectionShown());
}

TEST_F(SolverWeightsPanelTest, DragsReportAtTwoDecimalsAndPrimaryPressesRaise) {
  Make();
  // The section is still hidden without mapped fingers, and hidden elements take no part in layout
  // or picking, so it is shown directly before any pointer is aimed at it.
  ui::UiPanelBase::Show(Find(StudioPanelTexts::kWeightsSection));
  int presses = 0;
  panel->rowPressed.Add([&] { ++presses; });
  const char* row = StudioPanelTexts::kBlendARow;
  // The press lands close to the right end, where the slider already stands at 1, and the drag
  // then goes down to a quarter of the track. Press, move and release each get a frame of their
  // own so that the panel sees them in that order.
  MoveMouse(TrackPoint(row, 0.995f));
  engine::Input::Source().SetMouseButton(0, true);
  Frame();
  MoveMouse(TrackPoint(row, 0.25f));
  Frame();
  engine::Input::Source().SetMouseButton(0, false);
  Frames(2);
  const auto reports = telemetry->Of(16, 1);
  // The whole drag yields one report, carrying the value from before the press and the final one,
  // with none for the steps between.
  ASSERT_EQ(reports.size(), 1u);
  const TelemetryProperties& p = reports[0]->properties;
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(p, StudioPanelTexts::kKeyTab)), "weights");
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(p, StudioPanelTexts::kKeySetting)), "weights_twist_keep");
  EXPECT_NEAR(std::get<float>(*Telemetry::Find(p, StudioPanelTexts::kKeyPrevious)), 1.0f, kTol);
  // The value comes from a pointer position and is rounded, hence a tolerance slightly above one
  // step of 0.01.
  EXPECT_NEAR(std::get<float>(*Telemetry::Find(p, StudioPanelTexts::kKeyValue)), 0.25f, 0.011f);

  auto& field = *Row(StudioPanelTexts::kWeightRowNames[2]).Q<engine::FloatField>("slider-row-field");
  // Button 1 is not the primary button, so this click must leave the count at 0.
  Click(field, 1);
  EXPECT_EQ(presses, 0);
  Click(field);
  EXPECT_EQ(presses, 1);

  // The listener stays added, so a count that remains at 1 shows that the disposed panel no longer
  // passes on presses from the field.
  panel->Dispose();
  Click(field);
  EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace appweave
