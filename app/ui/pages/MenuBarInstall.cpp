#include "app/ui/pages/MenuBarInstall.h"

#include <string>

#include "app/ui/framework/UiTexts.h"
#include "app/ui/framework/UserMenuPanel.h"
#include "app/ui/pages/DocumentDialogPanel.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/PanelScaleSetting.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/VisualTreeAsset.h"

namespace appweave::ui {

engine::Ref<MenuBarPanel> InstallMenuBar(UiPagePanel& page) {
  engine::GameObject& object = *page.gameObject();
  engine::VisualElement& root = UiPanelBase::GetRootElement(page);
  // The menu lies in the header, over the page's frame, and measures its room against it.
  engine::VisualTreeAsset::Load(UiTexts::kUserMenuDocument)->CloneTree(page.GetPageHeader());
  if (root.Q(PageTexts::kDialog) == nullptr) engine::VisualTreeAsset::Load(PageTexts::kDialogDocument)->CloneTree(root);
  if (!object.GetComponent<UiScaleSetting>()) object.AddComponent<PanelScaleSetting>();
  if (!object.GetComponent<DialogPanel>()) object.AddComponent<DocumentDialogPanel>();
  const engine::Ref<UserMenuPanel> menu = object.AddComponent<UserMenuPanel>();
  // The account page hangs from the bar's account button, the settings page opens from its about
  // button.
  menu->mainAnchorName = std::string(PageTexts::kMenuAccount);
  menu->settingsAnchorName = std::string(PageTexts::kMenuAbout);
  return object.AddComponent<MenuBarPanel>();
}

}  // namespace appweave::ui
