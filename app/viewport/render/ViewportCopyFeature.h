// The pipeline feature behind ViewportRenderFeature: while its pass is on (PassEnabled, also
// BlitEnabled) it copies SourceTexture into the colour target of every camera its renderer draws,
// aspect-fitted and centred (ViewportRenderPass). Create makes it the class-wide instance the
// controllers switch, Dispose gives that up. Main thread only.
#pragma once

#include <memory>

#include "app/core/ViewSceneParts.h"
#include "app/viewport/render/ViewportRenderPass.h"
#include "platform/engine/render/pipeline/ScriptableRendererFeature.h"

namespace appweave {

class ViewportCopyFeature final : public engine::ScriptableRendererFeature, public ViewportRenderFeature {
 public:
  using engine::ScriptableRendererFeature::Dispose;

  engine::Ref<engine::Texture> SourceTexture;
  bool Bilinear = true;
  engine::RenderPassEvent PassEvent = engine::RenderPassEvent::BeforeRenderingOpaques;

  bool BlitEnabled() const { return PassEnabled; }
  void SetBlitEnabled(bool value) { PassEnabled = value; }
  // Null before Create.
  const std::shared_ptr<ViewportRenderPass>& Pass() const { return pass_; }

  void Create() override;
  // Throws the engine's null-reference error before Create (no pass).
  void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) override;

 protected:
  void Dispose(bool disposing) override;

 private:
  std::shared_ptr<ViewportRenderPass> pass_;
};

}  // namespace appweave
