#pragma once
// The drawing kit's cached meshes, in object space with Y up and unit sizes (so that a caller's
// scale is the drawn size); every triangle faces outward (clockwise seen from its front):
// - disc: radius 0.5 in the XY plane, front facing −Z, n triangles fanned from the centre, no
//   normals;
// - cone: base of radius 0.5 in y = 0, apex (0, 1, 0), a base and a side triangle per segment;
// - square pyramid: base of side 1 in y = 0, apex (0, 1, 0), flat-shaded (18 vertices);
// - bone: tail (0, 0, 0) to head (0, 0, 1), square waist of half-width 1/7 at z = 0.2, 8
//   flat-shaded triangles;
// - the engine's built-in primitives (quad, cube, sphere, cylinder, capsule), by reference.
// n is the segment count (the kit passes its SegmentCount). Main thread only.

#include <cstdint>

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/PrimitiveMeshes.h"

namespace appweave {

engine::Ref<engine::Mesh> GlBuildDiscMesh(int32_t segments);
engine::Ref<engine::Mesh> GlBuildConeMesh(int32_t segments);
engine::Ref<engine::Mesh> GlBuildPyramidMesh();
engine::Ref<engine::Mesh> GlBuildBoneMesh();
// The shared mesh of a temporary, hidden primitive object, which is destroyed again (at the end
// of the frame while the application plays, else at once).
engine::Ref<engine::Mesh> GlPrimitiveMesh(engine::PrimitiveType type);

}  // namespace appweave
