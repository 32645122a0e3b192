/*
 * Lays out a two-view profile plot, finds the handle under the pointer and writes dragged
 * positions back into the source's curves. PointerDown picks a handle through HitTest and keeps it
 * in drag_; the coroutine then polls the mouse and feeds DragStep, which maps pixels to profile
 * units for SetHandleValue. Both views share scale_, which Redraw leaves alone during a drag so
 * that the mapping stays put under the pointer; EndDrag clears the drag and lays out again. The
 * geometry helpers that read levels and handles dereference source_, so a source must be set
 * before they run.
 */
#include "app/ui/framework/RangeGraphControl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "app/ui/framework/RangeGraphScalars.h"
#include "app/ui/framework/StudioControlTexts.h"
#include "app/ui/framework/UiPanelBase.h"

namespace appweave::ui {

using engine::Vector2;
using namespace RangeGraphScalars;

namespace {

// Indices into RangeGraphControl::kRanges.
enum RangeIndex { kRangeHeight, kRangeWidth, kRangeDepth, kRangeBase, kRangeEnd, kRangeCapExtent, kRangeCapRadius,
                  kRangeCapOffset, kRangeCapHeight };

// Both bounds are inclusive: a width of 0.01 becomes 0.05, the minimum at kRangeWidth. The index
// is not checked, so RangeIndex must keep the order of kRanges.
float ClampTo(float v, RangeIndex range) {
  const RangeGraphControl::ValueRange r = RangeGraphControl::kRanges[range];
  if (v < r.min) return r.min;
  if (v > r.max) return r.max;
  return v;
}

// Compares identity, not position: the stored value is ignored, so a handle that has moved still
// counts as the same one. Two empty handles are equal.
bool SameHandle(const std::optional<RangeGraphControl::ActiveHandle>& a,
                const std::optional<RangeGraphControl::ActiveHandle>& b) {
  if (!a || !b) return !a && !b;
  return a->view == b->view && a->handle.action == b->handle.action && a->handle.kind == b->handle.kind;
}

float Distance(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Distance from p to the segment a-b.
float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
  const Vector2 ab{b.x - a.x, b.y - a.y};
  // The floor keeps a segment of zero length from dividing by zero; t is then 0 and the result is
  // the distance to a.
  const float lengthSq = std::max(ab.x * ab.x + ab.y * ab.y, 1e-6f);
  // Clamping t measures to the nearer end when p lies beyond the segment: for a (0, 0), b (10, 0)
  // and p (13, 4), t is 1.3, cut to 1, and the distance is 5.
  const float t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSq, 0.0f, 1.0f);
  return Distance(p, Vector2{a.x + ab.x * t, a.y + ab.y * t});
}

}  // namespace

RangeGraphControl::RangeGraphControl(engine::VisualElement& frontHost, engine::VisualElement& sideHost) {
  front_ = BuildArea(RangeGraphView::Front, frontHost);
  side_ = BuildArea(RangeGraphView::Side, sideHost);
}

RangeGraphControl::~RangeGraphControl() {
  // EndDrag finishes with Redraw, which would read the profile; with a null source it merely hides
  // the labels and repaints.
  source_ = nullptr;  // the owner may already have let the profile go
  if (!closed_) BeginEdit();
}

void RangeGraphControl::SetSource(ScaledValueRef* source) {
  source_ = source;
  Redraw();
}

// ---- profile helpers ----

ProfileKey& RangeGraphControl::RowOf(ProfileCurveSet& profile, RangeGraphAction action) {
  // LevelEnd has no row because its height is TopKey and its extents are scalars, so callers
  // handle it before coming here.
  switch (action) {
    case RangeGraphAction::Level0: return profile.Row0;
    case RangeGraphAction::Level1: return profile.Row1;
    case RangeGraphAction::Level2: return profile.Row2;
    case RangeGraphAction::Level3: return profile.Row3;
    default: break;
  }
  throw std::invalid_argument("range graph: action " + std::to_string(static_cast<int>(action)) +
                              " has no profile row");
}

std::string_view RangeGraphControl::ActionLabel(RangeGraphAction action) {
  const int value = static_cast<int>(action);
  if (value < 0 || value >= kRangeGraphActionCount) {
    throw std::invalid_argument("range graph: no label for action " + std::to_string(value));
  }
  return StudioControlTexts::kRangeGraphActionLabels[static_cast<std::size_t>(value)];
}

