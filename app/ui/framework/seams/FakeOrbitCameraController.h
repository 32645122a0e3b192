// A stand-in orbit camera controller until the viewport library lands: a camera object that the
// axis views turn (its forward along the view's direction) and whose projection flag the
// controller keeps on the camera.
#pragma once

#include "app/ui/framework/seams/OrbitCameraSeam.h"
#include "platform/engine/core/GameObject.h"

namespace appweave {

class FakeOrbitCameraController : public IOrbitCameraController {
 public:
  // Makes a camera object of its own, looking along +Z.
  FakeOrbitCameraController();
  ~FakeOrbitCameraController() override;
  FakeOrbitCameraController(const FakeOrbitCameraController&) = delete;
  FakeOrbitCameraController& operator=(const FakeOrbitCameraController&) = delete;

  engine::Ref<engine::Camera> GetCamera() override { return camera_; }
  engine::Vector3 Forward() override;
  bool IsOrthographic() override;
  void SetOrthographic(bool orthographic) override;
  void ViewPresetMinusX() override { LookAlong(engine::Vector3(-1, 0, 0)); }
  void ViewPresetPlusX() override { LookAlong(engine::Vector3(1, 0, 0)); }
  void ViewPreset3() override { LookAlong(engine::Vector3(0, -1, 0)); }
  void ViewPreset4() override { LookAlong(engine::Vector3(0, 0, 1)); }
  void ViewPreset5() override { LookAlong(engine::Vector3(0, 0, -1)); }
  // Turns the camera so that it looks along direction (up stays +Y, or +Z looking straight down
  // or up).
  void LookAlong(engine::Vector3 direction);

 private:
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::Camera> camera_;
};

}  // namespace appweave
