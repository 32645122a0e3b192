// A collapsible tree of rows inside a scroll view, built from a flat list of labels with a
// parent index per label: the studio's object list. The controller owns the rows and every
// decision (tree, depth, which rows show, filter matches, selection, hover and marks, deferred
// refresh, scrolling a row into view) and drives the row elements, the guide-line overlay and up
// to two side columns of per-row elements that stay level with the rows.
//
// Work after a change is deferred and coalesced: toggles, filter keystrokes and SetItems within
// three scheduler updates give one visibility pass, and the geometry (anchors, guide lines, side
// cells) is read one update after it. While a filter is set, every row whose label contains it
// (ordinal, ignoring ASCII case) shows with all its ancestors, open.
//
// Life: detached -> Attach -> SetItems (any number of times) -> Detach. SetItems, SetFilter and
// SetSideColumn need an attached controller; indices out of range are ignored by SetSelected,
// SetHovered, RevealRow and GetSideCell. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/framework/HandlerList.h"
#include "app/ui/framework/RowItemElement.h"
#include "app/ui/framework/RowListStyle.h"
#include "app/ui/framework/RowListView.h"
#include "app/ui/framework/RowRecord.h"
#include "app/ui/framework/UpdateCountdown.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class RowListController {
 public:
  // Builds the element of one side cell for a row (nullptr: the cell stays empty).
  using CellFactory = std::function<std::shared_ptr<engine::VisualElement>(int row)>;

  explicit RowListController(RowListStyle style);
  ~RowListController();
  RowListController(const RowListController&) = delete;
  RowListController& operator=(const RowListController&) = delete;

  HandlerList<int> SelectionChanged;        // a row was clicked
  HandlerList<std::pair<int, int>> RowDropped;  // (dragged row, row dropped on)
  HandlerList<int> ItemActivated;           // a row was double-clicked

  void Attach(engine::ScrollView& host);
  void Detach();
  // Sets every row, one per label. The old rows' elements serve again index by index (row i keeps
  // its element, with the new label and name, without the old marks, selection, hover or press);
  // rows beyond the old count get new ones and the surplus goes. parents[i] is row i's parent (a value outside
  // [0, count) makes a root; at least as many values as labels); initialExpanded, when given, is
  // each row's open state (else every row is open). The parents must form a forest.
  void SetItems(std::vector<std::string> items, std::span<const int> parents,
                const std::vector<bool>* initialExpanded = nullptr);
  void SetSelected(int row);
  void SetHovered(int row);
  void MarkRowsA(std::span<const int> rows);
  void MarkRowsB(std::span<const int> rows);
  // (hovered, selected) per row, for the first rows; the stored selected and hovered rows stay.
  void ApplyRowStates(std::span<const std::pair<bool, bool>> states);
  std::vector<bool> GetExpandedStates() const;
  void SetSideColumn(int side, CellFactory cellFactory, float width);
  engine::VisualElement* GetSideCell(int side, int row) const;
  // Opens every ancestor of the row, then scrolls it into view once the layout follows.
  void RevealRow(int row);
  void SetFilter(std::string text);
  // The geometry pass: anchors from the expanders, the guide lines and the side cells (run one
  // update after each visibility pass and on every layout change of the content).
  void RefreshGeometry(bool repaintExpanders = false);

  int PointerRow() const { return pointerRow_; }
  void SetPointerRow(int row) { pointerRow_ = row; }
  int selectedRow() const { return selectedRow_; }
  int hoveredRow() const { return hoveredRow_; }
  const std::string& filter() const { return filter_; }
  std::span<const RowRecord> rows() const { return rows_; }
  std::span<const int> roots() const { return roots_; }
  engine::ScrollView* host() const { return host_; }
  RowListView* linesView() const { return linesView_.get(); }
  engine::VisualElement* columnsHost() const { return columnsHost_.get(); }
  const RowListStyle& style() const { return style_; }
  const std::vector<std::string>& itemsSource() const { return itemsSource_; }

  // Whether label contains the filter text, ordinal and ignoring ASCII case (false for an
  // empty filter).
  bool FilterMatches(std::string_view label) const;

 private:
  struct SideColumn {
    std::shared_ptr<engine::VisualElement> container;
    engine::VisualElement* inner = nullptr;
    CellFactory cellFactory;
    std::vector<std::shared_ptr<engine::VisualElement>> cells;
  };

  void OnToggleRow(int row);
  void RequestRefresh();
  void ApplyVisibility();
  // Filter matches with every ancestor of a match marked; empty when no filter is set.
  const std::vector<char>* ComputeMatches();
  void ShowRows(const std::vector<char>* matches);
  void HideSubtree(int row);
  void ScrollToRow(const engine::VisualElement& element);
  void MarkRows(std::span<const int> ids, std::string_view className);
  void EnsureColumnsHost();
  void RebuildSideColumn(SideColumn& column);
  void SyncSideCells();
  void SyncSideScroll();
  bool InRange(int row) const { return row >= 0 && row < static_cast<int>(rows_.size()); }

  RowListStyle style_;
  std::vector<RowRecord> rows_;
  std::vector<int> roots_;
  engine::ScrollView* host_ = nullptr;
  std::weak_ptr<engine::VisualElement> hostAlive_;
  engine::VisualElement* content_ = nullptr;
  std::shared_ptr<RowListView> linesView_;
  UpdateCountdown pendingRefresh_;
  UpdateCountdown pendingReveal_;
  engine::CallbackId geometryCallback_ = -1;
  std::array<std::unique_ptr<SideColumn>, 2> sideColumns_;
  std::shared_ptr<engine::VisualElement> columnsHost_;
  engine::VisualElement* hostParent_ = nullptr;
  int hostIndex_ = -1;
  std::weak_ptr<engine::ScheduledItem> columnScrollPoll_;
  float lastColumnScroll_;
  int pointerRow_ = -1;
  int selectedRow_ = -1;
  int hoveredRow_ = -1;
  std::vector<std::string> itemsSource_;
  std::string filter_;
  std::string filterFolded_;
  // Reused by every visibility pass.
  std::vector<char> matches_;
  std::vector<char> climbed_;
  std::vector<std::pair<int, int>> showStack_;
  std::vector<int> hideStack_;
  std::vector<std::shared_ptr<RowItemElement>> reusedElements_;
  // Counts SetItems calls: a reveal asked for before one scrolls nothing.
  std::uint64_t itemsGeneration_ = 0;
};

}  // namespace appweave
