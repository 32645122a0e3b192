/*
 * Fills the core's seams with the web library's implementations in one pass, taking both option
 * sets by value and moving their parts on. Nothing is returned.
 */
#include "app/web/WebServicesInstall.h"

#include <memory>

#include "app/core/AppState.h"
#include "app/core/seams/StudioSeams.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/web/CameraCalibration.h"
#include "app/web/LocalServiceClient.h"
#include "app/web/PointCloudShader.h"
#include "app/web/TelemetryEvents.h"
#include "app/web/WebAccountService.h"
#include "app/web/WebServiceAddress.h"

namespace appweave {

void InstallWebServices(LocalServiceClientOptions options, WebAccountOptions account) {
  LocalServiceClientSeam::Install(std::make_shared<LocalServiceClient>(std::move(options)));
  PointCloudShader::Register();
  // The probe endpoint's calibration text starts as the built-in default; the application's own
  // endpoint was made before this library was installed.
  PrimaryServiceEndpoint::DefaultCalibration = std::string(CameraCalibration::DefaultText());
  // An endpoint that already carries a calibration text keeps it; only an empty one takes the
  // default.
  if (AppState::ServiceEndpoint.Calibration.empty()) {
    AppState::ServiceEndpoint.Calibration = PrimaryServiceEndpoint::DefaultCalibration;
  }
  // Stored before the usage-event and account services are created, so a base read by either finds
  // these options in place.
  WebServiceAddress::Configure(std::move(account.ApiBaseUrl), std::move(account.AccountPageBaseUrl),
                               std::move(account.ExtraCaFile));
  TelemetrySeam::Install(std::make_shared<WebTelemetry::Service>());
  StudioServices::AccountClient() = std::make_shared<WebAccountService>();
}

}  // namespace appweave
