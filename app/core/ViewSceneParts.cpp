#include "app/core/ViewSceneParts.h"

#include <bit>

#include "app/tracking/PointCloudPoints.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

engine::Matrix4x4 ViewCamera::WorldToCameraMatrix() const {
  const engine::Ref<engine::Transform> t = transform();
  const engine::Matrix4x4 cameraToWorld =
      engine::Matrix4x4::TRS(t->position(), t->rotation(), engine::Vector3(1.0f, 1.0f, 1.0f));
  return engine::Matrix4x4::Scale(engine::Vector3(1.0f, 1.0f, -1.0f)) * cameraToWorld.inverse();
}

engine::Matrix4x4 ViewCamera::ProjectionMatrix() const {
  if (!Orthographic) return engine::Matrix4x4::Perspective(FieldOfView, Aspect, NearClip, FarClip);
  const float halfWidth = OrthographicSize * Aspect;
  return engine::Matrix4x4::Ortho(-halfWidth, halfWidth, -OrthographicSize, OrthographicSize, NearClip, FarClip);
}

void PointCloudRenderer::UploadPoints(std::span<const engine::Vector3> points) {
  if (points.size() > Capacity) Capacity = std::bit_ceil(points.size());
  Points.assign(points.begin(), points.end());
  Arguments = {6u, static_cast<std::uint32_t>(points.size()), 0u, 0u};
  ++UploadCount;
}

void PointCloudRenderer::SetPoints(const link::PointCloudFrame& message) {
  const std::vector<PointCloudPoint> decoded = DecodePointCloud(message);
  std::vector<engine::Vector3> points;
  points.reserve(decoded.size());
  for (const PointCloudPoint& p : decoded) points.emplace_back(p.X, p.Y, p.Z);
  UploadPoints(points);
}

std::int32_t PointCloudRenderer::FindPass(std::string_view name) const {
  // The point shader has a single pass; a material with that pass switched off has none.
  if (!Material || !Material->GetShaderPassEnabled(name)) return -1;
  return 0;
}

std::shared_ptr<ViewportRenderFeature>& ViewportRenderFeature::Instance() {
  static std::shared_ptr<ViewportRenderFeature> instance;
  return instance;
}

engine::IEnumerator ViewportRenderFeature::CreateRoutine() {
  if (!Instance()) Instance() = std::make_shared<ViewportRenderFeature>();
  co_return;
}

namespace SceneVisualSetup {

std::string PointProperty(std::size_t index, char axis) {
  return "_OutlinePoint" + std::to_string(index) + axis;
}

void ApplyShaderProperties(const OutlineShading& shading, std::span<const engine::Ref<engine::Material>> materials) {
  for (const engine::Ref<engine::Material>& material : materials) {
    if (!material) continue;
    material->SetInt(kPointCount, static_cast<int>(shading.Points.size()));
    for (std::size_t i = 0; i < shading.Points.size(); ++i) {
      material->SetFloat(PointProperty(i, 'X'), shading.Points[i].x);
      material->SetFloat(PointProperty(i, 'Z'), shading.Points[i].z);
    }
    material->SetInt(kFlag, shading.Flag ? 1 : 0);
    material->SetFloat(kWidth, shading.Width);
    material->SetColor(kColourA, shading.ColourA);
    material->SetColor(kColourB, shading.ColourB);
    material->SetFloat(kAlphaA, shading.AlphaA);
    material->SetFloat(kAlphaB, shading.AlphaB);
  }
}

}  // namespace SceneVisualSetup

}  // namespace appweave
