// The timeline's track: the trim range and the playhead drawn with the vector painter, the two
// handle elements just outside the range ends, and the drag that moves the range start
// (press left of it), the range end (press at or right of it) or the playhead (press inside).
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/TakeEditorEvents.h"
#include "app/ui/browser/TakeEditorPanel.h"
#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/browser/TakeTimeline.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/pages/UiPointerTracker.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave::browser {

namespace T = TakeEditorTexts;

float TakeTimeline::FractionToX(float fraction, float width, float pad) { return (width - 2.0f * pad) * fraction + pad; }

std::optional<float> TakeTimeline::XToFraction(float x, float width, float pad) {
  const float inner = width - 2.0f * pad;
  if (!(inner > 0.0f)) return std::nullopt;
  return (x - pad) / inner;
}

std::int32_t TakeTimeline::ZoneOf(float t, const TimelineRange& range) {
  // The start handle ends at the range start, as the end handle begins at the range end: both
  // ends belong to their handles. A start dropped where the pointer rests thus stays highlighted,
  // and the next press there takes it up again instead of the playhead.
  if (t <= range.Start) return kZoneStart;
  if (t < range.End) return kZoneInside;
  return kZoneEnd;
}

std::optional<float> TakeTimeline::ApplyDrag(std::int32_t mode, float t, TimelineRange& range) {
  switch (mode) {
    case kZoneStart:
      range.Start = t;
      range.Playhead = std::max(range.Playhead, t);
      range.End = std::max(range.End, t);
      return t;
    case kZoneInside:
      range.Playhead = t;
      range.Start = std::min(range.Start, t);
      range.End = std::max(range.End, t);
      return std::nullopt;
    case kZoneEnd:
      range.End = t;
      range.Playhead = std::min(range.Playhead, t);
      range.Start = std::min(range.Start, t);
      return t;
    default:
      return std::nullopt;
  }
}

std::int32_t TakeTimeline::GetPointerZone() const {
  if (!TakeEditorPanel::GetSelectedTake() || !Pointer || Track == nullptr || !Pointer->IsOver(*Track)) return kZoneNone;
  // A track of no inner width (2 pads or less) has no zones: nothing can be dragged on it.
  const std::optional<float> t = XToFraction(ui::UiPanelBase::MouseToPanel(*Track).x, Track->layout().width, Pad);
  if (!t) return kZoneNone;
  return ZoneOf(*t, GetRange());
}

void TakeTimeline::LayoutHandles() {
  const float w = Track->layout().width;
  if (!(w > 0.0f)) return;
  const TimelineRange range = GetRange();
  StartHandle->style().SetLength(engine::StyleProperty::Left,
                                 engine::Length::Pixels(FractionToX(range.Start, w, Pad) - Pad));
  StartHandle->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(Pad));
  EndHandle->style().SetLength(engine::StyleProperty::Left, engine::Length::Pixels(FractionToX(range.End, w, Pad)));
  EndHandle->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(Pad));
}

void TakeTimeline::DrawSegment(engine::Painter2D& painter, float a, float b, float y, float width, float pad,
                               engine::Color colour, float lineWidth) {
  painter.strokeColor = colour;
  painter.lineWidth = lineWidth;
  painter.BeginPath();
  painter.MoveTo(engine::Vector2(FractionToX(a, width, pad), y));
  painter.LineTo(engine::Vector2(FractionToX(b, width, pad), y));
  painter.Stroke();
}

void TakeTimeline::DrawTrack(engine::MeshGenerationContext& context) {
  const float w = Track->layout().width;
  const float h = Track->layout().height;
  if (!(w - 2.0f * Pad > 0.0f)) return;  // nothing to draw before the first layout
  const float y = h / 2.0f;
  const TimelineRange r = GetRange();
  // While a drag runs, the dragged part shows highlighted even where the pointer rests on its edge.
  const std::int32_t z = DragMode != kZoneNone ? DragMode : GetPointerZone();
  engine::Painter2D& painter = context.painter2D();
  painter.lineCap = engine::LineCap::Butt;
  DrawSegment(painter, 0.0f, 1.0f, y, w, Pad, engine::Color(0, 0, 0, 0), h);
  DrawSegment(painter, 0.0f, r.Start, y, w, Pad, ColourA, kLineWidth);
  DrawSegment(painter, r.Start, r.Playhead, y, w, Pad, ColourB, kLineWidth);
  DrawSegment(painter, r.Playhead, r.End, y, w, Pad, ColourA, kLineWidth);
  DrawSegment(painter, r.End, 1.0f, y, w, Pad, ColourA, kLineWidth);
  const float n = HandleWidth / (w - 2.0f * Pad);
  DrawSegment(painter, r.Start - n, r.Start, y, w, Pad, z == kZoneStart ? ColourB : ColourA, kHandleLineWidth);
  DrawSegment(painter, r.End, r.End + n, y, w, Pad, z == kZoneEnd ? ColourB : ColourA, kHandleLineWidth);
  painter.fillColor = z == kZoneInside ? ColourB : ColourA;
  painter.BeginPath();
  painter.Arc(engine::Vector2(FractionToX(r.Playhead, w, Pad), y), kPlayheadRadius, 0.0f, 360.0f);
  painter.Fill();
}

