#include "platform/engine/render/DefaultRenderPipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/base/Debug.h"
#include "platform/engine/core/ActiveBehaviours.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/BuiltinShaders.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Gizmos.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/PrimitiveMeshes.h"
#include "platform/engine/render/ScreenFramebuffer.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"

namespace engine {

namespace {

constexpr int kOpaqueQueueLimit = 2500;

bool Visible(const Renderer& r, int32_t cullingMask) {
  if (r.IsDestroyed() || !r.enabled()) return false;
  const Ref<GameObject> go = r.gameObject();
  if (!go || !go->activeInHierarchy()) return false;
  const int layer = go->layer();
  return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(cullingMask) >> layer) & 1u) != 0;
}

void SetLighting(const Camera& camera) {
  for (Light* light : Light::AllLights()) {
    if (light->IsDestroyed() || light->type() != LightType::Directional || !light->isActiveAndEnabled()) continue;
    GraphicsDevice::Get().SetLighting(light->transform()->forward(), light->color() * light->intensity(),
                                      Color(0.25f, 0.25f, 0.25f, 1.0f));
    return;
  }
  // No directional light: a key light from above, over the camera's right shoulder.
  const Ref<Transform> t = camera.transform();
  const Vector3 dir = t->forward() - t->up() * 0.6f - t->right() * 0.35f;
  GraphicsDevice::Get().SetLighting(dir, Color(0.85f, 0.85f, 0.85f, 1.0f), Color(0.3f, 0.3f, 0.3f, 1.0f));
}

void CopyRect(const Ref<RenderTexture>& from, const Ref<RenderTexture>& to, const Rect& r) {
  const int w = std::min(from->width(), to->width());
  const int h = std::min(from->height(), to->height());
  const int x0 = std::clamp(static_cast<int>(r.x), 0, w);
  const int y0 = std::clamp(static_cast<int>(r.y), 0, h);
  const int x1 = std::clamp(static_cast<int>(r.x + r.width), x0, w);
  const int y1 = std::clamp(static_cast<int>(r.y + r.height), y0, h);
  const Color32* src = from->colorBuffer();
  Color32* dst = to->colorBuffer();
  for (int y = y0; y < y1; ++y) {
    std::memcpy(dst + static_cast<size_t>(y) * static_cast<size_t>(to->width()) + static_cast<size_t>(x0),
                src + static_cast<size_t>(y) * static_cast<size_t>(from->width()) + static_cast<size_t>(x0),
                static_cast<size_t>(x1 - x0) * sizeof(Color32));
  }
}

}  // namespace

DefaultRenderPipeline::DefaultRenderPipeline() { EnsureMaterials(); }

void DefaultRenderPipeline::EnsureMaterials() {
  // The pipeline's own materials, made again should anyone have destroyed them.
  if (!errorMaterial_) {
    errorMaterial_ = Material::Create(std::string("Headless/UnlitColor"));
    errorMaterial_->SetColor("_Color", Color(1.0f, 0.0f, 1.0f, 1.0f));
  }
  if (!lineMaterial_) {
    lineMaterial_ = Material::Create(std::string(internal::kLineRendererShaderName));
    lineMaterial_->SetRenderQueue(3000);
  }
  if (!gizmoMaterial_) gizmoMaterial_ = Material::Create(std::string(internal::kFallbackShaderName));
}

