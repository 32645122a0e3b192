#pragma once
// A renderer of the scriptable pipeline, made from its data: making it calls Create on each of the
// data's features (in order; an exception is logged and the rest go on); for each camera its
// features queue passes (AddRenderPasses of each active one, in order), and the queue is put in
// event order (equal events in the order queued); Dispose calls Dispose(true) on each feature
// once. Main thread only.

#include <memory>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/pipeline/FrameData.h"
#include "platform/engine/render/pipeline/ScriptableRenderPass.h"
#include "platform/engine/render/pipeline/ScriptableRendererData.h"

namespace engine {

class ScriptableRenderer {
 public:
  explicit ScriptableRenderer(const Ref<ScriptableRendererData>& data);
  virtual ~ScriptableRenderer() = default;
  ScriptableRenderer(const ScriptableRenderer&) = delete;
  ScriptableRenderer& operator=(const ScriptableRenderer&) = delete;

  // Queues pass for the camera whose passes are being added; null throws NullReferenceException.
  void EnqueuePass(const std::shared_ptr<ScriptableRenderPass>& pass);

  const Ref<ScriptableRendererData>& data() const { return data_; }
  const std::vector<Ref<ScriptableRendererFeature>>& rendererFeatures() const { return features_; }
  // The passes queued for the camera being rendered, in the order they record.
  const std::vector<std::shared_ptr<ScriptableRenderPass>>& activeRenderPassQueue() const { return queue_; }

  void Dispose();
  bool disposed() const { return disposed_; }

 protected:
  // Empties the queue, has every active feature add its passes, then orders the queue by event.
  void AddRenderPasses(RenderingData& renderingData);

 private:
  Ref<ScriptableRendererData> data_;
  std::vector<Ref<ScriptableRendererFeature>> features_;
  std::vector<std::shared_ptr<ScriptableRenderPass>> queue_;
  bool disposed_ = false;
};

}  // namespace engine
