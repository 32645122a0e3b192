// Start-up hook of the web services library: installs its implementations behind the
// application core's seams (the local-service client), registers the point-cloud component's
// shader and sets the probe endpoint's default calibration text to the camera calibration's
// built-in one. Call once at start-up, on the main thread, before the first scene starts.
#pragma once

#include "app/web/LocalServiceClient.h"

namespace appweave {

void InstallWebServices(LocalServiceClientOptions options = {});

}  // namespace appweave
