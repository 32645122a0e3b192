// The range graph's canvases, labels and vector drawing: the profile outline with its base curve,
// the elliptic cap, the level lines, two reference dots and the handles. Every repaint reuses the
// control's scratch lists, so once they have grown a repaint allocates nothing.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "app/ik/EaseMath.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/RangeGraphControl.h"
#include "app/ui/framework/RangeGraphScalars.h"
#include "app/ui/framework/StudioControlTexts.h"
#include "app/ui/framework/UiPanelBase.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/Painter2D.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave::ui {

namespace Texts = StudioControlTexts;
using engine::Color;
using engine::Vector2;
using namespace RangeGraphScalars;

namespace {

// Outline and cap; other level lines and the reference dots; the current mode's lines and
// handles; handles of other actions.
const Color kOutlineColor(0.85f, 0.85f, 0.85f, 1.0f);
const Color kLineColor(0.5f, 0.5f, 0.5f, 1.0f);
const Color kModeColor(0.858824f, 1.0f, 0.0f, 1.0f);
const Color kHandleColor(1.0f, 1.0f, 1.0f, 1.0f);

constexpr float kOutlineWidth = 1.5f;
constexpr float kActiveLineWidth = 2.5f;
constexpr float kModeLineWidth = 1.5f;
constexpr float kLineWidth = 1.0f;
constexpr float kDashLength = 4.0f;
// A dash of 4 pixels in each period of 7 leaves 3 pixels between the dash end points.
constexpr float kDashPeriod = 7.0f;
constexpr float kDotRadius = 2.5f;
constexpr float kActiveHandleRadius = 6.5f;
constexpr float kHandleRadius = 4.5f;
constexpr float kActiveRingRadius = 6.5f;
constexpr float kRingRadius = 5.5f;
constexpr float kCrossOverhang = 3.0f;
// Distance from the canvas's left edge to the labels' right edge; 8 pixels less than kMarginLeft,
// so labels end just before the plotting area.
constexpr float kLabelRightInset = 65.0f;
// Samples of the outline's sides per profile unit of height (heights 0 to 2), of each half of the
// base curve, and of the cap ellipse.
constexpr int kSideSamplesPerUnit = 24;
// With 49 points down the left side, 12 on each half of the base and 48 up the right side, an
// outline has 121 points.
constexpr int kBaseSamples = 12;
constexpr int kCapSamples = 48;

// The view is part of the match because both views hold handles with the same action and kind.
bool IsActive(const std::optional<RangeGraphControl::ActiveHandle>& active, RangeGraphView view,
              const RangeHandle& handle) {
  return active && active->view == view && active->handle.action == handle.action &&
         active->handle.kind == handle.kind;
}

void Circle(engine::Painter2D& painter, Vector2 centre, float radius) { painter.Arc(centre, radius, 0.0f, 360.0f); }

// Moves label tops apart so that no two lines of text of height line cover each other, each
// label as near its level as the others let it be: labels that would touch form a stack one line
// apart whose mean top is the mean of their own tops (the stack keeps the levels' order). On a
// small graph the neck, shoulder and chest levels lie a few pixels apart.
void SpreadLabelTops(std::array<float, kRangeGraphActionCount>& tops, float line) {
  // Holds label indices sorted by top; tops itself keeps its action order, so results can be
  // written back to the right label.
  std::array<int, kRangeGraphActionCount> order{};
  for (int i = 0; i < kRangeGraphActionCount; ++i) order[static_cast<std::size_t>(i)] = i;
  // Equal tops keep the actions' order (a sort that needs no buffer: a drag allocates nothing).
  std::sort(order.begin(), order.end(), [&tops](int a, int b) {
    const float ta = tops[static_cast<std::size_t>(a)], tb = tops[static_cast<std::size_t>(b)];
    // std::sort is not stable, so equal tops are separated by index. Without this, labels at one
    // height could swap places between repaints.
    return ta < tb || (ta == tb && a < b);
  });
  // A stack: its first label in order, how many it holds, the top of its first label.
  struct Stack {
    int first;
    int count;
    float top;
  };
  // There can never be more stacks than labels, so a fixed array is enough.
  std::array<Stack, kRangeGraphActionCount> stacks{};
  int used = 0;
  for (int k = 0; k < kRangeGraphActionCount; ++k) {
    Stack next{k, 1, tops[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])]};
    // A stack that runs into the one before it joins it; the joined stack's top is the mean of
    // each label's top less the lines above it in the stack.
    while (used > 0 && stacks[static_cast<std::size_t>(used - 1)].top +
                               static_cast<float>(stacks[static_cast<std::size_t>(used - 1)].count) * line >
                           next.top) {
      // The popped slot is still readable through this reference, as nothing writes to the array
      // until the merge loop has ended.
      const Stack& before = stacks[static_cast<std::size_t>(--used)];
      // Refers the next stack's top back to the first label of the one before. With a line of 10
      // and tops 20 and 24, shifted is 14 and the joined top is 17, so the labels go to 17 and 27,
      // whose mean is 22 like that of 20 and 24. Joining can move the top up into an earlier
      // stack, which is why the loop repeats.
      const float shifted = next.top - static_cast<float>(before.count) * line;
      next = Stack{before.first, before.count + next.count,
                   (static_cast<float>(before.count) * before.top + static_cast<float>(next.count) * shifted) /
                       static_cast<float>(before.count + next.count)};
    }
    stacks[static_cast<std::size_t>(used++)] = next;
  }
  // Lays each stack out one line apart and writes through order back to the labels' own slots.
  for (int s = 0; s < used; ++s) {
    const Stack& stack = stacks[static_cast<std::size_t>(s)];
    for (int j = 0; j < stack.count; ++j) {
      tops[static_cast<std::size_t>(order[static_cast<std::size_t>(stack.first + j)])] =
          stack.top + static_cast<float>(j) * line;
    }
  }
}

}  // namespace