void DefaultRenderPipeline::Collect(Camera& camera, Vector3 eye) {
  items_.clear();
  uint32_t order = 0;
  const int32_t mask = camera.cullingMask();
  for (Renderer* r : Renderer::AllRenderers()) {
    if (!Visible(*r, mask)) continue;
    const auto& materials = r->sharedMaterials();
    const auto materialAt = [&](size_t i) -> Material* {
      if (i >= materials.size()) return nullptr;
      return materials[i] ? materials[i].get() : errorMaterial_.get();
    };
    if (auto* line = dynamic_cast<LineRenderer*>(r)) {
      if (line->positionCount() < 2) continue;
      Material* m = materials.empty() ? lineMaterial_.get() : materialAt(0);
      const Vector3 p = line->useWorldSpace() ? line->GetPosition(0)
                                              : line->transform()->localToWorldMatrix().MultiplyPoint3x4(line->GetPosition(0));
      items_.push_back({r, m, 0, m->renderQueue(), (p - eye).sqrMagnitude(), order++});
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
      const Ref<MeshFilter> filter = r->gameObject()->GetComponent<MeshFilter>();
      if (!filter || !filter->sharedMesh()) continue;
      mesh = filter->sharedMesh().get();
      centre = r->transform()->localToWorldMatrix().MultiplyPoint3x4(mesh->bounds().center);
    } else {
      continue;
    }
    const float distance = (centre - eye).sqrMagnitude();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
      Material* m = materialAt(static_cast<size_t>(s));
      if (m == nullptr) break;  // sub-meshes past the material slots are not drawn
      items_.push_back({r, m, s, m->renderQueue(), distance, order++});
    }
  }
  // Queue first; opaque queues front to back, the rest back to front; ties in collection order.
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.distance != b.distance) return a.queue <= kOpaqueQueueLimit ? a.distance < b.distance : a.distance > b.distance;
    return a.order < b.order;
  });
}

void DefaultRenderPipeline::DrawItem_(const DrawItem& item, Camera& camera, Vector3 eye) {
  GraphicsDevice& device = GraphicsDevice::Get();
  Renderer& r = *item.renderer;
  if (auto* line = dynamic_cast<LineRenderer*>(&r)) {
    DrawLine(*line, *item.material, camera, eye);
    return;
  }
  if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(&r)) {
    const Mesh& mesh = *skinned->sharedMesh();
    const MeshStreams streams{skinned->skinnedVertices(), skinned->skinnedNormals(), mesh.uv(), mesh.colors32()};
    device.DrawStreams(streams, mesh.GetIndices(item.subMesh), ToPrimitiveKind(mesh.GetTopology(item.subMesh)),
                       Matrix4x4::identity, *item.material, -1, r.propertyBlock());
    return;
  }
  const Ref<MeshFilter> filter = r.gameObject()->GetComponent<MeshFilter>();
  device.DrawMesh(*filter->sharedMesh(), item.subMesh, r.transform()->localToWorldMatrix(), *item.material, -1,
                  r.propertyBlock());
}

void DefaultRenderPipeline::DrawLine(LineRenderer& line, Material& material, Camera& camera, Vector3 eye) {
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
    const Vector3 toEye = ortho ? -viewDir : eye - linePoints_[i];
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
  GraphicsDevice::Get().DrawStreams(streams, stripIndices_, PrimitiveKind::Triangles, Matrix4x4::identity, material, -1,
                                    line.propertyBlock());
}

