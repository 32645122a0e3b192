// The take editor's timeline: playback stepping, range handles and the ruler, first as functions
// with hand-worked values, then on the page driven by clicks, keys and mouse drags.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/UiRasterizer.h"
#include "tests/app/ui/browser/TakeEditorTestSupport.h"

namespace appweave::browser {
namespace {

constexpr float kTol = 1e-4f;
// A drag lands on a pixel: fractions come back within one pixel of the track.
constexpr float kPixelTol = 0.01f;

TEST(TakeTimelineMath, TickSpacingPicksTheStepAndTheFirstWideEnoughInterval) {
  struct Case {
    float duration;
    float width;
    std::int32_t step;
    std::int32_t interval;
  };
  const Case cases[] = {
      {90.0f, 920.0f, 1, 10},       // 10 px/s: 10 s is the first entry of at least 6 s
      {3600.0f, 200.0f, 60, 1800},  // 0.05 px/s: only minutes, and 1800 s gives 90 px
      {3600.0f, 1000.0f, 60, 300},  // 0.272 px/s: 300 s gives 81.7 px, 120 s only 32.7
      {10.0f, 120.0f, 1, 10},       // 10 px/s
      {1.0f, 10.0f, 60, 1800},      // no inner width: nothing qualifies, the last entry
  };
  for (const Case& c : cases) {
    const auto spacing = TakeTimeline::ChooseTickSpacing(c.duration, c.width, TakeTimeline::kPad,
                                                         TakeEditorTexts::kTickIntervals);
    EXPECT_EQ(spacing.Step, c.step) << c.duration << " s on " << c.width << " px";
    EXPECT_EQ(spacing.Interval, c.interval) << c.duration << " s on " << c.width << " px";
  }
  // The table ascends and holds minutes for the minute step.
  const auto& intervals = TakeEditorTexts::kTickIntervals;
  EXPECT_TRUE(std::is_sorted(intervals.begin(), intervals.end()));
  EXPECT_GE(std::count_if(intervals.begin(), intervals.end(), [](std::int32_t v) { return v % 60 == 0; }), 4);
}

TEST(TakeTimelineMath, TrackGeometryHasNoFractionWithoutInnerWidth) {
  EXPECT_NEAR(TakeTimeline::FractionToX(0.5f, 120.0f, 10.0f), 60.0f, kTol);
  EXPECT_NEAR(*TakeTimeline::XToFraction(60.0f, 120.0f, 10.0f), 0.5f, kTol);
  EXPECT_NEAR(*TakeTimeline::XToFraction(0.0f, 120.0f, 10.0f), -0.1f, kTol);  // not clamped
  EXPECT_FALSE(TakeTimeline::XToFraction(10.0f, 20.0f, 10.0f).has_value());
  EXPECT_FALSE(TakeTimeline::XToFraction(5.0f, 12.0f, 10.0f).has_value());
}

TEST(TakeTimelineMath, DragStepsKeepStartPlayheadEndOrdered) {
  struct Case {
    std::int32_t mode;
    float t;
    TimelineRange expect;
    std::optional<float> preview;
  };
  const TimelineRange start{0.2f, 0.6f, 0.4f};
  const Case cases[] = {
      {kZoneStart, 0.9f, {0.9f, 0.9f, 0.9f}, 0.9f},  // past the end pushes playhead and end
      {kZoneStart, 0.1f, {0.1f, 0.6f, 0.4f}, 0.1f},
      {kZoneInside, 0.8f, {0.2f, 0.8f, 0.8f}, std::nullopt},  // widens the range
      {kZoneInside, 0.1f, {0.1f, 0.6f, 0.1f}, std::nullopt},
      {kZoneEnd, 0.1f, {0.1f, 0.1f, 0.1f}, 0.1f},
      {kZoneNone, 0.9f, start, std::nullopt},
  };
  for (const Case& c : cases) {
    TimelineRange range = start;
    const std::optional<float> preview = TakeTimeline::ApplyDrag(c.mode, c.t, range);
    EXPECT_NEAR(range.Start, c.expect.Start, kTol) << c.mode << " to " << c.t;
    EXPECT_NEAR(range.End, c.expect.End, kTol) << c.mode << " to " << c.t;
    EXPECT_NEAR(range.Playhead, c.expect.Playhead, kTol) << c.mode << " to " << c.t;
    EXPECT_EQ(preview, c.preview) << c.mode << " to " << c.t;
  }
}

TEST(TakeTimelineMath, EachRangeEndBelongsToItsHandle) {
  const TimelineRange range{0.25f, 0.75f, 0.5f};
  const struct {
    float t;
    std::int32_t zone;
  } cases[] = {
      {0.1f, kZoneStart},  {0.25f, kZoneStart},  // the start itself takes up the start handle
      {0.26f, kZoneInside}, {0.74f, kZoneInside},
      {0.75f, kZoneEnd},   {0.9f, kZoneEnd},
  };
  for (const auto& c : cases) EXPECT_EQ(TakeTimeline::ZoneOf(c.t, range), c.zone) << c.t;
}

TEST(TakeTimelineMath, PlaybackStepsWithinTheRange) {
  struct Case {
    TimelineRange range;
    float dt;
    float duration;
    float speed;
    bool loop;
    float playhead;
    bool started;
  };
  const Case cases[] = {
      {{0.2f, 0.6f, 0.3f}, 1.0f, 10.0f, 1.0f, false, 0.4f, true},   // 1 s of 10 s
      {{0.2f, 0.6f, 0.3f}, 1.0f, 10.0f, 2.0f, false, 0.5f, true},   // twice as fast
      {{0.2f, 0.6f, 0.1f}, 1.0f, 10.0f, 1.0f, false, 0.3f, true},   // left of the range: from its start
      {{0.2f, 0.6f, 0.9f}, 0.0f, 10.0f, 1.0f, false, 0.6f, true},   // right of it: at its end, not past
      {{0.2f, 0.6f, 0.9f}, 0.1f, 10.0f, 1.0f, false, 0.2f, false},  // ... then stops on the start
      {{0.2f, 0.6f, 0.55f}, 1.0f, 10.0f, 1.0f, false, 0.2f, false},
      {{0.2f, 0.6f, 0.55f}, 1.0f, 10.0f, 1.0f, true, 0.2f, true},   // loop wraps and plays on
      {{0.2f, 0.6f, 0.3f}, 0.0f, 0.0f, 1.0f, false, 0.2f, false},   // a clip without length
  };
  for (const Case& c : cases) {
    const auto step = TakeTimeline::Advance(c.range, c.dt, c.duration, c.speed, c.loop);
    EXPECT_NEAR(step.Playhead, c.playhead, kTol) << c.range.Playhead << " +" << c.dt;
    EXPECT_EQ(step.Started, c.started) << c.range.Playhead << " +" << c.dt;
  }
  EXPECT_EQ(TakeTimeline::FrameNumber(100, 0.0f), 1);
  EXPECT_EQ(TakeTimeline::FrameNumber(100, 1.0f), 100);
  EXPECT_EQ(TakeTimeline::FrameNumber(100, 0.5f), 50);  // 99 × 0.5 + 1 = 50.5
  EXPECT_EQ(TakeTimeline::FrameNumber(100, 2.0f), 100);
}

TEST(TakeTimelineMath, GapsAreStrokedOncePerRun) {
  auto clip = std::make_shared<RecordedClip>();
  clip->FrameValues.resize(10);
  clip->HasData = {false, false, true, true, false, true, true, true, false, false};
  engine::DisplayList list;
  engine::Painter2D painter(list);
  TakeTimeline::PaintGaps(painter, *clip, 120.0f, 6.0f, 10.0f, engine::Color(1, 0, 0, 1));
  // Runs [0, 2), [4, 5) and [8, 10) at 10 px a frame from x 10, each one stroke at mid-height.
  std::vector<std::pair<float, float>> runs;
  float from = 0.0f;
  for (const engine::PaintCommand& command : list.commands) {
    if (command.op == engine::PaintOp::MoveTo) from = command.v[0];
    if (command.op == engine::PaintOp::LineTo) {
      runs.emplace_back(from, command.v[0]);
      EXPECT_NEAR(command.v[1], 3.0f, kTol);
    }
  }
  const std::vector<std::pair<float, float>> expected{{10.0f, 30.0f}, {50.0f, 60.0f}, {90.0f, 110.0f}};
  EXPECT_EQ(runs, expected);
  EXPECT_EQ(std::count_if(list.commands.begin(), list.commands.end(),
                          [](const engine::PaintCommand& c) { return c.op == engine::PaintOp::Stroke; }),
            3);
  EXPECT_EQ(TakeTimeline::NextDataFrame(*clip, 0), 2);
  EXPECT_EQ(TakeTimeline::NextDataFrame(*clip, 8), 10);
  EXPECT_EQ(TakeTimeline::NextDataFrame(*clip, 3), 3);
}

class TakeTimelineTest : public TakeEditorTest {
 protected:
  // Loads a clip of frames frames into take 0 with that range and playhead.
  void LoadWithRange(std::int32_t frames, float start, float end, float playhead) {
    SelectAndLoad(0, MakeClip(frames));
    controller_->ReviewTimeMin = start;
    controller_->ReviewTimeMax = end;
    controller_->ReviewTime = playhead;
    Frames(1);
  }
};

TEST_F(TakeTimelineTest, AtSpeedTwoATenSecondClipCoversTheRangeInFiveSeconds) {
  SelectAndLoad(0, MakeClip(600));
  Timeline().SetSpeed(2.0f);
  ASSERT_TRUE(engine::UiScriptDriver::Click(TakeEditorTexts::kPlayButton));
  Frames(1);
  ASSERT_TRUE(Timeline().Started);
  const float first = controller_->ReviewTime;
  EXPECT_LE(first, 0.01f + kTol);
  Frames(90);  // 4.5 s at 0.01 of the clip per 0.05 s frame
  EXPECT_NEAR(controller_->ReviewTime, first + 0.9f, 1e-3f);
  EXPECT_TRUE(Timeline().Started);
  Frames(12);  // past the end within 5 s: stops, resting on the range start
  EXPECT_FALSE(Timeline().Started);
  EXPECT_NEAR(controller_->ReviewTime, 0.0f, kTol);
  EXPECT_EQ(telemetry->Of(21, 13).size(), 1u);
}

TEST_F(TakeTimelineTest, StopEndsPlaybackWithThePlayheadOnTheRangeStart) {
  LoadWithRange(600, 0.3f, 0.7f, 0.3f);
  ASSERT_TRUE(engine::UiScriptDriver::Click(TakeEditorTexts::kPlayButton));
  Frames(20);  // 1 s of a 10 s clip
  ASSERT_TRUE(Timeline().Started);
  ASSERT_GT(controller_->ReviewTime, 0.35f);
  ASSERT_TRUE(engine::UiScriptDriver::Click(TakeEditorTexts::kStopButton));
  Frames(1);
  EXPECT_FALSE(Timeline().Started);
  EXPECT_FALSE(Timeline().Paused);
  EXPECT_NEAR(controller_->ReviewTime, 0.3f, kTol);
}

// A 60 s clip on the page's ruler: one tick a second from the 10 px pad, 8 px at each labelled
// interval and 4 px between, from the ruler's lower edge; the label at the clip's end would pass
// the ruler's right edge and is hidden, the one at 0 shows.
TEST_F(TakeTimelineTest, TheRulerDrawsMajorAndMinorTicksAndHidesALabelPastItsRightEdge) {
  SelectAndLoad(0, MakeClip(3600));
  Frames(2);
  engine::VisualElement& ruler = *Timeline().Ruler;
  const float w = ruler.layout().width;
  const float h = ruler.layout().height;
  ASSERT_GT(w, 100.0f);
  const auto spacing = TakeTimeline::ChooseTickSpacing(60.0f, w, TakeTimeline::kPad, TakeEditorTexts::kTickIntervals);
  ASSERT_EQ(spacing.Step, 1);
  ASSERT_GT(spacing.Interval, 1);
  engine::DisplayList list;
  engine::MeshGenerationContext context(ruler, list);
  Timeline().PaintRuler(context);
  // (x, length) of every tick: a MoveTo on the lower edge, a LineTo up from it; the base line first.
  std::vector<std::pair<float, float>> ticks;
  float fromX = 0.0f;
  float fromY = 0.0f;
  for (const engine::PaintCommand& command : list.commands) {
    if (command.op == engine::PaintOp::MoveTo) {
      fromX = command.v[0];
      fromY = command.v[1];
    }
    if (command.op == engine::PaintOp::LineTo && fromY == h) ticks.emplace_back(fromX, fromY - command.v[1]);
  }
  ASSERT_EQ(ticks.size(), 61u);
  for (std::size_t t = 0; t < ticks.size(); ++t) {
    EXPECT_NEAR(ticks[t].first, (w - 20.0f) * static_cast<float>(t) / 60.0f + 10.0f, kTol) << t;
    EXPECT_EQ(ticks[t].second, t % static_cast<std::size_t>(spacing.Interval) == 0 ? 8.0f : 4.0f) << t;
  }
  std::vector<engine::Label*> labels = Timeline().RulerLabels->Query<engine::Label>();
  ASSERT_GE(labels.size(), 2u);
  const auto visible = [](engine::Label& label) {
    return label.style().Get(engine::StyleProperty::Visibility) == engine::StyleData::FromEnum(engine::Visibility::Visible);
  };
  EXPECT_TRUE(visible(*labels.front()));
  if (60 % spacing.Interval == 0) {
    EXPECT_FALSE(visible(*labels.back()));
  }
}

TEST_F(TakeTimelineTest, WithLoopPlaybackWrapsToTheRangeStart) {
  SelectAndLoad(0, MakeClip(600));
  controller_->ReviewTimeMin = 0.5f;
  ASSERT_TRUE(engine::UiScriptDriver::Click(TakeEditorTexts::kLoopOffButton));
  Frames(1);
  ASSERT_TRUE(Timeline().Loop);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Named(TakeEditorTexts::kLoopOnButton)));
  ASSERT_TRUE(engine::UiScriptDriver::Click(TakeEditorTexts::kPlayButton));
  Frames(1);
  Frames(120);  // 6 s on a 5 s range
  EXPECT_TRUE(Timeline().Started);
  EXPECT_GE(controller_->ReviewTime, 0.5f);
  EXPECT_LT(controller_->ReviewTime, 0.5f + 0.01f * 21.0f);
  // Another take stops playback and resets the range.
  SelectAndLoad(1, MakeClip(600));
  EXPECT_FALSE(Timeline().Started);
  EXPECT_NEAR(controller_->ReviewTimeMin, 0.0f, kTol);
  EXPECT_NEAR(controller_->ReviewTimeMax, 1.0f, kTol);
  EXPECT_NEAR(controller_->ReviewTime, 0.0f, kTol);
}

