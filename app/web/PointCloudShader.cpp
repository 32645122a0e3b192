/*
 * Turns a buffer of positions into camera-facing squares without any mesh: the vertex stage picks
 * a point by instance number and a corner by vertex number, and the fragment stage passes the
 * colour through. The two stages share only the four colour varyings. Register must run before a
 * material can use the shader by name; it ties both stages to the draw pass and declares the
 * properties involved.
 */
#include "app/web/PointCloudShader.h"

#include <memory>
#include <string>
#include <vector>

#include "app/core/ViewSceneParts.h"
#include "platform/engine/render/ComputeBuffer.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Shader.h"

namespace appweave::PointCloudShader {
namespace {

constexpr int kVerticesPerPoint = 6;
// Must equal the number of floats PointVertex writes and PointFragment reads.
constexpr int kColorVaryings = 4;
// The square's corners in view space (x right, y up), two triangles.
constexpr float kCorners[kVerticesPerPoint][2] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};

// Runs once per corner. The point goes from local to world to view space, is moved to its corner
// there, and is projected last.
void PointVertex(const engine::ShaderContext& c, const engine::ShaderVertex& in, engine::raster::ClipVertex& out) {
  const engine::Material& material = *c.material;
  const std::shared_ptr<engine::ComputeBuffer> points = material.GetBuffer(IPointCloudRenderer::kPointBufferProperty);
  // These tests come before the buffer read and the corner lookup, so neither gets an index past
  // its end. The buffer's count is its capacity, which can exceed the number of points in use; the
  // draw arguments bound the latter.
  if (!points || !points->IsValid() || in.instanceId >= points->count() || in.vertexId >= kVerticesPerPoint) {
    // Wholly outside the clip volume: the triangle is dropped.
    out.position = engine::Vector4(2.0f, 2.0f, 2.0f, 1.0f);
    return;
  }
  const engine::Vector3 local = points->Read<engine::Vector3>(in.instanceId);
  const engine::Matrix4x4 toWorld = material.GetMatrix(IPointCloudRenderer::kObjectToWorldProperty);
  float size = material.GetFloat(kPointSizeProperty);
  // The negated comparison also catches NaN, which a test for size <= 0 would let through.
  if (!(size > 0.0f)) size = kDefaultPointSize;
  engine::Vector3 view = c.worldToView.MultiplyPoint3x4(toWorld.MultiplyPoint3x4(local));
  // Moving the corner after the view transform keeps the square facing the camera and its size
  // free of the object's scale. With size 0.01, vertex 2 has corner (1, 1) and moves a view
  // position of (0.5, 0.2) to (0.51, 0.21).
  view.x += kCorners[in.vertexId][0] * size;
  view.y += kCorners[in.vertexId][1] * size;
  out.position = c.projection * engine::Vector4(view.x, view.y, view.z, 1.0f);
  // All six vertices carry the same colour, so interpolation leaves it constant across the square.
  out.varyings[0] = c.color.r, out.varyings[1] = c.color.g, out.varyings[2] = c.color.b, out.varyings[3] = c.color.a;
}

void PointFragment(const void*, const float* v, float* rgba) {
  rgba[0] = v[0], rgba[1] = v[1], rgba[2] = v[2], rgba[3] = v[3];
}

}  // namespace

void Register() {
  engine::ShaderPass pass;
  pass.name = IPointCloudRenderer::kDrawPass;
  // With culling off, a square shows whichever way its triangles wind after projection.
  pass.state.cull = {static_cast<int>(engine::CullMode::Off), {}};
  pass.vertex = PointVertex;
  pass.fragment = PointFragment;
  pass.varyingCount = kColorVaryings;
  std::vector<engine::ShaderProperty> properties = {
      {std::string(IPointCloudRenderer::kPointBufferProperty), engine::ShaderProperty::Kind::Buffer, 0.0f, {}},
      {std::string(IPointCloudRenderer::kObjectToWorldProperty), engine::ShaderProperty::Kind::Matrix, 0.0f, {}},
      {std::string(kPointSizeProperty), engine::ShaderProperty::Kind::Float, kDefaultPointSize, {}},
      {"_Color", engine::ShaderProperty::Kind::Color, 0.0f, engine::Color(1.0f, 1.0f, 1.0f, 1.0f)}};
  engine::Shader::Register(engine::Ref<engine::Shader>(std::make_shared<engine::Shader>(
      std::string(kName), std::vector<engine::ShaderPass>{pass}, std::move(properties))));
}

}  // namespace appweave::PointCloudShader