// Works upwards, so each level is compared with the already corrected one below it. Keys 0, 0.005,
// 0.5 and a top of 0.3 become 0.01, 0.02, 0.5 and 0.51. No upper limit is applied.
void RangeGraphControl::ClampThresholds(ProfileCurveSet& p) {
  p.Row0.Key = 0.0f;
  p.Row1.Key = std::max(p.Row1.Key, 0.01f);
  p.Row2.Key = std::max(p.Row2.Key, p.Row1.Key + 0.01f);
  p.Row3.Key = std::max(p.Row3.Key, p.Row2.Key + 0.01f);
  p.TopKey = std::max(p.TopKey, p.Row3.Key + 0.01f);
}

namespace {
// Returns a reference so that the same lookup serves reads and writes. Cap and Base end in RowOf's
// exception.
float& LevelKey(ProfileCurveSet& p, RangeGraphAction level) {
  return level == RangeGraphAction::LevelEnd ? p.TopKey : RangeGraphControl::RowOf(p, level).Key;
}
}  // namespace

void RangeGraphControl::SetValueForKey(ProfileCurveSet& profile, RangeGraphAction level, float height) {
  const auto it = std::ranges::find(kLevelOrder, level);
  // Level0 is refused because its height stays 0, Cap and Base because they are not in
  // kLevelOrder. Past this check *(it - 1) is valid, and so is *(it + 1) for anything but
  // LevelEnd.
  if (it == kLevelOrder.end() || it == kLevelOrder.begin()) {
    throw std::invalid_argument("range graph: action " + std::to_string(static_cast<int>(level)) +
                                " has no movable height");
  }
  const float lower = LevelKey(profile, *(it - 1)) + 0.01f;
  const float upper = level == RangeGraphAction::LevelEnd ? kRanges[kRangeHeight].max
                                                          : LevelKey(profile, *(it + 1)) - 0.01f;
  // With neighbours at 0.5 and 0.9, a height of 1.2 is stored as 0.89. With neighbours at 0.50 and
  // 0.51 the bounds cross (0.51 and 0.50), and max(lower, upper) makes the result 0.51 whatever
  // the height.
  LevelKey(profile, level) = height < lower ? lower : std::min(height, std::max(lower, upper));
}

// ---- geometry ----

float RangeGraphControl::UpperRatio() const {
  // The owner's lengths; a missing owner or a zero reference length draws heights unwarped
  // rather than dividing by zero.
  if (!source_ || !source_->shape) return 1.0f;
  const Vector2 lengths = source_->shape->Pair();
  // Written as a negated comparison so that a NaN reference length also falls back to 1.
  if (!(std::abs(lengths.x) > 1e-6f) || !std::isfinite(lengths.y)) return 1.0f;
  return lengths.y / lengths.x;
}

float RangeGraphControl::WarpHeight(float h) const { return h > 1.0f ? 1.0f + (h - 1.0f) * UpperRatio() : h; }

float RangeGraphControl::UnwarpHeight(float y) const {
  const float r = UpperRatio();
  // Inverse of WarpHeight: 1.4 at a ratio of 0.8 gives 1.5 again. A ratio of 0 has no inverse, so
  // y is returned as it is.
  return y > 1.0f && r != 0.0f ? 1.0f + (y - 1.0f) / r : y;
}

// Pixel y grows downwards while profile heights grow upwards, hence the subtraction for y here and
// in ToValue.
Vector2 RangeGraphControl::ToPixel(const RangeGraphArea& area, Vector2 value) const {
  return {area.origin.x + value.x * scale_, area.origin.y - value.y * scale_};
}

// Needs a non-zero scale_. A drag meets this because HitTest finds nothing at scale 0 and Redraw
// keeps the scale until the drag ends.
Vector2 RangeGraphControl::ToValue(const RangeGraphArea& area, Vector2 pixel) const {
  return {(pixel.x - area.origin.x) / scale_, (area.origin.y - pixel.y) / scale_};
}

float RangeGraphControl::LevelHeight(RangeGraphAction level) const {
  ProfileCurveSet& p = source_->curves;
  return WarpHeight(LevelKey(p, level));
}

// Returns the distances to the left (x) and right (y) of the axis; callers negate x to place the
// left end. The end level is symmetric in both views.
Vector2 RangeGraphControl::LevelExtents(RangeGraphView view, RangeGraphAction level) const {
  ProfileCurveSet& p = source_->curves;
  if (level == RangeGraphAction::LevelEnd) {
    const float e = view == RangeGraphView::Front ? S(p, kEndWidth) : S(p, kEndDepth);
    return {e, e};
  }
  const ProfileKey& row = RowOf(p, level);
  return view == RangeGraphView::Front ? Vector2{row.HalfWidth, row.HalfWidth} : Vector2{row.BackDepth, row.FrontDepth};
}