// Builds the view's canvas, connects its events to the control and adds one label per action. The
// callbacks hold a raw this pointer, so the canvas has to leave the hierarchy before the control
// goes; BeginEdit does that.
RangeGraphArea RangeGraphControl::BuildArea(RangeGraphView view, engine::VisualElement& host) {
  if (engine::VisualElement* old = host.Q(Texts::kRangeGraphCanvas)) old->RemoveFromHierarchy();
  RangeGraphArea area;
  area.view = view;
  // The host must already be owned by a shared_ptr for this call to work.
  area.host = host.shared_from_this();
  area.canvas = std::make_shared<engine::VisualElement>();
  engine::VisualElement& canvas = *area.canvas;
  canvas.SetName(std::string(Texts::kRangeGraphCanvas));
  canvas.generateVisualContent = [this, view](engine::MeshGenerationContext& context) { Draw(view, context); };
  // A size change in one view lays out both, since the smaller fit decides the common scale.
  canvas.RegisterCallback<engine::GeometryChangedEvent>([this](engine::GeometryChangedEvent&) { Redraw(); });
  canvas.RegisterCallback<engine::PointerDownEvent>([this, view](engine::PointerDownEvent& event) {
    // The event is stopped only when a drag has started, so presses on empty canvas and with other
    // buttons go on to the elements above.
    if (PointerDown(view, {event.localPosition.x, event.localPosition.y}, event.button, event.pointerId)) {
      event.StopPropagation();
    }
  });
  canvas.RegisterCallback<engine::PointerMoveEvent>([this, view](engine::PointerMoveEvent& event) {
    Hover(view, {event.localPosition.x, event.localPosition.y});
  });
  canvas.RegisterCallback<engine::PointerLeaveEvent>([this, view](engine::PointerLeaveEvent&) {
    // Distances to a NaN position are NaN and fail the comparisons in HitTest, so this clears the
    // hover without a separate path.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Hover(view, {nan, nan});
  });
  canvas.RegisterCallback<engine::PointerUpEvent>([this](engine::PointerUpEvent& event) { EndDrag(event.pointerId); });
  canvas.RegisterCallback<engine::PointerCaptureOutEvent>([this](engine::PointerCaptureOutEvent&) {
    // Losing the capture ends the drag like a release. The stored id is passed so that the check
    // in EndDrag matches; when EndDrag released the pointer itself, the drag is already cleared
    // and nothing more happens.
    EndDrag(pointerId_);
  });
  host.Add(area.canvas);
  canvas.AddToClassList(Texts::kRangeGraphCanvasClass);
  for (int i = 0; i < kRangeGraphActionCount; ++i) {
    auto label = std::make_shared<engine::Label>();
    label->SetText(std::string(ActionLabel(static_cast<RangeGraphAction>(i))));
    // Pointer events pass through the label to the canvas, so a label cannot cover a handle or
    // line.
    label->pickingMode = engine::PickingMode::Ignore;
    label->AddToClassList(Texts::kRangeGraphLabelClass);
    // Takes the label out of the normal layout flow; UpdateLabels sets its right and top offsets.
    label->style().Set(engine::StyleProperty::Position, engine::StyleData::FromEnum(engine::Position::Absolute));
    canvas.Add(label);
    // The slot equals the action's numeric value, which UpdateLabels relies on when it looks up
    // labels.
    area.labels[static_cast<std::size_t>(i)] = std::move(label);
  }
  return area;
}

