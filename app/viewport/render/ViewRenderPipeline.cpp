/*
 * Create builds the asset, its two renderers and their features; Install is a separate step that
 * hands the pipeline to the engine. The returned struct keeps references to the features, so
 * callers can still adjust them.
 */
#include "app/viewport/render/ViewRenderPipeline.h"

#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/pipeline/UniversalRenderPipeline.h"

namespace appweave {

namespace {

engine::Ref<OverlayRendererFeature> MakeOutline(int layers) {
  auto outline = engine::ScriptableObject::CreateInstance<OverlayRendererFeature>();
  outline->ObjectLayers = layers;
  return outline;
}

}  // namespace

ViewRenderPipeline ViewRenderPipeline::Create(int outlineLayers) {
  ViewRenderPipeline made;
  made.Asset = engine::ScriptableObject::CreateInstance<engine::UniversalRenderPipelineAsset>();
  made.Copy = engine::ScriptableObject::CreateInstance<ViewportCopyFeature>();
  made.Outline = MakeOutline(outlineLayers);
  // A second instance, so that changing one renderer's outline leaves the other's alone.
  made.OutlineOnly = MakeOutline(outlineLayers);
  auto copyData = engine::ScriptableObject::CreateInstance<engine::ScriptableRendererData>();
  copyData->rendererFeatures() = {made.Copy, made.Outline};
  auto outlineData = engine::ScriptableObject::CreateInstance<engine::ScriptableRendererData>();
  outlineData->rendererFeatures() = {made.OutlineOnly};
  // A renderer's position in this list is its index, so the order must match kCopyRenderer (0) and
  // kOutlineRenderer (1).
  made.Asset->rendererDataList() = {copyData, outlineData};
  made.Asset->SetDefaultRendererIndex(kCopyRenderer);
  return made;
}

void ViewRenderPipeline::Install() const { engine::RenderPipeline::SetPipeline(Asset->CreatePipeline()); }

}  // namespace appweave
