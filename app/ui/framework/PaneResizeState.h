// The drag state of one pane's resize handle: the pointer that drags (the invalid id -1 while
// idle), whether the pointer is over the handle, and the start of the running drag.
#pragma once

#include "platform/engine/ui/VisualElement.h"

namespace appweave {

struct PaneResizeState {
  static constexpr int kInvalidPointerId = -1;

  engine::VisualElement* pane = nullptr;
  engine::VisualElement* handle = nullptr;
  int pointerId = kInvalidPointerId;
  bool hovered = false;
  float startPosition = 0.0f;  // pointer x (side panes) or y (bottom pane) at the press
  float startSize = 0.0f;
  float maxSize = 0.0f;
  // The registered callbacks, for taking them back.
  engine::CallbackId callbacks[6] = {-1, -1, -1, -1, -1, -1};

  bool IsDragging() const { return pointerId != kInvalidPointerId; }
  // The hot class on handle and pane: the handle enabled and hovered or dragged.
  void UpdateClasses();
};

}  // namespace appweave
