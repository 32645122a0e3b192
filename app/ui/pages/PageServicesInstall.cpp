#include "app/ui/pages/PageServicesInstall.h"

#include <memory>

#include "app/ui/pages/ExportFlowService.h"
#include "app/ui/pages/ExportOptionRow.h"
#include "app/ui/pages/LabeledButton.h"
#include "app/ui/pages/ScrollerAutoHide.h"
#include "app/ui/pages/UiPointerTracker.h"

namespace appweave::ui {

void InstallPageServices() {
  RegisterPageElements();
  UiPointerTracker::InstallPointerOverPanel();
  PageUiEventHooks::Install();
  // The take editor starts exports through the framework's seam; a stand-in installed first stays.
  if (!ExportFlowSeam::IsInstalled()) ExportFlowSeam::Install(std::make_shared<ExportFlowService>());
  if (!OptionRowBinderSeam::IsInstalled()) OptionRowBinderSeam::Install(std::make_shared<ExportOptionRow>());
}

}  // namespace appweave::ui
