#pragma once
// The gizmo recorder: debug drawing (lines, cubes, spheres) kept as commands for a gizmo pass to
// draw later. Every command carries the colour and the matrix current when it was recorded, as
// the engine's Gizmos state does (colour white and the identity matrix after Clear).
//
// `drawingEnabled` tells producers of debug-only drawing data whether a gizmo pass wants it (a
// view that shows gizmos turns it on); off by default, so per-frame code can skip the work.
// Recording itself does not look at the flag. Main thread only.

#include <cstdint>
#include <vector>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"

namespace engine {

struct GizmoCommand {
  enum class Kind : std::uint8_t { Line, Cube, Sphere };

  Kind kind = Kind::Line;
  Color color;
  Matrix4x4 matrix = Matrix4x4::identity;
  Vector3 a;            // line start, or the centre of a cube or sphere
  Vector3 b;            // line end, or the edge lengths of a cube
  float radius = 0.0f;  // sphere radius
};

class Gizmos {
 public:
  Gizmos() = delete;

  static Color color() { return State().color; }
  static void SetColor(Color value) { State().color = value; }
  // The local-to-world matrix applied to everything drawn after it is set.
  static const Matrix4x4& matrix() { return State().matrix; }
  static void SetMatrix(const Matrix4x4& value) { State().matrix = value; }

  static void DrawLine(Vector3 from, Vector3 to);
  // A solid box centred at center with edge lengths size.
  static void DrawCube(Vector3 center, Vector3 size);
  // A solid sphere.
  static void DrawSphere(Vector3 center, float radius);

  // The commands recorded since the last Clear, in recording order.
  static const std::vector<GizmoCommand>& Commands() { return State().commands; }
  // Drops the commands and puts colour and matrix back to white and the identity (a gizmo pass
  // starts with it).
  static void Clear();
  // Drops the commands recorded after the first `count` (the gizmo pass takes back what
  // OnDrawGizmos recorded for one camera once it drew them).
  static void DropCommandsAfter(size_t count);

  static bool drawingEnabled() { return State().drawingEnabled; }
  static void SetDrawingEnabled(bool value) { State().drawingEnabled = value; }

 private:
  struct RecorderState {
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Matrix4x4 matrix = Matrix4x4::identity;
    std::vector<GizmoCommand> commands;
    bool drawingEnabled = false;
  };
  static RecorderState& State();
};

}  // namespace engine
