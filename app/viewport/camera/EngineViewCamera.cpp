/*
 * Drives an engine camera from plain fields and, once shown in a UI element, draws it into a
 * texture that follows the element's box. ShowIn remembers the element and listens for its
 * geometry changes; that call and each later event end in FitPicture, which alone creates the
 * texture. The element is held weakly, so it is locked before each use and skipped once it is
 * gone.
 */
#include "app/viewport/camera/EngineViewCamera.h"

#include <cmath>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave {

void EngineViewCamera::Awake() {
  camera_ = GetComponent<engine::Camera>();
  if (!camera_) camera_ = gameObject()->AddComponent<engine::Camera>();
  Apply();
}

void EngineViewCamera::Apply() {
  if (!camera_) return;
  camera_->SetOrthographic(Orthographic);
  camera_->SetOrthographicSize(OrthographicSize);
  camera_->SetNearClipPlane(NearClip);
  camera_->SetFarClipPlane(FarClip);
  camera_->SetFieldOfView(FieldOfView);
  // An aspect that is not a positive number would make the projection meaningless: the camera
  // then keeps its target's own.
  if (std::isfinite(Aspect) && Aspect > 0.0f) {
    camera_->SetAspect(Aspect);
  } else {
    camera_->ResetAspect();
  }
}

void EngineViewCamera::ShowIn(engine::VisualElement& element) {
  if (const auto previous = element_.lock()) {
    previous->UnregisterCallback(geometryCallback_);
    previous->style().SetBackgroundImage(engine::Ref<engine::Texture>());
  }
  element_ = element.weak_from_this();
  // The element can outlive this component, so the callback holds it weakly; the IsDestroyed test
  // covers a component that is destroyed while something still shares it.
  const std::weak_ptr<EngineViewCamera> weak = SelfAs<EngineViewCamera>().shared();
  geometryCallback_ = element.RegisterCallback<engine::GeometryChangedEvent>([weak](engine::GeometryChangedEvent&) {
    if (const auto self = weak.lock(); self && !self->IsDestroyed()) self->FitPicture();
  });
  FitPicture();
}

void EngineViewCamera::FitPicture() {
  const auto element = element_.lock();
  if (!element || !camera_) return;
  const engine::Rect box = element->layout();
  // Sizes are compared after rounding, so a box going from 639.6 to 640.3 wide keeps its 640-pixel
  // texture.
  const int width = static_cast<int>(std::lround(box.width));
  const int height = static_cast<int>(std::lround(box.height));
  if (width <= 0 || height <= 0) return;
  if (picture_ && picture_->width() == width && picture_->height() == height) return;
  ReleasePicture();
  picture_ = engine::RenderTexture::Create(width, height, 24);
  picture_->Create();
  camera_->SetTargetTexture(picture_);
  element->style().SetBackgroundImage(picture_);
}

void EngineViewCamera::ReleasePicture() {
  if (!picture_) return;
  // The camera lets go first, so it is not left drawing into a destroyed target.
  if (camera_) camera_->SetTargetTexture(nullptr);
  picture_->Release();
  engine::Object::DestroyImmediate(picture_);
  picture_ = nullptr;
}

void EngineViewCamera::OnDestroy() {
  if (const auto element = element_.lock()) {
    element->UnregisterCallback(geometryCallback_);
    element->style().SetBackgroundImage(engine::Ref<engine::Texture>());
  }
  ReleasePicture();
}

}  // namespace appweave
