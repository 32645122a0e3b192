// One row of a row list: a backdrop (selected and hover look), an indent spacer, the expander and
// the label, of which only the row element itself is hit by the pointer. It turns pointer input
// into six row events: a press and release on the expander, a click on the row, a press on this
// row released over another row (a drop, with the row under the pointer highlighted during the
// drag), the pointer entering and leaving, and a double click.
#pragma once

#include <memory>
#include <string>

#include "app/ui/framework/HandlerList.h"
#include "app/ui/framework/RowExpanderElement.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class RowItemElement : public engine::VisualElement {
 public:
  // content: the scroll content the row lives in (its panel picks drop targets).
  RowItemElement(engine::VisualElement& content, int index, std::string label);
  std::string_view typeName() const override { return "RowItemElement"; }

  HandlerList<int> ExpanderClicked;
  HandlerList<int> RowClicked;
  HandlerList<int, int> RowDroppedOn;  // (pressed row, row released over)
  HandlerList<int> PointerEntered;
  HandlerList<int> PointerLeft;
  HandlerList<int> RowDoubleClicked;

  int index() const { return index_; }
  engine::VisualElement& backdrop() { return *backdrop_; }
  engine::VisualElement& indentSpacer() { return *indentSpacer_; }
  RowExpanderElement& expander() { return *expander_; }
  engine::Label& label() { return *label_; }

  // The element shows another label at the same index (a list set again): the label changes and
  // a press under way ends without an event.
  void Rebind(std::string label);
  void SetIndent(float width);
  void SetSelectedClass(bool on);
  void SetHoverClass(bool on);
  void SetHasChildren(bool hasChildren) { expander_->SetHasChildren(hasChildren); }
  void SetExpanded(bool expanded) { expander_->SetExpanded(expanded); }
  void RepaintExpander() { expander_->MarkDirtyRepaint(); }
  // Centre of the expander's content box in target's coordinates.
  engine::Vector2 GetAnchor(const engine::VisualElement& target) const;
  // The row element under a panel point (the topmost picked element, when it is a row).
  RowItemElement* RowAtPoint(engine::Vector2 panelPosition) const;
  // Ends a press without an event: releases the capture, clears the drop highlight.
  void CancelPress();

  int pointerId() const { return pointerId_; }
  RowItemElement* dropTarget() const { return dropTarget_.lock().get(); }

 private:
  void OnPointerDown(engine::PointerDownEvent& e);
  void OnPointerMove(engine::PointerMoveEvent& e);
  void OnPointerUp(engine::PointerUpEvent& e);
  bool OnExpander(engine::Vector2 panelPosition) const;
  void SetDropTarget(RowItemElement* target);

  engine::VisualElement* backdrop_ = nullptr;
  engine::VisualElement* indentSpacer_ = nullptr;
  RowExpanderElement* expander_ = nullptr;
  engine::Label* label_ = nullptr;
  engine::VisualElement& content_;
  int index_;
  int pointerId_ = -1;
  std::weak_ptr<RowItemElement> dropTarget_;
  bool pressOnExpander_ = false;
};

}  // namespace appweave
