// What the orientation gizmo uses of a 3D view's orbit camera controller (the viewport library,
// which builds later): its camera, the direction its view looks along, the projection and the
// fixed axis views. The viewport library implements it; FakeOrbitCameraController stands in
// until then. Main thread only.
#pragma once

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Camera.h"

namespace appweave {

class IOrbitCameraController {
 public:
  virtual ~IOrbitCameraController() = default;
  // The camera whose transform the gizmo mirrors (none when the view has no camera).
  virtual engine::Ref<engine::Camera> GetCamera() = 0;
  // The forward direction (unit) of the controller's transform.
  virtual engine::Vector3 Forward() = 0;
  virtual bool IsOrthographic() = 0;
  virtual void SetOrthographic(bool orthographic) = 0;
  // The fixed axis views: looking along -X, along +X, down (-Y), along +Z and along -Z.
  virtual void ViewPresetMinusX() = 0;
  virtual void ViewPresetPlusX() = 0;
  virtual void ViewPreset3() = 0;
  virtual void ViewPreset4() = 0;
  virtual void ViewPreset5() = 0;
};

}  // namespace appweave
