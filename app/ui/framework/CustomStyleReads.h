// Reads of an element's custom style properties for the custom-drawn controls: a property the
// style does not define (or defines as another kind) reads as transparent black, or 0 for a
// number, so a control without its sheet draws nothing visible instead of failing.
#pragma once

#include <string_view>

#include "platform/engine/math/Color.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

inline engine::Color ReadCustomColor(engine::VisualElement& element, std::string_view property) {
  engine::Color value(0, 0, 0, 0);
  return element.TryGetCustomValue(property, value) ? value : engine::Color(0, 0, 0, 0);
}

inline float ReadCustomFloat(engine::VisualElement& element, std::string_view property) {
  float value = 0.0f;
  return element.TryGetCustomValue(property, value) ? value : 0.0f;
}

// a + (b - a) t per channel, alpha included.
inline engine::Color MixColor(const engine::Color& a, const engine::Color& b, float t) {
  return engine::Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

}  // namespace appweave
