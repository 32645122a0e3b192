// The views' render pipeline: an asset with two renderers. Renderer 0 (the default) copies the
// camera picture behind the scene (ViewportCopyFeature, off until the controllers switch it on)
// and outlines the outlined layers; renderer 1 only outlines, for the views that draw their own
// picture (a view's render camera, which clears depth only so the scene lands on the picture).
// Main thread only.
#pragma once

#include "app/viewport/render/OverlayRendererFeature.h"
#include "app/viewport/render/ViewportCopyFeature.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/pipeline/UniversalRenderPipelineAsset.h"

namespace appweave {

struct ViewRenderPipeline {
  static constexpr int kCopyRenderer = 0;
  static constexpr int kOutlineRenderer = 1;

  engine::Ref<engine::UniversalRenderPipelineAsset> Asset;
  engine::Ref<ViewportCopyFeature> Copy;
  engine::Ref<OverlayRendererFeature> Outline;      // renderer 0's
  engine::Ref<OverlayRendererFeature> OutlineOnly;  // renderer 1's

  // Both outline features outline the renderers of outlineLayers (a layer mask).
  static ViewRenderPipeline Create(int outlineLayers);
  // Makes the asset's pipeline the engine's (its features are created then).
  void Install() const;
};

}  // namespace appweave
