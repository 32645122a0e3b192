// Start-up registration of the device bridges' implementations of the application core's seams:
// the bridge factory (kinds 2, 3, 4 and the empty bridge) and the range copy of the device stores.
#pragma once

#include <memory>

#include "app/core/seams/DeviceBridgeSeam.h"

namespace appweave {

// The sampler used when no hand-pose source of a take's kind is available: the one-entry
// identity track.
std::shared_ptr<IHandPoseSampler> CreateDefaultHandSampler();

// Installs DeviceBridgeFactorySeam and StoreRangeSeam. Safe to call again.
void InstallDeviceBridges();

}  // namespace appweave
