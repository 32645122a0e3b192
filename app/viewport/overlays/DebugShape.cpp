/*
 * Sends one shape to the gizmo recorder, with the call chosen by its kind.
 */
#include "app/viewport/overlays/DebugShape.h"

#include "platform/engine/render/Gizmos.h"

namespace appweave {

namespace {
constexpr float kSphereRadiusPerSize = 0.04f;
}  // namespace

void DebugShape::Draw() const {
  // The recorder's colour is shared state, so it is saved here and restored after the switch;
  // otherwise later gizmos would inherit this shape's.
  const engine::Color saved = engine::Gizmos::color();
  switch (kind) {
    case DebugShapeKind::Sphere:
      engine::Gizmos::SetColor(colour);
      engine::Gizmos::DrawSphere(from, size * kSphereRadiusPerSize);
      break;
    case DebugShapeKind::Line:
      engine::Gizmos::SetColor(colour);
      engine::Gizmos::DrawLine(from, to);
      break;
    case DebugShapeKind::Pose:
      break;
  }
  engine::Gizmos::SetColor(saved);
}

}  // namespace appweave
