#pragma once
// Computes an element's style: initial values (text properties inherited from the parent), then
// the matching rules of every sheet on the element and its ancestors by specificity, then sheet
// order, then rule order, then the inline style.

#include "platform/engine/ui/ComputedStyle.h"
#include "platform/engine/ui/StyleSheet.h"

namespace engine {

class VisualElement;

class StyleResolver {
 public:
  StyleResolver() = delete;

  // out gets the resolved style of element; parent is its parent's resolved style (nullptr at
  // the root). Returns true when the custom properties changed.
  static bool Resolve(VisualElement& element, const ComputedStyle* parent, ComputedStyle& out);
  // True when selector matches element.
  static bool Matches(const StyleSelector& selector, const VisualElement& element);
};

}  // namespace engine
