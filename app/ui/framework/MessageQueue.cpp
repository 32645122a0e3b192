#include "app/ui/framework/MessageQueue.h"

#include <string>
#include <vector>

#include "app/foundation/TextUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/UiPanelBase.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave::ui {

namespace {
using engine::VisualElement;

template <class T = VisualElement>
std::shared_ptr<T> Hold(T& element) {
  return std::static_pointer_cast<T>(element.shared_from_this());
}
}  // namespace

struct MessageQueue::State {
  engine::MonoBehaviour* owner = nullptr;
  std::shared_ptr<MessageQueueStore> store;
  std::shared_ptr<VisualElement> root;
  std::shared_ptr<VisualElement> area;
  std::shared_ptr<VisualElement> listPanel;
  std::shared_ptr<engine::ScrollView> listScroll;
  std::shared_ptr<VisualElement> popup;
  std::shared_ptr<VisualElement> popupButton;
  std::shared_ptr<VisualElement> historyButton;
  std::shared_ptr<engine::Label> popupLabel;
  engine::ScheduledItem* hideTimer = nullptr;  // owned by the popup's scheduler
  std::vector<MessageEntry> batch;             // reused by every burst

  // Sets the label inside element to the text (sized, palette placeholders replaced) and enables
  // the kind's class on element (none for a kind outside 0..3).
  void FormatRow(VisualElement& element, const std::string& text, MessageKind kind) {
    auto& label = ElementQuery::Require<engine::Label>(element, UiTexts::kMessageLabel);
    label.SetText(UiPanelBase::ReplacePlaceholders(
        *root, TextUtil::FormatIntText(UiTexts::kMessageTextSizePercent, text)));
    const int k = static_cast<int>(kind);
    for (int i = 0; i < static_cast<int>(UiTexts::kMessageKindClasses.size()); ++i) {
      element.EnableInClassList(UiTexts::kMessageKindClasses[static_cast<std::size_t>(i)], i == k);
    }
  }

  void FitHeight() {
    if (!UiPanelBase::IsShown(*listPanel)) return;
    float height = 0.0f;
    for (int i = 0; i < listScroll->childCount(); ++i) height += listScroll->ElementAt(i)->layout().height;
    listScroll->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(height));
  }

  void AddRow(const MessageEntry& entry, const std::weak_ptr<State>& self) {
    auto row = std::make_shared<VisualElement>();
    row->AddToClassList(UiTexts::kMessageRowClass);
    auto icon = std::make_shared<VisualElement>();
    icon->SetName(std::string(UiTexts::kMessageIcon));
    icon->pickingMode = engine::PickingMode::Ignore;
    icon->AddToClassList(UiTexts::kMessageIconClass);
    auto label = std::make_shared<engine::Label>();
    label->SetName(std::string(UiTexts::kMessageLabel));
    label->AddToClassList(UiTexts::kMessageLabelClass);
    label->isSelectable = true;
    row->Add(std::move(icon));
    row->Add(std::move(label));
    FormatRow(*row, entry.Text, entry.Kind);
    row->RegisterCallback<engine::GeometryChangedEvent>([self](engine::GeometryChangedEvent&) {
      if (const auto s = self.lock()) s->FitHeight();
    });
    listScroll->Insert(0, std::move(row));
    if (listScroll->childCount() > UiTexts::kMessageRowsShown) listScroll->RemoveAt(UiTexts::kMessageRowsShown);
  }

  void UpdateButtons() {
    const bool labelEmpty = popupLabel->text().empty();
    const bool listOpen = UiPanelBase::IsShown(*listPanel);
    UiPanelBase::SetShown(!labelEmpty && !listOpen, *popup);
    UiPanelBase::SetShown(store->HistorySize() > 0 && labelEmpty && !listOpen, *historyButton);
  }

  void ShowList() {
    UiPanelBase::Show(*listPanel);
    listScroll->SetScrollOffset(engine::Vector2(0.0f, 0.0f));
    if (owner != nullptr) UiPanelBase::RunDeferred(*owner, *listPanel);
  }
};

