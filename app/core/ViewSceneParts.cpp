/*
 * Builds camera matrices, records the point cloud's indirect draw and writes clip and outline
 * values onto materials. Nothing is drawn here: the results are returned, added to a command
 * buffer or kept on a material. AddDraw reads the material, its pass and the argument buffer when
 * it is called, so later changes to those members need a new call. The render feature is one
 * shared slot that CreateRoutine waits on until other code fills it.
 */
#include "app/core/ViewSceneParts.h"

#include <algorithm>

#include "app/core/LiveMaterialProperties.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

engine::Matrix4x4 ViewCamera::WorldToCameraMatrix() const {
  const engine::Ref<engine::Transform> t = transform();
  // Position and rotation only, with unit scale, so a scaled transform does not stretch the view.
  const engine::Matrix4x4 cameraToWorld =
      engine::Matrix4x4::TRS(t->position(), t->rotation(), engine::Vector3(1.0f, 1.0f, 1.0f));
  // The inverse applies first, then the flip: a point 2 units ahead of the camera has z = 2 in its
  // space and ends at z = -2.
  return engine::Matrix4x4::Scale(engine::Vector3(1.0f, 1.0f, -1.0f)) * cameraToWorld.inverse();
}

engine::Matrix4x4 ViewCamera::ProjectionMatrix() const {
  if (!Orthographic) return engine::Matrix4x4::Perspective(FieldOfView, Aspect, NearClip, FarClip);
  // OrthographicSize is half the view height: size 5 with aspect 2 spans -10 to 10 across and -5
  // to 5 up.
  const float halfWidth = OrthographicSize * Aspect;
  return engine::Matrix4x4::Ortho(-halfWidth, halfWidth, -OrthographicSize, OrthographicSize, NearClip, FarClip);
}

std::int32_t IPointCloudRenderer::FindPass(std::string_view name) const {
  if (!Material || !Material->GetShaderPassEnabled(name)) return -1;
  return Material->FindPass(name);
}

void IPointCloudRenderer::AddDraw(ICommandBuffer& commands, const engine::Matrix4x4& matrix) const {
  auto* recorded = dynamic_cast<RecordedCommandBuffer*>(&commands);
  if (recorded == nullptr) return;
  IndirectDraw draw;
  draw.Matrix = matrix;
  draw.Material = Material;
  draw.Pass = FindPass(kDrawPass);
  draw.Topology = 0;
  draw.Arguments = ArgumentBuffer();
  draw.ArgumentOffset = 0;
  recorded->DrawProceduralIndirect(draw);
}

std::shared_ptr<ViewportRenderFeature>& ViewportRenderFeature::Instance() {
  // Starts null; callers get a reference, so assigning through it replaces the shared instance.
  static std::shared_ptr<ViewportRenderFeature> instance;
  return instance;
}

engine::IEnumerator ViewportRenderFeature::CreateRoutine() {
  const engine::WaitUntil created{[] { return static_cast<bool>(Instance()); }};
  co_yield created;
  Instance()->PassEnabled = false;
}

namespace SceneVisualSetup {

namespace props = LiveMaterialProperties;

void SetClipVolume(engine::Material& material, std::span<const engine::Vector3> points, float width) {
  if (points.empty()) return;
  // Seeded from the first point rather than zero: x values 2 and 5 must give 2 to 5, not 0 to 5.
  // Height is ignored.
  float minX = points.front().x, maxX = minX, minZ = points.front().z, maxZ = minZ;
  for (const engine::Vector3& p : points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  material.SetFloat(props::kClipMinX, minX);
  material.SetFloat(props::kClipMaxX, maxX);
  material.SetFloat(props::kClipFloor, props::kClipFloorHeight);
  material.SetFloat(props::kClipWidth, width);
  material.SetFloat(props::kClipMinZ, minZ);
  material.SetFloat(props::kClipMaxZ, maxZ);
}

std::int32_t ApplyShaderProperties(std::span<const engine::Vector3> points,
                                   std::span<const engine::Ref<engine::Material>> materials, float a,
                                   engine::Vector4 first, engine::Vector4 second, float f, float g) {
  for (const engine::Ref<engine::Material>& material : materials) {
    if (!material) continue;
    // Without points this leaves the clip values alone, while the four values below are still set.
    SetClipVolume(*material, points, a);
    material->SetVector(kColourA, first);
    material->SetVector(kColourB, second);
    material->SetFloat(kAlphaA, f);
    material->SetFloat(kAlphaB, g);
  }
  // Counts skipped null entries too: three entries with one null return 3.
  return static_cast<std::int32_t>(materials.size());
}

}  // namespace SceneVisualSetup

}  // namespace appweave
