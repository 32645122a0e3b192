/*
 * Sets the page up once its document is ready, then lets two coroutines run side by side: the
 * chain of steps and the picture slideshow. Both get their web client through Client, and the
 * chain stores the release list here before it asks for an update.
 */
#include "app/ui/pages/StartPagePanel.h"

#include <deque>
#include <utility>

#include "app/avatar/BackdropCapture.h"
#include "app/core/AppState.h"
#include "app/foundation/TransformUtil.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/StartPageFlow.h"
#include "app/web/TextureDownloader.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave::ui {

namespace texts = PageTexts;

StartPagePanel::StartPagePanel() = default;

engine::Ref<WebApiClient> StartPagePanel::Client() {
  // Looked up on first use and then kept; a client set beforehand is used as it is.
  if (!WebClient) WebClient = WebApiClient::FindOrCreate();
  return WebClient;
}

void StartPagePanel::BuildUpdateList(std::span<const VersionRecord> records) {
  updates_.emplace(UpdateChoice::Build(records, engine::Application::version()));
}

std::optional<UpdateEntry> StartPagePanel::FindLatestUpdate(bool otherMajor) const {
  // Before BuildUpdateList has run, the answer is the same as when no update exists.
  if (!updates_) return std::nullopt;
  return updates_->FindLatestUpdate(otherMajor);
}

void StartPagePanel::OnDocumentReady() {
  AppState::ResetToDefaults();
  if (!backdrop) backdrop = gameObject()->AddComponent<BackdropCapture>();
  SetupPageButtons();
  // Of the frame's four edge indicators only the third is full on the start page.
  if (auto* frame = dynamic_cast<CustomFieldElement*>(GetPageControl())) {
    frame->SetIndicatorFlags(PaneFlags{false, false, true, false, false});
  }
  StartPageFlow();
  StartCoroutine(ShowcaseRoutine(this));
  // Built only now because its constructor looks up the document's elements, and held by a shared
  // pointer because the flow calls shared_from_this.
  flow_ = std::make_shared<ui::StartPageFlow>(*this);
  StartCoroutine(ui::StartPageFlow::MainRoutine(flow_));
}

engine::IEnumerator StartPagePanel::ShowcaseRoutine(StartPagePanel* page) {
  engine::VisualElement& host = Require(GetRootElement(*page).Q(texts::kStartShowcaseHost), texts::kStartShowcaseHost);
  engine::VisualElement& showcase = Require(host.Q(texts::kStartShowcase), texts::kStartShowcase);
  // The pictures take the intro video's place.
  if (page->VideoPlayer) {
    page->VideoPlayer->Stop();
    TransformUtil::Hide(page->VideoPlayer);
  }
  const auto reply = page->Client()->FetchRecordListH();
  co_yield reply;
  // A failed or empty reply ends the slideshow here; the loop below relies on a queue with at
  // least one entry.
  if (!reply->Value() || reply->Value()->empty()) co_return;
  std::deque<ShowcaseRecord> queue(reply->Value()->begin(), reply->Value()->end());
  // Makes the first wait negative: at game time 3 with an interval of 5 it is 5 - 103 = -98, so
  // the first picture loads on the next frame.
  float lastSwitch = -100.0f;
  engine::Ref<engine::Texture2D> previous;
  for (;;) {
    ShowcaseRecord record = queue.front();
    queue.pop_front();
    // The record goes to the back, so A, B, C becomes B, C, A and the rotation never runs out.
    queue.push_back(record);
    const float wait = page->ShowcaseInterval - (engine::Time::time() - lastSwitch);
    if (wait > 0.0f) {
      co_yield engine::WaitForSeconds{wait};
    } else {
      co_yield nullptr;
    }
    const auto texture = TextureDownloader::LoadTexture(*page, record.ImageUrl);
    co_yield texture;
    // The element shows nothing but its picture: the picture's tint is what fades.
    if (previous) co_yield UiPanelBase::FadeOutTint(showcase);
    showcase.style().SetBackgroundImage(texture->Value());
    if (previous) {
      // Destroyed only after the element has been given the new picture, so it never shows a
      // destroyed texture.
      engine::Object::Destroy(previous);
      co_yield UiPanelBase::FadeInTint(showcase);
    }
    previous = texture->Value();
    lastSwitch = engine::Time::time();
  }
}

}  // namespace appweave::ui