void TakeTimeline::BuildTrack() {
  Track = &ui::ElementQuery::Require(*Bar, T::kTrack);
  StartHandle = &ui::ElementQuery::Require(*Track, T::kStartHandle);
  EndHandle = &ui::ElementQuery::Require(*Track, T::kEndHandle);
  // The element callbacks hold the timeline weakly: the document may outlive the page.
  const std::weak_ptr<TakeTimeline> weak = weak_from_this();
  TakeTimeline* self = this;
  Track->generateVisualContent = [weak](engine::MeshGenerationContext& context) {
    if (const auto t = weak.lock()) t->DrawTrack(context);
  };
  engine::VisualElement* track = Track;
  Track->RegisterCallback<engine::GeometryChangedEvent>(
      std::function<void(engine::GeometryChangedEvent&)>([weak](engine::GeometryChangedEvent&) {
        if (const auto t = weak.lock()) {
          t->LayoutHandles();
          t->Track->MarkDirtyRepaint();
        }
      }));
  // The drag follows the pointer's events in the order they came, so a slow frame that holds the
  // press, the moves and the release still moves the handle to where the button went up.
  Track->RegisterCallback<engine::PointerDownEvent>(
      std::function<void(engine::PointerDownEvent&)>([weak](engine::PointerDownEvent& e) {
        if (e.button != 0) return;
        if (const auto t = weak.lock()) t->BeginTrackDrag(e.localPosition.x, e.pointerId);
      }));
  Track->RegisterCallback<engine::PointerMoveEvent>(
      std::function<void(engine::PointerMoveEvent&)>([weak, track](engine::PointerMoveEvent& e) {
        if (const auto t = weak.lock()) t->FollowTrackDrag(e.localPosition.x);
        track->MarkDirtyRepaint();
      }));
  Track->RegisterCallback<engine::PointerUpEvent>(
      std::function<void(engine::PointerUpEvent&)>([weak](engine::PointerUpEvent& e) {
        if (e.button != 0) return;
        if (const auto t = weak.lock()) t->EndTrackDrag(e.localPosition.x);
      }));
  Track->RegisterCallback<engine::PointerCaptureOutEvent>(
      std::function<void(engine::PointerCaptureOutEvent&)>([weak](engine::PointerCaptureOutEvent&) {
        if (const auto t = weak.lock()) t->EndTrackDrag(std::nullopt);
      }));
  Track->RegisterCallback<engine::PointerLeaveEvent>(
      std::function<void(engine::PointerLeaveEvent&)>([track](engine::PointerLeaveEvent&) { track->MarkDirtyRepaint(); }));
  Owner->StartCoroutine(ValueWatch::Observe(
      [self] {
        const TimelineRange r = self->GetRange();
        return std::tuple<float, float, float>(r.Start, r.End, r.Playhead);
      },
      [self](const std::tuple<float, float, float>&) {
        self->LayoutHandles();
        self->Track->MarkDirtyRepaint();
      }));
}

void TakeTimeline::BeginTrackDrag(float x, int pointerId) {
  const std::shared_ptr<TakeRecord> take = TakeEditorPanel::GetSelectedTake();
  if (!take) return;
  const std::optional<float> t = XToFraction(x, Track->layout().width, Pad);
  if (!t) return;
  // The zone is the one under the press itself, not wherever the pointer is by the next frame.
  DragMode = ZoneOf(*t, GetRange());
  DragTake = take;
  DragAtPress = GetRange();
  DragPointer = pointerId;
  Track->CapturePointer(pointerId);
  FollowTrackDrag(x);
}

void TakeTimeline::FollowTrackDrag(float x) {
  if (DragMode == kZoneNone) return;
  if (TakeEditorPanel::GetSelectedTake() != DragTake) {
    EndTrackDrag(std::nullopt);
    return;
  }
  const std::optional<float> t = XToFraction(x, Track->layout().width, Pad);
  if (!t) return;
  TimelineRange range = GetRange();
  const std::optional<float> preview = ApplyDrag(DragMode, std::clamp(*t, 0.0f, 1.0f), range);
  SetRange(range);
  if (preview && Owner->mainController) Owner->mainController->ComparisonTime = preview;
  Track->MarkDirtyRepaint();
}

void TakeTimeline::EndTrackDrag(std::optional<float> releaseX) {
  if (DragMode == kZoneNone) return;
  // The release lands where the button went up, even when the moves before it and the release
  // all fell between two frames.
  if (releaseX) FollowTrackDrag(*releaseX);
  const std::int32_t mode = DragMode;
  const std::shared_ptr<TakeRecord> take = std::move(DragTake);
  DragTake.reset();
  DragMode = kZoneNone;
  if ((mode == kZoneStart || mode == kZoneEnd) && take && TakeEditorPanel::GetSelectedTake() == take) {
    const float f = static_cast<float>(CurrentClip()->FrameCount());
    const TimelineRange now = GetRange();
    const auto oldFrame = static_cast<std::int32_t>(std::floor(f * (mode == kZoneStart ? DragAtPress.Start : DragAtPress.End)));
    const auto newFrame = static_cast<std::int32_t>(std::floor(f * (mode == kZoneStart ? now.Start : now.End)));
    if (oldFrame != newFrame) {
      Telemetry::Send(TakeEditorEvents::kCategory, TakeEditorEvents::kChanged,
                      {{std::string(T::kKeySetting),
                        std::string(mode == kZoneStart ? T::kSettingStartHandle : T::kSettingEndHandle)},
                       {std::string(T::kKeyPrevious), oldFrame},
                       {std::string(T::kKeyValue), newFrame}});
    }
  }
  if (Owner->mainController) Owner->mainController->ComparisonTime.reset();
  if (Track->HasPointerCapture(DragPointer)) Track->ReleasePointer(DragPointer);
  Track->MarkDirtyRepaint();
}

}  // namespace appweave::browser
