/*
 * Passes the gizmo's questions and requests on to a view's orbit camera. Calls go through Live(),
 * which tests the reference and its camera anew, so no pointer is kept between calls and a null
 * result selects the fallback answer. The axis presets change sign on the way, because the two
 * interfaces name opposite ends of the same line of sight.
 */
#include "app/ui/framework/OrbitCameraAdapter.h"

#include "platform/engine/core/Transform.h"

namespace appweave {

IOrbitCamera* OrbitCameraAdapter::Live() const {
  if (!orbitCamera_ || !orbitCamera_->GetCamera()) return nullptr;
  return orbitCamera_.get();
}

engine::Ref<engine::Camera> OrbitCameraAdapter::GetCamera() {
  IOrbitCamera* orbit = Live();
  return orbit != nullptr ? orbit->GetCamera() : engine::Ref<engine::Camera>();
}

engine::Vector3 OrbitCameraAdapter::Forward() {
  IOrbitCamera* orbit = Live();
  return orbit != nullptr ? orbit->transform()->forward() : engine::Vector3::forward;
}

bool OrbitCameraAdapter::IsOrthographic() {
  IOrbitCamera* orbit = Live();
  return orbit != nullptr && orbit->IsOrthographic();
}

void OrbitCameraAdapter::SetOrthographic(bool orthographic) {
  if (IOrbitCamera* orbit = Live()) orbit->SetOrthographic(orthographic);
}

// Crossed on purpose: looking along -x means standing on the +x side.
void OrbitCameraAdapter::ViewPresetMinusX() {
  if (IOrbitCamera* orbit = Live()) orbit->ViewPresetPlusX();
}

void OrbitCameraAdapter::ViewPresetPlusX() {
  if (IOrbitCamera* orbit = Live()) orbit->ViewPresetMinusX();
}

void OrbitCameraAdapter::ViewPreset3() {
  if (IOrbitCamera* orbit = Live()) orbit->ViewPresetTop();
}

// Looks along +z, so the camera stands at -z; ViewPreset5 is the reverse.
void OrbitCameraAdapter::ViewPreset4() {
  if (IOrbitCamera* orbit = Live()) orbit->ViewPresetMinusZ();
}

void OrbitCameraAdapter::ViewPreset5() {
  if (IOrbitCamera* orbit = Live()) orbit->ViewPresetPlusZ();
}

}  // namespace appweave
