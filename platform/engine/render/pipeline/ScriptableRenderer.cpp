/*
 * Keeps a renderer's features and turns them into one ordered list of passes for each camera. The
 * constructor copies the non-null features, so later edits of the data's list reach only a
 * renderer made after them. AddRenderPasses passes itself to the active features, which fill
 * queue_ through EnqueuePass, and then sorts it. A feature that throws loses the rest of that one
 * call; passes it had already queued stay.
 */
#include "platform/engine/render/pipeline/ScriptableRenderer.h"

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"

namespace engine {

namespace {

// Runs a feature's callback; an exception is logged and the caller goes on with the next.
template <class Fn>
void Logged(Fn&& call) {
  try {
    call();
  } catch (...) {
    Debug::LogException(std::current_exception());
  }
}

}  // namespace

ScriptableRenderer::ScriptableRenderer(const Ref<ScriptableRendererData>& data) : data_(data) {
  if (!data) return;
  // Cleared before the Create calls, so a SetDirty made inside one of them is not lost.
  data->ClearDirty();
  for (const Ref<ScriptableRendererFeature>& feature : data->rendererFeatures()) {
    if (!feature) continue;
    features_.push_back(feature);
    Logged([&] { feature->Create(); });
  }
}

void ScriptableRenderer::EnqueuePass(const std::shared_ptr<ScriptableRenderPass>& pass) {
  if (!pass) throw NullReferenceException("ScriptableRenderer.EnqueuePass: the pass is null");
  queue_.push_back(pass);
}

void ScriptableRenderer::AddRenderPasses(RenderingData& renderingData) {
  queue_.clear();
  for (const Ref<ScriptableRendererFeature>& feature : features_) {
    if (feature && feature->isActive()) Logged([&] { feature->AddRenderPasses(*this, renderingData); });
  }
  // Insertion sort: stable (queue order among equal events) and allocation-free.
  for (size_t i = 1; i < queue_.size(); ++i) {
    // The strict comparison keeps equal events in place: 500, 300a, 300b becomes 300a, 500, 300b
    // and then 300a, 300b, 500.
    std::shared_ptr<ScriptableRenderPass> pass = std::move(queue_[i]);
    size_t j = i;
    for (; j > 0 && queue_[j - 1]->renderPassEvent() > pass->renderPassEvent(); --j) queue_[j] = std::move(queue_[j - 1]);
    queue_[j] = std::move(pass);
  }
}

void ScriptableRenderer::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  queue_.clear();
  for (const Ref<ScriptableRendererFeature>& feature : features_) {
    if (feature) Logged([&] { feature->Dispose(); });
  }
}

}  // namespace engine
