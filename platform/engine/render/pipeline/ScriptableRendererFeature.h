#pragma once
// A renderer feature: listed by a renderer's data, made ready with Create when the pipeline makes
// the renderer (again whenever the renderer is made anew), asked for its passes for every camera
// the renderer draws, every frame (AddRenderPasses, only while active), and disposed when the
// renderer goes (Dispose(true)). Derived classes that override Dispose(bool) and want Dispose()
// callable through their own type add `using ScriptableRendererFeature::Dispose;`. Main thread
// only.

#include "platform/engine/core/ScriptableObject.h"

namespace engine {

class ScriptableRenderer;
struct RenderingData;

class ScriptableRendererFeature : public ScriptableObject {
 public:
  ~ScriptableRendererFeature() override = default;

  virtual void Create() = 0;
  // Queues passes for the camera of renderingData with renderer.EnqueuePass.
  virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) = 0;

  // Inactive features are made and disposed but add no passes.
  bool isActive() const { return active_; }
  void SetActive(bool active) { active_ = active; }

  void Dispose() { Dispose(true); }

 protected:
  ScriptableRendererFeature() = default;
  ScriptableRendererFeature(const ScriptableRendererFeature& other) = default;
  virtual void Dispose(bool disposing) { (void)disposing; }

 private:
  bool active_ = true;
};

}  // namespace engine
