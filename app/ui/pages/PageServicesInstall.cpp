#include "app/ui/pages/PageServicesInstall.h"

#include "app/ui/pages/LabeledButton.h"
#include "app/ui/pages/ScrollerAutoHide.h"
#include "app/ui/pages/UiPointerTracker.h"

namespace appweave::ui {

void InstallPageServices() {
  RegisterPageElements();
  UiPointerTracker::InstallPointerOverPanel();
  PageUiEventHooks::Install();
}

}  // namespace appweave::ui
