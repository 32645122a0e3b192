/*
 * Passes the application core's bridge requests on to this library's free functions, and at
 * start-up registers the object that does so along with the library's other seams.
 */
#include "app/bridges/BridgesService.h"

#include "app/bridges/DeviceBridgesInstall.h"
#include "app/bridges/MotionFileExporter.h"
#include "app/bridges/OscStreamer.h"
#include "app/bridges/OscStreamingInstall.h"

namespace appweave {

OscTarget BridgesService::GetTarget() { return OscDestination(); }

std::shared_ptr<IHandPoseSampler> BridgesService::CreateDefaultSampler() { return CreateDefaultHandSampler(); }

void BridgesService::Export(IAvatarSlot& slot, const TakeRecord& take, const std::string& path,
                            const SettingsDataSubsection& options) {
  ExportLoadedTake(slot, take, path, options);
}

void InstallBridges() {
  InstallOscStreaming();
  InstallDeviceBridges();
  // BridgesService has no fields, so a repeated call can replace the installed object without
  // losing state.
  DeviceBridgesSeam::Install(std::make_shared<BridgesService>());
}

}  // namespace appweave
