/*
 * Resets the existing hand rotation entries to identity, leaving their number unchanged.
 */
#include "app/bridges/EmptyBridge.h"

#include <algorithm>

namespace appweave {

void EmptyBridge::UpdateRotations() {
  std::fill(handRotations_.begin(), handRotations_.end(), engine::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
}

}  // namespace appweave
