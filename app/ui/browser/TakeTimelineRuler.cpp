// The timeline's ruler (minor and major ticks, minute:second labels placed in percent of the
// clip, hidden where they would pass the right edge) and the gap lane inside it: the runs of
// frames without tracking data drawn as strokes, one hover-tooltip marker per run.
#include <cmath>
#include <cstdio>
#include <string>

#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/browser/TakeTimeline.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/UiPanelBase.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave::browser {

namespace T = TakeEditorTexts;

namespace {

std::shared_ptr<engine::VisualElement> MakeOverlay(std::string_view className) {
  auto overlay = std::make_shared<engine::VisualElement>();
  // The overlay lies over the ruler or lane without taking the pointer itself; the gap markers
  // placed in it are separate elements and can still show their tooltips.
  overlay->pickingMode = engine::PickingMode::Ignore;
  overlay->AddToClassList(className);
  return overlay;
}

void SetPercent(engine::VisualElement& element, engine::StyleProperty property, float percent) {
  element.style().SetLength(property, engine::Length::Percent(percent));
}

}  // namespace

// For 100 s on 620 pixels with pad 10 there are 6 pixels per second: ticks fall every second, and
// the interval is the first table entry of at least 10 s. For 300 s there are 2 pixels per second,
// so ticks fall every minute and only entries that are whole minutes qualify.
TakeTimeline::TickSpacing TakeTimeline::ChooseTickSpacing(float duration, float width, float pad,
                                                          const std::array<std::int32_t, 12>& intervals) {
  const float pixelsPerSecond = duration > 0.0f ? (width - 2.0f * pad) / duration : 0.0f;
  TickSpacing spacing;
  spacing.Step = pixelsPerSecond >= kSecondTicksFrom ? 1 : 60;
  // Used when no entry is wide enough, which includes a clip without length, where pixelsPerSecond
  // is 0.
  spacing.Interval = intervals.back();
  // The first match wins, so the table has to be in ascending order for the labels to be as dense
  // as the spacing allows. The remainder test makes each label chosen here fall on a tick.
  for (const std::int32_t entry : intervals) {
    if (entry % spacing.Step == 0 && static_cast<float>(entry) * pixelsPerSecond >= kLabelSpacing) {
      spacing.Interval = entry;
      break;
    }
  }
  return spacing;
}

bool TakeTimeline::FrameHasData(const RecordedClip& clip, std::int32_t frame) {
  const auto i = static_cast<std::size_t>(frame);
  // The bounds test comes first and protects the index; a negative frame turns into a huge
  // unsigned value and therefore also counts as data.
  return i >= clip.HasData.size() || clip.HasData[i];
}

std::int32_t TakeTimeline::NextDataFrame(const RecordedClip& clip, std::int32_t from) {
  const std::int32_t count = clip.FrameCount();
  std::int32_t i = from;
  while (i < count && !FrameHasData(clip, i)) ++i;
  return i;
}

void TakeTimeline::PaintGaps(engine::Painter2D& painter, const RecordedClip& clip, float width, float height,
                             float pad, engine::Color colour) {
  const std::int32_t count = clip.FrameCount();
  if (count <= 0) return;
  const float y = height / 2.0f;
  // One frame takes an equal share of the inner width. With 10 frames, width 220 and pad 10 the
  // share is 20 pixels, so a gap of frames 3 and 4 is stroked from x 70 to x 110, the left edge of
  // frame 5.
  const float scale = (width - 2.0f * pad) / static_cast<float>(count);
  painter.strokeColor = colour;
  // The stroke runs along the middle of the lane and is as thick as the lane is high, so it fills
  // it. Butt caps keep it from reaching into neighbouring frames that have data.
  painter.lineWidth = height;
  painter.lineCap = engine::LineCap::Butt;
  for (std::int32_t i = 0; i < count; ++i) {
    if (FrameHasData(clip, i)) continue;
    const std::int32_t end = NextDataFrame(clip, i);
    painter.BeginPath();
    painter.MoveTo(engine::Vector2(static_cast<float>(i) * scale + pad, y));
    painter.LineTo(engine::Vector2(static_cast<float>(end) * scale + pad, y));
    painter.Stroke();
    // Frame end holds data or is the frame count, so the loop's increment may step over it without
    // missing a gap.
    i = end;
  }
}

