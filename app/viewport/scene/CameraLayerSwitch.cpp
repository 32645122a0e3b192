/*
 * Turns the layer number into one mask bit, set on enable and cleared on disable.
 */
#include "app/viewport/scene/CameraLayerSwitch.h"

namespace appweave {

void CameraLayerSwitch::Apply(bool drawn) {
  if (!camera || layer < 0 || layer > 31) return;
  // The shift is unsigned so that layer 31 can reach the top bit.
  const auto bit = static_cast<std::int32_t>(std::uint32_t{1} << layer);
  const std::int32_t mask = camera->cullingMask();
  camera->SetCullingMask(drawn ? mask | bit : mask & ~bit);
}

}  // namespace appweave
