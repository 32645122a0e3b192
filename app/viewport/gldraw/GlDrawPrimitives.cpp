/*
 * Draws a placed unit shape either as a mesh, whose matrix carries the transform, or as line
 * vertices transformed here one by one.
 */
#include "app/viewport/gldraw/GlDrawPrimitives.h"

#include "app/viewport/gldraw/GlDrawBatch.h"
#include "app/viewport/gldraw/GlDrawState.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/Graphics.h"

namespace appweave {

using engine::Vector3;

void GlDrawMesh(const engine::Ref<engine::Mesh>& mesh, Vector3 position, engine::Quaternion rotation, Vector3 scale,
                engine::Color color) {
  if (GlDrawNotInBatch()) return;
  const GlDrawState& s = GlDrawState::Instance();
  if (!mesh || !s.SolidMaterial) return;
  // The open primitive has to end before the material's pass and the mesh draw; the colour is set
  // before SetPass so that the pass picks it up.
  GlDrawSetMode(GlDrawMode::None);
  s.SolidMaterial->SetColor(color);
  s.SolidMaterial->SetPass(0);
  engine::Graphics::DrawMeshNow(*mesh, engine::Matrix4x4::TRS(position, rotation, scale));
}

void GlDrawLineList(std::span<const Vector3> points, Vector3 position, engine::Quaternion rotation, Vector3 scale,
                    engine::Color color) {
  if (GlDrawNotInBatch()) return;
  if (points.size() < 2) return;
  GlDrawSetMode(GlDrawMode::Lines);
  engine::GL::Color(color);
  // Five points give segments 0-1 and 2-3; at k = 2 the partner index 5 is out of range and the
  // loop stops.
  for (size_t k = 0; 2 * k + 1 < points.size(); ++k) {
    engine::GL::Vertex(position + rotation * Vector3::Scale(scale, points[2 * k]));
    engine::GL::Vertex(position + rotation * Vector3::Scale(scale, points[2 * k + 1]));
  }
}

}  // namespace appweave
