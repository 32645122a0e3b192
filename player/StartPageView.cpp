#include "player/StartPageView.h"

#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/PageMessageArea.h"
#include "app/ui/pages/AnnouncementPanel.h"
#include "app/ui/pages/PageMessagePresenter.h"
#include "app/ui/pages/PageTexts.h"
#include "app/web/WebApiClient.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/UIDocument.h"
#include "player/SceneDocument.h"

namespace appweave::player {

void StartPageView::Awake() {
  RegisterFrameworkElements();
  settings_ = std::make_shared<engine::PanelSettings>();
  const auto pageObject = engine::GameObject::Create("StartPage");
  AddSceneDocument(*pageObject, settings_, kFrameDocument, 0.0f);
  const auto presenterObject = engine::GameObject::Create("PageMessagePresenter");
  AddSceneDocument(*presenterObject, settings_, std::string(ui::PageTexts::kPresenterDocument), 1.0f);
  presenterObject->AddComponent<ui::PageMessagePresenter>();
  page_ = pageObject->AddComponent<ui::StartPagePanel>();
  page_->WebClient = WebApiClient::FindOrCreate();
  // The start page fills the frame's header layer, under the frame's footer: the announcement
  // section there is drawn over the page and takes its clicks, where the page itself would hide
  // it (the page is opaque over the whole screen).
  LoadUiDocument(std::string(ui::PageTexts::kStartPageDocument))->CloneTree(page_->GetPageHeader());
  pageObject->AddComponent<ui::AnnouncementPanel>();
  pageObject->AddComponent<ui::PageMessageArea>();
}

}  // namespace appweave::player
