#include "app/ui/framework/RowListController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/ui/ControlSheets.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave {

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether text contains the already folded needle, comparing ASCII letters without case.
bool ContainsFolded(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  const std::size_t last = text.size() - needle.size();
  for (std::size_t i = 0; i <= last; ++i) {
    std::size_t k = 0;
    while (k < needle.size() && FoldAscii(text[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

}  // namespace

RowListController::RowListController(RowListStyle style)
    : style_(style), lastColumnScroll_(std::numeric_limits<float>::quiet_NaN()) {}

RowListController::~RowListController() {
  // The elements hold callbacks into this object: take them back while the tree still lives.
  if (!hostAlive_.expired()) Detach();
}

void RowListController::Attach(engine::ScrollView& host) {
  host_ = &host;
  hostAlive_ = host.weak_from_this();
  // The rows' look comes with the list, whichever document holds the scroll view.
  engine::ControlSheets::Attach(host, UiTexts::kRowListControl);
  content_ = host.contentContainer();
  linesView_ = std::make_shared<RowListView>(style_);
  linesView_->SetName(std::string(UiTexts::kRowGuideLinesName));
  linesView_->AddToClassList(UiTexts::kRowOverlayClass);
  content_->Clear();
  content_->Add(linesView_);
  geometryCallback_ = content_->RegisterCallback<engine::GeometryChangedEvent>(
      [this](engine::GeometryChangedEvent&) { RefreshGeometry(false); });
}

void RowListController::Detach() {
  pendingRefresh_.Reset();
  pendingReveal_.Reset();
  if (content_ != nullptr) {
    content_->UnregisterCallback(geometryCallback_);
    geometryCallback_ = -1;
    content_->Clear();
  }
  if (const auto poll = columnScrollPoll_.lock()) poll->Pause();
  columnScrollPoll_.reset();
  lastColumnScroll_ = std::numeric_limits<float>::quiet_NaN();
  for (auto& slot : sideColumns_) {
    if (slot && slot->container) slot->container->RemoveFromHierarchy();
    slot.reset();
  }
  if (columnsHost_) {
    if (host_ != nullptr && hostParent_ != nullptr) {
      const int index = std::clamp(hostIndex_, 0, hostParent_->childCount());
      hostParent_->Insert(index, host_->shared_from_this());
    }
    columnsHost_->RemoveFromHierarchy();
    columnsHost_.reset();
    hostParent_ = nullptr;
    hostIndex_ = -1;
  }
  rows_.clear();
  roots_.clear();
  host_ = nullptr;
  hostAlive_.reset();
  content_ = nullptr;
  linesView_.reset();
}

void RowListController::SetItems(std::vector<std::string> items, std::span<const int> parents,
                                 const std::vector<bool>* initialExpanded) {
  if (content_ == nullptr) throw engine::NullReferenceException("RowListController::SetItems: not attached to a scroll view");
  const int n = static_cast<int>(items.size());
  if (static_cast<int>(parents.size()) < n) {
    throw engine::ArgumentException("RowListController::SetItems: " + std::to_string(parents.size()) +
                                    " parent indices for " + std::to_string(n) + " labels");
  }
  itemsSource_ = std::move(items);
  ++itemsGeneration_;
  // The row elements of the old list are used again for the new one, index by index: a list set
  // again with the same labels (the studio's bone list after every avatar load) restyles and lays
  // out nothing, and a changed label costs its row alone, not a new element tree. What the old
  // rows showed of their own (marks, selection, hover, a press) goes with them.
  std::vector<std::shared_ptr<RowItemElement>>& reused = reusedElements_;
  reused.clear();
  for (RowRecord& r : rows_) {
    std::shared_ptr<RowItemElement> element = std::move(r.element);
    if (!element || element->parent() != content_) continue;
    // An element keeps its index: only the old rows 0, 1, ... up to the new count serve again.
    if (element->index() == static_cast<int>(reused.size()) && element->index() < n) reused.push_back(std::move(element));
    else element->RemoveFromHierarchy();
  }
  rows_.clear();
  roots_.clear();
  selectedRow_ = -1;

  rows_.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    RowRecord& r = rows_[static_cast<std::size_t>(i)];
    r.index = i;
    r.parent = parents[static_cast<std::size_t>(i)];
    r.expanded = initialExpanded == nullptr || i >= static_cast<int>(initialExpanded->size()) ||
                 (*initialExpanded)[static_cast<std::size_t>(i)];
  }
  for (int j = 0; j < n; ++j) {
    const int p = rows_[static_cast<std::size_t>(j)].parent;
    if (p < 0 || p >= n) roots_.push_back(j);
    else rows_[static_cast<std::size_t>(p)].children.push_back(j);
  }
  // Depth from the roots down (a stack instead of recursion: a deep chain stays cheap).
  hideStack_.clear();
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) hideStack_.push_back(*it);
  for (int r : roots_) rows_[static_cast<std::size_t>(r)].depth = 0;
  while (!hideStack_.empty()) {
    const int row = hideStack_.back();
    hideStack_.pop_back();
    const RowRecord& record = rows_[static_cast<std::size_t>(row)];
    for (const int c : record.children) {
      rows_[static_cast<std::size_t>(c)].depth = record.depth + 1;
      hideStack_.push_back(c);
    }
  }

  for (int o = 0; o < n; ++o) {
    const std::string& label = itemsSource_[static_cast<std::size_t>(o)];
    std::string name(UiTexts::kRowNamePrefix);
    name += std::to_string(o);
    name += UiTexts::kRowNameSeparator;
    name += label;
    if (o < static_cast<int>(reused.size())) {
      std::shared_ptr<RowItemElement>& element = reused[static_cast<std::size_t>(o)];
      element->Rebind(label);
      element->SetName(std::move(name));
      element->EnableInClassList(UiTexts::kRowMarkAClass, false);
      element->EnableInClassList(UiTexts::kRowMarkBClass, false);
      element->SetSelectedClass(false);
      element->SetHoverClass(false);
      rows_[static_cast<std::size_t>(o)].element = std::move(element);
      continue;
    }
    auto element = std::make_shared<RowItemElement>(*content_, o, label);
    element->SetName(std::move(name));
    content_->Add(element);
    element->ExpanderClicked.Add([this](int row) { OnToggleRow(row); });
    element->RowClicked.Add([this](int row) { SelectionChanged.Raise(row); });
    element->RowDroppedOn.Add([this](int from, int to) { RowDropped.Raise(std::make_pair(from, to)); });
    element->PointerEntered.Add([this](int row) { pointerRow_ = row; });
    element->PointerLeft.Add([this](int row) {
      if (pointerRow_ == row) pointerRow_ = -1;
    });
    element->RowDoubleClicked.Add([this](int row) { ItemActivated.Raise(row); });
    rows_[static_cast<std::size_t>(o)].element = std::move(element);
  }
  reused.clear();
  for (auto& slot : sideColumns_) {
    if (slot) RebuildSideColumn(*slot);
  }
  content_->Add(linesView_);  // to the front: the lines are drawn over the rows
  // The new elements get the display and indent the coming visibility pass will give them, so
  // that they are styled and laid out once, not once as created and again by the pass. The
  // records still say "not shown" until that pass.
  ShowRows(ComputeMatches());
  for (RowRecord& r : rows_) r.shown = false;
  RequestRefresh();
}

void RowListController::OnToggleRow(int row) {
  if (!InRange(row)) return;
  RowRecord& r = rows_[static_cast<std::size_t>(row)];
  r.expanded = !r.expanded;
  RequestRefresh();
}

void RowListController::RequestRefresh() {
  if (content_ == nullptr) return;
  pendingRefresh_.Start(*content_, 3, [this] { ApplyVisibility(); });
}

void RowListController::ApplyVisibility() {
  for (RowRecord& r : rows_) r.shown = false;
  ShowRows(ComputeMatches());
  // The expanders repaint themselves when their flags or boxes change: the geometry pass need
  // not repaint them all.
  pendingRefresh_.Start(*content_, 1, [this] { RefreshGeometry(false); });
}

bool RowListController::FilterMatches(std::string_view label) const {
  return !filterFolded_.empty() && ContainsFolded(label, filterFolded_);
}

const std::vector<char>* RowListController::ComputeMatches() {
  const std::size_t n = rows_.size();
  matches_.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    matches_[i] = FilterMatches(itemsSource_[i]) ? 1 : 0;
    rows_[i].element->EnableInClassList(UiTexts::kRowMatchClass, matches_[i] != 0);
  }
  if (filter_.empty()) return nullptr;
  // Every ancestor of a match shows, whatever the order of the indices: each chain is walked up
  // to the first ancestor already walked.
  climbed_.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (matches_[i] == 0) continue;
    int p = rows_[i].parent;
    while (InRange(p) && climbed_[static_cast<std::size_t>(p)] == 0) {
      climbed_[static_cast<std::size_t>(p)] = 1;
      matches_[static_cast<std::size_t>(p)] = 1;
      p = rows_[static_cast<std::size_t>(p)].parent;
    }
  }
  return &matches_;
}

