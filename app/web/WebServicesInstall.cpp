#include "app/web/WebServicesInstall.h"

#include <memory>

#include "app/core/AppState.h"
#include "app/web/CameraCalibration.h"
#include "app/web/LocalServiceClient.h"
#include "app/web/PointCloudShader.h"

namespace appweave {

void InstallWebServices(LocalServiceClientOptions options) {
  LocalServiceClientSeam::Install(std::make_shared<LocalServiceClient>(std::move(options)));
  PointCloudShader::Register();
  // The probe endpoint's calibration text starts as the built-in default; the application's own
  // endpoint was made before this library was installed.
  PrimaryServiceEndpoint::DefaultCalibration = std::string(CameraCalibration::DefaultText());
  if (AppState::ServiceEndpoint.Calibration.empty()) {
    AppState::ServiceEndpoint.Calibration = PrimaryServiceEndpoint::DefaultCalibration;
  }
}

}  // namespace appweave
