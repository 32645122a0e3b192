#pragma once
// A camera as plain data: what it renders into, which layers it draws and which pointer events
// it takes, its projection settings and background colour. Drawing comes with the rasteriser.
// Main thread only.

#include <cstdint>
#include <utility>

#include "platform/engine/core/Behaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/render/RenderTexture.h"

namespace engine {

class Camera : public Behaviour {
 public:
  Camera() = default;
  Camera(const Camera& other) = default;
  ~Camera() override = default;

  // Missing: the camera draws to the screen.
  const Ref<RenderTexture>& targetTexture() const { return targetTexture_; }
  void SetTargetTexture(Ref<RenderTexture> texture) { targetTexture_ = std::move(texture); }
  // Layers (bit per layer) whose pointer events the camera takes; 0 takes none.
  int32_t eventMask() const { return eventMask_; }
  void SetEventMask(int32_t mask) { eventMask_ = mask; }
  int32_t cullingMask() const { return cullingMask_; }
  void SetCullingMask(int32_t mask) { cullingMask_ = mask; }

  float fieldOfView() const { return fieldOfView_; }  // degrees, vertical
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float nearClipPlane() const { return nearClipPlane_; }
  void SetNearClipPlane(float metres) { nearClipPlane_ = metres; }
  float farClipPlane() const { return farClipPlane_; }
  void SetFarClipPlane(float metres) { farClipPlane_ = metres; }
  Color backgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(Color value) { backgroundColor_ = value; }

 private:
  Ref<RenderTexture> targetTexture_;
  int32_t eventMask_ = -1;
  int32_t cullingMask_ = -1;
  float fieldOfView_ = 60.0f;
  float nearClipPlane_ = 0.3f;
  float farClipPlane_ = 1000.0f;
  Color backgroundColor_{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
};

}  // namespace engine
