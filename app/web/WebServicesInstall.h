// Start-up hook of the web services library: installs its implementations behind the
// application core's seams: the local-service client, the usage events (ITelemetry, queued in the
// preference store and uploaded by the scene's WebApiClient) and the web account
// (StudioServices::AccountClient(), on the scene's WebApiClient); registers the point-cloud
// component's shader and sets the probe endpoint's default calibration text to the camera
// calibration's built-in one. Call once at start-up, on the main thread, before the first scene
// starts.
#pragma once

#include <string>

#include "app/web/LocalServiceClient.h"

namespace appweave {

// Where the web account is; empty texts leave each to its environment variable and preference
// (WebServiceAddress).
struct WebAccountOptions {
  std::string ApiBaseUrl;
  std::string AccountPageBaseUrl;
  // A PEM file of further certificate authorities for the web calls (tests' own servers).
  std::string ExtraCaFile;
};

void InstallWebServices(LocalServiceClientOptions options = {}, WebAccountOptions account = {});

}  // namespace appweave
