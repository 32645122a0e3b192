/*
 * Turns two points, or a position and rotation, into a matrix and draws the given mesh with it
 * immediately. Both draw functions set the colour before SetPass, because the pass is applied with
 * the values the material holds at that moment. Property ids are looked up on first use and then
 * kept in function-local statics.
 */
#include "app/viewport/render/SkeletonOverlayDrawing.h"

#include <algorithm>

#include "app/viewport/render/ViewportRenderValues.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/Shader.h"

namespace appweave::SkeletonOverlayDrawing {

namespace values = ViewportRenderValues;

int ColorId() {
  static const int id = engine::Shader::PropertyToID(values::kColorProperty);
  return id;
}

int MaskTextureId() {
  static const int id = engine::Shader::PropertyToID(values::kMaskTextureProperty);
  return id;
}

int GlobalTextureId() {
  static const int id = engine::Shader::PropertyToID(values::kGlobalTextureProperty);
  return id;
}

void DrawBone(engine::Material& material, const engine::Mesh& mesh, engine::Vector3 a, engine::Vector3 b, float width,
              engine::Color colour) {
  const engine::Vector3 d = b - a;
  const float length = d.magnitude();
  // Coincident points give no direction to look along, and the division by length below would
  // fail.
  if (length <= engine::Mathf::Epsilon) return;
  material.SetColor(ColorId(), colour);
  material.SetPass(0);
  const float across = std::max(width, kMinThickness);
  // From (0,0,0) to (0,0,2) with width 0.004, the centre is (0,0,1) and the scale (0.004, 0.004,
  // 2).
  engine::Graphics::DrawMeshNow(mesh, engine::Matrix4x4::TRS(a + d / 2.0f, engine::Quaternion::LookRotation(d / length, engine::Vector3::up),
                                                             engine::Vector3(across, across, length)));
}

void DrawJoint(engine::Material& material, const engine::Mesh& mesh, engine::Vector3 p, engine::Quaternion q,
               float size, engine::Color colour) {
  material.SetColor(ColorId(), colour);
  material.SetPass(0);
  engine::Graphics::DrawMeshNow(mesh, engine::Matrix4x4::TRS(p, q, engine::Vector3::one * std::max(size, kMinThickness)));
}

}  // namespace appweave::SkeletonOverlayDrawing
