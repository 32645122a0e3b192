/*
 * Makes the copy pass in Create, points it at the source texture on each AddRenderPasses, queues
 * it while enabled, and lets go of the texture's handle in Dispose.
 */
#include "app/viewport/render/ViewportCopyFeature.h"

#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/pipeline/ScriptableRenderer.h"

namespace appweave {

void ViewportCopyFeature::Create() {
  Instance() = std::dynamic_pointer_cast<ViewportRenderFeature>(shared_from_this());
  if (pass_) pass_->ReleaseSource();
  pass_ = std::make_shared<ViewportRenderPass>(PassEvent);
}

void ViewportCopyFeature::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) {
  if (!pass_) throw engine::NullReferenceException("ViewportCopyFeature has no pass before Create");
  // Runs even while the pass is switched off, so a changed or cleared source still swaps the
  // handle.
  pass_->Setup(SourceTexture, Bilinear);
  if (!PassEnabled || !pass_->HasSource()) return;
  pass_->SetRenderPassEvent(PassEvent);
  renderer.EnqueuePass(pass_);
}

void ViewportCopyFeature::Dispose(bool disposing) {
  if (disposing && pass_) pass_->ReleaseSource();
  // Another feature's Create may have taken over the instance since; that one stays.
  if (Instance().get() == this) Instance().reset();
}

}  // namespace appweave
