// The triangle in front of a row: pointing down while the row is open, right while it is closed,
// nothing when the row has no children. Drawn as one white mesh triangle (tinted by nothing).
#pragma once

#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class RowExpanderElement : public engine::VisualElement {
 public:
  RowExpanderElement();
  std::string_view typeName() const override { return "RowExpanderElement"; }

  bool hasChildren() const { return hasChildren_; }
  bool expanded() const { return expanded_; }
  // Without repaint (the visibility pass repaints every expander afterwards).
  // Each repaints only when its flag changes.
  void SetHasChildren(bool hasChildren);
  void SetExpanded(bool expanded);

 private:
  bool hasChildren_ = true;
  bool expanded_ = true;
};

}  // namespace appweave
