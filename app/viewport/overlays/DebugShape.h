// `DebugShape`: one debug shape of the shape registry (DebugDraw.h) — a sphere, a line or a pose —
// with its category, colours and label, and how it draws itself through the gizmo recorder.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

enum class DebugShapeKind : int32_t { Sphere = 0, Line = 1, Pose = 2 };

struct DebugShape {
  // The registry's current category at submission, as it was (not normalised).
  std::string category;
  DebugShapeKind kind = DebugShapeKind::Sphere;
  engine::Vector3 from;  // sphere centre, or line start
  engine::Vector3 to;    // line end
  engine::Matrix4x4 matrix = engine::Matrix4x4::identity;  // the transform of a pose
  engine::Color colour{0.0f, 0.0f, 0.0f, 0.0f};            // gizmo colour (spheres and lines)
  // Labels are carried with every shape for code that reads the registry; nothing draws text.
  std::string label;
  engine::Color labelColour{1.0f, 1.0f, 1.0f, 1.0f};
  float size = 1.0f;  // sphere size: the drawn radius is size x 0.04 (metres)

  // Records the shape with the gizmo recorder in `colour`: a solid sphere or a line. A pose (or an
  // unknown kind) records nothing. The recorder's colour is left as it was.
  void Draw() const;
};

}  // namespace appweave
