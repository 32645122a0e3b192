#include "player/ApplicationServices.h"

#include "app/bridges/BridgesService.h"
#include "app/core/AppCoreService.h"
#include "app/ik/IkHelpersFactoryB.h"
#include "app/ik/IkRigFactory.h"
#include "app/ik/IkStageKinematics.h"
#include "app/pose/PoseKinematicsFactory.h"
#include "app/solver_gen1/BodySolverGen1Factory.h"
#include "app/solver_gen2/SolverGen2Factory.h"
#include "app/ui/browser/BuiltInClipSet.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/pages/PageServicesInstall.h"
#include "app/web/WebServicesInstall.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/render/raster/TileRunner.h"
#include "platform/parallel/ParallelFor.h"

namespace appweave {

namespace {

// The rasteriser's tiles write disjoint rows, so they can share the solvers' thread pool.
void RunTilesOnPool(int count, void* context, void (*body)(void* context, int index)) {
  engine::ParallelFor(count, [&](int i) { body(context, i); });
}

}  // namespace

void InstallApplicationServices(LocalServiceClientOptions webOptions) {
  AppCoreService::Install();
  InstallPoseKinematics();
  InstallIkRig();
  InstallIkHelpersB();
  InstallStageKinematics();
  InstallBodySolverGen1();
  InstallSolverGen2();
  InstallBridges();
  // The local-service client, the usage events and the web account (the studio's account
  // refresh runs on the scene's web client).
  InstallWebServices(std::move(webOptions));
  // UI documents read from now on may declare the framework's custom elements.
  RegisterFrameworkElements();
  // ... and the page services' elements; the pointer tracker tells the 3D views about the UI.
  ui::InstallPageServices();
  engine::raster::SetTileRunner(&RunTilesOnPool);
  // The studio's built-in clips, from the files the build ships beside the other resources.
  browser::BuiltInClipSet::RegisterFromFolder((engine::Resources::Folder() / "Studio" / "Clips").string());
}

}  // namespace appweave
