#pragma once
// Conversions between screen points and canvas UI rectangles.

#include "platform/engine/core/Ref.h"
#include "platform/engine/gui/RectTransform.h"
#include "platform/engine/math/Vector2.h"

namespace engine {

class Camera;

class RectTransformUtility {
 public:
  RectTransformUtility() = delete;

  // Converts a screen point (pixels, origin bottom-left) to the local space of rect's Transform,
  // for a screen-space overlay canvas (camera missing: world x, y are screen pixels). Casts a ray
  // along +z from the point onto the rectangle's plane; false (localPoint unchanged) when the
  // plane is edge-on to the screen. A missing rect throws NullReferenceException.
  static bool ScreenPointToLocalPointInRectangle(const Ref<RectTransform>& rect,
                                                 Vector2 screenPoint, const Camera* camera,
                                                 Vector2& localPoint);
  // True when the screen point lies inside rect's world rectangle (overlay canvas).
  static bool RectangleContainsScreenPoint(const Ref<RectTransform>& rect, Vector2 screenPoint);
};

}  // namespace engine
