#include "player/StreamPageView.h"

#include <memory>
#include <string>

#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/PageMessageArea.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/framework/UserMenuPanel.h"
#include "app/ui/pages/DocumentDialogPanel.h"
#include "app/ui/pages/PageMessagePresenter.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/PanelScaleSetting.h"
#include "app/ui/pages/StreamOutputSection.h"
#include "app/ui/pages/WheelValueAdjuster.h"
#include "app/web/ServiceFileBundle.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UIDocument.h"
#include "player/SceneDocument.h"

namespace appweave::player {

namespace texts = ui::PageTexts;

void StreamPageView::Awake() {
  RegisterFrameworkElements();
  settings_ = std::make_shared<engine::PanelSettings>();
  const auto pageObject = engine::GameObject::Create("StreamPage");
  const auto document = AddSceneDocument(*pageObject, settings_, kFrameDocument, 0.0f);
  engine::VisualElement& root = *document->rootVisualElement();
  LoadUiDocument(std::string(texts::kStreamSectionDocument))
      ->CloneTree(ui::UiPanelBase::Require(root.Q(kSectionColumn), kSectionColumn));
  LoadUiDocument(std::string(texts::kDialogDocument))->CloneTree(root);
  const auto presenterObject = engine::GameObject::Create("PageMessagePresenter");
  AddSceneDocument(*presenterObject, settings_, std::string(texts::kPresenterDocument), 1.0f);
  presenterObject->AddComponent<ui::PageMessagePresenter>();

  page_ = pageObject->AddComponent<ui::UiPagePanel>();
  // The panel's document goes into the page header before the panel starts and looks for it.
  LoadUiDocument(std::string(texts::kDiagnosticsDocument))->CloneTree(page_->GetPageHeader());
  // The header's settings and account buttons with the user menu: its account page, and its
  // settings page with the version (which opens the diagnostics panel) and the UI scale.
  LoadUiDocument(std::string(ui::UiTexts::kPageHeaderMenuDocument))->CloneTree(page_->GetPageHeader());
  pageObject->AddComponent<ui::DocumentDialogPanel>();
  diagnostics_ = pageObject->AddComponent<ui::DiagnosticsPanel>();
  // The diagnostics button uploads the archive of the local tracking service's newest files.
  diagnostics_->ArchiveRoutine = [](std::shared_ptr<ServiceHost::UploadResult> result) {
    return ServiceFileBundle::Run(std::move(result));
  };
  const auto menus = pageObject->AddComponent<ContextMenuPanel>();
  pageObject->AddComponent<ui::PageMessageArea>();
  // The scale of the page's panel (restored from the preferences, Ctrl with plus or minus and the
  // user menu's scale controls change it), the menu itself, and the wheel that nudges the number
  // field with the focus instead of scrolling.
  pageObject->AddComponent<ui::PanelScaleSetting>();
  userMenu_ = pageObject->AddComponent<ui::UserMenuPanel>();
  BindMenuButton(ui::UiTexts::kUserMenuSettingsAnchor, ui::UiTexts::kUserMenuSettingsPage);
  BindMenuButton(ui::UiTexts::kUserMenuMainAnchor, ui::UiTexts::kUserMenuMainPage);
  pageObject->AddComponent<ui::WheelValueAdjuster>();
  menus_ = menus;

  engine::VisualElement& version = ui::UiPanelBase::Require(root.Q(kVersionButton), kVersionButton);
  if (auto* label = dynamic_cast<engine::TextElement*>(&version)) {
    label->SetText(engine::Application::version().empty() ? std::string("Diagnostics") : engine::Application::version());
  }
  const std::weak_ptr<ui::DiagnosticsPanel> panel = diagnostics_.shared();
  ui::UiPanelBase::OnClick(version, [panel] {
    if (const auto shown = panel.lock()) shown->ShowAtMouse();
  });
}

void StreamPageView::BindMenuButton(std::string_view buttonName, std::string_view page) {
  engine::VisualElement& button = ui::UiPanelBase::Require(page_->GetPageHeader().Q(buttonName), buttonName);
  // The press that closes the open page (a press outside the menu) must not open it again at its
  // release: the press's frame is kept and compared with the frame the menu closed in.
  const auto pressFrame = std::make_shared<int>(-1);
  button.RegisterCallback<engine::PointerDownEvent>(
      [pressFrame](engine::PointerDownEvent&) { *pressFrame = engine::Time::frameCount(); },
      engine::TrickleDown::TrickleDown);
  // Held weakly: the button lives in the menu's own panel tree, and a strong hold from its
  // callback would keep the page alive after its scene is gone.
  const std::weak_ptr<ui::UserMenuPanel> held = userMenu_.shared();
  ui::UiPanelBase::OnClick(button, [held, pressFrame, page = std::string(page)] {
    const auto menu = held.lock();
    if (!menu || menu->GetVisiblePageName() == page) return;
    if (menu->LastClosed().Page == page && menu->LastClosed().Frame >= *pressFrame) return;
    if (page == ui::UiTexts::kUserMenuSettingsPage) {
      menu->ShowAboutInfo();
    } else {
      menu->RefreshSignInState();
    }
  });
}

void StreamPageView::Start() { StartCoroutine(BindPresenterRoutine(this)); }

void StreamPageView::BindStreamSections() {
  engine::VisualElement& root = ui::UiPanelBase::GetRootElement(*page_);
  ui::StreamOutputSection::Build(root, page_, menus_, nullptr, true, nullptr);
  ui::StreamControlSection::Arguments arguments;
  arguments.host = page_;
  arguments.allowOptionB = true;
  if (engine::VisualElement* popup = root.Q(texts::kStreamInfoPopup)) arguments.infoPopup = popup->shared_from_this();
  control_ = ui::StreamControlSection::Build(root, std::move(arguments));
}

engine::IEnumerator StreamPageView::BindPresenterRoutine(StreamPageView* view) {
  // One frame on, every panel of the page has started, and a panel's start ends the routines it
  // runs: the sections' watchers, started on the page and its menus now, follow the settings
  // from here on. The presenter has started too and made its overlay the presenter host: the
  // page binds it (the dialog waits on its message) and the cover shown since the first frame
  // fades.
  co_yield nullptr;
  const engine::Ref<ui::UiPagePanel> page = view->page_;
  if (!page || !view->menus_) co_return;
  view->BindStreamSections();
  page->SetupPageButtons();
  page->StartCoroutine(page->CreateRoutineA());
}

}  // namespace appweave::player