// Works in three steps per view: collect the pixel height wanted for each label, spread those that
// would overlap, then write the offsets. It uses the origin and scale set by Redraw, so layout has
// to come first.
void RangeGraphControl::UpdateLabels() {
  const bool visible = source_ && scale_ > 0.0f;
  for (RangeGraphArea* area : {&front_, &side_}) {
    for (int i = 0; i < kRangeGraphActionCount; ++i) {
      engine::Label& label = *area->labels[static_cast<std::size_t>(i)];
      UiPanelBase::SetShown(visible, label);
      label.EnableInClassList(Texts::kRangeGraphModeLabelClass, static_cast<int>(mode_) == i);
    }
    // Without a source or a scale there is nothing to place, and the lines below would read a null
    // source.
    if (!visible) continue;
    const ProfileCurveSet& p = source_->curves;
    const float width = area->canvas->contentRect().width;
    std::array<float, kRangeGraphActionCount> tops{};
    for (int i = 0; i < kRangeGraphActionCount; ++i) {
      const auto action = static_cast<RangeGraphAction>(i);
      float y = 0.0f;
      if (action == RangeGraphAction::Cap) {
        // Same centre height as the cap handle in BuildHandles; the two must agree for the label
        // to stay beside its handle.
        y = 1.0f + UpperRatio() + S(p, kCapHeight);
      } else if (action == RangeGraphAction::Base) {
        y = -S(p, kBaseDepth);
      } else {
        y = LevelHeight(action);
      }
      // The label's top edge, not its middle, is put at the level's pixel height.
      tops[static_cast<std::size_t>(i)] = area->origin.y - y * scale_;
    }
    // The height the layout gives a label's one line (whole pixels); the labels share one font.
    engine::Label& first = *area->labels[0];
    const float fontSize = first.resolvedStyle().fontSize();
    if (fontSize != area->labelFontSize) {
      area->labelFontSize = fontSize;
      // Rounded up to whole pixels so that stacked lines do not overlap by a fraction. One label
      // stands for all, as this is only the height of a single line.
      area->labelLine = std::ceil(
          first.MeasureTextSize(first.text(), 0.0f, engine::MeasureMode::Undefined, 0.0f, engine::MeasureMode::Undefined).y);
    }
    SpreadLabelTops(tops, area->labelLine);
    for (int i = 0; i < kRangeGraphActionCount; ++i) {
      engine::InlineStyle& style = area->labels[static_cast<std::size_t>(i)]->style();
      // Right is measured from the canvas's right edge: at a width of 487 the offset is 422, which
      // puts the label's right edge at 65 whatever the length of its text.
      style.SetLength(engine::StyleProperty::Right, engine::Length::Pixels(width - kLabelRightInset));
      style.SetLength(engine::StyleProperty::Top, engine::Length::Pixels(tops[static_cast<std::size_t>(i)]));
    }
  }
}

void RangeGraphControl::RefreshCanvases() {
  // Both operands are lvalues of one type, so this binds to the member itself and copies nothing.
  // A drag takes precedence over the hover.
  const std::optional<ActiveHandle>& active = drag_ ? drag_ : hover_;
  for (RangeGraphArea* area : {&front_, &side_}) {
    const bool here = active && active->view == area->view;
    const bool horizontal = here && (active->handle.kind == RangeGraphHandleKind::Negative ||
                                     active->handle.kind == RangeGraphHandleKind::Positive);
    // The side view's cap centre is the one handle that moves along both axes; in the front view a
    // drag of it changes the height alone.
    const bool free = here && active->handle.action == RangeGraphAction::Cap &&
                      active->handle.kind == RangeGraphHandleKind::Centre && area->view == RangeGraphView::Side;
    area->canvas->EnableInClassList(Texts::kRangeGraphHorizontalClass, horizontal);
    area->canvas->EnableInClassList(Texts::kRangeGraphFreeClass, free);
    // The conditions exclude each other, so a canvas carries at most one of the three classes, and
    // none when the active handle is in the other view.
    area->canvas->EnableInClassList(Texts::kRangeGraphVerticalClass, here && !horizontal && !free);
    // Both canvases are repainted even if one view is active, because heights and cap values
    // appear in both.
    area->canvas->MarkDirtyRepaint();
  }
}

