// Start-up hook of the web services library: installs its implementations behind the
// application core's seams (the local-service client) and registers the point-cloud component's
// shader. Call once at start-up, on the main thread, before the first scene starts.
#pragma once

#include "app/web/LocalServiceClient.h"

namespace appweave {

void InstallWebServices(LocalServiceClientOptions options = {});

}  // namespace appweave
