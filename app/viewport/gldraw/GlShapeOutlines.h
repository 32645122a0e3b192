#pragma once
// The drawing kit's cached outlines: flat lists in which points 2k and 2k + 1 are segment k, in
// object space with Y up and the same unit sizes as the meshes (GlShapeMeshes.h):
// - circle: radius 0.5 in the XY plane, n segments, starting at (0, 0.5, 0) and turning toward −X;
// - quad: the 1 × 1 square in the XY plane; cube: the 12 edges of the unit cube;
// - sphere: three great circles (XY, XZ, YZ planes), n segments each;
// - cylinder: circles at y = ±1 and four side lines; capsule: two arcs and two half circles
//   about hemisphere centres y = ±0.5 and four side lines;
// - cone: base circle and four lines to the apex; pyramid: base square and four edges to the
//   apex; bone: its 12 edges.
// n is the segment count; every point of a circle is computed from its own angle. Main thread
// only (built once by the kit's initialisation).

#include <cstdint>
#include <vector>

#include "platform/engine/math/Vector3.h"

namespace appweave {

std::vector<engine::Vector3> GlBuildCircleOutline(int32_t segments);
std::vector<engine::Vector3> GlBuildQuadOutline();
std::vector<engine::Vector3> GlBuildCubeOutline();
std::vector<engine::Vector3> GlBuildSphereOutline(int32_t segments);
std::vector<engine::Vector3> GlBuildCylinderOutline(int32_t segments);
std::vector<engine::Vector3> GlBuildCapsuleOutline(int32_t segments);
std::vector<engine::Vector3> GlBuildConeOutline(int32_t segments);
std::vector<engine::Vector3> GlBuildPyramidOutline();
std::vector<engine::Vector3> GlBuildBoneOutline();

}  // namespace appweave
