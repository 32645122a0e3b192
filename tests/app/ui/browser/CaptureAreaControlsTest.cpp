// The capture area page's controls: the hold buttons' ramped steps and release reports, the
// tilt read back in the current view, the guided tour's hold steps, the view switch and the
// height slider's callbacks.
#include <gtest/gtest.h>

#include <vector>

#include "app/ui/framework/seams/PageServiceFakes.h"
#include "tests/app/ui/browser/SetupPagesTestSupport.h"

namespace appweave::browser {
namespace {

constexpr float kTolM = 1e-5f;
constexpr float kTolDeg = 1e-3f;
// Ticks are 0.1 s of game time; frames of 0.125 s make every frame one tick.
constexpr double kTickFrame = 0.125;

// Input set by Press stays pending until frames run, so a test decides how long a hold lasts by
// the frames it runs between Press and Release. SetUp leaves the page in editing; a test that
// needs the introduction sets NavigationState.First back to false.
class CaptureAreaControlsTest : public CaptureAreaPageTest {
 protected:
  void SetUp() override {
    CaptureAreaPageTest::SetUp();
    // Editing: the introduction hides, so the hold buttons act.
    AppState::NavigationState.First = true;
    Frames(2);
  }
  // Places the mouse on the element's centre, converted from panel to screen coordinates, and
  // presses without running a frame: the page first sees the press in the caller's next Frames
  // call.
  void Press(engine::VisualElement& element) {
    const engine::Rect b = element.worldBound();
    const engine::Vector2 at = element.panel()->PanelToScreen(engine::Vector2(b.x + b.width / 2, b.y + b.height / 2));
    engine::Input::Source().SetMousePosition(engine::Vector3(at.x, at.y, 0));
    engine::Input::Source().SetMouseButton(0, true);
  }
  // Runs two tick-long frames after letting go, so that the page has reset its tick counter and
  // sent its report by the time a test checks them.
  void Release() {
    engine::Input::Source().SetMouseButton(0, false);
    Frames(2, kTickFrame);
  }
  // Holds until the counter reaches ticks, then lets go.
  void HoldTicks(engine::VisualElement& button, const std::int32_t& counter, int ticks) {
    Press(button);
    for (int guard = 0; counter < ticks && guard < 100; ++guard) Frames(1, kTickFrame);
    ASSERT_EQ(counter, ticks);
    Release();
  }
};

TEST_F(CaptureAreaControlsTest, RaiseRampsFromItsSmallestStepOverTenTicksAndReportsOnRelease) {
  engine::Transform& target = *controller->AdjustTarget;
  Press(page->RaiseButton());
  std::vector<float> steps;
  float last = target.localPosition().y;
  // Frames in which the height stands still add no step, so up to 40 frames are allowed for
  // collecting 12 steps.
  for (int i = 0; i < 40 && steps.size() < 12; ++i) {
    Frames(1, kTickFrame);
    const float y = target.localPosition().y;
    if (y != last) steps.push_back(y - last);
    last = y;
  }
  Release();
  ASSERT_EQ(steps.size(), 12u);
  // Step n is 0.005 + 0.0045 n: 0.005 for the first, 0.0455 for the tenth. The eleventh reaches
  // 0.05, and the twelfth shows that the ramp stays there.
  for (int n = 0; n < 10; ++n) EXPECT_NEAR(steps[static_cast<std::size_t>(n)], 0.005f + 0.0045f * static_cast<float>(n), kTolM) << n;
  EXPECT_NEAR(steps[10], 0.05f, kTolM);
  EXPECT_NEAR(steps[11], 0.05f, kTolM);
  EXPECT_EQ(page->RaiseTicks, 0);  // reset once released
  // Twelve steps in one hold make a single report, with the height before the hold and the height
  // after it.
  const auto changed = telemetry->Of(12, 1);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]->properties[0].second, TelemetryValue(std::string("height")));
  EXPECT_NEAR(std::get<float>(changed[0]->properties[1].second), 0.0f, kTolM);
  // The variable last was read before the release, so this match also shows that the release
  // frames added no further step of 0.05.
  EXPECT_NEAR(std::get<float>(changed[0]->properties[2].second), Telemetry::Round(last, 3), kTolM);
}

