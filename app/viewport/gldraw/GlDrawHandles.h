#pragma once
// Composite drawings of the kit: a camera-facing ribbon, a flat grid and three transform handles
// (axis arrows, rotation rings, scale handles) coloured red, green and blue for the local X, Y
// and Z axes and always drawn in that order. Each refuses outside a batch (one message) and
// draws nothing. Main thread only, inside a render callback.

#include <cstdint>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

// One quad from start to end whose width goes from startWidth to endWidth, turned about the line
// of sight from the batch camera (its position at GlDrawBegin) to each end so that it faces the
// camera. Vertices: end + end offset, end − end offset, start − start offset, start + start offset.
void GlDrawRibbon(engine::Vector3 start, engine::Vector3 end, float startWidth, float endWidth, engine::Color color);
// cellsX + 1 lines along the rotated Z axis, then cellsZ + 1 along the rotated X axis, centred on
// centre in the rotated XZ plane; a negative count draws none in that direction, 0 draws one.
void GlDrawGrid(engine::Vector3 centre, engine::Quaternion rotation, int32_t cellsX, int32_t cellsZ, float cellSizeX,
                float cellSizeZ, engine::Color color);
// Per axis: a shaft to 0.8 × size and a cone 0.2 × size long, 0.15 × size wide at its base.
void GlDrawAxisArrows(engine::Vector3 position, engine::Quaternion rotation, float size);
// Three circles of diameter size around the local X, Y and Z axes, each its own line primitive;
// no primitive is left open.
void GlDrawRotationRings(engine::Vector3 position, engine::Quaternion rotation, float size);
// Per axis: a line to 0.85 × size and a cube of edge 0.15 (whatever the size) centred at
// 0.925 × size.
void GlDrawScaleHandles(engine::Vector3 position, engine::Quaternion rotation, float size);

}  // namespace appweave
