/*
 * Runs the news as a coroutine: it fetches the list, queues the published entries not yet in the
 * seen list, waits for the page content to show, then presents the entries one by one in a footer
 * section that they share. Each entry starts its own picture routine and holds the loop until an
 * enabled confirm button is clicked, which stores the id before the next entry appears. The
 * section is hidden again and done called after the last one.
 */
#include "app/ui/pages/AnnouncementPanel.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/pages/PageTexts.h"
#include "app/web/TextureDownloader.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/Toggle.h"

namespace appweave::ui {

using engine::VisualElement;
namespace texts = PageTexts;

namespace {

VisualElement& SectionPart(VisualElement& section, std::string_view name) {
  return UiPanelBase::Require(section.Q(name), name);
}

// Hidden visibility keeps the element's place in the layout, so the section does not jump while a
// picture loads. Clearing the inline value hands the choice back to the style sheets.
void SetVisible(VisualElement& element, bool visible) {
  if (visible) {
    element.style().Clear(engine::StyleProperty::Visibility);
  } else {
    element.style().Set(engine::StyleProperty::Visibility, engine::StyleData::FromEnum(engine::Visibility::Hidden));
  }
}

}  // namespace

AnnouncementPanel::AnnouncementPanel() : SeenIds(std::string(texts::kAnnouncementSeenKey), std::vector<std::int32_t>{0}) {}

engine::IEnumerator AnnouncementPanel::ShowRoutine(UiPagePanel& page, engine::Ref<WebApiClient> client,
                                                   std::function<void(bool)> done) {
  return Run(this, &page, std::move(client), std::move(done));
}

engine::IEnumerator AnnouncementPanel::Run(AnnouncementPanel* panel, UiPagePanel* page, engine::Ref<WebApiClient> client,
                                           std::function<void(bool)> done) {
  const std::vector<std::int32_t> seen = panel->SeenIds.Get();
  const auto reply = client->FetchRecordListI();
  co_yield reply;
  // No value means the fetch failed, which is reported as false; an empty queue further down still
  // counts as success.
  if (!reply->Value()) {
    done(false);
    co_return;
  }
  std::deque<ListEntryRecord> queue;
  for (const ListEntryRecord& record : *reply->Value()) {
    // With seen [0, 4] and published entries 4 and 7, only 7 is queued.
    if (record.Published && std::find(seen.begin(), seen.end(), record.Id) == seen.end()) queue.push_back(record);
  }
  if (queue.empty()) {
    done(true);
    co_return;
  }
  VisualElement& section = SectionPart(page->GetPageFooter(), texts::kAnnouncementSection);
  auto& title = static_cast<engine::TextElement&>(
      UiPanelBase::Require(dynamic_cast<engine::TextElement*>(section.Q(texts::kAnnouncementTitle)), texts::kAnnouncementTitle));
  auto& text = static_cast<engine::TextElement&>(
      UiPanelBase::Require(dynamic_cast<engine::TextElement*>(section.Q(texts::kAnnouncementText)), texts::kAnnouncementText));
  auto& tick = static_cast<engine::Toggle&>(
      UiPanelBase::Require(dynamic_cast<engine::Toggle*>(section.Q(texts::kAnnouncementTick)), texts::kAnnouncementTick));
  VisualElement& confirm = SectionPart(section, texts::kAnnouncementConfirm);

  // The id of the announcement on show, for the link events.
  const auto shownId = std::make_shared<std::int32_t>(0);
  UiPanelBase::RegisterSharedHandlers(text);
  // The shared id is read when a link is clicked, so this one handler reports whichever entry is
  // then on show.
  text.RegisterCallback<engine::PointerUpLinkTagEvent>([shownId](engine::PointerUpLinkTagEvent& event) {
    Telemetry::Send(9, 0, {{std::string(texts::kEventKeyAnnouncementId), *shownId},
                           {std::string(texts::kEventKeyAction), event.linkID}});
  });
  VisualElement* confirmButton = &confirm;
  tick.RegisterValueChangedCallback([confirmButton](engine::ChangeEvent<bool>& change) {
    confirmButton->SetEnabled(change.newValue);
  });

  UiPanelBase::Show(section);
  UiPagePanel::ResetInlineStyles(section);
  while (!UiPanelBase::IsShown(page->GetPageContent())) co_yield nullptr;
  panel->StartCoroutine(page->CreateRoutineC(section));

  VisualElement& root = UiPanelBase::GetRootElement(*page);
  while (!queue.empty()) {
    const ListEntryRecord current = queue.front();
    queue.pop_front();
    *shownId = current.Id;
    title.SetText(current.Title);
    text.SetText(UiPanelBase::ReplacePlaceholders(root, current.Text));
    // Stops the previous entry's picture routine, so a slow download cannot put its picture under
    // the new text.
    if (panel->picture_) panel->StopCoroutine(panel->picture_);
    panel->picture_ = panel->StartCoroutine(PictureRoutine(panel, current.PictureUrl));
    // An entry that needs acknowledgement starts unticked with confirm disabled; others start
    // ticked and enabled. Setting the tick without notification skips the change callback, so the
    // button is set explicitly.
    tick.SetValueWithoutNotify(!current.RequiresAck);
    confirm.SetEnabled(!current.RequiresAck);
    UiPanelBase::SetShown(current.RequiresAck, tick);
    // Click events reach a disabled button too: only a click while it is enabled confirms.
    for (;;) {
      const auto choice = UiPanelBase::WaitForChoice({&confirm});
      co_yield choice;
      if (confirm.enabledSelf()) break;
    }
    Telemetry::Send(9, 7, {{std::string(texts::kEventKeyAnnouncementId), current.Id}});
    // Reads the list again instead of using the copy taken at the start, which lacks ids confirmed
    // during this run: from [0], confirming 5 and then 7 stores [0, 5] and then [0, 5, 7].
    std::vector<std::int32_t> stored = panel->SeenIds.Get();
    stored.push_back(current.Id);
    panel->SeenIds.Set(stored);
  }
  UiPanelBase::Hide(section);
  done(true);
}

engine::IEnumerator AnnouncementPanel::PictureRoutine(AnnouncementPanel* panel, std::string address) {
  VisualElement& picture = SectionPart(panel->GetComponent<UiPagePanel>()->GetPageFooter(), texts::kAnnouncementPicture);
  // Kept so that the old texture is destroyed only after the new one has replaced it. With an
  // empty address the routine ends early, leaving the old texture set but hidden.
  const engine::Ref<engine::Texture> previous = picture.style().backgroundImage();
  SetVisible(picture, false);
  if (address.empty()) co_return;
  const auto texture = TextureDownloader::LoadTexture(*panel, std::move(address));
  co_yield texture;
  picture.style().SetBackgroundImage(texture->Value());
  if (previous) engine::Object::Destroy(previous);
  SetVisible(picture, true);
}

}  // namespace appweave::ui
