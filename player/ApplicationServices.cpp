#include "player/ApplicationServices.h"

#include "app/bridges/DeviceBridgesInstall.h"
#include "app/bridges/OscStreamingInstall.h"
#include "app/core/AppCoreService.h"
#include "app/ik/IkHelpersFactoryB.h"
#include "app/ik/IkRigFactory.h"
#include "app/ik/IkStageKinematics.h"
#include "app/pose/PoseKinematicsFactory.h"
#include "app/solver_gen1/BodySolverGen1Factory.h"
#include "app/solver_gen2/SolverGen2Factory.h"
#include "app/web/WebServicesInstall.h"

namespace appweave {

void InstallApplicationServices(LocalServiceClientOptions webOptions) {
  AppCoreService::Install();
  InstallPoseKinematics();
  InstallIkRig();
  InstallIkHelpersB();
  InstallStageKinematics();
  InstallBodySolverGen1();
  InstallSolverGen2();
  InstallOscStreaming();
  InstallDeviceBridges();
  InstallWebServices(std::move(webOptions));
}

}  // namespace appweave