// The returned reference is to the shared scratch list, which the next call for either view
// overwrites. The order matters to HitTest, where a later handle wins a tie, so the cap's handles
// come before the levels'.
const std::vector<RangeHandle>& RangeGraphControl::BuildHandles(RangeGraphView view) {
  handles_.clear();
  const ProfileCurveSet& p = source_->curves;
  for (const RangeGraphAction level : kLevelOrder) {
    const float y = LevelHeight(level);
    const Vector2 e = LevelExtents(view, level);
    handles_.push_back({level, RangeGraphHandleKind::Negative, {-e.x, y}});
    handles_.push_back({level, RangeGraphHandleKind::Positive, {e.y, y}});
  }
  handles_.push_back({RangeGraphAction::Base, RangeGraphHandleKind::Centre, {0.0f, -S(p, kBaseDepth)}});
  const bool front = view == RangeGraphView::Front;
  // A positive cap offset points backwards, which is negative x in the side view; the front view
  // keeps the cap on the axis.
  const float x0 = front ? 0.0f : -S(p, kCapOffset);
  // 1 + ratio is where height 2 is drawn, and the cap height is measured from there, not from the
  // end level.
  const float yc = 1.0f + UpperRatio() + S(p, kCapHeight);
  const float w1 = front ? S(p, kCapWidth) : S(p, kCapBack);
  const float w2 = front ? S(p, kCapWidth) : S(p, kCapFront);
  handles_.push_back({RangeGraphAction::Cap, RangeGraphHandleKind::Centre, {x0, yc}});
  handles_.push_back({RangeGraphAction::Cap, RangeGraphHandleKind::Extent, {x0, yc + S(p, kCapRadius)}});
  handles_.push_back({RangeGraphAction::Cap, RangeGraphHandleKind::Negative, {x0 - w1, yc}});
  handles_.push_back({RangeGraphAction::Cap, RangeGraphHandleKind::Positive, {x0 + w2, yc}});
  return handles_;
}

void RangeGraphControl::Redraw() {
  const engine::Rect r0 = front_.canvas->contentRect();
  const engine::Rect r1 = side_.canvas->contentRect();
  // Layout needs both canvases to have a size because they share one scale. Otherwise the last
  // scale and origins stay, while labels and repaint below still run.
  if (r0.width > 0 && r0.height > 0 && r1.width > 0 && r1.height > 0 && source_ && !drag_) {
    const ProfileCurveSet& p = source_->curves;
    const float r = UpperRatio();
    const float m1 = std::max({p.Row0.HalfWidth, p.Row1.HalfWidth, p.Row2.HalfWidth, p.Row3.HalfWidth,
                               S(p, kEndWidth), S(p, kCapWidth)});
    // The cap is shifted backwards by its offset, so the offset adds to its reach behind the axis
    // and is taken from its reach in front.
    const float m2 = std::max({p.Row0.BackDepth, p.Row1.BackDepth, p.Row2.BackDepth, p.Row3.BackDepth,
                               S(p, kEndDepth), S(p, kCapOffset) + S(p, kCapBack)});
    const float m3 = std::max({p.Row0.FrontDepth, p.Row1.FrontDepth, p.Row2.FrontDepth, p.Row3.FrontDepth,
                               S(p, kEndDepth), S(p, kCapFront) - S(p, kCapOffset)});
    // A cap with a negative height can end below the profile's top, so the larger of the two tops
    // counts.
    const float top = std::max(1.0f + r, 1.0f + r + S(p, kCapHeight) + S(p, kCapRadius));
    const float span = top + S(p, kBaseDepth);
    const float marginX = kMarginLeft + kMarginRight;
    const float marginY = kMarginTop + kMarginBottom;
    const float w0 = r0.width - marginX;
    const float w1 = r1.width - marginX;
    const float h = std::min(r0.height, r1.height) - marginY;
    // The tightest fit wins. With 400 pixels of width in each view, m1 = 1, m2 + m3 = 1.6, h = 600
    // and span = 4, the candidates are 200, 250 and 150, so the scale is 150. A canvas smaller
    // than its margins gives 0.
    scale_ = std::max(0.0f, std::min({w0 / (2.0f * m1), w1 / (m2 + m3), h / span}));
    // Scale 0 is the sign for no usable layout: HitTest, Draw and the labels all stop on it.
    if (!std::isfinite(scale_)) scale_ = 0.0f;
    // Spare height is split evenly above and below the drawing, and the origin lies top * scale_
    // below its upper edge.
    front_.origin = {kMarginLeft + 0.5f * w0,
                     kMarginTop + 0.5f * ((r0.height - marginY) - span * scale_) + top * scale_};
    // The side view is not symmetric, so its drawing is centred as a whole and the axis then moves
    // right by the scaled back reach m2.
    side_.origin = {kMarginLeft + 0.5f * (w1 - (m2 + m3) * scale_) + m2 * scale_,
                    kMarginTop + 0.5f * ((r1.height - marginY) - span * scale_) + top * scale_};
  }
  UpdateLabels();
  RefreshCanvases();
}

