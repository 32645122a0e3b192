/*
 * Owns one renderer per entry of the asset's list and sends each camera to the one it picks.
 * RenderCamera resolves the index through GetRenderer, which falls back to the default, and
 * RendererAt, which rebuilds a renderer whose data is dirty. The graph and the frame data are
 * shared by all cameras, so cameras must render one after another.
 */
#include "platform/engine/render/pipeline/UniversalRenderPipeline.h"

#include <string>

#include "platform/engine/base/Debug.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/pipeline/UniversalAdditionalCameraData.h"

namespace engine {

UniversalRenderPipeline::UniversalRenderPipeline(const Ref<UniversalRenderPipelineAsset>& asset)
    : asset_(asset), graph_("UniversalRenderPipeline"), marker_("UniversalRenderPipeline.RenderCamera") {
  if (!asset) return;
  for (const Ref<ScriptableRendererData>& data : asset->rendererDataList()) {
    // A null entry keeps its slot, so the indices cameras hold still match the asset's list.
    renderers_.push_back(data ? std::make_unique<UniversalRenderer>(data) : nullptr);
  }
}

UniversalRenderer* UniversalRenderPipeline::RendererAt(int index) {
  if (index < 0 || static_cast<size_t>(index) >= renderers_.size() || !renderers_[static_cast<size_t>(index)]) return nullptr;
  std::unique_ptr<UniversalRenderer>& renderer = renderers_[static_cast<size_t>(index)];
  const Ref<ScriptableRendererData> data = renderer->data();
  if (!data) return nullptr;  // its data was destroyed
  if (data->isInvalidated()) {
    renderer->Dispose();
    // The old renderer is disposed first because both work on the same feature objects: the other
    // order would dispose what Create had just made. The new renderer clears the dirty flag, so
    // this happens once per SetDirty. Pointers returned earlier for this index dangle afterwards.
    renderer = std::make_unique<UniversalRenderer>(data);
  }
  return renderer.get();
}

UniversalRenderer* UniversalRenderPipeline::GetRenderer(int index) {
  const int defaultIndex = asset_ ? asset_->defaultRendererIndex() : 0;
  if (index < 0) return RendererAt(defaultIndex);
  if (UniversalRenderer* renderer = RendererAt(index)) return renderer;
  Debug::LogWarning("UniversalRenderPipeline: there is no renderer at index " + std::to_string(index) +
                    "; the default renderer is used");
  return RendererAt(defaultIndex);
}

void UniversalRenderPipeline::RenderCamera(Camera& camera) {
  if (disposed_) return;
  const auto sample = marker_.Auto();
  const Ref<GameObject> go = camera.gameObject();
  const Ref<UniversalAdditionalCameraData> extra = go ? go->GetComponent<UniversalAdditionalCameraData>() : nullptr;
  UniversalRenderer* renderer = GetRenderer(extra ? extra->rendererIndex() : -1);
  if (renderer == nullptr) {
    Debug::LogError("UniversalRenderPipeline: camera '" + camera.name() + "' has no renderer to draw with");
    return;
  }
  try {
    renderer->RenderCamera(camera, graph_, frameData_);
  } catch (...) {
    // Emptied on failure too, so the next camera does not start with this one's data.
    frameData_.Clear();
    throw;
  }
  frameData_.Clear();
}

void UniversalRenderPipeline::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  for (const auto& renderer : renderers_) {
    if (renderer) renderer->Dispose();
  }
}

}  // namespace engine