TEST_F(CaptureAreaControlsTest, TiltIsReadAboutTheCurrentViewsAxisWithinPlusMinus180) {
  engine::Transform& target = *controller->AdjustTarget;
  // The two angles differ so that the axis read is evident: the first view reads z, where 350
  // becomes 350 - 360 = -10, and the second reads x, where 20 is already in range.
  target.SetLocalEulerAngles(engine::Vector3(20.0f, 0.0f, 350.0f));
  AppState::NavigationState.Text = std::string(SetupTexts::kViewNames[0]);
  EXPECT_NEAR(page->CurrentTilt(), -10.0f, kTolDeg);
  AppState::NavigationState.Text = std::string(SetupTexts::kViewNames[1]);
  EXPECT_NEAR(page->CurrentTilt(), 20.0f, kTolDeg);
  // In the front view the negative button turns about z, and the release reports the view.
  target.SetLocalEulerAngles(engine::Vector3(0.0f, 0.0f, 0.0f));
  AppState::NavigationState.Text = std::string(SetupTexts::kViewNames[0]);
  HoldTicks(page->TiltNegativeButton(), page->TiltNegativeTicks, 2);
  // Two ticks turn by 0.03 and 0.057 degrees, together -0.087 on the negative button. The report
  // below carries this rounded to two decimals, -0.09.
  EXPECT_NEAR(page->CurrentTilt(), -(0.03f + 0.057f), kTolDeg);
  const auto changed = telemetry->Of(12, 1);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]->properties[1].second, TelemetryValue(std::string(SetupTexts::kViewNames[0])));
  EXPECT_NEAR(std::get<float>(changed[0]->properties[3].second), -0.09f, kTolDeg);
}

TEST_F(CaptureAreaControlsTest, TheTourWaitsForElevenConsecutiveTicksOfHolding) {
  const auto popups = std::make_shared<ui::FakePopupService>();
  // The fake goes in before the routine starts, so that it records the tour's popups from the
  // first one on.
  page->Popups = popups;
  page->StartCoroutine(page->CreateTourRoutine());
  Frames(1);
  EXPECT_FALSE(CaptureAreaPanel::IsShown(page->MapFrame()));
  EXPECT_FALSE(controller->OverviewCamera->gameObject()->activeSelf());
  // The tour's steps before the hold steps wait for view changes: going to the second view and
  // back to the first brings it to its third popup, on the raise button.
  AppState::NavigationState.Text = std::string(SetupTexts::kViewNames[1]);
  Frames(2);
  AppState::NavigationState.Text = std::string(SetupTexts::kViewNames[0]);
  Frames(2);
  ASSERT_EQ(popups->Popups.size(), 3u);
  EXPECT_EQ(popups->Popups.back().Anchor, &page->RaiseButton());
  EXPECT_EQ(popups->Popups.back().Kind, 11);
  // Ten ticks and a release: the counter starts over and the tour stays.
  HoldTicks(page->RaiseButton(), page->RaiseTicks, 10);
  Frames(2, kTickFrame);
  EXPECT_EQ(popups->Popups.size(), 3u);
  // The ten ticks of the earlier hold do not carry over; eleven in one hold move the tour on to
  // the lower button.
  HoldTicks(page->RaiseButton(), page->RaiseTicks, 11);
  Frames(2, kTickFrame);
  ASSERT_EQ(popups->Popups.size(), 4u);
  EXPECT_EQ(popups->Popups.back().Anchor, &page->LowerButton());
}

// The status counts the point-cloud frames of the last second; under 16 it is marked low.
TEST_F(CaptureAreaControlsTest, TheStatusIsMarkedLowBelowSixteenFramesASecond) {
  engine::VisualElement& status = *page->ViewportArea().Q(SetupTexts::kStatusElement);
  // 15 and 16 lie on either side of the limit, and 0 checks that an empty list still gives a text,
  // "0 fps", and the low mark.
  for (const auto& [frames, low] : {std::pair{15, true}, std::pair{16, false}, std::pair{0, true}}) {
    controller->PointCloudTimes.assign(static_cast<std::size_t>(frames), 0.5f);
    page->RefreshStatus();
    EXPECT_EQ(status.ClassListContains(SetupTexts::kStatusLowClass), low) << frames;
    EXPECT_EQ(status.Q<engine::Label>()->text(), std::to_string(frames) + " fps");
  }
}

TEST_F(CaptureAreaControlsTest, TheApplicationStartsOnTheFirstViewSoAViewIsMarked) {
  AppState::ResetToDefaults();
  EXPECT_EQ(AppState::NavigationState.Text, SetupTexts::kViewNames[0]);
  // The view is stored as its name, and the index is looked up from it. The marks on the viewports
  // follow in the page's own frames, hence the wait before they are checked.
  EXPECT_EQ(page->GetViewIndex(), 0);
  Frames(2);
  EXPECT_TRUE(page->ViewportA().ClassListContains(SetupTexts::kSelectedViewClass));
  EXPECT_FALSE(page->ViewportB().ClassListContains(SetupTexts::kSelectedViewClass));
}

