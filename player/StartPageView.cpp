#include "player/StartPageView.h"

#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/pages/AnnouncementPanel.h"
#include "app/ui/pages/PageMessagePresenter.h"
#include "app/ui/pages/PageTexts.h"
#include "app/web/WebApiClient.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/UIDocument.h"

namespace appweave::player {

namespace {

// A document of the resources folder on its own object, drawn on settings' panel.
engine::Ref<engine::UIDocument> AddDocument(engine::GameObject& object, std::shared_ptr<engine::PanelSettings> settings,
                                            const std::string& path, float order) {
  const auto document = object.AddComponent<engine::UIDocument>();
  document->panelSettings = std::move(settings);
  document->sortingOrder = order;
  document->visualTreeAsset = LoadUiDocument(path);
  // Enabling again builds the tree from the asset just set.
  document->SetEnabled(false);
  document->SetEnabled(true);
  return document;
}

}  // namespace

void StartPageView::Awake() {
  RegisterFrameworkElements();
  settings_ = std::make_shared<engine::PanelSettings>();
  const auto pageObject = engine::GameObject::Create("StartPage");
  const auto document = AddDocument(*pageObject, settings_, kFrameDocument, 0.0f);
  LoadUiDocument(std::string(ui::PageTexts::kStartPageDocument))->CloneTree(*document->rootVisualElement());
  const auto presenterObject = engine::GameObject::Create("PageMessagePresenter");
  AddDocument(*presenterObject, settings_, std::string(ui::PageTexts::kPresenterDocument), 1.0f);
  presenterObject->AddComponent<ui::PageMessagePresenter>();
  page_ = pageObject->AddComponent<ui::StartPagePanel>();
  page_->WebClient = WebApiClient::FindOrCreate();
  pageObject->AddComponent<ui::AnnouncementPanel>();
}

}  // namespace appweave::player
