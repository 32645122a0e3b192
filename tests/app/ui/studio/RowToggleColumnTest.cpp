// The object list's on/off column: a row is on by its own switch or by its parent's state; a
// parent index not before the row does not pass its state on; every click raises one change.
#include "app/ui/studio/RowToggleColumn.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/ui/framework/RowListController.h"
#include "app/ui/studio/StudioPanelTexts.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Button.h"

namespace appweave {
namespace {

void Click(engine::VisualElement& cell) {
  engine::ClickEvent click;
  static_cast<engine::Button&>(cell).clickable().Invoke(click);
}

TEST(RowToggleColumnTest, ARowPassesItsStateToItsDescendants) {
  RowToggleColumn column({-1, 0, 1});
  int changes = 0;
  column.changed.Add([&] { ++changes; });
  auto cell0 = column.MakeCell(0);
  auto cell1 = column.MakeCell(1);  // row 2's cell is never made
  EXPECT_EQ(cell1->name(), std::string(StudioPanelTexts::kToggleNamePrefix) + "1");
  // Each cell says its state in its caption and what a press does in its tooltip.
  const auto caption = [](const std::shared_ptr<engine::VisualElement>& cell) {
    return std::string(static_cast<engine::Button&>(*cell).text());
  };
  EXPECT_EQ(caption(cell1), "\u25CF");
  EXPECT_EQ(cell1->tooltip, "Leave this bone and the bones below it out of the joint view");
  Click(*cell0);
  EXPECT_EQ(column.EffectiveStates(), (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(cell1->ClassListContains(StudioPanelTexts::kToggleOnClass));
  // Left out by its parent: the child's cell shows it too, and says why.
  EXPECT_EQ(caption(cell0), "\u25CB");
  EXPECT_EQ(cell0->tooltip, "Show this bone in the joint view again");
  EXPECT_EQ(caption(cell1), "\u25CB");
  EXPECT_EQ(cell1->tooltip, "Left out of the joint view with a bone above it");
  Click(*cell0);
  Click(*cell1);
  EXPECT_EQ(column.EffectiveStates(), (std::vector<bool>{false, true, true}));
  EXPECT_FALSE(cell0->ClassListContains(StudioPanelTexts::kToggleOnClass));
  // The child's own switch holds when its parent goes off again.
  Click(*cell0);
  Click(*cell0);
  EXPECT_EQ(column.EffectiveStates(), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(changes, 5);
  EXPECT_FALSE(column.IsOn(-1));
  EXPECT_FALSE(column.IsOn(3));
}

TEST(RowToggleColumnTest, AParentAtOrAfterTheRowPassesNothing) {
  RowToggleColumn column({-1, 1, 3, 0});
  auto cell0 = column.MakeCell(0);
  Click(*cell0);
  EXPECT_EQ(column.EffectiveStates(), (std::vector<bool>{true, false, false, true}));
}

// A row listed as its own parent has no parent: switched on and off again it is off, with its
// child (it does not keep its own earlier state as if inherited).
TEST(RowToggleColumnTest, ASelfParentedRowSwitchedOnAndOffIsOff) {
  RowToggleColumn column({-1, 1, 1});
  auto cell = column.MakeCell(1);
  Click(*cell);
  EXPECT_EQ(column.EffectiveStates(), (std::vector<bool>{false, true, true}));
  Click(*cell);
  EXPECT_EQ(column.EffectiveStates(), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(cell->ClassListContains(StudioPanelTexts::kToggleOnClass));
}

TEST(RowToggleColumnTest, ACellOutlivingItsColumnDoesNothing) {
  std::shared_ptr<engine::VisualElement> cell;
  {
    RowToggleColumn column({-1});
    cell = column.MakeCell(0);
  }
  Click(*cell);
  EXPECT_FALSE(cell->ClassListContains(StudioPanelTexts::kToggleOnClass));
}

TEST(RowToggleColumnTest, TheRowListShowsTheCellsWhileTheColumnLives) {
  engine::Panel panel;
  auto host = std::make_shared<engine::ScrollView>();
  auto frame = std::make_shared<engine::VisualElement>();
  frame->Add(host);
  panel.visualTree().Add(frame);
  RowListController rows(RowListStyle{24, 2, 12, engine::Color(1, 1, 1, 1)});
  rows.Attach(*host);
  const std::vector<int> parents{-1, 0};
  rows.SetItems({"hips", "spine"}, parents);
  auto column = std::make_unique<RowToggleColumn>(rows, std::vector<std::int32_t>{-1, 0}, 22.0f);
  engine::VisualElement* cell = rows.GetSideCell(0, 0);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->childCount(), 1);
  Click(*cell->ElementAt(0));
  EXPECT_TRUE(column->IsOn(1));
  EXPECT_TRUE(rows.GetSideCell(0, 1)->ElementAt(0)->ClassListContains(StudioPanelTexts::kToggleOnClass));
  column.reset();
  rows.SetItems({"hips", "spine"}, parents);  // rebuilt after the column is gone: no cells, no calls
  EXPECT_EQ(rows.GetSideCell(0, 0)->childCount(), 0);
  rows.Detach();
}

}  // namespace
}  // namespace appweave