// ---- hit testing and editing ----

std::optional<RangeHandle> RangeGraphControl::HitTest(const RangeGraphArea& area, Vector2 position) {
  if (!area.canvas->enabledInHierarchy() || !source_ || !(scale_ > 0.0f)) return std::nullopt;
  std::optional<RangeHandle> hit;
  float best = kHandleHitRadius;
  for (const RangeHandle& handle : BuildHandles(area.view)) {
    const float d = Distance(ToPixel(area, handle.value), position);
    // A distance equal to the best so far replaces it, so overlapping handles resolve to the later
    // one in the list.
    if (d <= best) {
      hit = handle;
      best = d;
    }
  }
  // Handles take precedence over level lines, which would otherwise compete with the handles at
  // their own ends.
  if (hit) return hit;
  best = kLineHitDistance;
  for (std::size_t i = 1; i < kLevelOrder.size(); ++i) {
    const RangeGraphAction level = kLevelOrder[i];
    const float y = LevelHeight(level);
    const Vector2 e = LevelExtents(area.view, level);
    const float d = SegmentDistance(position, ToPixel(area, {-e.x, y}), ToPixel(area, {e.y, y}));
    if (d <= best) {
      hit = RangeHandle{level, RangeGraphHandleKind::Height, {0.0f, y}};
      best = d;
    }
  }
  return hit;
}

void RangeGraphControl::Hover(RangeGraphView view, Vector2 position) {
  if (drag_) return;
  std::optional<ActiveHandle> now;
  if (const std::optional<RangeHandle> hit = HitTest(Area(view), position)) now = ActiveHandle{view, *hit};
  // Moves within the same handle cause no repaint.
  if (SameHandle(now, hover_)) return;
  hover_ = now;
  RefreshCanvases();
}

bool RangeGraphControl::PointerDown(RangeGraphView view, Vector2 position, int button, int pointerId) {
  if (button != 0 || drag_) return false;
  RangeGraphArea& area = AreaOf(view);
  const std::optional<RangeHandle> hit = HitTest(area, position);
  if (!hit) return false;
  // The hover handle is set as well, and EndDrag clears both. State is complete before the events
  // below are raised, so a handler that calls Redraw finds the drag on and the layout frozen.
  drag_ = hover_ = ActiveHandle{view, *hit};
  pointerId_ = pointerId;
  pressPosition_ = position;
  const Vector2 pixel = ToPixel(area, hit->value);
  // Keeps the handle at the same distance from the pointer, so grabbing it off centre does not
  // make it jump.
  grabOffset_ = {pixel.x - position.x, pixel.y - position.y};
  moved_ = false;
  area.canvas->CapturePointer(pointerId);
  mode_ = hit->action;
  ModeChanged.Raise(mode_);
  PointChanged.Raise(view);
  UpdateLabels();
  RefreshCanvases();
  return true;
}

void RangeGraphControl::DragStep(Vector2 position) {
  if (!drag_) return;
  // Once the pointer has gone 4 pixels from the press the flag stays set, so a return to the
  // starting point still edits. A plain click changes only the mode.
  moved_ = moved_ || Distance(position, pressPosition_) >= kDragDeadZone;
  if (!moved_) return;
  const RangeGraphArea& area = Area(drag_->view);
  // Uses the absolute position, not the step since the last frame, so a value held at its limit
  // follows again as soon as the pointer comes back in range.
  SetHandleValue(drag_->view, drag_->handle, ToValue(area, {position.x + grabOffset_.x, position.y + grabOffset_.y}));
  Changed.Raise();
  UpdateLabels();
  RefreshCanvases();
}

