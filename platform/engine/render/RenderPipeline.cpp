/*
 * Runs the camera part of a frame and holds the global state behind it. RenderFrame collects the
 * usable cameras, sorts them by depth, sends each through RenderCamera to the current pipeline,
 * then clears the gizmo shapes if needed and calls the hooks. The current pipeline is the custom
 * one when set, otherwise the built-in default, which stays alive throughout and owns the added
 * passes. Exceptions from a camera or a hook are logged in RenderFrame so that the rest of the
 * frame goes on, whereas a direct RenderCamera call passes them to its caller.
 */
#include "platform/engine/render/RenderPipeline.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/engine/base/Debug.h"
#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/DefaultRenderPipeline.h"
#include "platform/engine/render/Gizmos.h"
#include "platform/engine/render/InstanceRegistry.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace engine {

namespace {

struct PipelineState {
  std::shared_ptr<DefaultRenderPipeline> defaultPipeline = std::make_shared<DefaultRenderPipeline>();
  // Null means that the default pipeline renders.
  std::shared_ptr<IRenderPipeline> custom;
  bool cameraRendering = true;
  std::vector<std::pair<int, std::function<void()>>> hooks;
  int nextHookId = 1;
  std::vector<Camera*> cameras;  // reused every frame
};

PipelineState& State() {
  // The engine's one render step (main thread only).
  static PipelineState state;
  return state;
}

IRenderPipeline& Current() {
  PipelineState& s = State();
  return s.custom ? *s.custom : static_cast<IRenderPipeline&>(*s.defaultPipeline);
}

}  // namespace

void RenderPipeline::RenderCamera(Camera& camera) {
  // What the drawing sets (pass materials, blit sources) is its working state, not the scene's.
  const SceneRevision::DrawingScope drawing;
  // The current camera is set for the duration of the drawing and cleared on both ways out,
  // including a throw.
  Camera::SetCurrent(&camera);
  try {
    Current().RenderCamera(camera);
  } catch (...) {
    // A drawing cut short is no picture to keep, and its record stops watching.
    camera.drawRecord().Forget();
    Camera::SetCurrent(nullptr);
    throw;
  }
  Camera::SetCurrent(nullptr);
}

void RenderPipeline::RenderFrame() {
  PipelineState& s = State();
  bool gizmosDrawn = false;
  if (s.cameraRendering) {
    s.cameras.clear();
    for (Camera* c : internal::InstanceRegistry<Camera>::All()) {
      // The cameras are copied to a list first, so one created while this frame renders waits for
      // the next frame.
      if (!c->IsDestroyed() && c->isActiveAndEnabled()) s.cameras.push_back(c);
    }
    // Insertion sort: stable (creation order among equal depths) and allocation-free.
    for (size_t i = 1; i < s.cameras.size(); ++i) {
      Camera* c = s.cameras[i];
      size_t j = i;
      // The strict comparison leaves equal depths in place: depths 2, 0a, 0b become 0a, 2, 0b and
      // then 0a, 0b, 2.
      for (; j > 0 && s.cameras[j - 1]->depth() > c->depth(); --j) s.cameras[j] = s.cameras[j - 1];
      s.cameras[j] = c;
    }
    // Only the frame's own pass may leave a camera whose inputs did not change.
    internal::SetCameraSkippingAllowed(true);
    for (size_t i = 0; i < s.cameras.size(); ++i) {
      Camera* c = s.cameras[i];
      if (c->IsDestroyed()) continue;  // destroyed by an earlier camera's render message
      // Noted before drawing, so a camera that fails partway still causes the shapes to be
      // cleared.
      gizmosDrawn = gizmosDrawn || c->drawGizmos();
      try {
        RenderCamera(*c);
      } catch (...) {
        c->drawRecord().Forget();
        Debug::LogException(std::current_exception());
      }
    }
    // Camera exceptions are caught inside the loop, so they do not bypass this reset; otherwise
    // later direct renders could be skipped as unchanged.
    internal::SetCameraSkippingAllowed(false);
  }
  // Cleared once after the last camera, so that all cameras with gizmos on can draw the same
  // shapes.
  if (gizmosDrawn) Gizmos::Clear();
  for (size_t i = 0; i < s.hooks.size(); ++i) {
    if (s.hooks[i].first == 0 || !s.hooks[i].second) continue;
    try {
      s.hooks[i].second();
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
  }
}

void RenderPipeline::SetPipeline(std::shared_ptr<IRenderPipeline> pipeline) {
  PipelineState& s = State();
  // Setting the same pipeline again, or null when none is set, must not dispose anything.
  if (s.custom == pipeline) return;
  // The old pipeline is held here until its Dispose returns, and the new one is installed first,
  // so code run by Dispose already sees the new pipeline as current.
  std::shared_ptr<IRenderPipeline> previous = std::move(s.custom);
  s.custom = std::move(pipeline);
  if (previous) previous->Dispose();
}

const std::shared_ptr<IRenderPipeline>& RenderPipeline::currentPipeline() { return State().custom; }

void RenderPipeline::SetCameraRenderingEnabled(bool enabled) { State().cameraRendering = enabled; }

bool RenderPipeline::cameraRenderingEnabled() { return State().cameraRendering; }

// Goes to the default pipeline even while a custom one is set; the pass then stays listed there
// for when the default renders again.
void RenderPipeline::AddPass(std::shared_ptr<IRenderPass> pass) { State().defaultPipeline->passes().push_back(std::move(pass)); }

void RenderPipeline::RemovePass(const std::shared_ptr<IRenderPass>& pass) {
  auto& passes = State().defaultPipeline->passes();
  // Removes each entry of this pass, so one call undoes repeated adds; an unknown pass changes
  // nothing.
  passes.erase(std::remove(passes.begin(), passes.end(), pass), passes.end());
}

int RenderPipeline::AddAfterCamerasHook(std::function<void()> hook) {
  PipelineState& s = State();
  // Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
  // hook.
  const int id = s.nextHookId++;
  s.hooks.emplace_back(id, std::move(hook));
  return id;
}

void RenderPipeline::RemoveAfterCamerasHook(int id) {
  auto& hooks = State().hooks;
  hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [id](const auto& h) { return h.first == id; }), hooks.end());
}

void RenderPipeline::InstallRenderStep() { PlayerLoop::SetCameraRenderStep(&RenderPipeline::RenderFrame); }

}  // namespace engine
