#include "app/ui/framework/RowListController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <algorithm>
#include <vector>

#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/TextElement.h"
#include "tests/app/ui/framework/ListsTestSupport.h"

namespace appweave {
namespace {

using engine::DisplayStyle;
using engine::PlayerLoop;

constexpr double kFrame = 1.0 / 60.0;
constexpr float kRowHeight = 20.0f;  // RowList.sheet
constexpr float kTolPx = 0.01f;

RowListStyle StudioStyle() { return RowListStyle{24.0f, 2.0f, 12.0f, engine::Color(0.75f, 0.75f, 0.75f, 1)}; }

class RowListControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    panel_ = std::make_unique<engine::Panel>();
    panel_->SetScreenSize(800, 600);
    engine::VisualElement& root = panel_->visualTree();
    root.AddStyleSheet(test_support::LoadSheet("RowList.sheet"));
    frame_ = std::make_shared<engine::VisualElement>();
    frame_->SetName("frame");
    frame_->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(200));
    frame_->style().Set(engine::StyleProperty::FlexDirection, engine::StyleData::FromEnum(engine::FlexDirection::Row));
    root.Add(frame_);
    auto before = std::make_shared<engine::VisualElement>();
    before->SetName("before");
    frame_->Add(before);
    auto host = std::make_shared<engine::ScrollView>();
    host->SetName("host");
    host->style().SetNumber(engine::StyleProperty::FlexGrow, 1);
    host_ = host.get();
    frame_->Add(host);
    controller_ = std::make_unique<RowListController>(StudioStyle());
    controller_->Attach(*host_);
  }
  void TearDown() override {
    controller_.reset();
    panel_.reset();
    PlayerLoop::Reset();
  }

  const RowRecord& Row(int i) const { return controller_->rows()[static_cast<std::size_t>(i)]; }
  bool Displayed(int i) const {
    return Row(i).element->style().Get(engine::StyleProperty::Display).enumValue == static_cast<int>(DisplayStyle::Flex);
  }
  std::vector<int> ShownRows() const {
    std::vector<int> shown;
    for (const RowRecord& r : controller_->rows()) {
      if (r.shown) shown.push_back(r.index);
    }
    return shown;
  }

  std::unique_ptr<engine::Panel> panel_;
  std::shared_ptr<engine::VisualElement> frame_;
  engine::ScrollView* host_ = nullptr;
  std::unique_ptr<RowListController> controller_;
};

TEST_F(RowListControllerTest, SetItemsBuildsTheForestAndShowsItThreeUpdatesLater) {
  // Parents: 4 -> roots are 0 (-1), 3 (parent 7 = the row count) and 5 (-3); 1, 2 below 0; 4 below 2;
  // 6 below 5.
  const std::vector<int> parents = {-1, 0, 0, 7, 2, -3, 5};
  controller_->SetItems({"Hips", "Spine", "Chest", "Prop", "Neck", "Camera", "Lens"}, parents);
  EXPECT_EQ(std::vector<int>(controller_->roots().begin(), controller_->roots().end()), (std::vector<int>{0, 3, 5}));
  EXPECT_EQ(Row(0).children, (std::vector<int>{1, 2}));
  EXPECT_EQ(Row(2).children, (std::vector<int>{4}));
  EXPECT_EQ(Row(4).depth, 2);
  EXPECT_EQ(Row(6).depth, 1);
  EXPECT_EQ(Row(4).element->name(), "Row4:Neck");
  // The overlay is drawn over the rows: last child of the content.
  engine::VisualElement* content = host_->contentContainer();
  EXPECT_EQ(content->ElementAt(content->childCount() - 1), controller_->linesView());

  PlayerLoop::RunFrames(2, kFrame);
  EXPECT_TRUE(ShownRows().empty());
  PlayerLoop::RunFrame(kFrame);
  EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(Displayed(4));
  // Indent 24 per depth; the rows stand in label order (row 4 is the fifth line).
  PlayerLoop::RunFrame(kFrame);
  EXPECT_NEAR(Row(4).element->indentSpacer().layout().width, 48.0f, kTolPx);
  EXPECT_NEAR(Row(4).element->layout().y, 4 * kRowHeight, kTolPx);
  EXPECT_FALSE(Row(3).element->expander().hasChildren());
  // The geometry pass placed the anchors at the expanders' centres (16 x 16 after the indent).
  EXPECT_NEAR(Row(4).anchor.x, 48 + 8, kTolPx);
  EXPECT_NEAR(Row(4).anchor.y, 4 * kRowHeight + 10, kTolPx);
  EXPECT_FALSE(controller_->linesView()->segments().empty());

  // Too few parents is the caller's error, reported.
  EXPECT_THROW(controller_->SetItems({"a", "b"}, std::vector<int>{-1}), engine::ArgumentException);
}