void RowListController::ShowRows(const std::vector<char>* matches) {
  // Rows on the stack have a shown parent (or are roots); pre-order, children in order.
  showStack_.clear();
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) showStack_.emplace_back(*it, 0);
  while (!showStack_.empty()) {
    const auto [row, depth] = showStack_.back();
    showStack_.pop_back();
    RowRecord& r = rows_[static_cast<std::size_t>(row)];
    const bool shown = matches == nullptr || (*matches)[static_cast<std::size_t>(row)] != 0;
    // While a filter is set every row counts as open.
    const bool open = r.expanded || matches != nullptr;
    r.shown = shown;
    RowItemElement& e = *r.element;
    e.style().SetDisplay(shown ? engine::DisplayStyle::Flex : engine::DisplayStyle::None);
    if (shown) {
      e.SetIndent(static_cast<float>(depth) * style_.indent);
      e.SetHasChildren(!r.children.empty());
      e.SetExpanded(open);
    }
    if (open && shown) {
      for (auto it = r.children.rbegin(); it != r.children.rend(); ++it) showStack_.emplace_back(*it, depth + 1);
    } else {
      for (const int c : r.children) HideSubtree(c);
    }
  }
}

void RowListController::HideSubtree(int row) {
  hideStack_.clear();
  hideStack_.push_back(row);
  while (!hideStack_.empty()) {
    RowRecord& r = rows_[static_cast<std::size_t>(hideStack_.back())];
    hideStack_.pop_back();
    r.shown = false;
    if (r.element) r.element->style().SetDisplay(engine::DisplayStyle::None);
    for (const int c : r.children) hideStack_.push_back(c);
  }
}

