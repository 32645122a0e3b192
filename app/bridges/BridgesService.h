// `BridgesService`: the bridges library as the application core sees it through IDeviceBridges
// (the OSC destination, the default hand-pose sampler, the take export), and `InstallBridges`,
// the one start-up call that registers every seam implementation of this library. Main thread
// only.
#pragma once

#include <memory>
#include <string>

#include "app/core/seams/DeviceBridgeSeam.h"

namespace appweave {

class BridgesService final : public IDeviceBridges {
 public:
  OscTarget GetTarget() override;
  std::shared_ptr<IHandPoseSampler> CreateDefaultSampler() override;
  void Export(IAvatarSlot& slot, const TakeRecord& take, const std::string& path,
              const SettingsDataSubsection& options) override;
};

// Installs the OSC streaming, device bridge, store range and device bridges seams. Safe to call
// again.
void InstallBridges();

}  // namespace appweave
