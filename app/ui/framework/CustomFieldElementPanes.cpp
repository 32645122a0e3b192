// The page frame's edges and panes: the fractions that open and close the top bar and the left,
// right and bottom panes, their eased transitions, and the handles that resize the panes (sizes
// kept in the settings' layout sizes).

#include <algorithm>
#include <memory>

#include "app/core/AppState.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/UiTexts.h"

namespace appweave {

namespace {

// Holds the layout as one open fraction per edge and an inline size per pane, and turns them into
// inline insets of the containers. The four offset setters record the fraction and write the
// inset, and the side and bottom ones also show or hide their handle; flags, transitions and
// SetPaneSize all go through them. A drag starts at pointer down, resizes on each move and ends in
// the capture-out callback, which stores the size in the settings. SetUpResizeHandles reads the
// stored sizes back when the frame attaches.
engine::StyleData Pixels(float v) { return engine::StyleData::FromLength(engine::Length::Pixels(v)); }

// The inline length of p when one is set, else none.
bool InlineLength(engine::VisualElement& e, engine::StyleProperty p, float& value) {
  // A keyword such as auto carries no number, so it counts as unset and GetPaneSize falls back to
  // the laid-out size.
  const engine::StyleData& d = e.style().Get(p);
  if (d.kind != engine::StyleData::Kind::Length || d.keyword != engine::StyleKeyword::Undefined) return false;
  value = d.length.value;
  return true;
}

// Returns a reference so that the same mapping serves reading and storing. An index other than 1
// or 2 means the left pane, as in GetPane and ResizeState. AppState::Settings must be set.
float& StoredPaneSize(int index) {
  AppSettings& settings = *AppState::Settings;
  return index == 1 ? settings.LayoutSize1 : index == 2 ? settings.LayoutSize2 : settings.LayoutSize0;
}

engine::VisualElement& Part(engine::VisualElement* part, std::string_view name) { return ui::UiPanelBase::Require(part, name); }

}  // namespace

void PaneResizeState::UpdateClasses() {
  // The pointer often runs off the narrow handle during a drag, so dragging alone keeps the
  // highlight on.
  const bool hot = handle->enabledInHierarchy() && (hovered || IsDragging());
  handle->EnableInClassList(UiTexts::kPaneHotClass, hot);
  pane->EnableInClassList(UiTexts::kPaneHotClass, hot);
}

engine::VisualElement* CustomFieldElement::GetPane(int index) const {
  return index == 1 ? parts_.RightPane : index == 2 ? parts_.BottomPane : parts_.LeftPane;
}

// The left pane gives up the tab strip's width from its half: in a frame 1200 wide with a strip of
// 60 it may reach 540, the right pane 600. The values come from the last layout.
float CustomFieldElement::GetMaxPaneSize(int index) const {
  const engine::Rect box = layout();
  if (index == 0) return box.width / 2 - Part(parts_.TabStrip, UiTexts::kPartTabStrip).layout().width;
  return index == 1 ? box.width / 2 : box.height / 2;
}

// The inline size is preferred because the laid-out one changes only at the next layout pass. The
// offset setters rely on this when SetPaneSize calls them straight after writing a new size.
float CustomFieldElement::GetPaneSize(int index) const {
  engine::VisualElement& pane = Part(GetPane(index), index == 1 ? UiTexts::kPartRightPane
                                                     : index == 2 ? UiTexts::kPartBottomPane
                                                                  : UiTexts::kPartLeftPane);
  float value = 0.0f;
  if (index == 2) return InlineLength(pane, engine::StyleProperty::Height, value) ? value : pane.layout().height;
  return InlineLength(pane, engine::StyleProperty::Width, value) ? value : pane.layout().width;
}

// The minimum itself is kept: a side pane of 200 stays, 199 becomes 0. No upper limit is applied
// here; the drag code clamps before calling.
void CustomFieldElement::SetPaneSize(int index, float size) {
  const float min = GetMinPaneSize(index);
  const float c = size < min ? 0.0f : size;
  engine::VisualElement& pane = Part(GetPane(index), index == 1 ? UiTexts::kPartRightPane
                                                     : index == 2 ? UiTexts::kPartBottomPane
                                                                  : UiTexts::kPartLeftPane);
  pane.style().Set(index == 2 ? engine::StyleProperty::Height : engine::StyleProperty::Width, Pixels(c));
  pane.EnableInClassList(UiTexts::kPaneCollapsedClass, size < min);
  if (c > 0) pane.style().Clear(engine::StyleProperty::Visibility);
  else pane.style().Set(engine::StyleProperty::Visibility, engine::StyleData::FromEnum(engine::Visibility::Hidden));
  if (index == 2) {
    SetBottomOffset(bottomOpen_);
  } else if (index == 1) {
    SetRightOffset(rightOpen_);
  } else if (index == 0) {
    // The pane area's left inset is the pane's width itself; the open fraction acts on the content
    // row instead.
    Part(parts_.PaneArea, UiTexts::kPartPaneArea).style().Set(engine::StyleProperty::Left, Pixels(c));
    // Fully open, the left offset does not depend on the pane's size.
    if (leftOpen_ < 1.0f) SetLeftOffset(leftOpen_);
  }
}

// The fraction is recorded for the height callback in BindParts, which applies it again when the
// bar's height changes, including the first time it is laid out.
void CustomFieldElement::SetTopOffset(float f) {
  topOpen_ = f;
  const float height = Part(parts_.TopBar, UiTexts::kPartTopBar).layout().height;
  Part(parts_.ContentColumn, UiTexts::kPartContentColumn).style().Set(engine::StyleProperty::Top, Pixels(height * f));
}

// With a strip of 60 and a pane of 240, fractions 1, 0.5 and 0 put the row at 60, -90 and -240.
// Added to the pane area's own inset of 240, that makes 300, 150 and 0. Only the position is
// clamped; leftOpen_ keeps the value as given.
void CustomFieldElement::SetLeftOffset(float f) {
  leftOpen_ = f;
  const float s0 = GetPaneSize(0);
  const float tabs = Part(parts_.TabStrip, UiTexts::kPartTabStrip).layout().width;
  Part(parts_.ContentRow, UiTexts::kPartContentRow)
      .style()
      .Set(engine::StyleProperty::Left, Pixels((tabs + s0) * std::clamp(f, 0.0f, 1.0f) - s0));
  ShowResizeHandle(leftResize_.get(), f > 0);
}

// The inset is the pane's size times the fraction, 150 for a pane of 300 half open, so SetPaneSize
// must call this again after every change of size.
void CustomFieldElement::SetRightOffset(float f) {
  rightOpen_ = f;
  Part(parts_.PaneArea, UiTexts::kPartPaneArea).style().Set(engine::StyleProperty::Right, Pixels(GetPaneSize(1) * f));
  ShowResizeHandle(rightResize_.get(), f > 0);
}

// The handle depends on the fraction, not on the pane's size, so a pane collapsed to 0 on an open
// edge keeps its handle and can be dragged out again.
void CustomFieldElement::SetBottomOffset(float f) {
  bottomOpen_ = f;
  Part(parts_.CenterColumn, UiTexts::kPartCenterColumn).style().Set(engine::StyleProperty::Bottom, Pixels(GetPaneSize(2) * f));
  ShowResizeHandle(bottomResize_.get(), f > 0);
}

// Jumps to the layout without animation. Closing an edge also ends a drag running on its handle.
void CustomFieldElement::SetIndicatorFlags(const PaneFlags& flags) {
  SetTopOffset(flags.top ? 1.0f : 0.0f);
  SetLeftOffset(flags.left ? 1.0f : 0.0f);
  SetRightOffset(flags.right ? 1.0f : 0.0f);
  SetBottomOffset(flags.bottom ? 1.0f : 0.0f);
}

void CustomFieldElement::ClearIndicators() { SetIndicatorFlags(PaneFlags{}); }

PaneFlags CustomFieldElement::ShowFirstIndicatorOnly() {
  PaneFlags flags;
  flags.top = true;
  SetIndicatorFlags(flags);
  return flags;
}

namespace {

// Runs from 1 down to 0, slowly at first: halfway through, the edge is still 0.75 open.
float CloseCurve(float t) { return 1.0f - t * t; }
// Runs from 0 up to 1 and slows towards the end: halfway through, the edge is already 0.75 open.
float OpenCurve(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

// One 0.2 s step: the callback gets the eased value while the frame lives.
engine::IEnumerator EdgeStep(std::weak_ptr<engine::VisualElement> frame, void (*apply)(CustomFieldElement&, float, int),
                             int sides, bool opening) {
  return CoroutineUtil::ProgressRoutine(
      [frame, apply, sides, opening](float t) {
        // The routine may outlive the frame; its remaining calls then do nothing.
        const auto alive = frame.lock();
        if (!alive) return;
        apply(static_cast<CustomFieldElement&>(*alive), opening ? OpenCurve(t) : CloseCurve(t), sides);
      },
      CustomFieldElement::kTransitionSeconds);
}

// The sides are bits so that one step can move both: 1 and 2 together give 3.
constexpr int kLeftSide = 1;
constexpr int kRightSide = 2;

void ApplyTop(CustomFieldElement& f, float v, int) { f.SetTopOffset(v); }
void ApplyBottom(CustomFieldElement& f, float v, int) { f.SetBottomOffset(v); }
void ApplySides(CustomFieldElement& f, float v, int sides) {
  if ((sides & kLeftSide) != 0) f.SetLeftOffset(v);
  if ((sides & kRightSide) != 0) f.SetRightOffset(v);
}

// The arguments are taken by value because the coroutine runs on after the call returns. Steps
// come only from comparing the two flag sets, so current must match the real layout. Going from
// left open to right and bottom open takes three steps, 0.6 s: left closes, right opens, bottom
// opens. Equal sets yield nothing.
engine::IEnumerator IndicatorRoutine(std::weak_ptr<engine::VisualElement> frame, PaneFlags current, PaneFlags target) {
  if (current.bottom && !target.bottom) co_yield EdgeStep(frame, &ApplyBottom, 0, false);
  const int closing = (current.left && !target.left ? kLeftSide : 0) | (current.right && !target.right ? kRightSide : 0);
  if (closing != 0) co_yield EdgeStep(frame, &ApplySides, closing, false);
  if (current.top != target.top) co_yield EdgeStep(frame, &ApplyTop, 0, target.top);
  const int opening = (target.left && !current.left ? kLeftSide : 0) | (target.right && !current.right ? kRightSide : 0);
  if (opening != 0) co_yield EdgeStep(frame, &ApplySides, opening, true);
  if (target.bottom && !current.bottom) co_yield EdgeStep(frame, &ApplyBottom, 0, true);
}

}  // namespace

engine::IEnumerator CustomFieldElement::CreateIndicatorRoutine(PaneFlags current, PaneFlags target) {
  // The frame must be owned by a shared pointer, or the weak pointer is empty and no step has an
  // effect.
  return IndicatorRoutine(weak_from_this(), current, target);
}

void CustomFieldElement::ShowResizeHandle(PaneResizeState* state, bool show) {
  // The offset setters call this whether or not handles were set up, so no state simply means
  // nothing to show.
  if (state == nullptr) return;
  if (!show) {
    // Releasing ends the drag through the capture-out callback, which stores the size.
    if (state->IsDragging()) state->handle->ReleasePointer(state->pointerId);
    // A hidden handle may never get its leave event, so the hover is cleared here, or the
    // highlight could still be on when the handle returns.
    state->hovered = false;
    state->UpdateClasses();
  }
  ui::UiPanelBase::SetShown(show, *state->handle);
}

PaneResizeState* CustomFieldElement::ResizeState(int index) const {
  return index == 1 ? rightResize_.get() : index == 2 ? bottomResize_.get() : leftResize_.get();
}

void CustomFieldElement::SetUpResizeHandles() {
  // It is all or nothing: with one handle missing, none is set up and no stored size is applied.
  if (parts_.LeftPaneHandle == nullptr || parts_.RightPaneHandle == nullptr || parts_.BottomPaneHandle == nullptr) return;
  if (!resizable_) {
    for (engine::VisualElement* h : {parts_.LeftPaneHandle, parts_.RightPaneHandle, parts_.BottomPaneHandle}) {
      ui::UiPanelBase::SetShown(false, *h);
    }
    return;
  }
  // Attaching again keeps the handles' states and callbacks.
  if (!leftResize_) leftResize_ = CreateResizeHandle(*parts_.LeftPaneHandle, 0);
  if (!rightResize_) rightResize_ = CreateResizeHandle(*parts_.RightPaneHandle, 1);
  if (!bottomResize_) bottomResize_ = CreateResizeHandle(*parts_.BottomPaneHandle, 2);
  for (int index = 0; index < 3; ++index) {
    // A negative value means no stored size and leaves the template's own. Zero, or anything under
    // the minimum, collapses the pane.
    const float stored = StoredPaneSize(index);
    if (stored >= 0.0f) SetPaneSize(index, stored);
  }
}

std::unique_ptr<PaneResizeState> CustomFieldElement::CreateResizeHandle(engine::VisualElement& handle, int index) {
  auto state = std::make_unique<PaneResizeState>();
  state->pane = GetPane(index);
  state->handle = &handle;
  // The callbacks keep this raw pointer. It stays valid when the unique_ptr is handed on, but not
  // after ClearParts resets it.
  PaneResizeState* s = state.get();
  s->callbacks[0] = handle.RegisterCallback<engine::PointerEnterEvent>([s](engine::PointerEnterEvent&) {
    s->hovered = true;
    s->UpdateClasses();
  });
  s->callbacks[1] = handle.RegisterCallback<engine::PointerLeaveEvent>([s](engine::PointerLeaveEvent&) {
    s->hovered = false;
    s->UpdateClasses();
  });
  s->callbacks[2] = handle.RegisterCallback<engine::PointerDownEvent>(
      [this, s, index](engine::PointerDownEvent& e) { OnHandlePointerDown(*s, index, e); });
  s->callbacks[3] = handle.RegisterCallback<engine::PointerMoveEvent>(
      [this, s, index](engine::PointerMoveEvent& e) { OnHandlePointerMove(*s, index, e); });
  s->callbacks[4] = handle.RegisterCallback<engine::PointerUpEvent>([s](engine::PointerUpEvent& e) {
    // Outside a drag the stored id is the invalid one, and during one another finger has a
    // different id, so neither ends up here. Releasing leads to the capture-out callback, where
    // the drag really ends, as it does when the capture is lost some other way.
    if (e.pointerId != s->pointerId) return;
    s->handle->ReleasePointer(e.pointerId);
    e.StopPropagation();
  });
  s->callbacks[5] = handle.RegisterCallback<engine::PointerCaptureOutEvent>(
      [this, s, index](engine::PointerCaptureOutEvent& e) {
        if (e.pointerId == s->pointerId) OnHandleCaptureOut(*s, index);
      });
  return state;
}

void CustomFieldElement::OnHandlePointerDown(PaneResizeState& state, int index, engine::PointerDownEvent& e) {
  // Only the primary button starts a drag, and a second pointer cannot take over a running one.
  if (e.button != 0 || state.IsDragging()) return;
  state.pointerId = e.pointerId;
  state.startPosition = index == 2 ? e.position.y : e.position.x;
  state.startSize = GetPaneSize(index);
  // The limit is measured once at the press and holds for the whole drag.
  state.maxSize = GetMaxPaneSize(index);
  state.handle->CapturePointer(e.pointerId);
  state.UpdateClasses();
  e.StopPropagation();
}

void CustomFieldElement::OnHandlePointerMove(PaneResizeState& state, int index, engine::PointerMoveEvent& e) {
  if (e.pointerId != state.pointerId) return;
  // Measured from the press, not from the last move, so a collapsed pane comes back: starting at
  // 300, the left pane is 0 when dragged 120 to the left (180 is below 200) and 220 when the
  // pointer returns to 80.
  const float d = (index == 2 ? e.position.y : e.position.x) - state.startPosition;
  // Dragging right widens the left pane; dragging left the right pane; dragging up the bottom.
  const float size = index == 0 ? state.startSize + d : state.startSize - d;
  // The inner max keeps the clamp's bounds in order: a frame 100 wide with a strip of 60 gives the
  // left pane a limit of -10.
  SetPaneSize(index, std::clamp(size, 0.0f, std::max(0.0f, state.maxSize)));
  e.StopPropagation();
}

void CustomFieldElement::OnHandleCaptureOut(PaneResizeState& state, int index) {
  // Cleared first, because SetPaneSize below can lead back into ShowResizeHandle, which would
  // release the pointer again if the drag still seemed to be running.
  state.pointerId = PaneResizeState::kInvalidPointerId;
  state.UpdateClasses();
  float s = GetPaneSize(index);
  // Moves already collapse a small pane; this also covers a press without movement on a pane laid
  // out below its minimum.
  if (s < GetMinPaneSize(index)) {
    SetPaneSize(index, 0.0f);
    s = 0.0f;
  }
  // Only the settings in memory: saving them is their owner's business.
  StoredPaneSize(index) = s;
}

}  // namespace appweave