TEST_F(TakeTimelineTest, SpaceTogglesPlaybackButNotOverAMarkedElement) {
  SelectAndLoad(0, MakeClip(600));
  const auto space = [] {
    engine::Input::Source().PressKey(engine::KeyCode::Space);
    Frames(1);
    engine::Input::Source().ReleaseKey(engine::KeyCode::Space);
    Frames(1);
  };
  space();
  EXPECT_TRUE(Timeline().Started);
  EXPECT_FALSE(Timeline().Paused);
  space();
  EXPECT_TRUE(Timeline().Paused);
  // The speed row keeps the key (its number field takes typing).
  engine::VisualElement& speed = Named(TakeEditorTexts::kSpeedRow);
  MoveTo(speed, {speed.layout().width / 2.0f, speed.layout().height / 2.0f});
  Frames(1);
  space();
  EXPECT_TRUE(Timeline().Paused);
  EXPECT_EQ(telemetry->Of(21, 14).size(), 1u);
}

TEST_F(TakeTimelineTest, DraggingTheStartPastTheEndPushesPlayheadAndEnd) {
  LoadWithRange(600, 0.2f, 0.6f, 0.4f);
  DragOnTrack(0.1f, 0.8f);
  EXPECT_NEAR(controller_->ReviewTimeMin, 0.8f, kPixelTol);
  EXPECT_NEAR(controller_->ReviewTimeMax, controller_->ReviewTimeMin, kTol);
  EXPECT_NEAR(controller_->ReviewTime, controller_->ReviewTimeMin, kTol);
  EXPECT_FALSE(controller_->ComparisonTime.has_value());
  EXPECT_EQ(Timeline().DragMode, kZoneNone);
  const auto events = telemetry->Of(21, 1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(events[0]->properties, TakeEditorTexts::kKeySetting)),
            TakeEditorTexts::kSettingStartHandle);
  EXPECT_EQ(std::get<std::int32_t>(*Telemetry::Find(events[0]->properties, TakeEditorTexts::kKeyPrevious)), 120);
}