void RowListController::RefreshGeometry(bool repaintExpanders) {
  if (content_ == nullptr) return;
  for (RowRecord& r : rows_) {
    r.anchor = r.shown && r.element ? r.element->GetAnchor(*content_) : engine::Vector2(0, 0);
  }
  linesView_->SetRows(rows_);
  linesView_->MarkDirtyRepaint();
  SyncSideCells();
  if (repaintExpanders) {
    for (RowRecord& r : rows_) {
      if (r.element) r.element->RepaintExpander();
    }
  }
}

void RowListController::SetSelected(int row) {
  if (InRange(selectedRow_)) rows_[static_cast<std::size_t>(selectedRow_)].element->SetSelectedClass(false);
  selectedRow_ = row;
  if (InRange(row)) rows_[static_cast<std::size_t>(row)].element->SetSelectedClass(true);
}

void RowListController::SetHovered(int row) {
  if (InRange(hoveredRow_)) rows_[static_cast<std::size_t>(hoveredRow_)].element->SetHoverClass(false);
  hoveredRow_ = row;
  if (InRange(row)) rows_[static_cast<std::size_t>(row)].element->SetHoverClass(true);
}

void RowListController::MarkRows(std::span<const int> ids, std::string_view className) {
  const std::unordered_set<int> set(ids.begin(), ids.end());
  for (RowRecord& r : rows_) r.element->EnableInClassList(className, set.contains(r.index));
}

void RowListController::MarkRowsA(std::span<const int> rows) { MarkRows(rows, UiTexts::kRowMarkAClass); }

void RowListController::MarkRowsB(std::span<const int> rows) { MarkRows(rows, UiTexts::kRowMarkBClass); }

void RowListController::ApplyRowStates(std::span<const std::pair<bool, bool>> states) {
  const std::size_t n = std::min(states.size(), rows_.size());
  for (std::size_t i = 0; i < n; ++i) {
    rows_[i].element->SetHoverClass(states[i].first);
    rows_[i].element->SetSelectedClass(states[i].second);
  }
}

std::vector<bool> RowListController::GetExpandedStates() const {
  std::vector<bool> states(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) states[i] = rows_[i].expanded;
  return states;
}

void RowListController::RevealRow(int row) {
  if (!InRange(row) || content_ == nullptr) return;
  bool changed = false;
  for (int p = rows_[static_cast<std::size_t>(row)].parent; InRange(p); p = rows_[static_cast<std::size_t>(p)].parent) {
    RowRecord& ancestor = rows_[static_cast<std::size_t>(p)];
    if (ancestor.expanded) continue;
    ancestor.expanded = true;
    changed = true;
  }
  if (changed) RequestRefresh();
  // A SetItems in between must not scroll to another row (its elements are the old ones).
  const std::uint64_t generation = itemsGeneration_;
  pendingReveal_.Start(*content_, changed ? 6 : 1, [this, row, generation] {
    if (generation == itemsGeneration_ && InRange(row)) ScrollToRow(*rows_[static_cast<std::size_t>(row)].element);
  });
}

void RowListController::ScrollToRow(const engine::VisualElement& element) {
  if (host_ == nullptr) return;
  const engine::Rect v = host_->contentViewport().layout();
  const engine::Vector2 o = host_->scrollOffset();
  const engine::Rect r = element.layout();
  engine::Vector2 next = o;
  if (r.y < o.y) next.y = r.y;
  else if (r.y + r.height > o.y + v.height) next.y = r.y + r.height - v.height;
  host_->SetScrollOffset(next);
}

void RowListController::SetFilter(std::string text) {
  if (content_ == nullptr) throw engine::NullReferenceException("RowListController::SetFilter: not attached to a scroll view");
  filter_ = std::move(text);
  filterFolded_ = filter_;
  for (char& c : filterFolded_) c = FoldAscii(c);
  RequestRefresh();
}

}  // namespace appweave