void TakeTimeline::PaintRuler(engine::MeshGenerationContext& context) {
  const std::shared_ptr<RecordedClip> clip = CurrentClip();
  if (clip->FrameCount() < 1) return;
  const float w = Ruler->layout().width;
  const float h = Ruler->layout().height;
  const float duration = clip->Duration();
  // RebuildRulerLabels makes the same call with the same inputs, which keeps the long ticks under
  // the labels; change both together.
  const TickSpacing spacing = ChooseTickSpacing(duration, w, Pad, TickIntervals);
  engine::Painter2D& painter = context.painter2D();
  painter.strokeColor = Ruler->resolvedStyle().color();
  painter.lineWidth = 1.0f;
  painter.lineCap = engine::LineCap::Butt;
  painter.BeginPath();
  // Half a pixel up, so that the one-pixel base line lies wholly inside the element.
  painter.MoveTo(engine::Vector2(Pad, h - 0.5f));
  painter.LineTo(engine::Vector2(w - Pad, h - 0.5f));
  for (std::int64_t t = 0; static_cast<float>(t) <= duration; t += spacing.Step) {
    const float x = (w - 2.0f * Pad) * static_cast<float>(t) / duration + Pad;
    const float length = t % spacing.Interval == 0 ? kMajorTick : kMinorTick;
    painter.MoveTo(engine::Vector2(x, h));
    painter.LineTo(engine::Vector2(x, h - length));
  }
  painter.Stroke();
}

void TakeTimeline::RebuildRulerLabels() {
  // Comes before the early return, so that the ticks of a previous clip are repainted away even
  // when no labels are built.
  Ruler->MarkDirtyRepaint();
  RulerLabels->Clear();
  const std::shared_ptr<RecordedClip> clip = CurrentClip();
  const float width = Ruler->layout().width;
  // Written as a negation so that a NaN width is refused as well. The geometry callback set in
  // BuildRuler builds the labels once the ruler has a size.
  if (clip->FrameCount() < 1 || !(width > 0.0f)) return;
  const float duration = clip->Duration();
  const std::int32_t interval = ChooseTickSpacing(duration, width, Pad, TickIntervals).Interval;
  // The last label at or before the clip's end: 125 s with an interval of 30 gives 4, so labels
  // stand at 0, 30, 60, 90 and 120 s, the last one at 96 percent.
  const auto last = static_cast<std::int64_t>(std::floor(duration / static_cast<float>(interval)));
  engine::VisualElement* overlay = RulerLabels;
  for (std::int64_t k = 0; k <= last; ++k) {
    const std::int64_t t = k * interval;
    char text[48];
    std::snprintf(text, sizeof text, T::kRulerLabelFormat.data(), static_cast<int>(t / 60), static_cast<int>(t % 60));
    auto label = std::make_shared<engine::Label>();
    label->SetText(text);
    label->AddToClassList(T::kRulerLabelClass);
    SetPercent(*label, engine::StyleProperty::Left, static_cast<float>(t) * 100.0f / duration);
    // The callback is stored in the label itself, so it takes a raw pointer; a shared one would
    // make the label keep itself alive.
    engine::Label* raw = label.get();
    // Visible exactly while its right edge stays inside the overlay: hidden, never moved.
    label->RegisterCallback<engine::GeometryChangedEvent>(
        std::function<void(engine::GeometryChangedEvent&)>([raw, overlay](engine::GeometryChangedEvent&) {
          const bool fits = raw->layout().x + raw->layout().width <= overlay->layout().width;
          raw->style().Set(engine::StyleProperty::Visibility,
                           engine::StyleData::FromEnum(fits ? engine::Visibility::Visible : engine::Visibility::Hidden));
        }));
    RulerLabels->Add(std::move(label));
  }
}

