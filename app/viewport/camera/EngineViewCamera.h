// `EngineViewCamera`: the view camera the scenes make, over an engine `Camera` on the same object.
// The controllers set the plain view-camera values (projection kind, aspect, size, clip planes,
// field of view) and place the transform; each frame, before the cameras draw, they are handed to
// the engine camera, so what the camera draws and what the view's matrices say stay one thing.
// Shown in an element, it draws into a render texture the size of the element's box (remade
// when the box changes size, never for an empty box), set as the element's background. Main
// thread only.
#pragma once

#include <memory>

#include "app/core/ViewSceneParts.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class EngineViewCamera final : public ViewCamera {
 public:
  // The engine camera it drives (added to the object when it had none).
  const engine::Ref<engine::Camera>& Camera() const { return camera_; }
  // The picture it draws into while shown in an element (none before or with an empty box).
  const engine::Ref<engine::RenderTexture>& Picture() const { return picture_; }

  // Hands the plain values to the engine camera now (each frame does it too).
  void Apply();
  void ShowIn(engine::VisualElement& element) override;

 protected:
  void Awake() override;
  void LateUpdate() override { Apply(); }
  void OnDestroy() override;

 private:
  void FitPicture();
  void ReleasePicture();

  engine::Ref<engine::Camera> camera_;
  engine::Ref<engine::RenderTexture> picture_;
  std::weak_ptr<engine::VisualElement> element_;
  engine::CallbackId geometryCallback_ = 0;
};

}  // namespace appweave