void RangeGraphControl::SetHandleValue(RangeGraphView view, const RangeHandle& handle, Vector2 value) {
  ProfileCurveSet& p = source_->curves;
  const bool front = view == RangeGraphView::Front;
  const bool end = handle.kind == RangeGraphHandleKind::Negative || handle.kind == RangeGraphHandleKind::Positive;
  const float x = value.x;
  const float y = value.y;
  // Tested before the actions because a line drag means the same for all movable levels; x is
  // ignored. The position is in drawn units, so the warp is undone before storing.
  if (handle.kind == RangeGraphHandleKind::Height) {
    SetValueForKey(p, handle.action, UnwarpHeight(y));
  } else if (handle.action == RangeGraphAction::LevelEnd && end) {
    S(p, front ? kEndWidth : kEndDepth) = ClampTo(std::abs(x), kRangeEnd);
  } else if (handle.action == RangeGraphAction::Base) {
    S(p, kBaseDepth) = ClampTo(-y, kRangeBase);
  } else if (handle.action == RangeGraphAction::Cap) {
    const float r = UpperRatio();
    const float x0 = front ? 0.0f : -S(p, kCapOffset);
    if (handle.kind == RangeGraphHandleKind::Extent) {
      // With ratio 0.8 and cap height 0.3 the centre lies at 2.1, so a cap top dragged to 2.5
      // gives a radius of 0.4.
      S(p, kCapRadius) = ClampTo(y - (1.0f + r + S(p, kCapHeight)), kRangeCapRadius);
    } else if (handle.kind == RangeGraphHandleKind::Centre) {
      S(p, kCapHeight) = ClampTo(y - (1.0f + r), kRangeCapHeight);
      if (!front) S(p, kCapOffset) = ClampTo(-x, kRangeCapOffset);
    } else if (front) {
      S(p, kCapWidth) = ClampTo(std::abs(x - x0), kRangeCapExtent);
    } else if (handle.kind == RangeGraphHandleKind::Negative) {
      // Cap extents are measured from the shifted centre: with an offset of 0.2, x0 is -0.2 and an
      // end at -0.7 gives a back extent of 0.5.
      S(p, kCapBack) = ClampTo(x0 - x, kRangeCapExtent);
    } else {
      S(p, kCapFront) = ClampTo(x - x0, kRangeCapExtent);
    }
  } else if (end) {
    ProfileKey& row = RowOf(p, handle.action);
    if (front) {
      row.HalfWidth = ClampTo(std::abs(x), kRangeWidth);
    } else if (handle.kind == RangeGraphHandleKind::Negative) {
      // The sign is kept here, so dragging the back end across the axis stops at the minimum depth
      // instead of mirroring as the front view's half-width does.
      row.BackDepth = ClampTo(-x, kRangeDepth);
    } else {
      row.FrontDepth = ClampTo(x, kRangeDepth);
    }
  }
}

void RangeGraphControl::EndDrag(int pointerId) {
  if (!drag_ || pointerId != pointerId_) return;
  const RangeGraphArea& area = Area(drag_->view);
  hover_.reset();
  // Cleared before the pointer is released: if the release raises a capture-out event, its
  // callback calls EndDrag again, which then returns at the first check.
  drag_.reset();
  if (area.canvas->HasPointerCapture(pointerId)) area.canvas->ReleasePointer(pointerId);
  pointerId_ = -1;
  // Catches up on the layout held back during the drag, now that the profile's extents may have
  // changed.
  Redraw();
}

void RangeGraphControl::BeginEdit() {
  // Stops the drag routine at its next resumption; the control cannot be reopened.
  closed_ = true;
  EndDrag(pointerId_);
  front_.canvas->RemoveFromHierarchy();
  side_.canvas->RemoveFromHierarchy();
}

engine::IEnumerator RangeGraphControl::CreateRoutine() { return DragRoutine(this, alive_); }

engine::IEnumerator RangeGraphControl::DragRoutine(RangeGraphControl* control, std::weak_ptr<int> alive) {
  // The alive token must be tested first, since the control pointer may be read only while the
  // token has not expired.
  while (!alive.expired() && !control->closed_) {
    if (control->drag_) {
      engine::VisualElement& canvas = *control->Area(control->drag_->view).canvas;
      if (canvas.enabledInHierarchy()) {
        // Editing follows this polled position; the canvas's move events go to Hover, which does
        // nothing during a drag.
        control->DragStep(UiPanelBase::MouseToPanel(canvas));
      } else {
        control->EndDrag(control->pointerId_);
      }
    }
    co_yield nullptr;
  }
}

}  // namespace appweave::ui