void DefaultRenderPipeline::RunPasses(RenderPassEvent event, const CameraRenderData& data) {
  for (const auto& pass : passes_) {
    if (!pass || pass->renderPassEvent() != event) continue;
    try {
      pass->Execute(data);
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
    // A pass may have changed the target; the camera's drawing goes on where it was.
    GraphicsDevice::Get().SetRenderTarget(data.colorTarget);
  }
}

void DefaultRenderPipeline::DrawGizmos() {
  GraphicsDevice& device = GraphicsDevice::Get();
  for (const GizmoCommand& cmd : Gizmos::Commands()) {
    switch (cmd.kind) {
      case GizmoCommand::Kind::Line: {
        ShaderVertex v[2];
        v[0].position = cmd.a, v[1].position = cmd.b;
        v[0].color = v[1].color = cmd.color;
        device.DrawImmediate(v, PrimitiveKind::Lines, cmd.matrix, *GraphicsDevice::ImmediateMaterial(), 0);
        break;
      }
      case GizmoCommand::Kind::Cube:
      case GizmoCommand::Kind::Sphere: {
        const bool cube = cmd.kind == GizmoCommand::Kind::Cube;
        const Vector3 size = cube ? cmd.b : Vector3::one * (2.0f * cmd.radius);
        gizmoMaterial_->SetColor("_Color", cmd.color);
        device.DrawMesh(*PrimitiveMeshes::Get(cube ? PrimitiveType::Cube : PrimitiveType::Sphere), -1,
                        cmd.matrix * Matrix4x4::TRS(cmd.a, Quaternion::identity, size), *gizmoMaterial_, 0);
        break;
      }
    }
  }
}

void DefaultRenderPipeline::RenderCamera(Camera& camera) {
  GraphicsDevice& device = GraphicsDevice::Get();
  EnsureMaterials();
  const Ref<RenderTexture>& target = camera.targetTexture();
  if (target.get() != nullptr && !target) {
    Debug::LogError("Camera '" + camera.name() + "': its target texture was destroyed; nothing rendered");
    return;
  }
  const Rect pixelRect = camera.pixelRect();
  bool intermediate = false;
  for (const auto& pass : passes_) intermediate = intermediate || (pass && pass->requiresIntermediateTexture());
  CameraRenderData data;
  data.camera = &camera;
  Ref<RenderTexture> finalTarget = target ? target : ScreenFramebuffer::Get();
  if (intermediate) {
    data.colorTarget = RenderTexture::GetTemporary(finalTarget->width(), finalTarget->height(), 24);
    data.usesIntermediateTexture = true;
    CopyRect(finalTarget, data.colorTarget, Rect(0, 0, static_cast<float>(finalTarget->width()),
                                                 static_cast<float>(finalTarget->height())));
  } else {
    data.colorTarget = target;
  }

  device.SetRenderTarget(data.colorTarget);
  device.SetViewport(pixelRect);
  device.SetViewProjection(camera.worldToCameraMatrix(), camera.projectionMatrix());
  SetLighting(camera);
  switch (camera.clearFlags()) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: device.Clear(true, true, camera.backgroundColor()); break;
    case CameraClearFlags::Depth: device.Clear(true, false, camera.backgroundColor()); break;
    case CameraClearFlags::Nothing: break;
  }
  RunPasses(RenderPassEvent::BeforeRendering, data);
  const Vector3 eye = camera.transform()->position();
  Collect(camera, eye);
  const auto restore = [&] {
    device.SetRenderTarget(data.colorTarget);
    device.SetViewport(pixelRect);
    device.SetViewProjection(camera.worldToCameraMatrix(), camera.projectionMatrix());
  };
  RunPasses(RenderPassEvent::BeforeRenderingOpaques, data);
  restore();
  size_t i = 0;
  for (; i < items_.size() && items_[i].queue <= kOpaqueQueueLimit; ++i) DrawItem_(items_[i], camera, eye);
  RunPasses(RenderPassEvent::AfterRenderingOpaques, data);
  RunPasses(RenderPassEvent::BeforeRenderingTransparents, data);
  restore();
  for (; i < items_.size(); ++i) DrawItem_(items_[i], camera, eye);
  RunPasses(RenderPassEvent::AfterRenderingTransparents, data);
  restore();
  internal::ForEachActiveBehaviour([](MonoBehaviour& b) { b.SendRenderObject(); });
  if (camera.drawGizmos()) {
    restore();
    // What OnDrawGizmos records is this camera's alone; each behaviour starts from white and
    // the identity matrix, as the engine's gizmo state does.
    const size_t recorded = Gizmos::Commands().size();
    internal::ForEachActiveBehaviour([](MonoBehaviour& b) {
      Gizmos::SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
      Gizmos::SetMatrix(Matrix4x4::identity);
      b.SendDrawGizmos();
    });
    restore();
    DrawGizmos();
    Gizmos::DropCommandsAfter(recorded);
  }
  RunPasses(RenderPassEvent::AfterRendering, data);
  if (intermediate) {
    CopyRect(data.colorTarget, finalTarget, pixelRect);
    RenderTexture::ReleaseTemporary(data.colorTarget);
  }
  device.SetRenderTarget({});
}

}  // namespace engine