// Fills polyline_ with one open line: down the left side from height 2 to 0, round the base, and
// up the right side. The top is left open. The list is shared with the cap, so it must be stroked
// before the cap is built.
void RangeGraphControl::BuildOutline(RangeGraphView view) {
  polyline_.clear();
  const ProfileCurveSet& p = source_->curves;
  const bool front = view == RangeGraphView::Front;
  // Widths at height t, profile units: (left, right).
  const auto widths = [&p, front](float t) {
    const ProfileRadii radii = EaseMath::ProfileRadiiAt(p, t, 1.0f);
    return front ? Vector2{radii.HalfWidth, radii.HalfWidth} : Vector2{radii.Back, radii.Front};
  };
  const int sideSamples = 2 * kSideSamplesPerUnit;
  const auto unit = static_cast<float>(kSideSamplesPerUnit);
  for (int i = sideSamples; i >= 0; --i) {
    const float t = static_cast<float>(i) / unit;
    // The radii are looked up at the true height and only the drawn y is warped: sample 36 is
    // height 1.5 and lands at 1.4 with a ratio of 0.8.
    polyline_.push_back({-widths(t).x, WarpHeight(t)});
  }
  const float exponent = S(p, kBaseExponent);
  const float depth = S(p, kBaseDepth);
  // Width fraction at a fraction s of the base depth, (1 - s^n)^(1/n): 1 at s = 0 and 0 at the
  // base point. With n = 2, s = 0.5 gives about 0.866. The max keeps rounding from passing a
  // negative number to pow.
  const auto baseU = [exponent](float s) { return std::pow(std::max(0.0f, 1.0f - std::pow(s, exponent)), 1.0f / exponent); };
  // The base is scaled by the widths at height 0, so it meets both sides without a step, even
  // where back and front differ.
  const Vector2 atZero = widths(0.0f);
  // Starts at 1 because the side loop has already placed the point at height 0. The next two loops
  // skip their shared first points in the same way.
  for (int i = 1; i <= kBaseSamples; ++i) {
    const float s = static_cast<float>(i) / kBaseSamples;
    polyline_.push_back({-baseU(s) * atZero.x, -s * depth});
  }
  for (int i = kBaseSamples - 1; i >= 0; --i) {
    const float s = static_cast<float>(i) / kBaseSamples;
    polyline_.push_back({baseU(s) * atZero.y, -s * depth});
  }
  for (int i = 1; i <= sideSamples; ++i) {
    const float t = static_cast<float>(i) / unit;
    polyline_.push_back({widths(t).y, WarpHeight(t)});
  }
}

// Needs at least one point in polyline_. The path is not closed, so a closed shape has to repeat
// its first point, as the cap does.
void RangeGraphControl::StrokePolyline(engine::Painter2D& painter, const RangeGraphArea& area) {
  painter.BeginPath();
  painter.MoveTo(ToPixel(area, polyline_.front()));
  for (std::size_t i = 1; i < polyline_.size(); ++i) painter.LineTo(ToPixel(area, polyline_[i]));
  painter.Stroke();
}