TEST_F(TakeTimelineTest, ADroppedStartUnderThePointerIsDrawnInTheHighlight) {
  LoadWithRange(600, 0.2f, 0.9f, 0.4f);
  // The start is dragged to 0.5 and pushes the playhead there; the pointer stays where it let go.
  DragOnTrack(0.1f, 0.5f);
  ASSERT_NEAR(controller_->ReviewTimeMin, 0.5f, kPixelTol);
  ASSERT_EQ(controller_->ReviewTimeMin, controller_->ReviewTime);
  engine::VisualElement& track = *Timeline().Track;
  EXPECT_EQ(Timeline().GetPointerZone(), kZoneStart);
  const engine::Ref<engine::Texture2D> image = engine::UiRasterizer::RenderElement(*track.panel(), track);
  const float w = track.layout().width;
  const float y = track.layout().height / 2.0f;
  const float x = TakeTimeline::FractionToX(controller_->ReviewTimeMin, w, TakeTimeline::kPad);
  // Colours as the image stores them, 8 bits a channel.
  constexpr float kColourTol = 1.0f / 255.0f;
  const auto colourAt = [&](float px, float py) {
    return image->GetPixel(static_cast<int>(std::floor(px)), image->height() - 1 - static_cast<int>(std::floor(py)));
  };
  const engine::Color highlight(1.0f, 200.0f / 255.0f, 87.0f / 255.0f, 1.0f);  // the sheet's #FFC857
  const engine::Color white(1.0f, 1.0f, 1.0f, 1.0f);
  const struct {
    const char* what;
    float x, y;
    engine::Color want;
  } cases[] = {
      // The start mark (4 px left of the start, 20 px tall) above and below the playhead's disc
      // (6 px radius), which the pointer's zone leaves white.
      {"start mark above the disc", x - 2.0f, y - 8.5f, highlight},
      {"start mark below the disc", x - 2.0f, y + 7.5f, highlight},
      {"playhead disc", x + 3.0f, y, white},
      // The range line from the playhead to the end, and the end mark, in the plain colour.
      {"range line", TakeTimeline::FractionToX(0.7f, w, TakeTimeline::kPad), y, white},
      {"end mark", TakeTimeline::FractionToX(0.9f, w, TakeTimeline::kPad) + 2.0f, y - 8.5f, white},
  };
  for (const auto& c : cases) {
    const engine::Color got = colourAt(c.x, c.y);
    EXPECT_NEAR(got.r, c.want.r, kColourTol) << c.what;
    EXPECT_NEAR(got.g, c.want.g, kColourTol) << c.what;
    EXPECT_NEAR(got.b, c.want.b, kColourTol) << c.what;
  }
}