TEST_F(RowListControllerTest, CollapsingHidesEveryDescendantAndKeepsTheirOwnFlags) {
  controller_->SetItems({"a", "b", "c", "d"}, std::vector<int>{-1, 0, 1, 1});
  PlayerLoop::RunFrames(3, kFrame);
  Row(1).element->ExpanderClicked.Raise(1);  // collapse b: c, d hide
  Row(0).element->ExpanderClicked.Raise(0);  // and a, within the same three updates
  PlayerLoop::RunFrames(2, kFrame);
  EXPECT_EQ(ShownRows().size(), 4u);  // one pass, three updates after the last request
  PlayerLoop::RunFrame(kFrame);
  EXPECT_EQ(ShownRows(), (std::vector<int>{0}));
  EXPECT_FALSE(Row(0).element->expander().expanded());
  EXPECT_EQ(controller_->GetExpandedStates(), (std::vector<bool>{false, false, true, true}));
  Row(0).element->ExpanderClicked.Raise(0);
  PlayerLoop::RunFrames(3, kFrame);
  EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1}));  // b keeps its own collapsed state

  // The states passed back to SetItems restore the look.
  const std::vector<bool> states = controller_->GetExpandedStates();
  controller_->SetItems({"a", "b", "c", "d"}, std::vector<int>{-1, 0, 1, 1}, &states);
  PlayerLoop::RunFrames(3, kFrame);
  EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1}));
}

// A complete binary tree in which every parent has a higher index than its children: heap
// position k sits at index n - 1 - k.
struct ReversedHeap {
  std::vector<std::string> labels;
  std::vector<int> parents;
  explicit ReversedHeap(int n) {
    for (int i = 0; i < n; ++i) {
      const int k = n - 1 - i;
      labels.push_back("Node " + std::to_string(k));
      parents.push_back(k == 0 ? -1 : n - 1 - (k - 1) / 2);
    }
  }
  static int IndexOf(int n, int k) { return n - 1 - k; }
};

TEST_F(RowListControllerTest, FilterShowsEveryMatchWithAllItsAncestorsWhateverTheIndexOrder) {
  constexpr int kRows = 2000;
  ReversedHeap tree(kRows);
  // Two deep matches (heap positions 1500 and 1999) in upper case; the filter is lower case.
  tree.labels[static_cast<std::size_t>(ReversedHeap::IndexOf(kRows, 1500))] = "LEFT Target";
  tree.labels[static_cast<std::size_t>(ReversedHeap::IndexOf(kRows, 1999))] = "TARGETED";
  std::vector<bool> collapsed(kRows, false);
  controller_->SetItems(tree.labels, tree.parents, &collapsed);
  PlayerLoop::RunFrames(3, kFrame);
  EXPECT_EQ(ShownRows(), (std::vector<int>{ReversedHeap::IndexOf(kRows, 0)}));

  controller_->SetFilter("target");
  PlayerLoop::RunFrames(2, kFrame);
  EXPECT_EQ(ShownRows().size(), 1u);
  PlayerLoop::RunFrame(kFrame);
  // The matches and every heap ancestor: 1500 -> 749 -> 374 -> 186 -> 92 -> 45 -> 22 -> 10 -> 4
  // -> 1 -> 0 and 1999 -> 999 -> 499 -> 249 -> 124 -> 61 -> 30 -> 14 -> 6 -> 2 -> 0.
  std::vector<int> expected;
  for (int k : {0, 1, 4, 10, 22, 45, 92, 186, 374, 749, 1500, 2, 6, 14, 30, 61, 124, 249, 499, 999, 1999}) {
    expected.push_back(ReversedHeap::IndexOf(kRows, k));
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ShownRows(), expected);
  // Only the matches carry the match class; a collapsed ancestor shows open, flag kept.
  const int root = ReversedHeap::IndexOf(kRows, 0);
  const int match = ReversedHeap::IndexOf(kRows, 1500);
  EXPECT_TRUE(Row(match).element->ClassListContains(UiTexts::kRowMatchClass));
  EXPECT_FALSE(Row(root).element->ClassListContains(UiTexts::kRowMatchClass));
  EXPECT_TRUE(Row(root).element->expander().expanded());
  EXPECT_FALSE(Row(root).expanded);

  // Clearing the filter shows the tree by its flags again.
  controller_->SetFilter("");
  PlayerLoop::RunFrames(3, kFrame);
  EXPECT_EQ(ShownRows(), (std::vector<int>{root}));
  EXPECT_FALSE(Row(root).element->expander().expanded());
  EXPECT_FALSE(Row(match).element->ClassListContains(UiTexts::kRowMatchClass));
}