void RangeGraphControl::Draw(RangeGraphView view, engine::MeshGenerationContext& context) {
  // Stops before any profile read when there is no source or the layout gave no scale.
  if (!source_ || !(scale_ > 0.0f)) return;
  const RangeGraphArea& area = Area(view);
  const ProfileCurveSet& p = source_->curves;
  const bool front = view == RangeGraphView::Front;
  engine::Painter2D& painter = context.painter2D();
  painter.lineJoin = engine::LineJoin::Round;
  painter.lineCap = engine::LineCap::Round;

  // 1. Outline.
  BuildOutline(view);
  painter.strokeColor = kOutlineColor;
  painter.lineWidth = kOutlineWidth;
  StrokePolyline(painter, area);

  // 2. Cap ellipse.
  const float x0 = front ? 0.0f : -S(p, kCapOffset);
  const float yc = 1.0f + UpperRatio() + S(p, kCapHeight);
  const float wNeg = front ? S(p, kCapWidth) : S(p, kCapBack);
  const float wPos = front ? S(p, kCapWidth) : S(p, kCapFront);
  polyline_.clear();
  // The inclusive end adds a 49th point on top of the first, which closes the ellipse.
  for (int i = 0; i <= kCapSamples; ++i) {
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kCapSamples;
    const float c = std::cos(angle);
    // Two half ellipses with a common vertical radius. They meet without a gap because the cosine
    // is about 0 where the width changes. With x0 = -0.2, a back of 0.3 and a front of 0.5, the
    // cap runs from -0.5 to 0.3.
    polyline_.push_back({x0 + c * (c < 0.0f ? wNeg : wPos), yc + std::sin(angle) * S(p, kCapRadius)});
  }
  StrokePolyline(painter, area);

  // 3. Level lines (Level0 has none).
  const std::optional<ActiveHandle>& active = drag_ ? drag_ : hover_;
  for (std::size_t i = 1; i < kLevelOrder.size(); ++i) {
    const RangeGraphAction level = kLevelOrder[i];
    const float y = LevelHeight(level);
    const Vector2 e = LevelExtents(view, level);
    const Vector2 a = ToPixel(area, {-e.x, y});
    const Vector2 b = ToPixel(area, {e.y, y});
    const bool isActive = IsActive(active, view, RangeHandle{level, RangeGraphHandleKind::Height, {}});
    const bool isMode = level == mode_;
    // Mode wins for the colour and the active state wins for the width, so a hovered line of the
    // current mode shows both.
    painter.strokeColor = isMode ? kModeColor : isActive ? kOutlineColor : kLineColor;
    painter.lineWidth = isActive ? kActiveLineWidth : isMode ? kModeLineWidth : kLineWidth;
    painter.BeginPath();
    if (isActive || isMode) {
      painter.MoveTo(a);
      painter.LineTo(b);
    } else {
      // The last dash is cut at the line's end: over 17 pixels the dashes cover 0 to 4, 7 to 11
      // and 14 to 17.
      for (float start = a.x; start < b.x; start += kDashPeriod) {
        painter.MoveTo({start, a.y});
        painter.LineTo({std::min(start + kDashLength, b.x), a.y});
      }
    }
    painter.Stroke();
  }

  // 4. Reference dots at heights 0 and 1.
  painter.fillColor = kLineColor;
  painter.BeginPath();
  Circle(painter, area.origin, kDotRadius);
  painter.Fill();
  painter.BeginPath();
  // Height 1 is exactly one scale_ above the origin, since the warp starts above it.
  Circle(painter, {area.origin.x, area.origin.y - scale_}, kDotRadius);
  painter.Fill();

  // 5. Handles.
  for (const RangeHandle& handle : BuildHandles(view)) {
    const bool isActive = IsActive(active, view, handle);
    // Colour goes by action alone, so all handles of the current mode light up together in both
    // views; size marks the single active one.
    const Color colour = handle.action == mode_ ? kModeColor : kHandleColor;
    const Vector2 c = ToPixel(area, handle.value);
    painter.BeginPath();
    // The cap's centre is an open ring with a cross whose arms reach 3 pixels past it, 8.5 from
    // the centre or 9.5 when active; other handles are filled discs.
    if (handle.action == RangeGraphAction::Cap && handle.kind == RangeGraphHandleKind::Centre) {
      const float radius = isActive ? kActiveRingRadius : kRingRadius;
      const float arm = radius + kCrossOverhang;
      painter.strokeColor = colour;
      painter.lineWidth = kOutlineWidth;
      Circle(painter, c, radius);
      painter.MoveTo({c.x - arm, c.y});
      painter.LineTo({c.x + arm, c.y});
      painter.MoveTo({c.x, c.y - arm});
      painter.LineTo({c.x, c.y + arm});
      painter.Stroke();
    } else {
      painter.fillColor = colour;
      Circle(painter, c, isActive ? kActiveHandleRadius : kHandleRadius);
      painter.Fill();
    }
  }
}

}  // namespace appweave::ui