TEST_F(TakeTimelineTest, AHandleDragWithinOneFrameReportsNothing) {
  SelectAndLoad(0, MakeClip(100));
  controller_->ReviewTimeMin = 0.5f;
  controller_->ReviewTime = 0.7f;
  Frames(1);
  DragOnTrack(0.45f, 0.505f);  // frame 50 before and after
  EXPECT_NEAR(controller_->ReviewTimeMin, 0.505f, kPixelTol);
  EXPECT_TRUE(telemetry->Of(21, 1).empty());
  DragOnTrack(0.45f, 0.525f);  // frame 50 to 52
  ASSERT_EQ(telemetry->Of(21, 1).size(), 1u);
  EXPECT_EQ(std::get<std::int32_t>(*Telemetry::Find(telemetry->Of(21, 1)[0]->properties, TakeEditorTexts::kKeyValue)),
            52);
}

// On a slow machine one frame can hold the press, every move and the release: the drag still
// starts in the zone under the press and ends where the button went up.
TEST_F(TakeTimelineTest, ADragWhollyBetweenTwoFramesMovesTheHandleItPressed) {
  LoadWithRange(600, 0.2f, 0.9f, 0.4f);
  engine::VisualElement& track = *Timeline().Track;
  const float w = track.layout().width;
  const float y = track.layout().height / 2.0f;
  MoveTo(track, {TakeTimeline::FractionToX(0.19f, w, TakeTimeline::kPad), y});
  Frames(1);
  Button(true);
  for (const float f : {0.25f, 0.3f, 0.3525f}) MoveTo(track, {TakeTimeline::FractionToX(f, w, TakeTimeline::kPad), y});
  Button(false);
  Frames(2);
  EXPECT_NEAR(controller_->ReviewTimeMin, 0.3525f, kPixelTol);  // the start handle, not the playhead
  EXPECT_NEAR(controller_->ReviewTime, 0.4f, kTol);
  EXPECT_NEAR(controller_->ReviewTimeMax, 0.9f, kTol);
  EXPECT_EQ(Timeline().DragMode, kZoneNone);
  EXPECT_FALSE(controller_->ComparisonTime.has_value());
  const auto events = telemetry->Of(21, 1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<std::int32_t>(*Telemetry::Find(events[0]->properties, TakeEditorTexts::kKeyPrevious)), 120);
  EXPECT_EQ(std::get<std::int32_t>(*Telemetry::Find(events[0]->properties, TakeEditorTexts::kKeyValue)), 211);
}

