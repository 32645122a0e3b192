/*
 * Builds a row from four children that ignore picking, and turns the pointer events that reach the
 * row into events carrying its index. A press captures the pointer and stores its id, and moves
 * and releases with another id are ignored. During the press a weak reference follows the row
 * under the pointer, which wears the hover class. A release raises one event at most; Rebind, a
 * cancel or a lost capture ends the press with none.
 */
#include "app/ui/framework/RowItemElement.h"

#include <memory>
#include <utility>

#include "app/ui/framework/UiTexts.h"
#include "platform/engine/ui/Panel.h"

namespace appweave {

namespace {

std::string Text(std::string_view s) { return std::string(s); }

engine::Vector2 Planar(const engine::Vector3& v) { return engine::Vector2(v.x, v.y); }

}  // namespace

RowItemElement::RowItemElement(engine::VisualElement& content, int index, std::string label)
    : content_(content), index_(index) {
  auto backdrop = std::make_shared<engine::VisualElement>();
  backdrop->SetName(Text(UiTexts::kRowBackdropName));
  backdrop->AddToClassList(UiTexts::kRowOverlayClass);
  auto indent = std::make_shared<engine::VisualElement>();
  indent->SetName(Text(UiTexts::kRowIndentName));
  auto expander = std::make_shared<RowExpanderElement>();
  expander->SetName(Text(UiTexts::kRowExpanderName));
  auto text = std::make_shared<engine::Label>(std::move(label));
  text->AddToClassList(UiTexts::kRowLabelClass);
  // These raw pointers rely on the hierarchy to keep the children alive, so the four must stay in
  // the row.
  backdrop_ = backdrop.get();
  indentSpacer_ = indent.get();
  expander_ = expander.get();
  label_ = text.get();
  AddToClassList(UiTexts::kRowClass);
  for (const std::shared_ptr<engine::VisualElement>& child :
       {std::shared_ptr<engine::VisualElement>(backdrop), std::shared_ptr<engine::VisualElement>(indent),
        std::shared_ptr<engine::VisualElement>(expander), std::shared_ptr<engine::VisualElement>(text)}) {
    // Picking then yields the row itself, which the cast in RowAtPoint needs: a picked label would
    // count as no row.
    child->pickingMode = engine::PickingMode::Ignore;
    Add(child);
  }

  RegisterCallback<engine::PointerDownEvent>([this](engine::PointerDownEvent& e) { OnPointerDown(e); });
  RegisterCallback<engine::ClickEvent>([this](engine::ClickEvent& e) {
    // Exactly 2, so a third quick click raises nothing more here. RowClicked comes separately,
    // from the pointer releases.
    if (e.clickCount == 2) RowDoubleClicked.Raise(index_);
  });
  RegisterCallback<engine::PointerMoveEvent>([this](engine::PointerMoveEvent& e) { OnPointerMove(e); });
  RegisterCallback<engine::PointerUpEvent>([this](engine::PointerUpEvent& e) { OnPointerUp(e); });
  RegisterCallback<engine::PointerEnterEvent>([this](engine::PointerEnterEvent&) { PointerEntered.Raise(index_); });
  RegisterCallback<engine::PointerLeaveEvent>([this](engine::PointerLeaveEvent&) { PointerLeft.Raise(index_); });
  RegisterCallback<engine::PointerCancelEvent>([this](engine::PointerCancelEvent&) { CancelPress(); });
  RegisterCallback<engine::PointerCaptureOutEvent>([this](engine::PointerCaptureOutEvent&) { CancelPress(); });
}

void RowItemElement::Rebind(std::string label) {
  // Must run before the reset, as it finds the highlighted row through dropTarget_.
  CancelPress();
  dropTarget_.reset();
  label_->SetText(std::move(label));
}

void RowItemElement::SetIndent(float width) {
  indentSpacer_->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(width));
}

void RowItemElement::SetSelectedClass(bool on) { backdrop_->EnableInClassList(UiTexts::kRowSelectedClass, on); }

void RowItemElement::SetHoverClass(bool on) { backdrop_->EnableInClassList(UiTexts::kRowHoverClass, on); }

engine::Vector2 RowItemElement::GetAnchor(const engine::VisualElement& target) const {
  return expander_->ChangeCoordinatesTo(target, expander_->contentRect()).center();
}

RowItemElement* RowItemElement::RowAtPoint(engine::Vector2 panelPosition) const {
  engine::Panel* panel = content_.panel();
  if (panel == nullptr) return nullptr;
  return dynamic_cast<RowItemElement*>(panel->Pick(panelPosition));
}

bool RowItemElement::OnExpander(engine::Vector2 panelPosition) const {
  return expander_->worldBound().Contains(panelPosition);
}

// Moves the drop highlight; null only clears it. The old row loses the class before the new one
// gets it, so passing the same row again leaves it highlighted.
void RowItemElement::SetDropTarget(RowItemElement* target) {
  if (const auto old = dropTarget_.lock()) old->SetHoverClass(false);
  dropTarget_.reset();
  if (target == nullptr) return;
  dropTarget_ = std::static_pointer_cast<RowItemElement>(target->shared_from_this());
  target->SetHoverClass(true);
}

void RowItemElement::CancelPress() {
  if (pointerId_ != -1 && HasPointerCapture(pointerId_)) ReleasePointer(pointerId_);
  pressOnExpander_ = false;
  pointerId_ = -1;
  // The reference stays: only the highlight goes.
  if (const auto target = dropTarget_.lock()) target->SetHoverClass(false);
}

void RowItemElement::OnPointerDown(engine::PointerDownEvent& e) {
  if (e.button != 0) return;
  pointerId_ = e.pointerId;
  SetDropTarget(this);
  CapturePointer(e.pointerId);
  e.StopPropagation();
  pressOnExpander_ = OnExpander(Planar(e.position));
}

void RowItemElement::OnPointerMove(engine::PointerMoveEvent& e) {
  if (e.pointerId != pointerId_) return;
  const engine::Vector2 p = Planar(e.position);
  SetDropTarget(RowAtPoint(p));
  // Leaving the expander clears the flag for the rest of the press. Press on it, slide to the
  // label, slide back and release: the row is clicked, not toggled.
  if (!OnExpander(p)) pressOnExpander_ = false;
}

void RowItemElement::OnPointerUp(engine::PointerUpEvent& e) {
  if (e.pointerId != pointerId_) return;
  // Cleared before an event is raised, so a hover class set by a handler is not taken away again.
  SetDropTarget(nullptr);
  const engine::Vector2 p = Planar(e.position);
  // The order decides: the expander lies within the row, so it is tested first, and a drop needs a
  // release outside the row. Pressed on row 2, a release over row 5 raises RowDroppedOn(2, 5);
  // over no row, nothing.
  if (OnExpander(p) && pressOnExpander_) {
    ExpanderClicked.Raise(index_);
  } else if (worldBound().Contains(p)) {
    RowClicked.Raise(index_);
  } else if (RowItemElement* t = RowAtPoint(p); t != nullptr && t->index() != index_) {
    RowDroppedOn.Raise(index_, t->index());
  }
  pressOnExpander_ = false;
  // pointerId first: releasing the capture sends a capture-out, which must find no press.
  const int id = pointerId_;
  pointerId_ = -1;
  if (HasPointerCapture(id)) ReleasePointer(id);
  e.StopPropagation();
}

}  // namespace appweave
