#include "app/web/WebServicesInstall.h"

#include <memory>

#include "app/web/LocalServiceClient.h"
#include "app/web/PointCloudShader.h"

namespace appweave {

void InstallWebServices(LocalServiceClientOptions options) {
  LocalServiceClientSeam::Install(std::make_shared<LocalServiceClient>(std::move(options)));
  PointCloudShader::Register();
}

}  // namespace appweave