TEST_F(RowListControllerTest, RevealRowOpensCollapsedAncestorsAndScrollsAtTheSixthUpdate) {
  // 2,000 rows: a root with 1,999 children, all collapsed; row 1,500 is the 1,500th child.
  constexpr int kRows = 2000;
  std::vector<std::string> labels;
  std::vector<int> parents;
  for (int i = 0; i < kRows; ++i) {
    labels.push_back("Bone " + std::to_string(i));
    parents.push_back(i == 0 ? -1 : 0);
  }
  std::vector<bool> collapsed(kRows, false);
  controller_->SetItems(labels, parents, &collapsed);
  PlayerLoop::RunFrames(4, kFrame);
  ASSERT_EQ(host_->scrollOffset().y, 0.0f);

  controller_->RevealRow(1500);
  EXPECT_TRUE(Row(0).expanded);
  PlayerLoop::RunFrames(5, kFrame);
  EXPECT_EQ(host_->scrollOffset().y, 0.0f);
  PlayerLoop::RunFrame(kFrame);
  // Row 1,500 is the 1,501st line: its bottom aligns with the viewport's bottom (200 high).
  EXPECT_NEAR(host_->scrollOffset().y, 1501 * kRowHeight - 200, kTolPx);

  // Ancestors all open: no refresh, the scroll comes at the next update (up to row 3).
  controller_->RevealRow(3);
  PlayerLoop::RunFrame(kFrame);
  EXPECT_NEAR(host_->scrollOffset().y, 3 * kRowHeight, kTolPx);
  controller_->RevealRow(-1);
  controller_->RevealRow(kRows);  // out of range: nothing
}

TEST_F(RowListControllerTest, SelectionHoverMarksAndPointerRow) {
  controller_->SetItems({"a", "b", "c"}, std::vector<int>{-1, -1, -1});
  auto selected = [&](int i) { return Row(i).element->backdrop().ClassListContains(UiTexts::kRowSelectedClass); };
  controller_->SetSelected(1);
  EXPECT_TRUE(selected(1));
  controller_->SetSelected(5);  // out of range: the old class goes, nothing is marked
  EXPECT_EQ(controller_->selectedRow(), 5);
  EXPECT_FALSE(selected(0) || selected(1) || selected(2));
  controller_->SetSelected(2);
  controller_->SetSelected(-1);
  EXPECT_FALSE(selected(2));
  EXPECT_EQ(controller_->selectedRow(), -1);

  controller_->MarkRowsA(std::vector<int>{2, 2, 9});
  controller_->MarkRowsB(std::vector<int>{0});
  EXPECT_TRUE(Row(2).element->ClassListContains(UiTexts::kRowMarkAClass));
  EXPECT_FALSE(Row(0).element->ClassListContains(UiTexts::kRowMarkAClass));
  EXPECT_TRUE(Row(0).element->ClassListContains(UiTexts::kRowMarkBClass));
  controller_->MarkRowsA(std::vector<int>{});
  EXPECT_FALSE(Row(2).element->ClassListContains(UiTexts::kRowMarkAClass));

  controller_->SetHovered(0);
  controller_->ApplyRowStates(std::vector<std::pair<bool, bool>>{{false, true}, {true, false}});
  EXPECT_FALSE(Row(0).element->backdrop().ClassListContains(UiTexts::kRowHoverClass));
  EXPECT_TRUE(selected(0));
  EXPECT_TRUE(Row(1).element->backdrop().ClassListContains(UiTexts::kRowHoverClass));
  EXPECT_EQ(controller_->hoveredRow(), 0);  // the stored rows stay

  Row(1).element->PointerEntered.Raise(1);
  EXPECT_EQ(controller_->PointerRow(), 1);
  Row(2).element->PointerLeft.Raise(2);  // not the stored row: kept
  EXPECT_EQ(controller_->PointerRow(), 1);
  Row(1).element->PointerLeft.Raise(1);
  EXPECT_EQ(controller_->PointerRow(), -1);

  std::vector<int> activated, clicked;
  controller_->ItemActivated.Add([&](int row) { activated.push_back(row); });
  controller_->SelectionChanged.Add([&](int row) { clicked.push_back(row); });
  Row(2).element->RowDoubleClicked.Raise(2);
  Row(0).element->RowClicked.Raise(0);
  EXPECT_EQ(activated, (std::vector<int>{2}));
  EXPECT_EQ(clicked, (std::vector<int>{0}));
  EXPECT_EQ(controller_->selectedRow(), -1);  // the caller moves the highlight
}

