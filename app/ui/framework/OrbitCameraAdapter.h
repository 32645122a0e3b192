// Lets a 3D view's orbit camera (the core's IOrbitCamera, which the viewport library implements)
// serve the orientation gizmo, which asks for its camera controller through the framework's own
// IOrbitCameraController. The seam's presets name the direction the view looks along, the orbit
// camera's the side the camera stands on: looking along -x is the view from +x, along +x from -x,
// down from the top, along +z from -z and along -z from +z, so a click on an arm of the gizmo
// shows the scene from that arm's side. Once the orbit camera is destroyed the adapter answers "no camera",
// looks along +z and ignores requests, so a gizmo that outlives its view never reaches a dead
// component. Main thread only.
#pragma once

#include "app/core/StudioViewObjects.h"
#include "app/ui/framework/seams/OrbitCameraSeam.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class OrbitCameraAdapter final : public IOrbitCameraController {
 public:
  explicit OrbitCameraAdapter(engine::Ref<IOrbitCamera> orbitCamera) : orbitCamera_(std::move(orbitCamera)) {}

  engine::Ref<engine::Camera> GetCamera() override;
  engine::Vector3 Forward() override;
  bool IsOrthographic() override;
  void SetOrthographic(bool orthographic) override;
  void ViewPresetMinusX() override;
  void ViewPresetPlusX() override;
  void ViewPreset3() override;
  void ViewPreset4() override;
  void ViewPreset5() override;

 private:
  // The orbit camera while it lives and has a camera beside it; null otherwise.
  IOrbitCamera* Live() const;

  engine::Ref<IOrbitCamera> orbitCamera_;
};

}  // namespace appweave