TEST_F(TakeTimelineTest, ATrackOfTwentyPixelsHasNoZonesAndStaysFinite) {
  SelectAndLoad(0, MakeClip(100));
  Timeline().Track->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(20.0f));
  Frames(2);
  ASSERT_NEAR(Timeline().Track->layout().width, 20.0f, kTol);
  DragOnTrack(0.2f, 0.9f);
  EXPECT_EQ(controller_->ReviewTimeMin, 0.0f);
  EXPECT_EQ(controller_->ReviewTimeMax, 1.0f);
  EXPECT_EQ(controller_->ReviewTime, 0.0f);
  EXPECT_TRUE(std::isfinite(controller_->ReviewTime));
}

TEST_F(TakeTimelineTest, GapMarkersStartAtEachRunWithoutData) {
  // Data switching every 10 frames, starting without: five gaps in 100 frames.
  SelectAndLoad(0, MakeClip(100, [](std::int32_t i) { return (i / 10) % 2 == 1; }));
  engine::VisualElement& markers = *Timeline().GapMarkers;
  ASSERT_EQ(markers.childCount(), 5);
  const auto left = markers.ElementAt(0)->style().Get(engine::StyleProperty::Left).length;
  EXPECT_EQ(left.unit, engine::LengthUnit::Percent);
  EXPECT_NEAR(left.value, 0.0f, kTol);
  EXPECT_NEAR(markers.ElementAt(0)->style().Get(engine::StyleProperty::Width).length.value, 10.0f, kTol);
  EXPECT_NEAR(markers.ElementAt(4)->style().Get(engine::StyleProperty::Left).length.value, 80.0f, kTol);
  EXPECT_EQ(markers.ElementAt(0)->tooltip, TakeEditorTexts::kGapTooltip);
  // The fallback clip of a take not loaded has no frames: no markers, no labels.
  controller_->ShownTake.reset();
  Frames(2);
  EXPECT_EQ(markers.childCount(), 0);
  EXPECT_EQ(Timeline().RulerLabels->childCount(), 0);
}

}  // namespace
}  // namespace appweave::browser