TEST_F(CaptureAreaControlsTest, ViewSwitchAndHeightReportOnlyRealChanges) {
  AppState::NavigationState.Text = std::string(SetupTexts::kViewNames[0]);
  // Choosing the view already shown sends no event; the change to the other view below sends one.
  page->SetViewIndex(0);
  EXPECT_TRUE(telemetry->Of(12, 1).empty());
  page->SetViewIndex(1);
  EXPECT_EQ(AppState::NavigationState.Text, SetupTexts::kViewNames[1]);
  ASSERT_EQ(telemetry->Of(12, 1).size(), 1u);
  // A name that belongs to neither view gives index -1, and both viewports lose their mark.
  AppState::NavigationState.Text = "elsewhere";
  EXPECT_EQ(page->GetViewIndex(), -1);
  Frames(2);
  EXPECT_FALSE(page->ViewportA().ClassListContains(SetupTexts::kSelectedViewClass));
  EXPECT_FALSE(page->ViewportB().ClassListContains(SetupTexts::kSelectedViewClass));

  // Heights are compared after rounding to one decimal: 2.04 and 2.01 are both 2.0, so nothing is
  // sent and the count stays at the view switch's one event. 2.04 to 2.06 is 2.0 to 2.1 and is
  // reported.
  CaptureAreaPanel::OnHeightDragEnded(2.04f, 2.01f);
  EXPECT_EQ(telemetry->Of(12, 1).size(), 1u);
  CaptureAreaPanel::OnHeightDragEnded(2.04f, 2.06f);
  ASSERT_EQ(telemetry->Of(12, 1).size(), 2u);
  EXPECT_EQ(telemetry->Of(12, 1)[1]->properties,
            (TelemetryProperties{{"setting", std::string("height")}, {"previous", 2.0f}, {"value", 2.1f}}));
  // The slider started from the record's 2.5 m; every set counts.
  EXPECT_NEAR(page->AreaHeight, 2.5f, kTolM);
  const int changes = page->HeightChanges;
  page->SetAreaHeight(2.5f);
  EXPECT_EQ(page->HeightChanges, changes + 1);
  EXPECT_NEAR(outline->GetHeight(), 2.5f, kTolM);
}

TEST_F(CaptureAreaControlsTest, TheStartButtonSwapsTheIntroductionForTheApplyButton) {
  // Undoes the editing state from SetUp, so that the introduction is on the screen again.
  AppState::NavigationState.First = false;
  Frames(2);
  EXPECT_TRUE(CaptureAreaPanel::IsShown(page->IntroPanel()));
  EXPECT_FALSE(CaptureAreaPanel::IsShown(page->ApplyButton()));
  CaptureAreaPanel::OnStartClicked();
  Frames(2);
  EXPECT_TRUE(AppState::NavigationState.First);
  EXPECT_FALSE(CaptureAreaPanel::IsShown(page->IntroPanel()));
  EXPECT_FALSE(CaptureAreaPanel::IsShown(page->StartButton()));
  EXPECT_TRUE(CaptureAreaPanel::IsShown(page->ApplyButton()));
  EXPECT_EQ(telemetry->Of(12, 5).size(), 1u);
}

// Before the service answers, the page is not built, yet its height row already says what it
// holds; the built page keeps the label.
TEST_F(CaptureAreaControlsTest, TheHeightRowIsLabelledBeforeTheServiceAnswers) {
  // The page from SetUp is already built, so it is destroyed at once and a new one made. Running
  // must be false before MakePage, or the new page could build straight away.
  engine::Object::DestroyImmediate(object);
  controller->Running = false;
  MakePage();
  ASSERT_FALSE(page->built());
  // The same label reference is checked again after the build, so the test also shows that
  // building keeps this element and its text.
  engine::Label& label = CaptureAreaPanel::SliderRowLabel(page->HeightSlider());
  EXPECT_EQ(label.text(), SetupTexts::kHeightLabel);
  EXPECT_TRUE(CaptureAreaPanel::IsShown(label));
  controller->Running = true;
  Frames(2);
  ASSERT_TRUE(page->built());
  EXPECT_EQ(label.text(), SetupTexts::kHeightLabel);
  EXPECT_TRUE(CaptureAreaPanel::IsShown(label));
}

}  // namespace
}  // namespace appweave::browser
