#pragma once
// A viewport that clips its content and scrolls it vertically (and horizontally) by the wheel
// or by scrollOffset. The content moves by a transform, so scrolling never re-lays out.

#include <functional>

#include "platform/engine/ui/VisualElement.h"

namespace engine {

class ScrollView : public VisualElement {
 public:
  ScrollView();
  std::string_view typeName() const override { return "ScrollView"; }
  VisualElement* contentContainer() override { return content_; }
  VisualElement& contentViewport() { return *viewport_; }

  Vector2 scrollOffset() const { return offset_; }
  // Sets the offset, clamped to the scrollable range once laid out.
  void SetScrollOffset(Vector2 offset);
  // Scrolls the least needed to show child (a descendant of the content).
  void ScrollTo(VisualElement& child);
  float mouseWheelScrollSize = 18.0f;
  // Called after every change of the offset.
  std::function<void(Vector2)> onScroll;

 private:
  Vector2 Clamp(Vector2 offset) const;
  VisualElement* viewport_ = nullptr;
  VisualElement* content_ = nullptr;
  Vector2 offset_;
};

}  // namespace engine