engine::IEnumerator MessageQueue::DisplayRoutine(std::shared_ptr<State> state) {
  const std::weak_ptr<State> self = state;
  const std::shared_ptr<MessageQueueStore> store = state->store;
  const engine::WaitUntil pending{[store] { return store->HasPending(); }};
  for (;;) {
    co_yield pending;
    // Posts from other threads may arrive while a burst is shown: take until none waits.
    while (store->HasPending()) {
      store->TakePending(state->batch);
      for (const MessageEntry& entry : state->batch) {
        // The popup shows every entry, repeats included; the list only a new one.
        state->FormatRow(*state->popup, entry.Text, entry.Kind);
        if (store->AddToHistory(entry)) state->AddRow(entry, self);
      }
    }
    UiPanelBase::SetShown(!UiPanelBase::IsShown(*state->listPanel), *state->popup);
    UiPanelBase::Hide(*state->historyButton);
    state->popup->AddToClassList(UiTexts::kMessageActiveClass);
    state->hideTimer->ExecuteLater(UiTexts::kMessageActiveMilliseconds);
    co_yield nullptr;
    state->listScroll->SetScrollOffset(engine::Vector2(0.0f, 0.0f));
  }
}

MessageQueue::MessageQueue(engine::MonoBehaviour& owner, std::shared_ptr<MessageQueueStore> store)
    : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.owner = &owner;
  s.store = std::move(store);
  VisualElement& root = UiPanelBase::GetRootElement(owner);
  s.root = Hold(root);
  s.area = Hold(ElementQuery::Require(root, UiTexts::kMessageArea));
  // A container the page left in its flow lies at the top of the view, or wherever the content
  // before it ends, and the area's insets from its lower edge put the area there (above the
  // screen's top on a page whose content is placed absolutely). As a strip along the view's lower
  // edge it takes the area to the view's corner. A container the page placed keeps its place.
  VisualElement* host = s.area->parent();
  if (host != nullptr && host != &root &&
      host->resolvedStyle().Enum<engine::Position>(engine::StyleProperty::Position) == engine::Position::Relative) {
    host->AddToClassList(UiTexts::kMessageAreaHostClass);
  }
  s.listPanel = Hold(ElementQuery::Require(*s.area, UiTexts::kMessageListPanel));
  s.listScroll = Hold(ElementQuery::Require<engine::ScrollView>(*s.listPanel, UiTexts::kMessageListScroll));
  s.popup = Hold(ElementQuery::Require(*s.area, UiTexts::kMessagePopup));
  s.popupButton = Hold<VisualElement>(ElementQuery::Require<engine::Button>(*s.popup, UiTexts::kMessagePopupButton));
  s.historyButton = Hold<VisualElement>(ElementQuery::Require<engine::Button>(*s.area, UiTexts::kMessageHistoryButton));
  s.popupLabel = Hold(ElementQuery::Require<engine::Label>(*s.popup, UiTexts::kMessageLabel));
  auto& closeButton = ElementQuery::Require<engine::Button>(*s.listPanel, UiTexts::kMessageListClose);

  const std::weak_ptr<State> self = state_;
  s.hideTimer = &s.popup->Execute([self] {
    if (const auto st = self.lock()) st->popup->RemoveFromClassList(UiTexts::kMessageActiveClass);
  });
  s.hideTimer->Pause();
  UiPanelBase::Hide({s.popup.get(), s.listPanel.get(), s.historyButton.get()});
  s.popupLabel->SetText(std::string());
  s.listScroll->Clear();
  s.listPanel->RegisterCallback<engine::GeometryChangedEvent>([self](engine::GeometryChangedEvent&) {
    if (const auto st = self.lock()) st->FitHeight();
  });
  const auto showList = [self] {
    if (const auto st = self.lock()) st->ShowList();
  };
  UiPanelBase::OnClick(*s.popupButton, showList);
  UiPanelBase::OnClick(*s.historyButton, showList);
  UiPanelBase::OnClick(closeButton, [self] {
    if (const auto st = self.lock()) UiPanelBase::Hide(*st->listPanel);
  });
  owner.StartCoroutine(ValueWatch::Observe(
      [self] {
        const auto st = self.lock();
        return st && UiPanelBase::IsShown(*st->listPanel);
      },
      [self](bool) {
        if (const auto st = self.lock()) st->UpdateButtons();
      }));
  // The newest history entries, oldest first, so the newest ends on top.
  for (const MessageEntry& entry : s.store->RecentHistory(UiTexts::kMessageRowsShown)) s.AddRow(entry, self);
  owner.StartCoroutine(DisplayRoutine(state_));
}

void MessageQueue::ShowList() { state_->ShowList(); }

void MessageQueue::HideList() { UiPanelBase::Hide(*state_->listPanel); }

}  // namespace appweave::ui
