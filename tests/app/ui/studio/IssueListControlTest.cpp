// The studio's issue list on its document: flagged items first with the summary and marker they
// give, the count texts, an empty list that cannot open, the buttons, and the open list's height.
#include "app/ui/studio/IssueListControl.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/ui/studio/StudioPanelTexts.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave {
namespace {

// Runs the control on its real XML documents inside a panel, so that styles and layout can be
// resolved. The tests set items or invoke the buttons, then read texts, classes and styles back
// from the elements. A new fixture is built for each test, so no items or open state carry over.
constexpr float kTolPx = 1e-3f;

class IssueListControlTest : public testing::Test {
 protected:
  void SetUp() override {
    tree = engine::VisualTreeAsset::Load("UI/Studio/IssueList.xml")->Instantiate();
    panel.visualTree().Add(tree);
    root = tree->Q("issue-root");
    control = std::make_unique<IssueListControl>(*root, engine::VisualTreeAsset::Load("UI/Studio/IssueRow.xml"));
  }
  // The name must exist in the document, as a missing element would be dereferenced as null.
  engine::VisualElement& Q(const char* name) { return *tree->Q(name); }
  std::string Text(const char* name) { return tree->Q<engine::TextElement>(name)->text(); }
  bool MarkerShown() {
    return Q(StudioPanelTexts::kIssueMarker).style().Get(engine::StyleProperty::Display).enumValue ==
           static_cast<int>(engine::DisplayStyle::Flex);
  }
  // Invokes the button's clickable directly, so no pointer position or earlier layout pass is
  // needed.
  void Press(const char* name) {
    engine::ClickEvent click;
    tree->Q<engine::Button>(name)->clickable().Invoke(click);
  }

  // Members are destroyed in reverse order: the control goes first, while the elements it was
  // given are still alive. root is a plain pointer into tree, which keeps that element alive.
  engine::Panel panel;
  std::shared_ptr<engine::VisualElement> tree;
  engine::VisualElement* root = nullptr;
  std::unique_ptr<IssueListControl> control;
};

TEST_F(IssueListControlTest, EmptyListShowsZeroAndCannotOpen) {
  // No items have been set yet, so these texts come from construction alone.
  EXPECT_EQ(Text(StudioPanelTexts::kIssueCount), "0 issues");
  EXPECT_EQ(Text(StudioPanelTexts::kIssueSummary), "");
  EXPECT_FALSE(MarkerShown());
  control->SetOpen(true);
  EXPECT_FALSE(control->IsOpen());
  Press(StudioPanelTexts::kIssueToggle);
  EXPECT_FALSE(control->IsOpen());
  EXPECT_FALSE(control->ContainsElement(nullptr));
  EXPECT_TRUE(control->ContainsElement(&Q(StudioPanelTexts::kIssueSummary)));
  // The instantiated tree is outside the control, though it holds the issue-root element.
  EXPECT_FALSE(control->ContainsElement(tree.get()));
}

TEST_F(IssueListControlTest, FlaggedItemsComeFirstAndDriveSummaryAndMarker) {
  // The unflagged item is given first, so the rows must be reordered; the two flagged ones keep
  // their given order, Hips before Head.
  control->SetItems({{"Toes not assigned", false}, {"Hips missing", true}, {"Head missing", true}});
  // ASSERT, since rowText dereferences the rows by index.
  ASSERT_EQ(control->GetItemCount(), 3);
  auto rowText = [&](int i) {
    return Q(StudioPanelTexts::kIssueList).ElementAt(i)->Q<engine::TextElement>(StudioPanelTexts::kIssueRowText)->text();
  };
  EXPECT_EQ(rowText(0), "Hips missing");
  EXPECT_EQ(rowText(1), "Head missing");
  EXPECT_EQ(rowText(2), "Toes not assigned");
  EXPECT_TRUE(Q(StudioPanelTexts::kIssueList).ElementAt(2)->Q(StudioPanelTexts::kIssueRowState)->ClassListContains(
      StudioPanelTexts::kIssueUnflaggedClass));
  EXPECT_EQ(Text(StudioPanelTexts::kIssueSummary), "Hips missing");
  EXPECT_EQ(Text(StudioPanelTexts::kIssueCount), "3 issues");
  EXPECT_TRUE(Q(StudioPanelTexts::kIssueMarker).ClassListContains(StudioPanelTexts::kIssueFlaggedClass));
  EXPECT_TRUE(MarkerShown());

  // A second call replaces the items. With no flagged item left, the marker must swap its class
  // instead of gaining a second one, and the count takes the singular text.
  control->SetItems({{"Toes not assigned", false}});
  EXPECT_EQ(Text(StudioPanelTexts::kIssueCount), StudioPanelTexts::kIssueCountOne);
  EXPECT_TRUE(Q(StudioPanelTexts::kIssueMarker).ClassListContains(StudioPanelTexts::kIssueUnflaggedClass));
  EXPECT_FALSE(Q(StudioPanelTexts::kIssueMarker).ClassListContains(StudioPanelTexts::kIssueFlaggedClass));
}

TEST_F(IssueListControlTest, ButtonsOpenAndCloseAndTheOpenListFitsItsRows) {
  control->SetItems({{"a", true}, {"b", false}});
  Press(StudioPanelTexts::kIssueToggle);
  EXPECT_TRUE(control->IsOpen());
  // The marker stands in for the closed list only: it hides on opening although "a" is flagged,
  // and returns on closing.
  EXPECT_FALSE(MarkerShown());
  // Layout comes before fitting so that the rows have their sizes when the list's height is set
  // from them.
  panel.UpdateStylesAndLayout();
  control->FitListHeight();
  // Two rows of 20 px.
  EXPECT_NEAR(Q(StudioPanelTexts::kIssueList).style().Get(engine::StyleProperty::Height).length.value, 40.0f, kTolPx);
  Press(StudioPanelTexts::kIssueClose);
  EXPECT_FALSE(control->IsOpen());
  EXPECT_TRUE(MarkerShown());
  // Rebuilding keeps the open state; emptying closes.
  Press(StudioPanelTexts::kIssueToggle);
  control->SetItems({{"c", false}});
  EXPECT_TRUE(control->IsOpen());
  // Reset on an open list both drops the items and closes it, in line with the rule that an empty
  // list can't be open.
  control->Reset();
  EXPECT_FALSE(control->IsOpen());
  EXPECT_EQ(control->GetItemCount(), 0);
}

}  // namespace
}  // namespace appweave
