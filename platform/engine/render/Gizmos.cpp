/*
 * Records line, cube and sphere commands into one shared state, each stamped with the current
 * colour and matrix, so later changes to either leave recorded commands alone.
 */
#include "platform/engine/render/Gizmos.h"

namespace engine {

Gizmos::RecorderState& Gizmos::State() {
  // The engine's one gizmo state (main thread only).
  static RecorderState state;
  return state;
}

void Gizmos::DrawLine(Vector3 from, Vector3 to) {
  RecorderState& s = State();
  s.commands.push_back({GizmoCommand::Kind::Line, s.color, s.matrix, from, to, 0.0f});
}

void Gizmos::DrawCube(Vector3 center, Vector3 size) {
  RecorderState& s = State();
  s.commands.push_back({GizmoCommand::Kind::Cube, s.color, s.matrix, center, size, 0.0f});
}

void Gizmos::DrawSphere(Vector3 center, float radius) {
  RecorderState& s = State();
  s.commands.push_back({GizmoCommand::Kind::Sphere, s.color, s.matrix, center, Vector3::zero, radius});
}

void Gizmos::DropCommandsAfter(size_t count) {
  RecorderState& s = State();
  // Without the size test, a larger count would make resize append default commands.
  if (count < s.commands.size()) s.commands.resize(count);
}

// The drawingEnabled flag is left as it was.
void Gizmos::Clear() {
  RecorderState& s = State();
  s.commands.clear();
  s.color = Color(1.0f, 1.0f, 1.0f, 1.0f);
  s.matrix = Matrix4x4::identity;
}

}  // namespace engine