TEST_F(RowListControllerTest, SideColumnsStayLevelWithTheirRowsAndDetachRestoresTheHost) {
  controller_->SetItems({"a", "b", "c"}, std::vector<int>{-1, 0, -1});
  // Column 1 first: column 0 still lands left of the scroll view.
  controller_->SetSideColumn(1, [](int row) {
    return row == 1 ? nullptr : std::make_shared<engine::Label>("cell " + std::to_string(row));
  }, 40);
  controller_->SetSideColumn(0, nullptr, 30);
  engine::VisualElement* columns = controller_->columnsHost();
  ASSERT_NE(columns, nullptr);
  EXPECT_EQ(frame_->IndexOf(*columns), 1);  // where the scroll view stood
  ASSERT_EQ(columns->childCount(), 3);
  EXPECT_EQ(columns->ElementAt(0)->name(), UiTexts::kRowSideColumnNames[0]);
  EXPECT_EQ(columns->ElementAt(1), host_);
  EXPECT_EQ(columns->ElementAt(2)->name(), UiTexts::kRowSideColumnNames[1]);
  EXPECT_EQ(controller_->GetSideCell(1, 1)->childCount(), 0);  // the factory gave none
  EXPECT_EQ(controller_->GetSideCell(1, 2)->childCount(), 1);
  EXPECT_EQ(controller_->GetSideCell(1, 3), nullptr);

  PlayerLoop::RunFrames(4, kFrame);
  engine::VisualElement* cell = controller_->GetSideCell(1, 2);
  EXPECT_EQ(cell->style().Get(engine::StyleProperty::Top).length.value, Row(2).element->layout().y);
  EXPECT_NEAR(cell->layout().y, 2 * kRowHeight, kTolPx);
  EXPECT_NEAR(cell->layout().height, kRowHeight, kTolPx);

  // Collapsing row 0 hides row 1's cells too; row 2's cell moves up with its row.
  Row(0).element->ExpanderClicked.Raise(0);
  PlayerLoop::RunFrames(5, kFrame);
  EXPECT_EQ(controller_->GetSideCell(0, 1)->style().Get(engine::StyleProperty::Display).enumValue,
            static_cast<int>(DisplayStyle::None));
  EXPECT_NEAR(controller_->GetSideCell(1, 2)->layout().y, kRowHeight, kTolPx);

  controller_->Detach();
  EXPECT_EQ(frame_->childCount(), 2);
  EXPECT_EQ(frame_->ElementAt(1), host_);
  EXPECT_EQ(host_->contentContainer()->childCount(), 0);
  EXPECT_TRUE(controller_->rows().empty());
}

