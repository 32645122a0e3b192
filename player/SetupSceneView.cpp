#include "player/SetupSceneView.h"

#include "app/avatar/BackdropCapture.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/PageMessageArea.h"
#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/pages/GuidedFlowPanel.h"
#include "app/ui/pages/GuidedFlowTexts.h"
#include "app/ui/pages/PageMessagePresenter.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/engine/ui/VisualTreeAsset.h"

namespace appweave::player {

namespace {

engine::Ref<engine::UIDocument> Document(const engine::Ref<engine::GameObject>& object,
                                         const std::shared_ptr<engine::PanelSettings>& settings, std::string_view path) {
  auto document = object->AddComponent<engine::UIDocument>();
  document->panelSettings = settings;
  document->visualTreeAsset = LoadUiDocument(std::string(path));
  // Enabled again once the asset is set, so the tree is cloned now.
  document->SetEnabled(false);
  document->SetEnabled(true);
  return document;
}

}  // namespace

void SetupSceneView::Awake() {
  RegisterFrameworkElements();
  // The panel follows Screen (a --screen size or a window resize) by itself.
  settings_ = std::make_shared<engine::PanelSettings>();

  const auto pageObject = engine::GameObject::Create("SetupPage");
  const auto document = Document(pageObject, settings_, ui::GuidedFlowTexts::kSetupPageDocument);
  auto& root = *document->rootVisualElement();
  ui::UiPanelBase::Require(root.Q("BodyGroupSlot"), "BodyGroupSlot");
  LoadUiDocument(std::string(ui::GuidedFlowTexts::kFooterDocument))->CloneTree(*root.Q("BodyGroupSlot"));

  // The overlay first: its start makes it the presenter host the page binds at its own start.
  const auto presenterObject = engine::GameObject::Create("Presenter");
  Document(presenterObject, settings_, ui::PageTexts::kPresenterDocument);
  presenterObject->AddComponent<ui::PageMessagePresenter>();

  const auto flow = pageObject->AddComponent<ui::GuidedFlowPanel>();
  if (DiscoveryPort > 0) {
    flow->DiscoveryOptions.BindPort = 0;
    flow->DiscoveryOptions.Destination = "127.0.0.1";
    flow->DiscoveryOptions.DestinationPort = static_cast<std::uint16_t>(DiscoveryPort);
    flow->DiscoveryOptions.UseInterfaces = false;
  }
  page_ = pageObject->AddComponent<ui::ServiceSetupPanel>();
  page_->backdrop = pageObject->AddComponent<BackdropCapture>();
  page_->HostComponent = page_.shared();
  pageObject->AddComponent<ui::PageMessageArea>();
}

}  // namespace appweave::player
