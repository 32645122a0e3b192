/*
 * Checks generated tones and the on/off button bar. The tone tests compare sample counts and
 * single samples with values worked out from a 44100 Hz rate, a 10 ms fade and a quarter
 * amplitude, then check how segments are joined into one clip. The bar tests click the button
 * faces and compare three things: which face is shown, what the shared application state holds and
 * which telemetry events were recorded. A frame usually has to run between a state change and a
 * check of the faces, because the bar picks up outside changes while frames run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <variant>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/ui/framework/OnOffButtonBar.h"
#include "app/ui/framework/ToneClip.h"
#include "app/ui/framework/ToneSpec.h"
#include "app/ui/framework/seams/PageServiceFakes.h"
#include "platform/engine/base/PlayerPrefs.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

using engine::VisualElement;
using test_support::FrameworkTest;

constexpr float kTolSample = 1e-6f;

TEST(ToneSpecTest, ATenthOfASecondHas4410SamplesFadingInFromZero) {
  const ToneSamples tone(5.0f, 0.1f);
  EXPECT_EQ(tone.size(), 4410);
  // Walks the range by hand so that the iterators are checked against size(): both must give 44100
  // * 0.1 = 4410.
  int count = 0;
  for (float sample : tone) {
    (void)sample;
    ++count;
  }
  EXPECT_EQ(count, 4410);
  EXPECT_EQ(*tone.begin(), 0.0f);  // t = 0, ramp 0
  // At 0.05 s the ramp is full: sin(2 pi 5 0.05) = sin(pi / 2) = 1, times a quarter.
  EXPECT_NEAR(tone.spec().SampleAt(2205), 0.25f, kTolSample);
  // Half-way up the fade-in (5 ms): half the amplitude.
  const float t = 220.0f / 44100.0f;
  // Sample 220 lies at about 4.99 ms, so the ramp t / 0.01 is about 0.499 and the fade still
  // scales the sine.
  EXPECT_NEAR(tone.spec().SampleAt(220), std::sin(6.2831855f * 5.0f * t) * (t / 0.01f) * 0.25f, kTolSample);
  // 44100 / 50000 is 0.88 of a sample, which is cut to 0 and not rounded up. Negative and NaN
  // durations also give an empty range.
  EXPECT_EQ(ToneSamples(440.0f, 1.0f / 50000.0f).size(), 0);
  EXPECT_EQ(ToneSamples(440.0f, -1.0f).size(), 0);
  EXPECT_EQ(ToneSamples(440.0f, NAN).size(), 0);
}

// The stream check's three cues: a tick, a rising pair and a falling pair.
TEST(ToneClipTest, SegmentsAreConcatenatedEachStartingAtZero) {
  // Starts are running sums of the earlier segments' sample counts. For the second case 0.12 s
  // gives 5292 samples and 0.25 s gives 11025, so the second segment starts at 5292 and the total
  // is 16317.
  struct Case {
    std::vector<ToneSpec> segments;
    std::int32_t total;
    std::vector<std::int32_t> starts;
  };
  const std::vector<Case> cases = {
      {{{880.0f, 0.08f}}, 3528, {0}},
      {{{660.0f, 0.12f}, {990.0f, 0.25f}}, 16317, {0, 5292}},
      {{{330.0f, 0.15f}, {220.0f, 0.35f}}, 22050, {0, 6615}},
  };
  for (const Case& c : cases) {
    const auto clip = MakeToneClip("cue", c.segments);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "cue");
    EXPECT_EQ(clip->samples(), c.total);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 44100);
    const auto data = clip->data();
    for (std::size_t s = 0; s < c.segments.size(); ++s) {
      const auto start = static_cast<std::size_t>(c.starts[s]);
      // Every segment restarts its own time and fade-in, so its first sample is exactly 0 even in
      // the middle of the clip.
      EXPECT_EQ(data[start], 0.0f) << "segment " << s;
      // The segment's own sample 1000 (past the fade-in) sits at start + 1000.
      EXPECT_EQ(data[start + 1000], c.segments[s].SampleAt(1000)) << "segment " << s;
    }
    // The last sample of the last segment fades to (almost) silence.
    EXPECT_NEAR(data.back(), 0.0f, 0.25f * 2.0f / 441.0f);
  }
  // A clip without samples is reported as null, so callers have to check the result before using
  // it.
  EXPECT_EQ(MakeToneClip("none", std::vector<ToneSpec>{{440.0f, 0.0f}}), nullptr);
}

class HostPage : public UiPanelBase {};

class OnOffBarTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // The application state must exist before the bar, whose faces mirror it.
    app = std::make_unique<test_support::AppStateScope>();
    page = MakePanelFromFile<HostPage>(UiTexts::kOnOffBarDocument);
    Frames(2);
    bar = std::make_unique<OnOffButtonBar>(Root(), *page);
  }
  // Takes things down in reverse order of SetUp. Left to the member destructors, bar and state
  // would outlive the base class's TearDown.
  void TearDown() override {
    bar.reset();
    app.reset();
    FrameworkTest::TearDown();
  }
  bool Shown(std::string_view name) { return UiPanelBase::IsShown(Find(name)); }

  std::unique_ptr<test_support::AppStateScope> app;
  engine::Ref<HostPage> page;
  std::unique_ptr<OnOffButtonBar> bar;
};

TEST_F(OnOffBarTest, APressFlipsTheOptionAndReportsItOnceALoadReportsNothing) {
  // An option has two faces and shows the one matching its state; the spare pair shows neither.
  EXPECT_FALSE(Shown("contact-markers-on"));
  EXPECT_TRUE(Shown("contact-markers-off"));
  EXPECT_FALSE(Shown("spare-on"));
  EXPECT_FALSE(Shown("spare-off"));

  // Clicking the visible "off" face turns the option on; the two faces then swap.
  Click(Find("mirror-pose-off"));
  Frame();
  EXPECT_TRUE(AppState::Settings->SwapPairs);
  EXPECT_TRUE(Shown("mirror-pose-on"));
  EXPECT_FALSE(Shown("mirror-pose-off"));
  ASSERT_EQ(app->Telemetry->Events.size(), 1u);
  const auto& event = app->Telemetry->Events[0];
  EXPECT_EQ(event.Category, 4);
  EXPECT_EQ(event.Kind, 1);
  ASSERT_EQ(event.Properties.size(), 3u);
  EXPECT_EQ(event.Properties[0], (std::pair<std::string, TelemetryValue>{"setting", std::string("mirror_pose")}));
  EXPECT_EQ(event.Properties[1], (std::pair<std::string, TelemetryValue>{"previous", false}));
  EXPECT_EQ(event.Properties[2], (std::pair<std::string, TelemetryValue>{"value", true}));

  // The fifth pair follows the state flag.
  Click(Find("option-e-off"));
  Frame();
  EXPECT_TRUE(AppState::ToggleE);
  EXPECT_TRUE(Shown("option-e-on"));

  // A load of settings moves the faces and reports nothing.
  AppSettings loaded;
  // The whole settings object is replaced below, so mirror-pose falls back to its default while
  // lock-root turns on.
  loaded.LockRootInPlace = true;
  *AppState::Settings = loaded;
  Frame();
  EXPECT_TRUE(Shown("lock-root-on"));
  EXPECT_FALSE(Shown("mirror-pose-on"));
  // The two events come from the two clicks above; the load added none.
  EXPECT_EQ(app->Telemetry->Events.size(), 2u);
}

TEST_F(OnOffBarTest, StartAndStopFollowPlaybackOnlyInTheirModesAndHintOnce) {
  auto workspace = std::make_shared<Workspace>();
  for (int i = 0; i < 2; ++i) workspace->Takes.push_back(std::make_shared<TakeRecord>());
  workspace->Takes[1]->Selected = true;
  AppState::CurrentWorkspace = workspace;
  FakePopupService popups;
  int mode = 3;
  // The mode is read through the callback, so changing the local variable is enough to switch
  // modes later.
  bar->BindTwoStateButtons(*page, popups, [&mode] { return mode; });
  Frame();
  EXPECT_TRUE(Shown("playback-start"));
  EXPECT_FALSE(Find("playback-start").enabledSelf());
  Click(Find("playback-start"));
  EXPECT_FALSE(AppState::Settings->PlaybackActive);  // disabled in mode 3

  mode = 5;
  // The enabled state is refreshed during a frame; without one the button would still be disabled
  // from mode 3.
  Frame();
  EXPECT_TRUE(Find("playback-start").enabledSelf());
  Click(Find("playback-start"));
  engine::PlayerLoop::RunFrames(10, 0.02);
  EXPECT_TRUE(AppState::Settings->PlaybackActive);
  EXPECT_TRUE(Shown("playback-stop"));
  EXPECT_FALSE(workspace->Takes[1]->Selected);  // the selection is put aside while playing
  ASSERT_EQ(popups.Popups.size(), 1u);
  // The hint points at the stop button because it has taken the start button's place by then.
  EXPECT_EQ(popups.Popups[0].Anchor, &Find("playback-stop"));
  EXPECT_EQ(popups.Popups[0].Kind, 10);

  Click(Find("playback-stop"));
  EXPECT_FALSE(AppState::Settings->PlaybackActive);
  // Stopping restores the selection at once, with no frame in between.
  EXPECT_TRUE(workspace->Takes[1]->Selected);
  Click(Find("playback-start"));
  engine::PlayerLoop::RunFrames(10, 0.02);
  EXPECT_EQ(popups.Popups.size(), 1u);  // the hint shows once per installation
  // A take removed while playing gets no selection back.
  workspace->Takes.erase(workspace->Takes.begin() + 1);
  Click(Find("playback-stop"));
  // The removed take was the selected one; its selection must not pass to the take that is left.
  EXPECT_FALSE(workspace->Takes[0]->Selected);
  // Unlike the option pairs, starting and stopping playback records no telemetry.
  EXPECT_TRUE(app->Telemetry->Events.empty());
}

TEST_F(OnOffBarTest, ExtraAndPlaybackButtonsShowAndHide) {
  // The returned reference is the element in the document itself, so a caller can work on the
  // button directly.
  engine::Button& extra = bar->ShowExtraButton();
  EXPECT_EQ(&extra, &Find("bar-extra"));
  EXPECT_TRUE(Shown("bar-extra"));
  bar->HideExtraButton();
  EXPECT_FALSE(Shown("bar-extra"));
  // Hides both playback faces, whichever of them was showing.
  bar->HideOnOffButtons();
  EXPECT_FALSE(Shown("playback-start"));
  EXPECT_FALSE(Shown("playback-stop"));
}

}  // namespace
}  // namespace appweave::ui
