#pragma once
// A viewport that clips its content and scrolls it vertically (and horizontally) by the wheel,
// by its two scroll bars (Scroller) or by scrollOffset. The content moves by a transform, so
// scrolling never re-lays out. A scroll bar follows the offset along its direction (its value
// changes, with ChangeEvent<float>, whenever the offset does) and sets the offset when dragged;
// it is displayed only while the content overflows along it. The bars' change events stop at the
// view. A wheel step this view cannot take in full (it reaches its end on the way, or is there
// already) bubbles on with the part left over, so the view around it scrolls on.

#include <functional>

#include "platform/engine/ui/Scroller.h"
#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualElement.h"

namespace engine {

class ScrollView : public VisualElement {
 public:
  ScrollView();
  std::string_view typeName() const override { return "ScrollView"; }
  VisualElement* contentContainer() override { return content_; }
  VisualElement& contentViewport() { return *viewport_; }
  Scroller& verticalScroller() { return *vertical_; }
  Scroller& horizontalScroller() { return *horizontal_; }

  Vector2 scrollOffset() const { return offset_; }
  // Sets the offset, clamped to the scrollable range once laid out.
  void SetScrollOffset(Vector2 offset);
  // Scrolls the least needed to show child (a descendant of the content).
  void ScrollTo(VisualElement& child);
  float mouseWheelScrollSize = 18.0f;
  // Called after every change of the offset.
  std::function<void(Vector2)> onScroll;

 private:
  // The largest offset along each axis (0 where the content fits).
  Vector2 Range() const;
  Vector2 Clamp(Vector2 offset) const;
  // Scrolls by the wheel's delta (notches × mouseWheelScrollSize) and leaves in the event what is
  // left over; stops the event when nothing is.
  void OnWheel(WheelEvent& e);
  // The bars' ranges and display from the present layout.
  void UpdateScrollers();
  VisualElement* viewport_ = nullptr;
  Scroller* vertical_ = nullptr;
  Scroller* horizontal_ = nullptr;
  bool verticalShown_ = true;
  bool horizontalShown_ = true;
  VisualElement* content_ = nullptr;
  Vector2 offset_;
};

}  // namespace engine
