/*
 * Maps a screen point into a rectangle's local space by meeting a ray with its plane, then tests
 * containment there, so a rotated rectangle needs only a plain comparison with its edges.
 */
#include "platform/engine/gui/RectTransformUtility.h"

#include <cmath>

#include "platform/engine/core/Transform.h"

namespace engine {

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const Ref<RectTransform>& rect,
                                                              Vector2 screenPoint,
                                                              const Camera* /*camera*/,
                                                              Vector2& localPoint) {
  const Ref<Transform> t = rect->transform();
  const Vector3 normal = t->rotation() * Vector3::back;
  const Vector3 origin{screenPoint.x, screenPoint.y, 0.0f};
  const Vector3 direction = Vector3::forward;
  const float denom = Vector3::Dot(direction, normal);
  if (std::fabs(denom) < 1e-6f) return false;
  // For an unrotated rectangle at z = 5 the dot product is -5 and denom is -1, so the ray travels
  // 5.
  const float distance = Vector3::Dot(t->position() - origin, normal) / denom;
  const Vector3 hit = origin + direction * distance;
  const Vector3 local = t->InverseTransformPoint(hit);
  localPoint = {local.x, local.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const Ref<RectTransform>& rect,
                                                        Vector2 screenPoint) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, nullptr, local)) return false;
  const Rect r = rect->rect();
  // All four edges count as inside, so two adjoining rectangles both contain a point on their
  // shared edge.
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace engine
