#include "platform/engine/render/RendererDrawList.h"

#include <algorithm>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/BuiltinShaders.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"

namespace engine::internal {

namespace {

bool Visible(const Renderer& r, int32_t cullingMask, const DrawFilter& filter) {
  if (r.IsDestroyed() || !r.enabled()) return false;
  if ((r.renderingLayerMask() & filter.renderingLayerMask) == 0) return false;
  const Ref<GameObject> go = r.gameObject();
  if (!go || !go->activeInHierarchy()) return false;
  const int layer = go->layer();
  const uint32_t mask = static_cast<uint32_t>(cullingMask) & static_cast<uint32_t>(filter.layerMask);
  return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0;
}

bool InRange(int queue, const DrawFilter& filter) { return queue >= filter.minQueue && queue <= filter.maxQueue; }

}  // namespace

RendererDrawList::RendererDrawList() { EnsureMaterials(); }

void RendererDrawList::EnsureMaterials() {
  // The list's own materials, made again should anyone have destroyed them.
  if (!errorMaterial_) {
    errorMaterial_ = Material::Create(std::string("Headless/UnlitColor"));
    errorMaterial_->SetColor("_Color", Color(1.0f, 0.0f, 1.0f, 1.0f));
  }
  if (!lineMaterial_) {
    lineMaterial_ = Material::Create(std::string(kLineRendererShaderName));
    lineMaterial_->SetRenderQueue(3000);
  }
}

void RendererDrawList::Collect(const Camera& camera, const DrawFilter& filter) {
  EnsureMaterials();
  items_.clear();
  eye_ = camera.transform()->position();
  uint32_t order = 0;
  const int32_t mask = camera.cullingMask();
  for (Renderer* r : Renderer::AllRenderers()) {
    if (!Visible(*r, mask, filter)) continue;
    const auto& materials = r->sharedMaterials();
    const auto materialAt = [&](size_t i) -> Material* {
      if (i >= materials.size()) return nullptr;
      return materials[i] ? materials[i].get() : errorMaterial_.get();
    };
    if (auto* line = dynamic_cast<LineRenderer*>(r)) {
      if (line->positionCount() < 2) continue;
      Material* m = materials.empty() ? lineMaterial_.get() : materialAt(0);
      if (!InRange(m->renderQueue(), filter)) continue;
      const Vector3 p = line->useWorldSpace() ? line->GetPosition(0)
                                              : line->transform()->localToWorldMatrix().MultiplyPoint3x4(line->GetPosition(0));
      items_.push_back({r, m, 0, m->renderQueue(), (p - eye_).sqrMagnitude(), order++});
      continue;
    }
    const Mesh* mesh = nullptr;
    Vector3 centre;
    if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(r)) {
      if (!skinned->sharedMesh() || !skinned->UpdateSkinning()) continue;
      mesh = skinned->sharedMesh().get();
      const Ref<Transform>& root = skinned->rootBone();
      centre = root ? root->position() : skinned->transform()->position();
    } else if (dynamic_cast<MeshRenderer*>(r) != nullptr) {
      const Ref<MeshFilter> meshFilter = r->gameObject()->GetComponent<MeshFilter>();
      if (!meshFilter || !meshFilter->sharedMesh()) continue;
      mesh = meshFilter->sharedMesh().get();
      centre = r->transform()->localToWorldMatrix().MultiplyPoint3x4(mesh->bounds().center);
    } else {
      continue;
    }
    const float distance = (centre - eye_).sqrMagnitude();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
      Material* m = materialAt(static_cast<size_t>(s));
      if (m == nullptr) break;  // sub-meshes past the material slots are not drawn
      if (!InRange(m->renderQueue(), filter)) continue;
      items_.push_back({r, m, s, m->renderQueue(), distance, order++});
    }
  }
}

