/*
 * Chooses the bridge class for a mode number and registers that factory, together with the store
 * range copier, in the seams through which they are reached.
 */
#include "app/bridges/DeviceBridgesInstall.h"

#include "app/bridges/DeviceStoreRangeCopier.h"
#include "app/bridges/EmptyBridge.h"
#include "app/bridges/GloveBridge.h"
#include "app/bridges/HandBridge.h"
#include "app/bridges/PoseTrack.h"
#include "app/bridges/RokokoBridge.h"
#include "app/core/AppSettings.h"

namespace appweave {
namespace {

class DeviceBridgeFactory final : public IDeviceBridgeFactory {
 public:
  // Each call builds a new bridge, so two results never share hand rotations or progress values.
  std::shared_ptr<IDeviceBridge> CreateBridge(std::int32_t kind) override {
    switch (static_cast<ReportedModeKind>(kind)) {
      case ReportedModeKind::Gloves:
        return std::make_shared<GloveBridge>();
      case ReportedModeKind::LiveStudio:
        return std::make_shared<RokokoBridge>();
      case ReportedModeKind::HandDatagrams:
        return std::make_shared<HandBridge>();
      // A number that matches none of the kinds above also lands here, so the caller gets a bridge
      // object rather than null.
      default:
        return std::make_shared<EmptyBridge>();
    }
  }
};

}  // namespace

std::shared_ptr<IHandPoseSampler> CreateDefaultHandSampler() { return PoseTrack::CreateEmpty(); }

void InstallDeviceBridges() {
  DeviceBridgeFactorySeam::Install(std::make_shared<DeviceBridgeFactory>());
  StoreRangeSeam::Install(std::make_shared<DeviceStoreRangeCopier>());
}

}  // namespace appweave
