#pragma once
// Immediate layout rebuilds of canvas UI elements. Headless there is no layout engine: a rebuild
// is recorded (which rectangle, in call order) so callers' rebuild order can be checked.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/gui/RectTransform.h"

namespace engine {

class LayoutRebuilder {
 public:
  LayoutRebuilder() = delete;

  // Rebuilds the layout of rect and its children now. A missing rect throws
  // NullReferenceException.
  static void ForceRebuildLayoutImmediate(const Ref<RectTransform>& rect);

  // Instance ids of the rectangles rebuilt since the last ClearRebuildLog, in call order; at
  // most kRebuildLogCapacity of them (the older half is dropped when it is full).
  static const std::vector<std::int64_t>& RebuildLog();
  static constexpr std::size_t kRebuildLogCapacity = 4096;
  static void ClearRebuildLog();
};

}  // namespace engine