void RendererDrawList::Sort(bool byQueue, DrawDistanceOrder distanceOrder) {
  std::sort(items_.begin(), items_.end(), [byQueue, distanceOrder](const Item& a, const Item& b) {
    if (byQueue && a.queue != b.queue) return a.queue < b.queue;
    if (a.distance != b.distance) {
      switch (distanceOrder) {
        case DrawDistanceOrder::FrontToBack: return a.distance < b.distance;
        case DrawDistanceOrder::BackToFront: return a.distance > b.distance;
        case DrawDistanceOrder::ByQueue:
          // Items of one queue compare here (or any two when not sorted by queue).
          return a.queue <= kOpaqueQueueLimit ? a.distance < b.distance : a.distance > b.distance;
        case DrawDistanceOrder::None: break;
      }
    }
    return a.order < b.order;
  });
}

void RendererDrawList::Draw(size_t i, const Camera& camera, const Material& material, int pass) {
  GraphicsDevice& device = GraphicsDevice::Get();
  const Item& item = items_[i];
  Renderer& r = *item.renderer;
  if (auto* line = dynamic_cast<LineRenderer*>(&r)) {
    DrawLine(*line, material, pass, camera);
    return;
  }
  if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(&r)) {
    const Mesh& mesh = *skinned->sharedMesh();
    const MeshStreams streams{skinned->skinnedVertices(), skinned->skinnedNormals(), mesh.uv(), mesh.colors32()};
    device.DrawStreams(streams, mesh.GetIndices(item.subMesh), ToPrimitiveKind(mesh.GetTopology(item.subMesh)),
                       Matrix4x4::identity, material, pass, r.propertyBlock());
    return;
  }
  const Ref<MeshFilter> meshFilter = r.gameObject()->GetComponent<MeshFilter>();
  device.DrawMesh(*meshFilter->sharedMesh(), item.subMesh, r.transform()->localToWorldMatrix(), material, pass,
                  r.propertyBlock());
}

void RendererDrawList::DrawLine(LineRenderer& line, const Material& material, int pass, const Camera& camera) {
  const auto points = line.positions();
  const size_t n = points.size();
  linePoints_.resize(n);
  const Matrix4x4 toWorld = line.useWorldSpace() ? Matrix4x4::identity : line.transform()->localToWorldMatrix();
  for (size_t i = 0; i < n; ++i) linePoints_[i] = toWorld.MultiplyPoint3x4(points[i]);
  lineDistances_.resize(n);
  float total = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) total += (linePoints_[i] - linePoints_[i - 1]).magnitude();
    lineDistances_[i] = total;
  }
  const float halfWidth = 0.5f * line.widthMultiplier();
  const bool ortho = camera.orthographic();
  const Vector3 viewDir = camera.transform()->forward();
  stripPositions_.resize(2 * n);
  stripColors_.resize(2 * n);
  stripIndices_.clear();
  for (size_t i = 0; i < n; ++i) {
    const Vector3 tangent = linePoints_[std::min(i + 1, n - 1)] - linePoints_[i > 0 ? i - 1 : 0];
    const Vector3 toEye = ortho ? -viewDir : eye_ - linePoints_[i];
    // Across the line and across the view ray: the strip faces the camera.
    const Vector3 side = Vector3::Cross(tangent, toEye).normalized() * halfWidth;
    stripPositions_[2 * i] = linePoints_[i] - side;
    stripPositions_[2 * i + 1] = linePoints_[i] + side;
    const float t = total > 0.0f ? lineDistances_[i] / total : static_cast<float>(i) / static_cast<float>(n - 1);
    const Color32 c(Color::Lerp(line.startColor(), line.endColor(), t));
    stripColors_[2 * i] = stripColors_[2 * i + 1] = c;
    if (i + 1 < n) {
      const auto a = static_cast<int32_t>(2 * i);
      stripIndices_.insert(stripIndices_.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
  }
  const MeshStreams streams{stripPositions_, {}, {}, stripColors_};
  GraphicsDevice::Get().DrawStreams(streams, stripIndices_, PrimitiveKind::Triangles, Matrix4x4::identity, material, pass,
                                    line.propertyBlock());
}

}  // namespace engine::internal
