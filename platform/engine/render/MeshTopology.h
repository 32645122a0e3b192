#pragma once
// How a sub-mesh's (or a procedural draw's) indices form primitives, with the engine's codes:
// triangle lists, quads (four indices, drawn as two triangles), line lists, line strips and points.

#include <cstdint>

namespace engine {

enum class MeshTopology : int32_t { Triangles = 0, Quads = 2, Lines = 3, LineStrip = 4, Points = 5 };

// Indices per primitive for list topologies (3, 4, 2, 1); 1 for a strip (any count is whole).
int IndicesPerPrimitive(MeshTopology topology);

}  // namespace engine
