// `CameraLayerSwitch`: lets one camera draw one layer exactly while this behaviour is enabled on an
// active object. Enabling it sets the layer's bit in the camera's culling mask, disabling or
// deactivating it (or destroying it) clears that bit; the camera's other layers are left as they
// are, and any other camera still draws the layer. A scene switches the object on and off to show
// a layer in one view only at times. Without a camera, or with a layer outside 0..31, it does
// nothing. Main thread only.
#pragma once

#include <cstdint>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Camera.h"

namespace appweave {

class CameraLayerSwitch final : public engine::MonoBehaviour {
 public:
  CameraLayerSwitch() = default;
  CameraLayerSwitch(const CameraLayerSwitch& other) = default;

  engine::Ref<engine::Camera> camera;
  std::int32_t layer = 0;

 protected:
  void OnEnable() override { Apply(true); }
  void OnDisable() override { Apply(false); }

 private:
  void Apply(bool drawn);
};

}  // namespace appweave
