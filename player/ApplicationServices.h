// The start-up call of libappweave.so: installs every library's implementations behind the
// seams they serve (the application core, pose kinematics, the IK, both body solvers, the
// bridges: OSC streaming, device bridges and export, the web services) and hands the renderer's
// tiles to the thread pool. Referencing each install function here also keeps every library's
// code in the shared library. Call once, on the main thread, before the first scene is built.
#pragma once

#include "app/web/LocalServiceClient.h"

namespace appweave {

void InstallApplicationServices(LocalServiceClientOptions webOptions = {});

}  // namespace appweave
