/*
 * Checks how a CustomFieldElement builds itself from a template and how slot content reaches the
 * template's parts. The built tree becomes the frame's first child, its style sheets move to the
 * frame and its parts are looked up by name. A part that is not found is logged while building and
 * stays null until an operation needs it, which then throws. Attaching to a panel is the step that
 * resolves slot keys and moves the slots' children. The shared fixture supplies the panel and a
 * ready frame; some tests attach further frames to the same panel.
 */
#include "app/ui/framework/CustomFieldElement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "tests/app/ui/framework/PageFrameTestSupport.h"

namespace appweave {
namespace {

using engine::LogType;
using test_support::PageFrameTest;

TEST_F(PageFrameTest, TemplateIsBuiltOnceWithItsSheetsAdoptedAndItsPartsBound) {
  engine::VisualElement* instance = frame_->TemplateInstance();
  ASSERT_NE(instance, nullptr);
  // Index 0 matters: slot elements written inside the frame are its children too, and the built
  // tree precedes them.
  EXPECT_EQ(frame_->ElementAt(0), instance);
  EXPECT_EQ(instance->name(), "PageFrame");
  EXPECT_TRUE(instance->ClassListContains(UiTexts::kFrameTemplateClass));
  // The template's sheets (the palette every document gets, then the frame's own) moved from its
  // container to the frame.
  ASSERT_EQ(frame_->AdoptedStyleSheets().size(), 2u);
  EXPECT_TRUE(instance->styleSheets().empty());
  ASSERT_EQ(frame_->styleSheets().size(), 2u);
  // The frame has no sheets beyond the adopted ones here, so both lists agree entry by entry and
  // in order.
  EXPECT_EQ(frame_->styleSheets()[0], frame_->AdoptedStyleSheets()[0]);
  EXPECT_EQ(frame_->styleSheets()[1], frame_->AdoptedStyleSheets()[1]);
  // Expects rather than asserts, so one run reports each part that was not bound.
  for (engine::VisualElement* part :
       {frame_->ContentColumn(), frame_->ContentRow(), frame_->PaneArea(), frame_->CenterColumn(), frame_->TopBar(),
        frame_->TabStrip(), frame_->LeftPane(), frame_->RightPane(), frame_->BottomPane(), frame_->CenterView(),
        frame_->BodySlot(), frame_->BodyGroup(), frame_->BodyGroupSlot(), frame_->BodyExtra(), frame_->FrameBody(),
        frame_->FrameExtra(), frame_->LeftPaneHandle(), frame_->RightPaneHandle(), frame_->BottomPaneHandle()}) {
    EXPECT_NE(part, nullptr);
  }
  EXPECT_EQ(frame_->LeftPane()->name(), "LeftPane");
  // The order counts too, because the error for an unknown key lists the keys in this order.
  // "Panes" differs from the name of its part, PaneArea.
  EXPECT_EQ(frame_->SlotKeys(), (std::vector<std::string>{"TopBar", "LeftPane", "RightPane", "BottomPane", "CenterView",
                                                          "BodySlot", "BodyGroupSlot", "Panes", "Main"}));
  // The template's layout: top bar, tab strip and panes just outside the containers they open.
  EXPECT_FLOAT_EQ(frame_->TopBar()->layout().height, test_support::kTopBarHeight);
  EXPECT_FLOAT_EQ(frame_->TabStrip()->layout().width, test_support::kTabStripWidth);
  EXPECT_FLOAT_EQ(frame_->LeftPane()->layout().width, test_support::kLeftPaneDefault);

  // The same template again builds nothing anew.
  frame_->SetTemplate(frame_->Template(), "PageFrame");
  // The same pointer means that the tree was kept, so part pointers taken earlier still hold.
  EXPECT_EQ(frame_->TemplateInstance(), instance);
}

TEST_F(PageFrameTest, AnotherTemplateReplacesTheAdoptedSheetsAndMissingPartsAreNamedWhenUsed) {
  // Taken before the switch, since AdoptedStyleSheets() describes the new template afterwards.
  const auto oldSheet = frame_->AdoptedStyleSheets()[0];
  auto other = std::make_shared<engine::VisualTreeAsset>();
  // This asset has sheets but no elements, so each part lookup in it must fail.
  other->sheets = {engine::StyleSheetParser::Parse(".a { width: 1px; }", "a.sheet"),
                   engine::StyleSheetParser::Parse(".b { width: 2px; }", "b.sheet")};
  {
    engine::LogCapture log;
    frame_->SetTemplate(other, "Bare");
    // Every missing part is logged with its parent and the template's name.
    EXPECT_TRUE(log.Contains(LogType::Error, "no part \"FrameBody\" under \"Bare\" in template \"Bare\""));
    // The parent's name is empty because the parent of LeftPane is itself a part that was not
    // found.
    EXPECT_TRUE(log.Contains(LogType::Error, "no part \"LeftPane\" under \"\" in template \"Bare\""));
  }
  // Two and not four: the old template's sheets are taken off before the new ones count.
  ASSERT_EQ(frame_->styleSheets().size(), 2u);
  EXPECT_EQ(frame_->styleSheets()[0], other->sheets[0]);
  EXPECT_EQ(frame_->styleSheets()[1], other->sheets[1]);
  EXPECT_NE(frame_->styleSheets()[0], oldSheet);
  EXPECT_EQ(frame_->LeftPane(), nullptr);
  // What needs a missing part raises the engine's null reference naming it.
  try {
    // Pane 0 is the left one. A try block is used instead of EXPECT_THROW because the message is
    // checked as well, and FAIL is reached only when nothing was thrown.
    frame_->SetPaneSize(0, 300);
    FAIL() << "no exception";
  } catch (const engine::NullReferenceException& e) {
    EXPECT_NE(std::string(e.what()).find("LeftPane"), std::string::npos) << e.what();
  }
  try {
    // The error names an element of the Connect tab although Studio is asked for, so selecting a
    // tab also touches the elements of another one.
    frame_->SelectTab(FrameTab::Studio, true, true);
    FAIL() << "no exception";
  } catch (const engine::NullReferenceException& e) {
    EXPECT_NE(std::string(e.what()).find("ConnectSelected"), std::string::npos) << e.what();
  }
  EXPECT_THROW(frame_->SetIndicatorFlags(PaneFlags{}), engine::NullReferenceException);
}

TEST_F(PageFrameTest, SlotContentMovesIntoItsPartOnceAndUnknownKeysStay) {
  const auto page = engine::VisualTreeAsset::Parse(
      "<Document><CustomFieldElement name=\"frame\" template=\"UI/Framework/PageFrame.xml\">"
      "<FrameSlotElement name=\"centre\" slot=\"CenterView\"><Label name=\"a\"/><Label name=\"b\"/><Label name=\"c\"/></FrameSlotElement>"
      "<FrameSlotElement name=\"panes\" slot=\"Panes\"><VisualElement name=\"p\"/></FrameSlotElement>"
      "<FrameSlotElement name=\"wrong\" slot=\"PaneArea\"><VisualElement name=\"q\"/></FrameSlotElement>"
      "<FrameSlotElement name=\"none\"><VisualElement name=\"r\"/></FrameSlotElement>"
      "</CustomFieldElement></Document>",
      "page.xml");
  const auto root = page->Instantiate();
  auto* frame = root->Q<CustomFieldElement>("frame");
  ASSERT_NE(frame, nullptr);
  // Slots are collected whatever their key, so the two with unusable keys count as well.
  ASSERT_EQ(frame->SlotElements().size(), 4u);
  // Starts before the attach, because that is when unknown keys are logged.
  engine::LogCapture log;
  panel_->visualTree().Add(root);
  // The three labels follow the part's own children, in order; the slot is hidden.
  engine::VisualElement* centre = frame->CenterView();
  // CenterView has no children of its own in this template, so the labels start at index 0.
  ASSERT_EQ(centre->childCount(), 3);
  EXPECT_EQ(centre->ElementAt(0)->name(), "a");
  EXPECT_EQ(centre->ElementAt(2)->name(), "c");
  EXPECT_EQ(frame->Q("centre")->style().Get(engine::StyleProperty::Display).enumValue,
            static_cast<int>(engine::DisplayStyle::None));
  // "Panes" is the pane area's own key: its content comes after the panes and the centre.
  engine::VisualElement* panes = frame->PaneArea();
  // Three children come from the template and the fourth from the slot.
  ASSERT_EQ(panes->childCount(), 4);
  EXPECT_EQ(panes->ElementAt(3)->name(), "p");
  // The part's element name is no key: logged with the nine keys; content and slot stay.
  EXPECT_TRUE(log.Contains(LogType::Error,
                           "slot key \"PaneArea\" names no part; the keys are: TopBar, LeftPane, RightPane, BottomPane, "
                           "CenterView, BodySlot, BodyGroupSlot, Panes, Main."));
  EXPECT_EQ(frame->Q("wrong")->childCount(), 1);
  // Kind Empty means that no inline display was set at all, so this slot was not hidden as
  // "centre" was.
  EXPECT_EQ(frame->Q("wrong")->style().Get(engine::StyleProperty::Display).kind, engine::StyleData::Kind::Empty);
  // A slot written without the attribute has an empty key, which is handled like any unknown one.
  EXPECT_TRUE(log.Contains(LogType::Error, "slot key \"\" names no part"));
  EXPECT_EQ(frame->Q("none")->childCount(), 1);

  // A second attach finds the slots empty: nothing moves twice.
  root->RemoveFromHierarchy();
  panel_->visualTree().Add(root);
  // Moving the content twice would add to these counts; they stay at 3 and 4.
  EXPECT_EQ(centre->childCount(), 3);
  EXPECT_EQ(panes->childCount(), 4);
}

TEST_F(PageFrameTest, AttachingWithoutATemplateIsLoggedAndTheEditorPlacementFollowsTheParts) {
  {
    engine::LogCapture log;
    auto bare = std::make_shared<CustomFieldElement>();
    // Creating the element without a template is accepted; the error comes on attaching.
    panel_->visualTree().Add(bare);
    EXPECT_TRUE(log.Contains(LogType::Error, std::string(UiTexts::kFrameNoTemplate)));
  }
  // In a designer the slot lies over its part and follows it.
  auto slot = std::make_shared<FrameSlotElement>();
  slot->SetSlotKey("RightPane");
  frame_->Add(slot);
  frame_->SetIndicatorFlags(PaneFlags{true, true, true, true, false});
  // Lays the panes out under the new flags before their bounds are read.
  engine::PlayerLoop::RunFrame(0.02);
  frame_->ArrangeSlotsForEditor();
  const engine::Rect pane = frame_->RightPane()->worldBound();
  // Read without a further frame, so ArrangeSlotsForEditor has to place the slot during the call.
  EXPECT_FLOAT_EQ(slot->style().Get(engine::StyleProperty::Left).length.value, pane.x);
  EXPECT_FLOAT_EQ(slot->style().Get(engine::StyleProperty::Width).length.value, test_support::kRightPaneDefault);
  // Pane 1 is the right one. ArrangeSlotsForEditor is not called again, so the slot must follow
  // the pane's layout change by itself.
  frame_->SetPaneSize(1, 300);
  engine::PlayerLoop::RunFrame(0.02);
  EXPECT_FLOAT_EQ(slot->style().Get(engine::StyleProperty::Width).length.value, 300.0f);
  // The pane ends at the right edge of a 1280 pixel wide panel, so at 300 wide its left edge is at
  // 980.
  EXPECT_FLOAT_EQ(slot->style().Get(engine::StyleProperty::Left).length.value, 1280.0f - 300.0f);
}

}  // namespace
}  // namespace appweave