void TakeTimeline::PaintGapLane(engine::MeshGenerationContext& context) {
  PaintGaps(context.painter2D(), *CurrentClip(), GapLane->layout().width, GapLane->layout().height, Pad, GapColour);
}

void TakeTimeline::RebuildGapMarkers(const std::shared_ptr<RecordedClip>& clip) {
  // This is the handler for a changed clip, so it refreshes the ruler and the lane too, and does
  // so before the null check so that old content is cleared in any case.
  RebuildRulerLabels();
  GapLane->MarkDirtyRepaint();
  GapMarkers->Clear();
  if (!clip) return;
  const std::int32_t count = clip->FrameCount();
  const std::string tooltip(T::kGapTooltip);
  for (std::int32_t v = 0; v < count; ++v) {
    // One marker per gap start: a frame without data after a frame with data (or the first frame).
    if (FrameHasData(*clip, v) || (v > 0 && !FrameHasData(*clip, v - 1))) continue;
    // The run ends at the next frame with data or at the frame count. In a clip of 10 frames with
    // 8 and 9 missing, v is 8 and end is 10, giving a marker at 80 percent that is 20 percent
    // wide.
    const std::int32_t end = NextDataFrame(*clip, v + 1);
    auto marker = std::make_shared<engine::VisualElement>();
    marker->tooltip = tooltip;
    marker->AddToClassList(T::kGapMarkerClass);
    SetPercent(*marker, engine::StyleProperty::Left, static_cast<float>(v) * 100.0f / static_cast<float>(count));
    SetPercent(*marker, engine::StyleProperty::Width,
               static_cast<float>(end - v) * 100.0f / static_cast<float>(count));
    GapMarkers->Add(std::move(marker));
  }
}

void TakeTimeline::BuildRuler() {
  Ruler = &ui::ElementQuery::Require(*Bar, T::kRuler);
  GapLane = &ui::ElementQuery::Require(*Ruler, T::kGapLane);
  auto labels = MakeOverlay(T::kRulerLabelOverlayClass);
  // The raw pointer is taken before the move; from then on the element tree owns the overlay and
  // the timeline only refers to it.
  RulerLabels = labels.get();
  Ruler->Add(std::move(labels));
  auto markers = MakeOverlay(T::kGapMarkerOverlayClass);
  GapMarkers = markers.get();
  GapLane->Add(std::move(markers));
  // Works only once a shared pointer owns the timeline, so BuildRuler has to be called from Build
  // and not from the constructor.
  const std::weak_ptr<TakeTimeline> weak = weak_from_this();
  Ruler->generateVisualContent = [weak](engine::MeshGenerationContext& context) {
    if (const auto t = weak.lock()) t->PaintRuler(context);
  };
  GapLane->generateVisualContent = [weak](engine::MeshGenerationContext& context) {
    if (const auto t = weak.lock()) t->PaintGapLane(context);
  };
  Ruler->RegisterCallback<engine::GeometryChangedEvent>(
      std::function<void(engine::GeometryChangedEvent&)>([weak](engine::GeometryChangedEvent&) {
        if (const auto t = weak.lock()) t->RebuildRulerLabels();
      }));
  // The callback belongs to the lane and needs nothing else, so the plain pointer is enough. A
  // repaint suffices on resize because the markers are placed in percent.
  engine::VisualElement* lane = GapLane;
  GapLane->RegisterCallback<engine::GeometryChangedEvent>(
      std::function<void(engine::GeometryChangedEvent&)>([lane](engine::GeometryChangedEvent&) { lane->MarkDirtyRepaint(); }));
}

}  // namespace appweave::browser
