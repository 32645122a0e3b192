/*
 * Reads and moves a UI element through its Transform's local position, and derives the rectangle's
 * corners, mapping the local ones through the local-to-world matrix for world space.
 */
#include "platform/engine/gui/RectTransform.h"

#include "platform/engine/core/GameObject.h"

namespace engine {

Vector2 RectTransform::anchoredPosition() const {
  const Vector3 p = transform()->localPosition();
  return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
  Ref<Transform> t = transform();
  const Vector3 p = t->localPosition();
  // z is written back as it was read, so a move in the plane keeps the element's depth.
  t->SetLocalPosition({value.x, value.y, p.z});
}

void RectTransform::GetLocalCorners(std::array<Vector3, 4>& corners) const {
  const float x0 = rect_.x, y0 = rect_.y;
  const float x1 = rect_.x + rect_.width, y1 = rect_.y + rect_.height;
  // The default rect gives (0, 0), (0, 100), (100, 100), (100, 0).
  corners = {Vector3{x0, y0, 0.0f}, Vector3{x0, y1, 0.0f}, Vector3{x1, y1, 0.0f},
             Vector3{x1, y0, 0.0f}};
}

void RectTransform::GetWorldCorners(std::array<Vector3, 4>& corners) const {
  GetLocalCorners(corners);
  const Matrix4x4 m = transform()->localToWorldMatrix();
  for (Vector3& c : corners) c = m.MultiplyPoint3x4(c);
}

Ref<RectTransform> RectTransform::parentRect() const {
  Ref<Transform> parent = transform()->parent();
  if (!parent) return Ref<RectTransform>();
  return parent->GetComponent<RectTransform>();
}

}  // namespace engine
