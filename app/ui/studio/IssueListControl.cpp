/*
 * Shows issues as rows made from a template, with a count, a summary and a marker. The open state
 * is kept as a class on the root and the item count as the list's child count, so both are read
 * back from the elements. SetItems therefore fills the list before it calls SetOpen, which refuses
 * to open without rows. Size changes of the frame or a row lead to FitListHeight, which sets the
 * list's height while it is open.
 */
#include "app/ui/studio/IssueListControl.h"

#include <algorithm>

#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/StudioPanelTexts.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave {
namespace {

template <class T = engine::VisualElement>
std::shared_ptr<T> Part(engine::VisualElement& root, const char* name) {
  // shared_from_this gives a pointer to the base type, hence the cast back to the type that
  // Require was asked for.
  return std::static_pointer_cast<T>(ui::ElementQuery::Require<T>(root, name).shared_from_this());
}

// Exactly one of the two classes is set at a time, so a style sheet can address either state
// directly.
void ShowState(engine::VisualElement& element, bool flagged) {
  element.EnableInClassList(StudioPanelTexts::kIssueFlaggedClass, flagged);
  element.EnableInClassList(StudioPanelTexts::kIssueUnflaggedClass, !flagged);
}

}  // namespace

// The root must already be owned by a shared_ptr, or shared_from_this throws.
IssueListControl::IssueListControl(engine::VisualElement& root, std::shared_ptr<const engine::VisualTreeAsset> rowTemplate)
    : root_(root.shared_from_this()), rowTemplate_(std::move(rowTemplate)) {
  marker_ = Part(root, StudioPanelTexts::kIssueMarker);
  countLabel_ = Part<engine::TextElement>(root, StudioPanelTexts::kIssueCount);
  summaryLabel_ = Part<engine::TextElement>(root, StudioPanelTexts::kIssueSummary);
  list_ = Part<engine::ScrollView>(root, StudioPanelTexts::kIssueList);
  frame_ = Part(root, StudioPanelTexts::kIssueFrame);
  ui::UiPanelBase::OnClick(ui::ElementQuery::Require(root, StudioPanelTexts::kIssueToggle), [this] { ToggleOpen(); });
  ui::UiPanelBase::OnClick(ui::ElementQuery::Require(root, StudioPanelTexts::kIssueClose), [this] { SetOpen(false); });
  frameCallback_ = frame_->RegisterCallback<engine::GeometryChangedEvent>([this](engine::GeometryChangedEvent&) { FitListHeight(); });
  frameRegistered_ = true;
  // Comes last because it writes to all the parts found above.
  SetItems({});
}

IssueListControl::~IssueListControl() {
  Reset();
  // The buttons' actions reach this control: take them away with it.
  for (const char* name : {StudioPanelTexts::kIssueToggle, StudioPanelTexts::kIssueClose}) {
    // Q gives null for a button that is gone, which is passed over here; Require would throw from
    // a destructor.
    if (engine::VisualElement* button = root_->Q(name)) ui::UiPanelBase::OnClick(*button, [] {});
  }
}

void IssueListControl::SetItems(std::vector<IssueItem> items) {
  // The stable sort keeps the given order within each group: plain A, flagged B, plain C, flagged
  // D become B, D, A, C.
  std::stable_sort(items.begin(), items.end(), [](const IssueItem& a, const IssueItem& b) { return a.flagged && !b.flagged; });
  list_->Clear();
  for (const IssueItem& item : items) {
    std::shared_ptr<engine::VisualElement> row = rowTemplate_->Instantiate();
    ui::ElementQuery::Require<engine::TextElement>(*row, StudioPanelTexts::kIssueRowText).SetText(item.text);
    ShowState(ui::ElementQuery::Require(*row, StudioPanelTexts::kIssueRowState), item.flagged);
    // The row dies with the next rebuild, and its callback with it.
    row->RegisterCallback<engine::GeometryChangedEvent>([this](engine::GeometryChangedEvent&) { FitListHeight(); });
    list_->Add(row);
  }
  // The old scroll offset belonged to the previous rows.
  list_->SetScrollOffset(engine::Vector2(0.0f, 0.0f));
  const auto count = static_cast<std::int32_t>(items.size());
  if (count == 1) {
    countLabel_->SetText(StudioPanelTexts::kIssueCountOne);
  } else {
    std::string text = StudioPanelTexts::kIssueCountFormat;
    // The format must contain "{0}": without it find returns npos and replace throws
    // std::out_of_range. A count of zero takes this path too.
    text.replace(text.find("{0}"), 3, std::to_string(count));
    countLabel_->SetText(text);
  }
  summaryLabel_->SetText(items.empty() ? std::string() : items.front().text);
  firstFlagged_.reset();
  // After the sort the first item is flagged if any is, so looking at the front is enough.
  if (!items.empty() && items.front().flagged) firstFlagged_ = items.front().text;
  ShowState(*marker_, std::any_of(items.begin(), items.end(), [](const IssueItem& i) { return i.flagged; }));
  // Applies the current state to the new row count: an open list that has become empty closes, and
  // the marker is shown or hidden to match.
  SetOpen(IsOpen());
}

bool IssueListControl::IsOpen() const { return root_->ClassListContains(StudioPanelTexts::kIssueOpenClass); }

void IssueListControl::SetOpen(bool open) {
  const bool hasRows = GetItemCount() > 0;
  const bool effective = open && hasRows;
  root_->EnableInClassList(StudioPanelTexts::kIssueOpenClass, effective);
  // With three rows the marker shows while closed and hides while open; with no rows it stays
  // hidden.
  ui::UiPanelBase::SetShown(hasRows && !effective, *marker_);
}

void IssueListControl::ToggleOpen() { SetOpen(!IsOpen()); }

void IssueListControl::Reset() {
  // The flag lets Reset run more than once, as it does when the destructor follows an explicit
  // call.
  if (frameRegistered_) {
    frame_->UnregisterCallback(frameCallback_);
    frameRegistered_ = false;
  }
  SetOpen(false);
  SetItems({});
}

std::int32_t IssueListControl::GetItemCount() const { return list_->childCount(); }

std::optional<std::string> IssueListControl::FirstFlaggedText() const { return firstFlagged_; }

bool IssueListControl::ContainsElement(const engine::VisualElement* element) const {
  return element != nullptr && root_->Contains(*element);
}

void IssueListControl::FitListHeight() {
  // Layout events can also arrive while the list is closed; the height set earlier is then left
  // alone.
  if (!IsOpen()) return;
  double height = 0.0;
  for (int i = 0; i < list_->childCount(); ++i) height += list_->ElementAt(i)->layout().height;
  list_->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(static_cast<float>(height)));
}

}  // namespace appweave
