#pragma once
// The engine's primitive shapes with their unit sizes, built from our own vertices: a sphere of
// diameter 1, a capsule 2 high and 1 across, a cylinder 2 high and 1 across, a unit cube, a
// 10 × 10 plane facing +y and a 1 × 1 quad facing -z. Every face is front-facing (clockwise)
// seen from outside; normals point out. Main thread only.

#include <cstdint>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Mesh.h"

namespace engine {

enum class PrimitiveType : int32_t { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };

class PrimitiveMeshes {
 public:
  PrimitiveMeshes() = delete;

  // The shared mesh of a primitive (built once; do not change it).
  static const Ref<Mesh>& Get(PrimitiveType type);
  // A new mesh of the primitive, the caller's to change.
  static Ref<Mesh> Build(PrimitiveType type);
};

// A new game object named after the primitive with a MeshFilter holding its shared mesh and a
// MeshRenderer with a white simple-lit material (the engine's GameObject.CreatePrimitive). An
// unknown code throws ArgumentException.
Ref<GameObject> CreatePrimitive(PrimitiveType type);

}  // namespace engine
