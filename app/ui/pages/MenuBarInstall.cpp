#include "app/ui/pages/MenuBarInstall.h"

#include <memory>
#include <string>
#include <utility>

#include "app/ui/framework/UiTexts.h"
#include "app/ui/framework/UserMenuPanel.h"
#include "app/ui/pages/DiagnosticsPanel.h"
#include "app/ui/pages/DocumentDialogPanel.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/PanelScaleSetting.h"
#include "app/ui/pages/WheelValueAdjuster.h"
#include "app/web/ServiceFileBundle.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/VisualTreeAsset.h"

namespace appweave::ui {

engine::Ref<MenuBarPanel> InstallMenuBar(UiPagePanel& page) {
  engine::GameObject& object = *page.gameObject();
  engine::VisualElement& root = UiPanelBase::GetRootElement(page);
  // The menu lies in the header, over the page's frame, and measures its room against it.
  engine::VisualTreeAsset::Load(UiTexts::kUserMenuDocument)->CloneTree(page.GetPageHeader());
  if (root.Q(PageTexts::kDialog) == nullptr) engine::VisualTreeAsset::Load(PageTexts::kDialogDocument)->CloneTree(root);
  // The dialog waits for the page's content to show before it takes an answer, and the page flow
  // shows the content only while an item it watches shows: the dialog is one of them.
  page.WatchInPageFlow(UiPanelBase::Require(root.Q(PageTexts::kDialog), PageTexts::kDialog));
  if (!object.GetComponent<UiScaleSetting>()) object.AddComponent<PanelScaleSetting>();
  if (!object.GetComponent<DialogPanel>()) object.AddComponent<DocumentDialogPanel>();
  // The diagnostics panel floats over the page; the user menu's version label opens it at the
  // pointer, and its button uploads the archive of the local service's newest files. The wheel
  // nudges its focused number field instead of scrolling the page.
  if (!object.GetComponent<FloatingPanel>()) {
    engine::VisualTreeAsset::Load(PageTexts::kDiagnosticsDocument)->CloneTree(page.GetPageHeader());
    const engine::Ref<DiagnosticsPanel> diagnostics = object.AddComponent<DiagnosticsPanel>();
    diagnostics->ArchiveRoutine = [](std::shared_ptr<ServiceHost::UploadResult> result) {
      return ServiceFileBundle::Run(std::move(result));
    };
  }
  if (!object.GetComponent<WheelValueAdjuster>()) object.AddComponent<WheelValueAdjuster>();
  const engine::Ref<UserMenuPanel> menu = object.AddComponent<UserMenuPanel>();
  // The account page hangs from the bar's account button, the settings page opens from its about
  // button.
  menu->mainAnchorName = std::string(PageTexts::kMenuAccount);
  menu->settingsAnchorName = std::string(PageTexts::kMenuAbout);
  return object.AddComponent<MenuBarPanel>();
}

}  // namespace appweave::ui
