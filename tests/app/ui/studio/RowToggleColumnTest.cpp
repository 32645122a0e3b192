// The object list's on/off column: a row is on by its own switch or by its parent's state; a
// parent index not before the row does not pass its state on; every click raises one change.
#include "app/ui/studio/RowToggleColumn.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/ui/studio/StudioPanelTexts.h"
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
  Click(*cell0);
  EXPECT_EQ(column.EffectiveStates(), (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(cell1->ClassListContains(StudioPanelTexts::kToggleOnClass));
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

TEST(RowToggleColumnTest, ACellOutlivingItsColumnDoesNothing) {
  std::shared_ptr<engine::VisualElement> cell;
  {
    RowToggleColumn column({-1});
    cell = column.MakeCell(0);
  }
  Click(*cell);
  EXPECT_FALSE(cell->ClassListContains(StudioPanelTexts::kToggleOnClass));
}

}  // namespace
}  // namespace appweave
