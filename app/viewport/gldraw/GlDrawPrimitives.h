#pragma once
// The two primitives every shape of the drawing kit goes through. Both place a unit shape: a
// point p lands at position + rotation × (scale ⊙ p), ⊙ the component-wise product.
// - GlDrawMesh draws a mesh with the solid material in one colour (the material keeps the last
//   colour): it closes any open immediate primitive first.
// - GlDrawLineList draws an outline (points 2k and 2k + 1 are segment k) in the open line
//   primitive, in one colour; an odd last point has no partner and is left out.
// Outside a batch both log (GlDrawNotInBatch) and draw nothing; a missing mesh or material, or
// an empty list, draws nothing. Neither allocates. Main thread only, inside a render callback.

#include <span>

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Mesh.h"

namespace appweave {

void GlDrawMesh(const engine::Ref<engine::Mesh>& mesh, engine::Vector3 position, engine::Quaternion rotation,
                engine::Vector3 scale, engine::Color color);
void GlDrawLineList(std::span<const engine::Vector3> points, engine::Vector3 position, engine::Quaternion rotation,
                    engine::Vector3 scale, engine::Color color);

}  // namespace appweave