// A list set again keeps its row elements index by index: the labels and names are the new ones,
// what the old rows showed of their own goes, rows beyond the old count are made, the surplus goes,
// and the rows are laid out as in a list built from nothing.
TEST_F(RowListControllerTest, SetItemsAgainServesTheOldRowsWithTheNewLabels) {
  controller_->SetItems({"a", "b", "c"}, std::vector<int>{-1, 0, 0});
  PlayerLoop::RunFrames(4, kFrame);
  controller_->MarkRowsA(std::vector<int>{1});
  controller_->SetSelected(2);
  controller_->SetHovered(0);
  const RowItemElement* second = Row(1).element.get();

  controller_->SetItems({"a", "bee", "c", "d"}, std::vector<int>{-1, 0, 1, -1});
  EXPECT_EQ(Row(1).element.get(), second);
  EXPECT_EQ(Row(1).element->label().text(), "bee");
  EXPECT_EQ(Row(1).element->name(), "Row1:bee");
  EXPECT_EQ(Row(3).element->name(), "Row3:d");
  EXPECT_FALSE(Row(1).element->ClassListContains(UiTexts::kRowMarkAClass));
  EXPECT_FALSE(Row(2).element->backdrop().ClassListContains(UiTexts::kRowSelectedClass));
  EXPECT_FALSE(Row(0).element->backdrop().ClassListContains(UiTexts::kRowHoverClass));
  engine::VisualElement* content = host_->contentContainer();
  ASSERT_EQ(content->childCount(), 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(content->ElementAt(i), Row(i).element.get());
  EXPECT_EQ(content->ElementAt(4), controller_->linesView());

  PlayerLoop::RunFrames(4, kFrame);
  EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1, 2, 3}));
  // c is now below b (depth 2): indent 48, its expander after it; d a root on the fourth line.
  EXPECT_EQ(Row(2).element->indentSpacer().layout().width, 48.0f);
  EXPECT_EQ(Row(2).element->expander().layout(), engine::Rect(48, 2, 16, 16));
  EXPECT_EQ(Row(2).element->layout().y, 2 * kRowHeight);
  EXPECT_EQ(Row(3).element->layout().y, 3 * kRowHeight);
  EXPECT_EQ(Row(3).element->indentSpacer().layout().width, 0.0f);
  EXPECT_NEAR(Row(2).anchor.x, 48 + 8, kTolPx);
  EXPECT_NEAR(Row(2).anchor.y, 2 * kRowHeight + 10, kTolPx);

  // b lost its child: its expander, served again, draws no triangle any more; a's still does.
  ASSERT_EQ(Row(1).element->expander().displayList().meshCount, 1u);
  controller_->SetItems({"a", "b", "c", "d"}, std::vector<int>{-1, 0, 0, -1});
  PlayerLoop::RunFrames(4, kFrame);
  EXPECT_EQ(Row(1).element->expander().displayList().meshCount, 0u);
  EXPECT_EQ(Row(0).element->expander().displayList().meshCount, 1u);

  controller_->SetItems({"x"}, std::vector<int>{-1});
  ASSERT_EQ(content->childCount(), 2);
  EXPECT_EQ(content->ElementAt(0)->name(), "Row0:x");
  EXPECT_EQ(content->ElementAt(1), controller_->linesView());
}

// A reveal asked for before the list is set again scrolls nowhere, though the row elements serve
// again.
TEST_F(RowListControllerTest, ARevealBeforeSetItemsScrollsNowhere) {
  std::vector<std::string> labels;
  std::vector<int> parents;
  for (int i = 0; i < 40; ++i) {
    labels.push_back("Bone " + std::to_string(i));
    parents.push_back(-1);
  }
  controller_->SetItems(labels, parents);
  PlayerLoop::RunFrames(4, kFrame);
  controller_->RevealRow(30);
  controller_->SetItems(labels, parents);
  PlayerLoop::RunFrames(6, kFrame);
  EXPECT_EQ(host_->scrollOffset().y, 0.0f);
  controller_->RevealRow(30);  // and once the list is set, it does: line 31's bottom at 200
  PlayerLoop::RunFrame(kFrame);
  EXPECT_NEAR(host_->scrollOffset().y, 31 * kRowHeight - 200, kTolPx);
}

// A row that a filter hid and that shows again is laid out exactly as before, though nothing below
// it was laid out while it was hidden.
TEST_F(RowListControllerTest, ARowFilteredOutAndBackIsLaidOutAsBefore) {
  controller_->SetItems({"Hips", "Spine", "Chest", "Neck", "Head"}, std::vector<int>{-1, 0, 1, 2, 3});
  PlayerLoop::RunFrames(4, kFrame);
  const engine::Rect row = Row(3).element->layout();
  const engine::Rect label = Row(3).element->label().layout();
  EXPECT_EQ(row.y, 3 * kRowHeight);
  EXPECT_EQ(row.height, kRowHeight);
  EXPECT_EQ(Row(3).element->expander().layout(), engine::Rect(72, 2, 16, 16));
  EXPECT_EQ(label.x, 88.0f);

  controller_->SetFilter("hips");
  PlayerLoop::RunFrames(4, kFrame);
  EXPECT_EQ(ShownRows(), (std::vector<int>{0}));
  EXPECT_EQ(Row(3).element->layout(), engine::Rect(0, 0, 0, 0));
  controller_->SetFilter("");
  PlayerLoop::RunFrames(4, kFrame);
  EXPECT_EQ(Row(3).element->layout(), row);
  EXPECT_EQ(Row(3).element->label().layout(), label);
  EXPECT_EQ(Row(3).element->expander().layout(), engine::Rect(72, 2, 16, 16));
  EXPECT_NEAR(Row(3).anchor.x, 72 + 8, kTolPx);
  EXPECT_NEAR(Row(3).anchor.y, 3 * kRowHeight + 10, kTolPx);
}

}  // namespace
}  // namespace appweave
